// Build tool: asks the C library's converter (glibc's "IBM437") for the
// glyphs of codes 128 to 255 and writes them as the constant table of
// cp437.cpp, so that the program carries the standard table inside, not a
// transcription of it, and needs no converter when it runs.
#include <iconv.h>

#include <array>
#include <cstdint>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_cp437_table OUT.cpp\n");
        return 2;
    }
    const iconv_t toUnicode = iconv_open("UTF-32LE", "CP437");
    if (toUnicode == reinterpret_cast<iconv_t>(-1)) {
        std::fprintf(stderr, "make_cp437_table: the C library has no CP437 converter\n");
        return 1;
    }
    std::array<uint32_t, 128> glyphs{};
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        char in[1] = {static_cast<char>(0x80 + i)};
        unsigned char out[4] = {};
        char* inPointer = in;
        char* outPointer = reinterpret_cast<char*>(out);
        std::size_t inLeft = sizeof in;
        std::size_t outLeft = sizeof out;
        iconv(toUnicode, nullptr, nullptr, nullptr, nullptr);
        if (iconv(toUnicode, &inPointer, &inLeft, &outPointer, &outLeft) == static_cast<std::size_t>(-1) ||
            inLeft != 0 || outLeft != 0) {
            std::fprintf(stderr, "make_cp437_table: code %zu does not convert\n", 0x80 + i);
            return 1;
        }
        glyphs[i] = uint32_t{out[0]} | uint32_t{out[1]} << 8 | uint32_t{out[2]} << 16 | uint32_t{out[3]} << 24;
    }
    iconv_close(toUnicode);
    std::FILE* file = std::fopen(argv[1], "w");
    if (file == nullptr) {
        std::fprintf(stderr, "make_cp437_table: cannot write %s\n", argv[1]);
        return 1;
    }
    std::fprintf(file, "// Made by make_cp437_table from the C library's CP437 converter.\n");
    std::fprintf(file, "#include \"platform/console/cp437_table.h\"\n\n");
    std::fprintf(file, "const std::array<char32_t, 128> CP437_UPPER_HALF = {\n");
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        std::fprintf(file, "%s0x%04X,%s", i % 8 == 0 ? "    " : " ", glyphs[i], i % 8 == 7 ? "\n" : "");
    }
    std::fprintf(file, "};\n");
    return std::fclose(file) == 0 ? 0 : 1;
}
