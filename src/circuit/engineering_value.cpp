// The plain decimal and integer conversions of the circuit text, and the
// engineering value reader built on them.
//
// The plain conversion behaves like a Pascal Val: it accepts leading blanks,
// a sign, digits with an optional point (".5" and "5." both count), and an
// optional exponent, and when some character does not fit it reports that
// character's position.  Where the number ends matters to the engineering
// reader, which takes the character after the number as a suffix letter.
//
// Two outcomes are this reader's own choice:
// - a text that ends inside an exponent ("1E", "2e+") is a failure with
//   code 255: the number is incomplete, and nothing after it can serve as a
//   suffix.  An exponent cut short by a letter ("1Ek") is a number that
//   does not convert in front of a suffix: it reads 0, like ".k", and the
//   callers' range checks refuse it;
// - a number beyond the range of a double (1E400, or 1E300t once the
//   multiplier is applied) is a failure with code 255 as well.  A number too
//   small for a double reads as 0, which every caller's range check refuses.
#include "circuit/engineering_value.h"

#include <cfloat>
#include <charconv>
#include <system_error>

namespace {

// Longer texts are not numbers here; this bounds the conversion buffer.
// Fields are at most 79 characters, so no caller comes near it.
constexpr std::size_t MAX_NUMBER_LENGTH = 240;
// Exponent digits beyond this add nothing: the result is 0 or out of range.
constexpr long SATURATED_EXPONENT = 100000;

struct NumberScan {
    std::size_t stop = 0;    // index of the first character that does not fit
    bool complete = false;   // mantissa digits present, and exponent digits after an E
    bool hasDigits = false;  // some mantissa digit present
    bool negative = false;
    std::string_view integerDigits;
    std::string_view fractionDigits;
    bool exponentNegative = false;
    std::string_view exponentDigits;
};

enum class Conversion : uint8_t { Ok, Overflow };

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char UpperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::size_t SkipDigits(std::string_view text, std::size_t i) {
    while (i < text.size() && IsDigit(text[i])) {
        ++i;
    }
    return i;
}

std::size_t SkipSign(std::string_view text, std::size_t i, bool& negative) {
    negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    return i;
}

// The exponent is only looked for after at least one mantissa digit.
NumberScan ScanNumber(std::string_view text) {
    if (text.size() > MAX_NUMBER_LENGTH) {
        text = text.substr(0, MAX_NUMBER_LENGTH);
    }
    NumberScan scan;
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    i = SkipSign(text, i, scan.negative);
    const std::size_t integerStart = i;
    i = SkipDigits(text, i);
    scan.integerDigits = text.substr(integerStart, i - integerStart);
    if (i < text.size() && text[i] == '.') {
        const std::size_t fractionStart = ++i;
        i = SkipDigits(text, i);
        scan.fractionDigits = text.substr(fractionStart, i - fractionStart);
    }
    scan.hasDigits = !scan.integerDigits.empty() || !scan.fractionDigits.empty();
    scan.complete = scan.hasDigits;
    if (scan.hasDigits && i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        i = SkipSign(text, i + 1, scan.exponentNegative);
        const std::size_t exponentStart = i;
        i = SkipDigits(text, i);
        scan.exponentDigits = text.substr(exponentStart, i - exponentStart);
        scan.complete = !scan.exponentDigits.empty();
    }
    scan.stop = i;
    return scan;
}

long ExponentOf(const NumberScan& scan) {
    long exponent = 0;
    for (const char c : scan.exponentDigits) {
        exponent = exponent * 10 + (c - '0');
        if (exponent > SATURATED_EXPONENT) {
            exponent = SATURATED_EXPONENT;
        }
    }
    return scan.exponentNegative ? -exponent : exponent;
}

// The decimal exponent of the leading significant digit; tells an overflow
// from an underflow when the library reports a result out of range.
long LeadingExponent(const NumberScan& scan) {
    long place = static_cast<long>(scan.integerDigits.size()) - 1;
    for (const char c : scan.integerDigits) {
        if (c != '0') {
            return place + ExponentOf(scan);
        }
        --place;
    }
    for (const char c : scan.fractionDigits) {
        if (c != '0') {
            return place + ExponentOf(scan);
        }
        --place;
    }
    return -SATURATED_EXPONENT;  // zero: never out of range upwards
}

void AppendChars(char* buffer, std::size_t& length, std::string_view chars) {
    for (const char c : chars) {
        buffer[length++] = c;
    }
}

// Converts a complete scan, correctly rounded.  The library's own syntax
// lacks a leading "+" and empty digit runs, so the scanned parts are copied
// into the one form it surely accepts: [-]digits.digits[e[-]digits].
Conversion ConvertScan(const NumberScan& scan, double& value) {
    char buffer[MAX_NUMBER_LENGTH + 8];
    std::size_t length = 0;
    AppendChars(buffer, length, scan.negative ? "-" : "");
    AppendChars(buffer, length, scan.integerDigits.empty() ? "0" : scan.integerDigits);
    AppendChars(buffer, length, ".");
    AppendChars(buffer, length, scan.fractionDigits.empty() ? "0" : scan.fractionDigits);
    if (!scan.exponentDigits.empty()) {
        AppendChars(buffer, length, scan.exponentNegative ? "e-" : "e");
        AppendChars(buffer, length, scan.exponentDigits);
    }
    double result = 0;
    const std::from_chars_result outcome = std::from_chars(buffer, buffer + length, result);
    if (outcome.ec == std::errc::result_out_of_range) {
        if (LeadingExponent(scan) >= 0) {
            value = 0;
            return Conversion::Overflow;
        }
        result = scan.negative ? -0.0 : 0.0;
    } else if (outcome.ec != std::errc()) {
        result = 0;  // not reached: the scan admits only the accepted form
    }
    value = result;
    return Conversion::Ok;
}

// Powers of ten up to 1E15 are exact in extended precision, so dividing by
// one (rather than multiplying by an inexact reciprocal) rounds only once.
bool ApplySuffix(double& value, int power) {
    long double scale = 1.0L;
    for (int k = 0; k < (power < 0 ? -power : power); ++k) {
        scale *= 10.0L;
    }
    const long double scaled = power < 0 ? value / scale : value * scale;
    if (scaled > DBL_MAX || scaled < -DBL_MAX) {
        return false;
    }
    value = static_cast<double>(scaled);
    return true;
}

// The number in front of the suffix: 0 when it does not convert (no digit
// at all, as in ".k" and "-k", or an exponent without digits, as in "1Ek"),
// a failure only when it overflows.
bool ConvertPrefix(std::string_view prefix, double& value) {
    const NumberScan scan = ScanNumber(prefix);
    value = 0;
    if (!scan.complete) {
        return true;
    }
    return ConvertScan(scan, value) == Conversion::Ok;
}

}  // namespace

int16_t ConvertPlainNumber(std::string_view text, double& value) {
    value = 0;
    const NumberScan scan = ScanNumber(text);
    if (scan.stop < text.size()) {
        return static_cast<int16_t>(scan.stop + 1);
    }
    // Cut short (no digits, or an exponent without digits) or too large:
    // the conversion stops one place past the end of the text.
    const int16_t pastEnd = static_cast<int16_t>(text.size() + 1);
    if (!scan.complete) {
        return pastEnd;
    }
    double result = 0;
    if (ConvertScan(scan, result) != Conversion::Ok) {
        return pastEnd;
    }
    value = result;
    return 0;
}

bool ConvertPlainInteger(std::string_view text, int32_t& value) {
    constexpr int64_t LIMIT = 2147483648LL;  // the magnitude of the most negative 32-bit integer
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    bool negative = false;
    i = SkipSign(text, i, negative);
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    }
    if (i >= text.size()) {
        return false;
    }
    int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit = -1;
        if (IsDigit(c)) {
            digit = c - '0';
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        }
        if (digit < 0) {
            return false;
        }
        magnitude = magnitude * base + digit;
        if (magnitude > LIMIT) {
            return false;
        }
    }
    if (!negative && magnitude == LIMIT) {
        return false;
    }
    value = static_cast<int32_t>(negative ? -magnitude : magnitude);
    return true;
}

// Only m and M differ by case.
const EngineeringSuffix* FindSuffix(char letter) {
    for (const EngineeringSuffix& suffix : ENGINEERING_SUFFIXES) {
        const bool caseMatters = UpperCase(suffix.letter) == 'M';
        if (caseMatters ? letter == suffix.letter : UpperCase(letter) == UpperCase(suffix.letter)) {
            return &suffix;
        }
    }
    return nullptr;
}

// Positions below are counted from 0: `stop` is the character at which the
// plain conversion of the whole text stopped.
EngineeringValue ReadEngineeringValue(std::string_view text) {
    EngineeringValue read;
    const NumberScan scan = ScanNumber(text);
    if (scan.stop >= text.size() && scan.complete) {
        read.code = ConvertScan(scan, read.value) == Conversion::Ok ? ValueCode::Ok : ValueCode::BadSuffix;
        return read;
    }
    std::size_t stop = scan.stop;
    if (stop == 0) {
        read.code = ValueCode::NoNumber;
        return read;
    }
    // A point right in front of the suffix letter is not part of the number.
    if (text[stop - 1] == '.') {
        --stop;
    }
    if (!ConvertPrefix(text.substr(0, stop), read.value)) {
        read.code = ValueCode::BadSuffix;
        return read;
    }
    std::size_t letterAt = stop;
    if (letterAt < text.size() && text[letterAt] == '.') {
        ++letterAt;
        if (letterAt >= text.size()) {
            return read;  // the text ended with the point: no multiplier
        }
    }
    const EngineeringSuffix* suffix = letterAt < text.size() ? FindSuffix(text[letterAt]) : nullptr;
    if (suffix == nullptr) {
        read.code = ValueCode::BadSuffix;
        return read;
    }
    read.code = ApplySuffix(read.value, suffix->power) ? ValueCode::Ok : ValueCode::BadSuffix;
    return read;
}

std::size_t ResistorCodeLength(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    const std::size_t digitsEnd = SkipDigits(text, i);
    if (digitsEnd == i || digitsEnd + 1 >= text.size() || FindSuffix(text[digitsEnd]) == nullptr ||
        !IsDigit(text[digitsEnd + 1])) {
        return 0;
    }
    return digitsEnd + 1;
}
