// The engineering value reader and the plain conversions beneath it.
#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

#include "circuit/engineering_value.h"

namespace {

// Runs texts through the number readers in two layers: ReadEngineeringValue, which understands a
// suffix letter, and the plain conversions, which must use up the whole text. A table row pairs a
// text with the expected outcome, given as a code, a stop position or a flag, and with the value
// where one is defined. The text is repeated in each failure message, because the rows have no
// other name.
struct ValueCase {
    std::string_view text;
    ValueCode code;
    double value;  // checked only for code 0
};

TEST(EngineeringValueTest, SuffixRules) {
    const ValueCase cases[] = {
        {"4k7", ValueCode::Ok, 4E3},  // the digit after the suffix letter is ignored
        {"1.5M", ValueCode::Ok, 1.5E6},
        {"1.5m", ValueCode::Ok, 1.5E-3},
        {"-5m", ValueCode::Ok, -0.005},
        {"+3p", ValueCode::Ok, 3E-12},
        {"10.k", ValueCode::Ok, 1E4},  // the point in front of the suffix is dropped
        {"10.", ValueCode::Ok, 10},
        {"1e3k", ValueCode::Ok, 1E6},
        {"m", ValueCode::NoNumber, 0},
        {"", ValueCode::NoNumber, 0},
        {"10x", ValueCode::BadSuffix, 0},
        {"1.2.3", ValueCode::BadSuffix, 0},
        {" 5k", ValueCode::Ok, 5E3},
        {"5 k", ValueCode::BadSuffix, 0},
        {".k", ValueCode::Ok, 0},
        {"10kOhm", ValueCode::Ok, 1E4},
        {"2.2uF", ValueCode::Ok, 2.2E-6},
        {"10Ohm", ValueCode::BadSuffix, 0},
        {"1E400", ValueCode::BadSuffix, 0},
        {"1E", ValueCode::BadSuffix, 0},
        {"2e+", ValueCode::BadSuffix, 0},
        {"1E300t", ValueCode::BadSuffix, 0},
        {"1Ek", ValueCode::Ok, 0},  // "1E" does not convert: 0 in front of the suffix
        {"2e+k", ValueCode::Ok, 0},
        {"1E400k", ValueCode::BadSuffix, 0},
        {"-", ValueCode::BadSuffix, 0},
        {"47", ValueCode::Ok, 47},
        {"-0.33e-2", ValueCode::Ok, -0.0033},
        {"3.3n", ValueCode::Ok, 3.3E-9},
        {"68f", ValueCode::Ok, 68E-15},
        {"6.8F", ValueCode::Ok, 6.8E-15},
        {"22U", ValueCode::Ok, 22E-6},
        {"15N", ValueCode::Ok, 15E-9},
        {"8.2P", ValueCode::Ok, 8.2E-12},
        {"2.7K", ValueCode::Ok, 2.7E3},
        {"3g", ValueCode::Ok, 3E9},
        {"1.2T", ValueCode::Ok, 1.2E12},
        {"4t", ValueCode::Ok, 4E12},
        {"1.5G", ValueCode::Ok, 1.5E9},
        {"1.2.k", ValueCode::Ok, 1.2E3},  // the second point stands in front of the letter
        {"5.", ValueCode::Ok, 5},
        {".", ValueCode::Ok, 0},
        {"1E-400", ValueCode::Ok, 0},  // too small for a double: 0, refused by every range check
        {"1E300", ValueCode::Ok, 1E300},
        {"1E296T", ValueCode::Ok, 1E308},
    };
    for (const ValueCase& c : cases) {
        const auto [value, code] = ReadEngineeringValue(c.text);
        EXPECT_EQ(code, c.code) << "text \"" << c.text << "\"";
        if (c.code == ValueCode::Ok && code == ValueCode::Ok) {
            EXPECT_DOUBLE_EQ(value, c.value) << "text \"" << c.text << "\"";
        }
    }
}

struct PlainCase {
    std::string_view text;
    // Otherwise the position, counted from 1, of the character that could not be used.
    int16_t stop;  // 0: success
    double value;
};

// The resistor-code form: digits, a suffix letter the reader knows, then a
// digit.  Only that form is read shorter than it looks.
TEST(EngineeringValueTest, ResistorCodesAreKnownByTheDigitAfterTheLetter) {
    const struct {
        std::string_view text;
        std::size_t read;  // the length read, the letter included; 0: another form
    } cases[] = {
        {"4k7", 2},    {"2u2F", 2}, {"-4M7", 3},  {"+10p5", 4}, {"1m5", 2}, {"33K2", 3},
        {"4k", 0},     {"4.7k", 0}, {"4.7k2", 0}, {"1e3k5", 0}, {"k7", 0},  {"4kx7", 0},
        {"10kOhm", 0}, {"4R7", 0},  {"4x7", 0},   {"", 0},      {"-k7", 0}, {"47", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ResistorCodeLength(c.text), c.read) << "text \"" << c.text << "\"";
        if (c.read > 0) {
            // What the reader takes is exactly the part counted.
            const EngineeringValue whole = ReadEngineeringValue(c.text);
            const EngineeringValue part = ReadEngineeringValue(c.text.substr(0, c.read));
            EXPECT_EQ(whole.code, ValueCode::Ok) << "text \"" << c.text << "\"";
            EXPECT_EQ(whole.value, part.value) << "text \"" << c.text << "\"";
        }
    }
}

TEST(EngineeringValueTest, PlainConversionReportsWhereItStopped) {
    // "1.2.3" stops at its second point, position 4. A text that ends too early stops one past its
    // end, "1E" at 3, and so does an overflow, "1E400" at 6. Leading blanks are skipped but a
    // trailing one is an error. Underflow is not: "1E-400" succeeds with 0.
    const PlainCase cases[] = {
        {"12.5", 0, 12.5},
        {".5", 0, 0.5},
        {"5.", 0, 5},
        {"+5", 0, 5},
        {"-2.5e-3", 0, -0.0025},
        {"  7", 0, 7},
        {"1E+2", 0, 100},
        {"000.0625", 0, 0.0625},
        {"5%", 2, 0},
        {"1.2.3", 4, 0},
        {"abc", 1, 0},
        {"--5", 2, 0},
        {"5 ", 2, 0},
        {"1e3k", 4, 0},
        {"", 1, 0},
        {"1E", 3, 0},
        {"2e+", 4, 0},
        {"1E400", 6, 0},
        {"-1E400", 7, 0},
        {"1E-400", 0, 0},
        {"0E999999999999", 0, 0},
        {"0.000001E-303", 0, 1E-309},
    };
    for (const PlainCase& c : cases) {
        double value = -12345;
        const int16_t stop = ConvertPlainNumber(c.text, value);
        EXPECT_EQ(stop, c.stop) << "text \"" << c.text << "\"";
        // Checked for refused texts too: the conversion has to set the value to 0 when it fails.
        EXPECT_DOUBLE_EQ(value, c.value) << "text \"" << c.text << "\"";
    }
}

// The decimal conversion is correctly rounded: each text below is the
// shortest form of the double it names, or a halfway case.
TEST(EngineeringValueTest, PlainConversionRoundsCorrectly) {
    struct Case {
        std::string_view text;
        double value;
    };
    // 9007199254740993 is 2^53 + 1 and lies midway between two doubles. The tie goes to the even
    // neighbour, down to ...992 here but up to ...996 in the next row, so neither cutting off nor
    // rounding up passes both.
    const Case cases[] = {
        {"0.1", 0.1},
        {"9007199254740993", 9007199254740992.0},  // halfway: to even
        {"9007199254740995", 9007199254740996.0},
        {"2.2250738585072014e-308", 2.2250738585072014e-308},
        {"1.7976931348623157e308", 1.7976931348623157e308},
        {"4.9406564584124654e-324", 4.9406564584124654e-324},
        {"123456789012345678901234567890", 1.2345678901234568e29},
    };
    for (const Case& c : cases) {
        double value = 0;
        ASSERT_EQ(ConvertPlainNumber(c.text, value), 0) << "text \"" << c.text << "\"";
        // An exact comparison on purpose: EXPECT_DOUBLE_EQ accepts a few units in the last place
        // and would hide a wrong rounding.
        EXPECT_EQ(value, c.value) << "text \"" << c.text << "\"";
    }
}

struct IntegerCase {
    std::string_view text;
    bool ok;
    int32_t value;
};

TEST(EngineeringValueTest, PlainIntegers) {
    // A $ marks hexadecimal digits and the sign stands in front of it, so "-$10" is -16. The
    // limits are those of a signed 32-bit number, and "$80000000" is refused rather than wrapped
    // to a negative one. The lowest value is written as -2147483647 - 1 because 2147483648 does
    // not fit an int.
    const IntegerCase cases[] = {
        {"31", true, 31},
        {"+7", true, 7},
        {"-1", true, -1},
        {"007", true, 7},
        {"$1F", true, 31},
        {"$1f", true, 31},
        {"-$10", true, -16},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"$7FFFFFFF", true, 2147483647},
        {"2147483648", false, 0},
        {"$80000000", false, 0},
        {"99999999999999999999", false, 0},
        {"2.5", false, 0},
        {"1e3", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"$", false, 0},
        {"$G", false, 0},
        {"1x", false, 0},
        {"1k", false, 0},
        {"0x1F", false, 0},
    };
    for (const IntegerCase& c : cases) {
        int32_t value = -12345;
        const bool ok = ConvertPlainInteger(c.text, value);
        EXPECT_EQ(ok, c.ok) << "text \"" << c.text << "\"";
        // A refused text promises nothing about the value, so it is compared only after a success.
        if (c.ok && ok) {
            EXPECT_EQ(value, c.value) << "text \"" << c.text << "\"";
        }
    }
}

}  // namespace
