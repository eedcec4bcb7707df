// What the program says about itself and how it ends: the version text that
// the V command and --version show, and the exit codes of the interactive
// program and the batch commands alike.
#pragma once

#include <string_view>

// QZ_VERSION is the project's version (CMakeLists.txt), the one the package
// and the manual page carry.
constexpr std::string_view VERSION_TEXT = "QZR Version " QZ_VERSION;

constexpr int EXIT_OK = 0;
constexpr int EXIT_FAILED = 1;  // a file or circuit that fails, or no terminal
constexpr int EXIT_BAD_OPTION = 2;
