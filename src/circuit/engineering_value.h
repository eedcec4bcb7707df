// Reading decimal numbers with an optional engineering suffix letter
// (4.7k, 100n, 1.5M): the reading half of the engineering text form.
#pragma once

#include <cstdint>
#include <string_view>

// The reader's result, with the codes of the original value reader.
enum class ValueCode : int16_t {
    Ok = 0,
    NoNumber = 1,    // the text does not begin with a number
    BadSuffix = 255  // the character after the number is no suffix letter
};

// The plain decimal conversion: leading blanks, optional sign, digits with an
// optional point, optional exponent.  Succeeds (returns 0) only when the whole
// text is consumed; otherwise returns the position (from 1) of the first
// character that does not fit, and value is 0.  A number beyond the range of
// a double fails too.
int16_t ConvertPlainNumber(std::string_view text, double& value);

// Plain 32-bit integer conversion: optional sign, decimal digits, or "$" and
// hexadecimal digits.  Returns true on success.
bool ConvertPlainInteger(std::string_view text, int32_t& value);

// Text of up to 79 characters -> value, with code ValueCode::Ok or a failure code.
void ReadEngineeringValue(std::string_view text, double& value, ValueCode& code);
