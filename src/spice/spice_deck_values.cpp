// The deck reader's values: a SPICE number with its suffix, as ngspice
// reads it, and the checks a token's value passes before it is used.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "spice/spice_deck_work.h"

// ---- Values ----------------------------------------------------------------

namespace spice_deck_work {

namespace {
// Reads a number in three parts: the longest numeric front, a scale suffix, and trailing letters
// that are ignored. The parts are put together again as decimal text with one merged exponent and
// converted once, so a power-of-ten suffix adds no rounding of its own. TokenValue turns a failed
// reading into an error and a doubtful one into a warning, and CircuitValue adds the range check
// on top.
std::size_t DigitRun(std::string_view text, std::size_t i) {
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i;
}

// The length is set to 1 even when no suffix is found, so it counts only after a true result.
bool SuffixAt(std::string_view rest, double& multiplier, std::size_t& length) {
    length = 1;
    // The three-letter suffixes must come before the switch, where their first letter would be
    // taken as milli: "1meg" would read 0.001.
    if (rest.size() >= 3 && SameWord(rest.substr(0, 3), "meg")) {
        multiplier = 1E6;
        length = 3;
        return true;
    }
    if (rest.size() >= 3 && SameWord(rest.substr(0, 3), "mil")) {
        multiplier = MIL;
        length = 3;
        return true;
    }
    if (rest.empty()) return false;
    switch (Lower(rest[0])) {
        case 'f': multiplier = 1E-15; return true;
        case 'p': multiplier = 1E-12; return true;
        case 'n': multiplier = 1E-9; return true;
        case 'u': multiplier = 1E-6; return true;
        case 'm': multiplier = 1E-3; return true;
        case 'k': multiplier = 1E3; return true;
        case 'g': multiplier = 1E9; return true;
        case 't': multiplier = 1E12; return true;
        default: return false;
    }
}

// The length of the number at the front: sign, digits, point, digits, and an
// exponent only when digits follow the E.
std::size_t NumberEnd(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t integerEnd = DigitRun(text, i);
    std::size_t digits = integerEnd - i;
    i = integerEnd;
    if (i < text.size() && text[i] == '.') {
        const std::size_t fractionEnd = DigitRun(text, i + 1);
        digits += fractionEnd - i - 1;
        i = fractionEnd;
    }
    // At least one digit is needed on either side of the point: ".5" and "5." are numbers, "." and
    // "+" are not, and the caller takes 0 as no number.
    if (digits == 0) return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        const std::size_t exponentEnd = DigitRun(text, j);
        // Without digits after it the E stays outside the number: "1e+" ends after the "1", and
        // the rest counts as trailing text.
        if (exponentEnd > j) i = exponentEnd;
    }
    return i;
}

}  // namespace

}  // namespace spice_deck_work

using spice_deck_work::MIL;
using spice_deck_work::NumberEnd;
using spice_deck_work::SuffixAt;

// The value is written only on success. odd marks text that reads as a number but perhaps not the
// one meant.
bool ReadSpiceValue(std::string_view text, double& value, bool& odd) {
    odd = false;
    const std::size_t end = NumberEnd(text);
    if (end == 0) return false;
    const std::string_view rest = text.substr(end);
    double multiplier = 1;
    std::size_t suffixLength = 0;
    if (SuffixAt(rest, multiplier, suffixLength)) {
        // "10M" is 0.01 here, though a capital M often stands for mega; "10Meg" has suffix length
        // 3 and raises no doubt.
        if (rest[0] == 'M' && suffixLength == 1) odd = true;
    } else {
        suffixLength = 0;
    }
    // Trailing letters, as in "10uF", are a unit and pass silently, but a digit or point after the
    // number's end is dropped: "4k7" reads 4000, not 4700.
    for (const char c : rest.substr(suffixLength)) {
        if ((c >= '0' && c <= '9') || c == '.') odd = true;
    }
    // A power-of-ten suffix joins the exponent, so that 10u reads exactly
    // as 10E-6 does; mil multiplies.
    std::string_view number = text.substr(0, end);
    // std::from_chars accepts a minus sign but no plus, so a plus is removed here, and from the
    // exponent below.
    if (number[0] == '+') number.remove_prefix(1);
    std::size_t mantissaEnd = number.find_first_of("eE");
    long exponent = 0;
    if (mantissaEnd != std::string_view::npos) {
        std::string_view digits = number.substr(mantissaEnd + 1);
        if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
        if (digits.size() > 6) digits = digits.substr(0, digits[0] == '-' ? 7 : 6);  // beyond any double either way
        std::from_chars(digits.data(), digits.data() + digits.size(), exponent);
    } else {
        mantissaEnd = number.size();
    }
    // The exact comparison holds because SuffixAt assigns this same constant.
    const bool powerOfTen = suffixLength > 0 && multiplier != MIL;
    // The logarithm may land a hair off a whole number, so it is rounded: "4.7E3k" has exponent 3
    // + 3 and becomes "4.7e6".
    if (powerOfTen) exponent += std::lround(std::log10(multiplier));
    std::array<char, 400> buffer{};
    // Keeps 16 bytes free behind the mantissa for the exponent text and its terminator.
    if (mantissaEnd > buffer.size() - 16) return false;  // no deck writes so many digits
    const std::size_t mantissaLength = mantissaEnd;
    std::copy_n(number.data(), mantissaLength, buffer.data());
    const int written = std::snprintf(buffer.data() + mantissaLength, 16, "e%ld", exponent);
    const char* last = buffer.data() + mantissaLength + written;
    double parsed = 0;
    const auto [stop, error] = std::from_chars(buffer.data(), last, parsed);
    // std::from_chars leaves parsed unchanged when the result is out of range, so it is set here,
    // by the sign of the merged exponent.
    if (error == std::errc::result_out_of_range) {
        // Beyond a double either way: 0 or infinity, which the range checks refuse.
        parsed = exponent < 0 ? 0.0 : HUGE_VAL;
    } else if (error != std::errc() || stop != last) {
        return false;
    }
    // Only mil still has to be applied: "2mil" gives 2 x 25.4E-6 = 5.08E-5.
    value = (suffixLength > 0 && !powerOfTen) ? parsed * multiplier : parsed;
    return true;
}

namespace spice_deck_work {

bool TokenValue(Reader& reader, int32_t token, double& value) {
    bool odd = false;
    const std::string_view text = TokenText(reader, token);
    if (!ReadSpiceValue(text, value, odd)) {
        FailWith(reader, token, "not a value: ", "");
        return false;
    }
    // The reading still succeeds; the warning shows the value used, so "10M" is reported as 0.01.
    if (odd) {
        SpiceText after;
        std::array<char, 32> digits{};
        std::snprintf(digits.data(), digits.size(), "%.6g", value);
        AssignText(after, " reads ");
        AppendText(after, digits.data());
        AppendText(after, " as ngspice reads it (a suffix ends the number; M is milli, Meg mega)");
        Warn(reader, token, "warning: ", TextView(after));
    }
    return true;
}

// A value a circuit line can hold: magnitude 1E-18 to 1E18.
bool CircuitValue(Reader& reader, int32_t token, double& value) {
    if (!TokenValue(reader, token, value)) return false;
    // The magnitude is tested, so negative values pass. A 0 falls below the lower limit and the
    // infinity of an overflow lies above the upper one, so both are refused here.
    if (!(std::abs(value) >= MIN_VALUE && std::abs(value) <= MAX_VALUE)) {
        FailWith(reader, token, "", ": qz takes values of 1E-18 to 1E18 (either sign), not 0");
        return false;
    }
    return true;
}

}  // namespace spice_deck_work
