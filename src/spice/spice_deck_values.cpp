// The deck reader's values: a SPICE number with its suffix, as ngspice
// reads it, a parameter's name or an expression standing for a value, and
// the checks a token's value passes before it is used.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "spice/spice_deck_work.h"

// ---- Values ----------------------------------------------------------------

namespace spice_deck_work {

namespace {
// Bound for the femto warning in WarnOddNumber. The test there is strict, so 1f passes in silence
// and 0.5f is reported.
constexpr double FEMTO = 1E-15;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Returns i itself when no digit stands there, so callers get the count of digits by subtraction.
std::size_t DigitRun(std::string_view text, std::size_t i) {
    while (i < text.size() && IsDigit(text[i])) ++i;
    return i;
}

// The suffix at the front of rest; mil only in a plain value (numparam
// reads 1mil as milli).
bool SuffixAt(std::string_view rest, bool inExpression, double& multiplier, std::size_t& length) {
    // Set before any match is known, so on false the length still says 1 and the caller must clear
    // it.
    length = 1;
    // Meg and mil are tried before the single letters, or the m case below would take them as
    // milli. In an expression mil is meant to fall through to that case.
    if (rest.size() >= 3 && SameWord(rest.substr(0, 3), "meg")) {
        multiplier = 1E6;
        length = 3;
        return true;
    }
    if (!inExpression && rest.size() >= 3 && SameWord(rest.substr(0, 3), "mil")) {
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
    // Returns 0 unless at least one digit stands before or after the point: ".5" and "5." are
    // numbers, "+" and "." are not.
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t integerEnd = DigitRun(text, i);
    std::size_t digits = integerEnd - i;
    i = integerEnd;
    if (i < text.size() && text[i] == '.') {
        const std::size_t fractionEnd = DigitRun(text, i + 1);
        // The 1 taken off is the point itself: in "1.25" i is 1 and fractionEnd 4, which adds two
        // digits to the one before.
        digits += fractionEnd - i - 1;
        i = fractionEnd;
    }
    if (digits == 0) return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        const std::size_t exponentEnd = DigitRun(text, j);
        // Without digits the E stays outside the number, so "2e" ends after the 2 and the e is
        // left to the suffix scan.
        if (exponentEnd > j) i = exponentEnd;
    }
    return i;
}

// The number's digits with the suffix's power of ten joined to its
// exponent, so that 10u reads exactly as 10E-6 does; false when it holds
// more digits than any deck writes.
bool NumberValue(std::string_view number, long extraExponent, double& value) {
    // std::from_chars takes a leading minus but no plus, here and in the exponent below. The
    // caller passes a non-empty number, which number[0] relies on.
    if (number[0] == '+') number.remove_prefix(1);
    std::size_t mantissaEnd = number.find_first_of("eE");
    long exponent = 0;
    if (mantissaEnd != std::string_view::npos) {
        std::string_view digits = number.substr(mantissaEnd + 1);
        if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
        // The cut keeps the exponent within a long; from_chars would leave it at 0 on overflow.
        if (digits.size() > 6) digits = digits.substr(0, digits[0] == '-' ? 7 : 6);  // beyond any double either way
        std::from_chars(digits.data(), digits.data() + digits.size(), exponent);
    } else {
        mantissaEnd = number.size();
    }
    // For 10u the mantissa "10" and extraExponent -6 give the text "10e-6"; 1.5e3k gives "1.5e6".
    // Converting once avoids the rounding of a separate multiplication.
    exponent += extraExponent;
    std::array<char, 400> buffer{};
    // The 16 bytes held back take the rewritten exponent and its terminating null.
    if (mantissaEnd > buffer.size() - 16) return false;
    std::copy_n(number.data(), mantissaEnd, buffer.data());
    const int written = std::snprintf(buffer.data() + mantissaEnd, 16, "e%ld", exponent);
    const char* last = buffer.data() + mantissaEnd + written;
    const auto [stop, error] = std::from_chars(buffer.data(), last, value);
    // from_chars leaves value untouched when out of range, so the result is chosen by the
    // exponent's sign: 1e-400 gives 0, 1e400 infinity.
    if (error == std::errc::result_out_of_range) {
        // Beyond a double either way: 0 or infinity, which the range checks refuse.
        value = exponent < 0 ? 0.0 : HUGE_VAL;
    } else if (error != std::errc() || stop != last) {
        return false;
    }
    return true;
}

}  // namespace

// Reads the number at the front of text. In an expression, length tells the caller where to go on;
// as a plain value the whole text is consumed and trailing letters such as a unit are passed over.
// False means no number at the front, or a mantissa too long for NumberValue.
bool ReadNumber(std::string_view text, bool inExpression, NumberReading& reading) {
    reading = NumberReading{};
    const std::size_t end = NumberEnd(text);
    if (end == 0) return false;
    reading.numberLength = end;
    const std::string_view rest = text.substr(end);
    double multiplier = 1;
    std::size_t suffixLength = 0;
    if (SuffixAt(rest, inExpression, multiplier, suffixLength)) {
        // Only a lone capital M is flagged. Meg has length 3 and means what it seems to.
        reading.upperM = rest[0] == 'M' && suffixLength == 1;
        reading.femto = Lower(rest[0]) == 'f';
    } else {
        // Clears the 1 SuffixAt leaves on failure. Otherwise the scan below would skip the first
        // character of rest and miss the operator in "5+3".
        suffixLength = 0;
    }
    if (inExpression) {
        // The letters after a number belong to it; a digit after them is no
        // number numparam reads.
        std::size_t k = 0;
        while (k < rest.size() && IsLetter(rest[k])) ++k;
        // For "10uF*2" end is 2 and k is 2, so length is 4 and the expression goes on at the "*".
        reading.length = end + k;
        reading.digitsAfterSuffix = k < rest.size() && (IsDigit(rest[k]) || rest[k] == '.');
    } else {
        reading.length = text.size();
        // The scan starts after the suffix: "4k7" reads as 4000 with digitsAfterSuffix set by the
        // 7. The sign of an exponent is never seen here, since NumberEnd has already taken it.
        for (const char c : rest.substr(suffixLength)) {
            reading.digitsAfterSuffix = reading.digitsAfterSuffix || IsDigit(c) || c == '.';
            reading.operators = reading.operators || c == '*' || c == '/' || c == '^' || c == '+' || c == '-';
        }
    }
    // Mil is no power of ten, so it can't join the exponent and is multiplied in after the
    // conversion. lround takes up any small error of log10.
    const bool powerOfTen = suffixLength > 0 && multiplier != MIL;
    const long extra = powerOfTen ? std::lround(std::log10(multiplier)) : 0;
    if (!NumberValue(text.substr(0, end), extra, reading.value)) return false;
    if (suffixLength > 0 && !powerOfTen) reading.value *= multiplier;
    return true;
}

// Can give two separate warnings for one number, first for a tiny femto value, then for an odd
// spelling. It only reports; the value stands as read.
void WarnOddNumber(Reader& reader, int32_t line, int32_t column, std::string_view text, const NumberReading& reading,
                   std::string_view unit) {
    std::array<char, 32> digits{};
    SpiceText message;
    if (reading.femto && std::abs(reading.value) < FEMTO && reading.value != 0) {
        std::snprintf(digits.data(), digits.size(), "%.6g", reading.value);
        AssignText(message, "warning: ");
        AppendText(message, text);
        AppendText(message, " is ");
        AppendText(message, digits.data());
        if (!unit.empty()) {
            AppendText(message, " ");
            AppendText(message, unit);
        }
        AppendText(message, ": f means femto");
        WarnAt(reader, line, column, TextView(message));
    }
    // Ordinary numbers end here. "4k7" goes on to say that it reads 4000.
    if (!reading.digitsAfterSuffix && !reading.upperM) return;
    std::snprintf(digits.data(), digits.size(), "%.6g", reading.value);
    AssignText(message, "warning: ");
    AppendText(message, text);
    AppendText(message, " reads ");
    AppendText(message, digits.data());
    AppendText(message, " as ngspice reads it (");
    if (reading.digitsAfterSuffix) AppendText(message, "a suffix ends the number");
    if (reading.digitsAfterSuffix && reading.upperM) AppendText(message, "; ");
    if (reading.upperM) AppendText(message, "M is milli, Meg mega");
    AppendText(message, ")");
    WarnAt(reader, line, column, TextView(message));
}

// ASCII letters, digits and underscores only, not starting with a digit, so no identifier can also
// read as a number.
bool IsIdentifier(std::string_view text) {
    if (text.empty() || !(IsLetter(text[0]) || text[0] == '_')) return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return IsLetter(c) || IsDigit(c) || c == '_'; });
}

}  // namespace spice_deck_work

// Has no Reader to warn through, so odd hands the caller what WarnOddNumber would have reported
// about the spelling. On false, value and odd keep what they held.
bool ReadSpiceValue(std::string_view text, double& value, bool& odd) {
    spice_deck_work::NumberReading reading;
    if (!spice_deck_work::ReadNumber(text, false, reading)) return false;
    value = reading.value;
    odd = reading.digitsAfterSuffix || reading.upperM;
    return true;
}

namespace spice_deck_work {

// Tries an expression, then a number, then a parameter's name. The unit serves only the wording of
// the femto warning.
bool TokenValue(Reader& reader, const Scope& scope, int32_t token, double& value, std::string_view unit) {
    const std::string_view text = TokenText(reader, token);
    if (IsExpressionToken(text)) return EvaluateToken(reader, scope.frame, token, value);
    NumberReading reading;
    if (ReadNumber(text, false, reading)) {
        // ReadNumber takes "5*3" as 5 with text behind it, so the token is refused here before
        // that 5 can be used.
        if (reading.operators) {
            FailWith(reader, token, "", ": an expression needs braces around it, as {...}");
            return false;
        }
        const SpiceToken& at = reader.work.tokens[static_cast<std::size_t>(token)];
        WarnOddNumber(reader, at.line, at.column, text, reading, unit);
        value = reading.value;
        return true;
    }
    const int32_t parameter = IsIdentifier(text) ? FindParameter(reader, scope.frame, text) : -1;
    if (parameter >= 0) {
        const SpiceToken& at = reader.work.tokens[static_cast<std::size_t>(token)];
        return ValueOfParameter(reader, parameter, at.line, at.column, value);
    }
    FailWith(reader, token, "not a value: ", "");
    return false;
}

// Judges by form alone, evaluating nothing and reporting nothing. True is no promise that
// TokenValue succeeds: "5*3" looks like a value here and is refused there.
bool LooksLikeValue(const Reader& reader, const Scope& scope, int32_t token) {
    const std::string_view text = TokenText(reader, token);
    NumberReading reading;
    return IsExpressionToken(text) || ReadNumber(text, false, reading) ||
           (IsIdentifier(text) && FindParameter(reader, scope.frame, text) >= 0);
}

// A value a circuit line can hold: magnitude 1E-18 to 1E18.
bool InCircuitRange(Reader& reader, int32_t token, double value) {
    // Written as a negated range so that a NaN fails too, as every comparison with it is false.
    // Zero and infinity, which NumberValue gives for numbers beyond a double, fail at the two
    // bounds.
    if (!(std::abs(value) >= MIN_VALUE && std::abs(value) <= MAX_VALUE)) {
        SpiceText text;
        std::array<char, 32> digits{};
        // The text of an expression doesn't show its result, so the message adds it; for other
        // tokens digits stays empty.
        if (IsExpressionToken(TokenText(reader, token))) {
            std::snprintf(digits.data(), digits.size(), " (%.6g)", value);
        }
        AssignText(text, digits.data());
        AppendText(text, ": qz takes values of 1E-18 to 1E18 (either sign), not 0");
        FailWith(reader, token, "", TextView(text));
        return false;
    }
    return true;
}

// The range is checked only once the token has been read, so a failed read is not judged on a
// value it never set. After a range failure, value still holds the refused number.
bool CircuitValue(Reader& reader, const Scope& scope, int32_t token, double& value, std::string_view unit) {
    return TokenValue(reader, scope, token, value, unit) && InCircuitRange(reader, token, value);
}

}  // namespace spice_deck_work
