// FormatEngineering: four significant digits and a suffix letter in 7
// columns.  The suffix is chosen from the decimal exponent of the value
// rounded to three significant digits, so a value just below a decade that
// rounds up (999.96) already takes the next decade's suffix (1.000k).
#include "params/engineering_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int MAX_EXPONENT = 14;   // 1E15 and above cannot be formatted
constexpr int MIN_EXPONENT = -15;  // smaller values stay in "f" and lose digits
constexpr int FIELD_WIDTH = 6;     // sign, digits and point, right-aligned

struct SuffixRow {
    char suffix;
    long double power;  // 1000 ^ |group|, exact in extended precision
};

// Indexed by the exponent group e div 3 + 5, from "f" (-15) to "T" (12).
constexpr SuffixRow SUFFIXES[] = {
    {'f', 1E15L}, {'p', 1E12L}, {'n', 1E9L}, {'u', 1E6L}, {'m', 1E3L},
    {' ', 1.0L},  {'k', 1E3L},  {'M', 1E6L}, {'G', 1E9L}, {'T', 1E12L},
};
constexpr int UNIT_GROUP = 5;

// The exponent of the three-significant-digit rendering "d.ddE+x"; the
// library rounds the exact binary value to nearest, as the rule asks.
int RoundedExponent(double magnitude) {
    if (magnitude == 0.0) {
        return 0;
    }
    char rendering[32];
    std::snprintf(rendering, sizeof rendering, "%.2e", magnitude);
    const char* mark = rendering;
    while (*mark != '\0' && *mark != 'e') {
        ++mark;
    }
    return *mark == 'e' ? std::atoi(mark + 1) : 0;
}

int FloorDivide(int a, int b) {
    const int quotient = a / b;
    return (a % b != 0 && a < 0) ? quotient - 1 : quotient;
}

}  // namespace

EngineeringText FormatEngineering(double x) {
    EngineeringText text;
    if (!std::isfinite(x)) {
        AssignText(text, "Error ");
        return text;
    }
    // Negative zero is no negative value: it prints as zero with a blank sign.
    const long double value = (x == 0.0) ? 0.0L : static_cast<long double>(x);
    int e = RoundedExponent(std::fabs(x));
    if (e > MAX_EXPONENT) {
        AssignText(text, "Error ");
        return text;
    }
    if (e < MIN_EXPONENT) {
        e = MIN_EXPONENT;
    }
    const int group = FloorDivide(e, 3);
    const SuffixRow& row = SUFFIXES[group + UNIT_GROUP];
    // Scaling by an exact power of ten, dividing rather than multiplying by
    // an inexact reciprocal, keeps the scaled value correctly rounded.
    const long double scaled = group < 0 ? value * row.power : value / row.power;
    const int decimals = 3 - (e - 3 * group);

    char digits[48];
    const int written = std::snprintf(digits, sizeof digits, "%*.*Lf", FIELD_WIDTH, decimals, scaled);
    if (written < 0) {
        AssignText(text, "Error ");
        return text;
    }
    AssignText(text, digits);
    const char suffix[1] = {row.suffix};
    AppendText(text, std::string_view(suffix, 1));
    return text;
}
