// FormatEngineering: four significant digits and a suffix letter in 7
// columns.  The suffix is chosen from the decimal exponent of the value
// rounded to three significant digits, so a value just below a decade that
// rounds up (999.96) already takes the next decade's suffix (1.000k).
#include "params/engineering_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "circuit/engineering_value.h"

namespace {

constexpr int MAX_EXPONENT = 14;   // 1E15 and above cannot be formatted
constexpr int MIN_EXPONENT = -15;  // smaller values stay in "f" and lose digits
constexpr int FIELD_WIDTH = 6;     // sign, digits and point, right-aligned

// The suffix of an exponent group (e div 3, from -5 for "f" to 4 for "T"),
// a blank for the unit group, with 1000 to the power of the group's
// magnitude, exact in extended precision.
struct GroupSuffix {
    char letter = ' ';
    long double power = 1.0L;
};

GroupSuffix SuffixOfGroup(int group) {
    GroupSuffix suffix;
    for (int k = 0; k < std::abs(group); ++k) {
        suffix.power *= 1000.0L;
    }
    for (const EngineeringSuffix& known : ENGINEERING_SUFFIXES) {
        if (known.power == 3 * group) {
            suffix.letter = known.letter;
        }
    }
    return suffix;
}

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
    const GroupSuffix suffix = SuffixOfGroup(group);
    // Scaling by an exact power of ten, dividing rather than multiplying by
    // an inexact reciprocal, keeps the scaled value correctly rounded.
    const long double scaled = group < 0 ? value * suffix.power : value / suffix.power;
    const int decimals = 3 - (e - 3 * group);

    char digits[48];
    const int written = std::snprintf(digits, sizeof digits, "%*.*Lf", FIELD_WIDTH, decimals, scaled);
    if (written < 0) {
        AssignText(text, "Error ");
        return text;
    }
    AssignText(text, digits);
    AppendText(text, std::string_view(&suffix.letter, 1));
    return text;
}
