// Reading decimal numbers with an optional engineering suffix letter
// (4.7k, 100n, 1.5M): the reading half of the engineering text form.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The suffix letters of the engineering text form, smallest first, with the
// power of ten each stands for.  The reader takes every letter in either
// case but m and M, which differ (milli, mega); the formatter writes them as
// they stand here.
struct EngineeringSuffix {
    char letter;
    int16_t power;
};
inline constexpr std::array<EngineeringSuffix, 9> ENGINEERING_SUFFIXES{{
    {'f', -15},
    {'p', -12},
    {'n', -9},
    {'u', -6},
    {'m', -3},
    {'k', 3},
    {'M', 6},
    {'G', 9},
    {'T', 12},
}};

// The suffix a letter stands for as the reader takes it; nullptr for a
// letter that is none.
const EngineeringSuffix* FindSuffix(char letter);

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

// What the engineering value reader found: the value, meaningful only with
// ValueCode::Ok.
struct EngineeringValue {
    double value = 0;
    ValueCode code = ValueCode::Ok;
};

// Text of up to 79 characters -> value, with code ValueCode::Ok or a failure code.
EngineeringValue ReadEngineeringValue(std::string_view text);

// A value in the resistor-code form: an optional sign, digits, a suffix
// letter, a digit, and anything after (4k7, 2u2F).  The reader takes it up
// to the letter, as the format says (4k), which is seldom what was meant
// (4.7k).  The length of the part read, the letter included (2 for 4k7); 0
// for a text of any other form.
std::size_t ResistorCodeLength(std::string_view text);
