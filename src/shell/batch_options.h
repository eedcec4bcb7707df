// What the option readers of the batch commands (batch.cpp, batch_plot.cpp)
// share.
#pragma once

#include <string>
#include <string_view>

// Writes "qz: MESSAGE" to standard error; returns EXIT_BAD_OPTION.
int RefuseOption(const std::string& message);

// The whole of text as a decimal integer; false for anything else.
bool ReadWholeInteger(std::string_view text, int& value);
