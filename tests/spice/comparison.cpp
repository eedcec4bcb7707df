/*
 * Locates the source and build trees, formats numbers for messages and wraps phase differences.
 */
#include "spice/comparison.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

std::filesystem::path SourceDirectory() {
    const char* directory = std::getenv("QZ_SOURCE_DIR");
    return directory != nullptr ? directory : QZ_SOURCE_DIRECTORY;
}

std::filesystem::path BinaryDirectory() {
    const char* directory = std::getenv("QZ_BINARY_DIR");
    return directory != nullptr ? directory : QZ_BUILD_DIRECTORY;
}

std::string Describe(double value) {
    std::array<char, 40> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%.15g", value);
    return buffer.data();
}

double WrappedDifference(double a, double b) {
    // fmod leaves a value between -360 and 360, so one shift suffices: 179 - (-179) = 358 becomes
    // -2.
    double d = std::fmod(a - b, 360.0);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}
