// What every comparison with ngspice uses: where the sources and the built
// program are, a number as the messages show it, and the difference of two
// phases.
#pragma once

#include <filesystem>
#include <string>

// The source tree and the build directory: QZ_SOURCE_DIR and QZ_BINARY_DIR,
// which the test registrations pass, or else the directories compiled in.
std::filesystem::path SourceDirectory();
std::filesystem::path BinaryDirectory();

// The value with 15 significant digits.
std::string Describe(double value);

// a - b in degrees, taken modulo 360 into -180..180, so that +179.99995
// and -179.99995 lie 1E-4 apart.
double WrappedDifference(double a, double b);
