// The series are the tables of IEC 60063.  E6, E12 and E24 keep their
// historical two-digit values (2.7, 3.3, 4.7, 8.2 ...), which differ from the
// rounded powers of ten; E48 and E96 are the rounded powers themselves.
#include "circuit/value_series.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace {

// The tables must stay in ascending order and begin with a power of ten: StepThroughSeries takes
// the first entry past the value, and wraps from the last entry to the first one a decade up.
constexpr std::array<int16_t, 6> E6 = {10, 15, 22, 33, 47, 68};
constexpr std::array<int16_t, 12> E12 = {10, 12, 15, 18, 22, 27, 33, 39, 47, 56, 68, 82};
constexpr std::array<int16_t, 24> E24 = {10, 11, 12, 13, 15, 16, 18, 20, 22, 24, 27, 30,
                                         33, 36, 39, 43, 47, 51, 56, 62, 68, 75, 82, 91};
constexpr std::array<int16_t, 48> E48 = {100, 105, 110, 115, 121, 127, 133, 140, 147, 154, 162, 169,
                                         178, 187, 196, 205, 215, 226, 237, 249, 261, 274, 287, 301,
                                         316, 332, 348, 365, 383, 402, 422, 442, 464, 487, 511, 536,
                                         562, 590, 619, 649, 681, 715, 750, 787, 825, 866, 909, 953};
constexpr std::array<int16_t, 96> E96 = {
    100, 102, 105, 107, 110, 113, 115, 118, 121, 124, 127, 130, 133, 137, 140, 143, 147, 150, 154, 158,
    162, 165, 169, 174, 178, 182, 187, 191, 196, 200, 205, 210, 215, 221, 226, 232, 237, 243, 249, 255,
    261, 267, 274, 280, 287, 294, 301, 309, 316, 324, 332, 340, 348, 357, 365, 374, 383, 392, 402, 412,
    422, 432, 442, 453, 464, 475, 487, 499, 511, 523, 536, 549, 562, 576, 590, 604, 619, 634, 649, 665,
    681, 698, 715, 732, 750, 768, 787, 806, 825, 845, 866, 887, 909, 931, 953, 976};

// The suffix letters of the circuit text, from 1E-15 (f) to 1E12 (T); a
// blank for 1.
constexpr std::string_view SUFFIXES = "fpnum kMGT";
// Both limits are multiples of 3, one per suffix letter, so that LOWEST_SUFFIX_EXPONENT / 3 = -5
// turns a power of a thousand into an index of SUFFIXES.
constexpr int16_t LOWEST_SUFFIX_EXPONENT = -15;
constexpr int16_t HIGHEST_SUFFIX_EXPONENT = 12;

// Lowers only count; the characters past it stay in the array and must not be read. A value of
// nothing but zeros ends with count 0, which stands for 0.
void TrimZeros(DecimalValue& value) {
    while (value.count > 0 && value.digits[static_cast<std::size_t>(value.count - 1)] == '0') --value.count;
}

// Integer division rounded down, for negative exponents.
int16_t FloorDivide(int16_t a, int16_t b) {
    // C++ division truncates towards zero, so a quotient that came out too high is lowered by one:
    // -7 / 3 gives -2, and as -2 * 3 > -7 the result is -3. Holds for positive b only.
    const int16_t quotient = static_cast<int16_t>(a / b);
    return static_cast<int16_t>(quotient * b > a ? quotient - 1 : quotient);
}

// The series value m (of `width` digits) with its first digit at 10^exponent.
DecimalValue SeriesValue(int16_t mantissa, int16_t exponent, bool negative) {
    // The width of the mantissa needs no handling, since the exponent belongs to the first digit
    // and trailing zeros go: 10 and 100 both become the single digit 1.
    DecimalValue value;
    char buffer[8];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, mantissa);
    for (const char* c = buffer; c < end && error == std::errc(); ++c) {
        value.digits[static_cast<std::size_t>(value.count++)] = *c;
    }
    value.exponent = exponent;
    value.negative = negative;
    TrimZeros(value);
    return value;
}

// -1, 0 or 1 as the digits of a series value compare with those of value,
// both read as a number from 1 to 10.
int CompareMantissa(int16_t mantissa, const DecimalValue& value) {
    // Exponent and sign play no part. The shorter digit string is read as if padded with zeros, so
    // 47 equals 4.7 and lies below 4.75.
    const DecimalValue series = SeriesValue(mantissa, 0, false);
    const int16_t length = std::max(series.count, value.count);
    for (int16_t i = 0; i < length; ++i) {
        const char a = i < series.count ? series.digits[static_cast<std::size_t>(i)] : '0';
        const char b = i < value.count ? value.digits[static_cast<std::size_t>(i)] : '0';
        if (a != b) return a < b ? -1 : 1;
    }
    return 0;
}

int16_t Width(ValueSeries series) { return series == ValueSeries::E48 || series == ValueSeries::E96 ? 3 : 2; }

}  // namespace

DecimalValue DecimalOf(double value) {
    DecimalValue decimal;
    // Zero of either sign, infinities and NaN all give the empty value, which is written as "0".
    if (value == 0 || !std::isfinite(value)) return decimal;
    char buffer[48];
    // Without a precision argument to_chars gives the shortest digits that read back as the same
    // double. 1.5E-8 arrives as "1.5e-08" and is taken apart into the digits 15 and the exponent
    // -8.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    if (error != std::errc()) return decimal;
    const char* c = buffer;
    decimal.negative = *c == '-';
    if (decimal.negative) ++c;
    for (; c < end && *c != 'e'; ++c) {
        if (*c != '.' && decimal.count < MAX_VALUE_DIGITS) {
            decimal.digits[static_cast<std::size_t>(decimal.count++)] = *c;
        }
    }
    int exponent = 0;
    if (c < end) {
        ++c;
        // from_chars accepts a minus sign but not a plus, which to_chars writes for exponents from
        // 0 up.
        if (*c == '+') ++c;
        std::from_chars(c, end, exponent);
    }
    decimal.exponent = static_cast<int16_t>(exponent);
    TrimZeros(decimal);
    return decimal;
}

DecimalValue RoundedDecimal(const DecimalValue& value, int16_t digits) {
    if (value.count <= digits || digits < 1) return value;
    DecimalValue rounded = value;
    rounded.count = digits;
    // The first dropped digit alone decides. The carry runs left through the nines: 12996 to four
    // digits turns 1299 into 1300, which is trimmed to 13.
    if (value.digits[static_cast<std::size_t>(digits)] >= '5') {
        int16_t i = static_cast<int16_t>(digits - 1);
        while (i >= 0 && rounded.digits[static_cast<std::size_t>(i)] == '9') {
            rounded.digits[static_cast<std::size_t>(i--)] = '0';
        }
        if (i >= 0) {
            ++rounded.digits[static_cast<std::size_t>(i)];
        } else {
            // 9.99... rounds up to the next power of ten.
            rounded.digits[0] = '1';
            // All kept digits were nines and are now zeros, so the single 1 is the whole mantissa:
            // 9996 to three digits becomes 1, one power of ten up.
            rounded.count = 1;
            ++rounded.exponent;
        }
    }
    TrimZeros(rounded);
    return rounded;
}

ValueText FormatValueText(const DecimalValue& value) {
    ValueText text;
    if (value.count == 0) {
        AssignText(text, "0");
        return text;
    }
    if (value.negative) AppendText(text, "-");
    const std::string_view digits(value.digits.data(), static_cast<std::size_t>(value.count));
    const int16_t e = value.exponent;
    // T also serves the two powers above its own, so 1E14 is still "100T" and the exponent form
    // begins at 1E15.
    if (e < LOWEST_SUFFIX_EXPONENT || e >= HIGHEST_SUFFIX_EXPONENT + 3) {
        AppendText(text, digits.substr(0, 1));
        if (digits.size() > 1) {
            AppendText(text, ".");
            AppendText(text, digits.substr(1));
        }
        char exponent[8];
        const auto [end, error] = std::to_chars(exponent, exponent + sizeof exponent, static_cast<int>(e));
        AppendText(text, "E");
        if (error == std::errc()) {
            AppendText(text, std::string_view(exponent, static_cast<std::size_t>(end - exponent)));
        }
        return text;
    }
    // For 159.155n the exponent is -7: thousands is -3, whole is 3, the text is "159.155" and the
    // suffix index -3 + 5 = 2 gives n.
    const int16_t thousands = FloorDivide(e, 3);
    const auto whole = static_cast<std::size_t>(e - thousands * 3 + 1);  // 1 to 3 digits before the point
    AppendText(text, digits.substr(0, std::min(whole, digits.size())));
    // Trimmed zeros before the point have to be written again: digits 47 with exponent 5 give
    // "470k".
    for (std::size_t i = digits.size(); i < whole; ++i) AppendText(text, "0");
    if (digits.size() > whole) {
        AppendText(text, ".");
        AppendText(text, digits.substr(whole));
    }
    const char suffix = SUFFIXES[static_cast<std::size_t>(thousands - LOWEST_SUFFIX_EXPONENT / 3)];
    if (suffix != ' ') AppendText(text, std::string_view(&suffix, 1));
    return text;
}

bool ValueSeriesFromName(std::string_view name, ValueSeries& series) {
    // The test for an empty name must come first, as front() needs a character. On failure series
    // is left untouched.
    if (name.empty() || (name.front() != 'E' && name.front() != 'e')) return false;
    const std::string_view number = name.substr(1);
    constexpr std::array<std::pair<std::string_view, ValueSeries>, 5> NAMES = {{{"6", ValueSeries::E6},
                                                                                {"12", ValueSeries::E12},
                                                                                {"24", ValueSeries::E24},
                                                                                {"48", ValueSeries::E48},
                                                                                {"96", ValueSeries::E96}}};
    for (const auto& [text, value] : NAMES) {
        if (text == number) {
            series = value;
            return true;
        }
    }
    return false;
}

std::span<const int16_t> SeriesMantissas(ValueSeries series) {
    // The spans view the constant tables, so they stay valid for the whole run.
    switch (series) {
        case ValueSeries::E6: return E6;
        case ValueSeries::E12: return E12;
        case ValueSeries::E24: return E24;
        case ValueSeries::E48: return E48;
        case ValueSeries::E96: break;
    }
    return E96;
}

DecimalValue StepThroughSeries(const DecimalValue& value, ValueSeries series, int direction) {
    const std::span<const int16_t> mantissas = SeriesMantissas(series);
    if (direction > 0) {
        for (const int16_t m : mantissas) {
            // The comparison is strict, so a value of the series moves on while one in between
            // goes to its nearest neighbour: in E12 both 4.7 and 5.0 step up to 5.6.
            if (CompareMantissa(m, value) > 0) return SeriesValue(m, value.exponent, value.negative);
        }
        // Nothing larger is left in this decade: 9.1 in E12 steps up to 10.
        return SeriesValue(mantissas.front(), static_cast<int16_t>(value.exponent + 1), value.negative);
    }
    // Searched from the top, so that the first smaller entry is the closest one. Below 1.0 there
    // is none, and E12 continues with 0.82.
    for (auto m = mantissas.rbegin(); m != mantissas.rend(); ++m) {
        if (CompareMantissa(*m, value) < 0) return SeriesValue(*m, value.exponent, value.negative);
    }
    return SeriesValue(mantissas.back(), static_cast<int16_t>(value.exponent - 1), value.negative);
}

DecimalValue StepDecade(const DecimalValue& value, int direction) {
    DecimalValue stepped = value;
    stepped.exponent = static_cast<int16_t>(value.exponent + (direction > 0 ? 1 : -1));
    return stepped;
}

int ListSeriesValues(ValueSeries series, double from, double to, std::span<DecimalValue> values) {
    // Written as a negated test so that NaN, which fails every comparison, is refused too.
    if (!(from > 0 && to > 0) || !std::isfinite(from) || !std::isfinite(to)) return 0;
    const long double low = std::min(from, to) * (1 - SERIES_END_TOLERANCE);
    const long double high = std::max(from, to) * (1 + SERIES_END_TOLERANCE);
    const std::span<const int16_t> mantissas = SeriesMantissas(series);
    const int16_t width = Width(series);
    // One decade to spare at either end guards against rounding in log10; the range test below
    // drops the surplus values.
    const auto firstDecade = static_cast<int16_t>(std::floor(std::log10(low)) - 1);
    const auto lastDecade = static_cast<int16_t>(std::floor(std::log10(high)) + 1);
    // Counted first, so that a downward list fills from its end.
    int total = 0;
    for (int pass = 0; pass < 2; ++pass) {
        int index = 0;
        for (int16_t decade = firstDecade; decade <= lastDecade; ++decade) {
            for (const int16_t m : mantissas) {
                // The mantissa is scaled so that its first digit stands at 10^decade: at decade 3,
                // 47 is multiplied by 10^2 and 475 by 10^1, giving 4700 and 4750.
                const long double v = m * std::pow(10.0L, decade - (width - 1));
                if (v < low || v > high) continue;
                // Upward the index is the place. Downward it is mirrored: E6 from 100 to 10 has 7
                // values, so 10 goes to place 6 and 100 to place 0, and a short span still
                // receives the first values of the list.
                const int at = from <= to ? index : total - 1 - index;
                if (pass == 1 && at >= 0 && at < static_cast<int>(values.size())) {
                    // Built from the mantissa rather than from v, so the stored digits carry no
                    // floating-point error.
                    values[static_cast<std::size_t>(at)] = SeriesValue(m, decade, false);
                }
                ++index;
            }
        }
        total = index;
    }
    return total;
}
