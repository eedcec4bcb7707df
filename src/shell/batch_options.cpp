#include "shell/batch_options.h"

#include <charconv>
#include <cstdio>
#include <system_error>

#include "shell/program.h"

int RefuseOption(const std::string& message) {
    std::fprintf(stderr, "qz: %s\n", message.c_str());
    return EXIT_BAD_OPTION;
}

bool ReadWholeInteger(std::string_view text, int& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end;
}
