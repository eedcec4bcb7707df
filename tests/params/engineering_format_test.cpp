// FormatEngineering: the worked table, the decade crossings, the ends of
// the range, and the round trip through the engineering value reader.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "circuit/engineering_value.h"
#include "params/engineering_format.h"

namespace {

std::string Format(double x) { return std::string(TextView(FormatEngineering(x))); }

struct FormatCase {
    double x;
    std::string_view text;
};

TEST(EngineeringFormatTest, WorkedTableAndEdges) {
    const FormatCase cases[] = {
        {1000, " 1.000k"},
        {47E-6, " 47.00u"},
        {0.5, " 500.0m"},
        {100, " 100.0 "},
        {1, " 1.000 "},
        {0, " 0.000 "},
        {-0.18, "-180.0m"},
        {999.96, " 1.000k"},
        {1E9, " 1.000G"},
        {2.5E-17, " 0.025f"},
        // The three-digit rounding crosses the decade before the suffix is chosen.
        {9.9996, " 10.00 "},
        {99.96, " 100.0 "},
        {999.6, " 1.000k"},
        {999.4, " 999.4 "},
        {9.9996E-4, " 1.000m"},
        {-47E-6, "-47.00u"},
        {-999.96, "-1.000k"},
        {1E12, " 1.000T"},
        {5E14, " 500.0T"},
        {9.996E14, "Error "},
        {1E15, "Error "},
        {-1E15, "Error "},
        {1E300, "Error "},
        {1E-15, " 1.000f"},
        {1E-18, " 0.001f"},
        {1E-20, " 0.000f"},
        {1E-300, " 0.000f"},
        {-2.5E-17, "-0.025f"},
        {0.001234, " 1.234m"},
        {12345.6, " 12.35k"},
        {220E3, " 220.0k"},
        {1.5E6, " 1.500M"},
        {4.7E-9, " 4.700n"},
        {3.3E-12, " 3.300p"},
        {-0.0, " 0.000 "},  // negative zero is no negative value
        {std::numeric_limits<double>::infinity(), "Error "},
        {-std::numeric_limits<double>::infinity(), "Error "},
        {std::numeric_limits<double>::quiet_NaN(), "Error "},
    };
    for (const FormatCase& c : cases) {
        EXPECT_EQ(Format(c.x), c.text) << "x = " << c.x;
    }
}

// Reading back what was written gives the value to four significant
// digits: the two halves of the engineering text form agree.
TEST(EngineeringFormatTest, ReaderReadsWhatTheFormatWrites) {
    std::mt19937 random(4711);
    std::uniform_real_distribution<double> decade(-15.0, 14.99);
    for (int k = 0; k < 5000; ++k) {
        const double magnitude = std::pow(10.0, decade(random));
        const double x = (k % 2 == 0) ? magnitude : -magnitude;
        std::string text = Format(x);
        if (text == "Error ") {
            EXPECT_GE(magnitude, 9.995E14) << "x = " << x;
            continue;
        }
        ASSERT_EQ(text.size(), 7U) << "x = " << x;
        if (text.back() == ' ') {
            text.pop_back();  // no multiplier: the blank is no suffix letter
        }
        const auto [value, code] = ReadEngineeringValue(text);
        ASSERT_EQ(code, ValueCode::Ok) << "x = " << x << ", text \"" << text << "\"";
        EXPECT_LE(std::fabs(value - x), 5.0001E-4 * std::fabs(x)) << "x = " << x << ", text \"" << text << "\"";
    }
}

}  // namespace
