// What every comparison with ngspice uses: where the sources and the built
// program are, a number as the messages show it, and the difference of two
// phases.
#pragma once

#include <filesystem>
#include <string>

// The loose rule of every comparison with ngspice, point by point: the
// amplitude within AMPLITUDE_TOLERANCE (relative) and the phase within
// PHASE_TOLERANCE degrees, skipping points where ngspice's amplitude is below
// NEGLIGIBLE_AMPLITUDE of the sweep's largest.
constexpr double AMPLITUDE_TOLERANCE = 1E-6;
constexpr double PHASE_TOLERANCE = 1E-4;  // degrees
constexpr double NEGLIGIBLE_AMPLITUDE = 1E-9;
constexpr double RADIANS_TO_DEGREES = 57.29577951308232;

// The source tree and the build directory: QZ_SOURCE_DIR and QZ_BINARY_DIR,
// which the test registrations pass, or else the directories compiled in.
std::filesystem::path SourceDirectory();
std::filesystem::path BinaryDirectory();

// The value with 15 significant digits.
std::string Describe(double value);

// a - b in degrees, taken modulo 360 into -180..180, so that +179.99995
// and -179.99995 lie 1E-4 apart.
double WrappedDifference(double a, double b);
