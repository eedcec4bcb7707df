// Component values as decimal digits, the preferred-number series of
// IEC 60063 (E6 to E96), and the text a value is written into a circuit line
// with: the engineering form of the circuit text ("15n", "1.5915u", "4.7k"),
// the shortest one that reads back as the value.
//
// A value is kept as its decimal digits and the power of ten of the first,
// so that stepping it through a series or by a decade is exact: 159.155n a
// decade up is 1.59155u, not the nearest double's sixteen digits.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "circuit/fixed_text.h"

// Enough for the shortest digits of any double.
constexpr int16_t MAX_VALUE_DIGITS = 17;

struct DecimalValue {
    std::array<char, MAX_VALUE_DIGITS> digits{};  // '1'..'9' first, no trailing '0'; none for 0
    int16_t count = 0;
    int16_t exponent = 0;  // the power of ten of the first digit
    bool negative = false;
};

// The shortest digits that read back as value (finite).
DecimalValue DecimalOf(double value);

// digits rounded to at most `digits` significant digits, half away from 0.
DecimalValue RoundedDecimal(const DecimalValue& value, int16_t digits);

// The value's text for a circuit line: its digits with the suffix letter of
// its power of a thousand (f to T), or, beyond them, the plain exponent
// form ("1.5E-17", "2E18").  At most 24 characters.
using ValueText = FixedText<24>;
ValueText FormatValueText(const DecimalValue& value);

enum class ValueSeries : uint8_t { E6, E12, E24, E48, E96 };

// "E6", "E12", "E24", "E48" or "E96" (either case of the E).
bool ValueSeriesFromName(std::string_view name, ValueSeries& series);

// The series' values in one decade as whole numbers: 10 to 68 for E6
// (two digits up to E24), 100 to 976 for E48 and E96.
std::span<const int16_t> SeriesMantissas(ValueSeries series);

// The next value of the series above (direction +1) or below (-1) the
// magnitude of value, into the next decade past the last; the sign stays.
// value must not be 0.
DecimalValue StepThroughSeries(const DecimalValue& value, ValueSeries series, int direction);

// Ten times larger (direction +1) or smaller (-1).
DecimalValue StepDecade(const DecimalValue& value, int direction);

// The values of the series from `from` to `to`, both included and both
// above 0, in that order (downwards when from > to); an end that lies
// within SERIES_END_TOLERANCE of a series value counts as that value.
// Fills as many as `values` holds and returns how many there are in all.
constexpr double SERIES_END_TOLERANCE = 1E-9;
int ListSeriesValues(ValueSeries series, double from, double to, std::span<DecimalValue> values);
