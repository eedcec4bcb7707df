// The preferred-number series against the standard's tables (kept here
// apart from the program's, so that a slip in either shows), stepping
// through them, and the text a value is written with, which must read back
// as the value.
#include "circuit/value_series.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "circuit/engineering_value.h"

namespace {

// IEC 60063.
const std::vector<int> E6 = {10, 15, 22, 33, 47, 68};
const std::vector<int> E12 = {10, 12, 15, 18, 22, 27, 33, 39, 47, 56, 68, 82};
const std::vector<int> E24 = {10, 11, 12, 13, 15, 16, 18, 20, 22, 24, 27, 30,
                              33, 36, 39, 43, 47, 51, 56, 62, 68, 75, 82, 91};
// Three-digit mantissas, where the tables above have two. The table test tells the two kinds apart
// by a first entry of 10 or 100, so each table must start there.
const std::vector<int> E48 = {100, 105, 110, 115, 121, 127, 133, 140, 147, 154, 162, 169, 178, 187, 196, 205,
                              215, 226, 237, 249, 261, 274, 287, 301, 316, 332, 348, 365, 383, 402, 422, 442,
                              464, 487, 511, 536, 562, 590, 619, 649, 681, 715, 750, 787, 825, 866, 909, 953};
const std::vector<int> E96 = {100, 102, 105, 107, 110, 113, 115, 118, 121, 124, 127, 130, 133, 137, 140, 143,
                              147, 150, 154, 158, 162, 165, 169, 174, 178, 182, 187, 191, 196, 200, 205, 210,
                              215, 221, 226, 232, 237, 243, 249, 255, 261, 267, 274, 280, 287, 294, 301, 309,
                              316, 324, 332, 340, 348, 357, 365, 374, 383, 392, 402, 412, 422, 432, 442, 453,
                              464, 475, 487, 499, 511, 523, 536, 549, 562, 576, 590, 604, 619, 634, 649, 665,
                              681, 698, 715, 732, 750, 768, 787, 806, 825, 845, 866, 887, 909, 931, 953, 976};

// The string is copied while the temporary from FormatValueText still lives; handing back the view
// instead could leave it pointing at a dead object.
std::string Text(const DecimalValue& value) { return std::string(TextView(FormatValueText(value))); }

// EXPECT rather than ASSERT, which cannot be used in a function that returns a value. After a
// failed read the value still goes back, and the caller's comparison runs on it.
double Read(const std::string& text) {
    const EngineeringValue read = ReadEngineeringValue(text);
    EXPECT_EQ(read.code, ValueCode::Ok) << text;
    return read.value;
}

TEST(ValueSeries, TablesAreTheStandardsAndListedOverDecades) {
    const struct {
        const char* name;
        const std::vector<int>& table;
    } series[] = {{"E6", E6}, {"E12", E12}, {"E24", E24}, {"E48", E48}, {"e96", E96}};
    for (const auto& s : series) {
        ValueSeries found{};
        // The lower-case "e96" in the list must be accepted just as the capitals are.
        ASSERT_TRUE(ValueSeriesFromName(s.name, found)) << s.name;
        const std::span<const int16_t> mantissas = SeriesMantissas(found);
        EXPECT_EQ(std::vector<int>(mantissas.begin(), mantissas.end()), s.table) << s.name;
        // From 1k to 100k: two decades of the table and 100k itself.
        std::vector<DecimalValue> values(400);
        // The count may exceed the room given, so the 400 places matter to the indexing below: the
        // longest list, E96, needs 2 * 96 + 1 = 193.
        const int count = ListSeriesValues(found, 1E3, 1E5, values);
        ASSERT_EQ(count, static_cast<int>(2 * s.table.size() + 1)) << s.name;
        // Brings the first mantissa to 1000, the start of the range: 10 * 100 or 100 * 10.
        const double scale = s.table.front() == 10 ? 100 : 10;
        for (int i = 0; i < count; ++i) {
            const std::size_t k = static_cast<std::size_t>(i) % s.table.size();
            // The integer division gives the decade and k the place in it. For E6, i = 7 is 15 *
            // 100 * 10 = 15k, and the last, i = 12, wraps to k = 0 two decades up: 10 * 100 * 100
            // = 100k.
            const double expected = s.table[k] * scale * std::pow(10.0, i / static_cast<int>(s.table.size()));
            EXPECT_NEAR(Read(Text(values[static_cast<std::size_t>(i)])), expected, expected * 1E-15) << s.name << i;
        }
    }
    ValueSeries unused{};
    EXPECT_FALSE(ValueSeriesFromName("E3", unused));
    EXPECT_FALSE(ValueSeriesFromName("E", unused));
}

TEST(ValueSeries, ListsRunTheWayAskedWithTheEndsIncluded) {
    std::vector<DecimalValue> values(20);
    // Start above stop lists downwards: twelve steps through one decade, plus the closing 1k, make
    // 13.
    ASSERT_EQ(ListSeriesValues(ValueSeries::E12, 10E3, 1E3, values), 13);
    EXPECT_EQ(Text(values[0]), "10k");
    EXPECT_EQ(Text(values[1]), "8.2k");
    EXPECT_EQ(Text(values[12]), "1k");
    // Ends between series values, and a range holding none.
    ASSERT_EQ(ListSeriesValues(ValueSeries::E6, 1.1E-9, 3.2E-9, values), 2);
    EXPECT_EQ(Text(values[0]), "1.5n");
    EXPECT_EQ(Text(values[1]), "2.2n");
    // 1.6 to 2.1 falls between the neighbours 1.5 and 2.2.
    EXPECT_EQ(ListSeriesValues(ValueSeries::E6, 1.6, 2.1, values), 0);
    // A negative end gives an empty list, although 1 and 1.5 lie within these bounds.
    EXPECT_EQ(ListSeriesValues(ValueSeries::E6, -1, 2.1, values), 0);
    // More than the room: counted, and the room filled.
    std::vector<DecimalValue> few(3);
    // Two decades of 24 and the closing 100 make 49, of which only 1, 1.1 and 1.2 fit.
    EXPECT_EQ(ListSeriesValues(ValueSeries::E24, 1, 100, few), 49);
    EXPECT_EQ(Text(few[2]), "1.2");
}

struct StepCase {
    double from;
    // The sign works on the magnitude: 1 takes -2.2k to -2.4k, away from zero.
    int direction;
    bool decade;
    std::string expected;
};

TEST(ValueSeries, StepsThroughE24AndByDecades) {
    // A value off the series goes to its neighbour on the side asked, so 159.155n gives 160n or
    // 150n; 91n and 10n cross into the next decade. A decade step keeps the digits, and beyond the
    // prefixes the text turns to an exponent, as 100T to 1E15.
    const std::vector<StepCase> cases = {
        {15E-9, 1, false, "16n"},           {15E-9, -1, false, "13n"},      {91E-9, 1, false, "100n"},
        {10E-9, -1, false, "9.1n"},         {159.155E-9, 1, false, "160n"}, {159.155E-9, -1, false, "150n"},
        {-2.2E3, 1, false, "-2.4k"},        {1E3, 1, false, "1.1k"},        {159.155E-9, 1, true, "1.59155u"},
        {159.155E-9, -1, true, "15.9155n"}, {1E12, 1, true, "10T"},         {100E12, 1, true, "1E15"},
        {1.5E-15, -1, true, "1.5E-16"},
    };
    for (const StepCase& c : cases) {
        const DecimalValue start = DecimalOf(c.from);
        const DecimalValue stepped =
            c.decade ? StepDecade(start, c.direction) : StepThroughSeries(start, ValueSeries::E24, c.direction);
        EXPECT_EQ(Text(stepped), c.expected) << c.from << " " << c.direction;
    }
}

// The text of a value reads back as that value.
TEST(ValueSeries, TextReadsBackAsTheValue) {
    // The cases straddle both ends of the prefixes: 999.99T against 1E15, and 1f against 1.5E-17.
    const struct {
        double value;
        const char* text;
    } cases[] = {{15E-9, "15n"},
                 {4700, "4.7k"},
                 {1E6, "1M"},
                 {1E-3, "1m"},
                 {0.5, "500m"},
                 {100, "100"},
                 {-47E-6, "-47u"},
                 {1.5E-17, "1.5E-17"},
                 {2E18, "2E18"},
                 {1E15, "1E15"},
                 {999.99E12, "999.99T"},
                 {1E-15, "1f"},
                 {1778.279410038923, "1.778279410038923k"}};
    for (const auto& c : cases) {
        EXPECT_EQ(Text(DecimalOf(c.value)), c.text);
        // Reads the expected text, not the one just written, so a fault in writing cannot hide one
        // in reading.
        EXPECT_DOUBLE_EQ(Read(c.text), c.value) << c.text;
    }
    EXPECT_EQ(Text(RoundedDecimal(DecimalOf(1778.279410038923), 4)), "1.778k");
    // Four significant digits carry through every nine, 9.9996 to 10.00, and the trailing zeros
    // are not written.
    EXPECT_EQ(Text(RoundedDecimal(DecimalOf(9.9996), 4)), "10");
    EXPECT_EQ(Text(RoundedDecimal(DecimalOf(3162.2776601683795), 6)), "3.16228k");
}

}  // namespace
