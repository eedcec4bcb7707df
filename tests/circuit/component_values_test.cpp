// Components found by name as the check reads them (a two-line component's
// second line names nothing of its own), and value fields replaced in
// place, the rest of the line kept as it was.
#include "circuit/component_values.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "circuit/circuit_fixture.h"

namespace {

// Every kind, a line number, a comment, tabs and commas, and a name given twice.
const std::initializer_list<std::string_view> MIXED = {
    "' a comment line", "10 R1 1 2 1k ' the source resistance",
    "C1,2,0,\t159n, 5", "V1 2 0 100",
    "Rout 3 0 50",      "T1 3 0 1.5",
    "T1 4 0 75",        "L1 4 0 10u R 5 10",
    "Rdup 4 0 1k",      "Rdup 4 0 2k",
    "I1 4 0 40m",
};

struct LookupCase {
    std::string name;
    bool ignoreCase;
    ComponentLookup lookup;
    int16_t line;       // the component's first line, or the field's line when found
    std::string field;  // the value field's text when found
    int16_t otherLine;
};

TEST(ComponentValues, NamesAreFoundAsTheCheckReadsThem) {
    const auto text = std::make_unique<CircuitText>();
    FillCircuitText(*text, MIXED);
    const std::vector<LookupCase> cases = {
        {"R1", false, ComponentLookup::Found, 2, "1k", 0},
        {"C1", false, ComponentLookup::Found, 3, "159n", 0},
        {"V1", false, ComponentLookup::Found, 4, "100", 0},
        {"V1.2", false, ComponentLookup::Found, 5, "50", 0},
        {"T1", false, ComponentLookup::Found, 6, "1.5", 0},
        {"T1.2", false, ComponentLookup::Found, 7, "75", 0},
        {"L1", false, ComponentLookup::Found, 8, "10u", 0},
        {"R1.2", false, ComponentLookup::NoSecondLine, 2, "", 0},
        {"Rdup", false, ComponentLookup::TwoComponents, 9, "", 10},
        {"Rout", false, ComponentLookup::SecondLine, 0, "", 4},
        {"r1", false, ComponentLookup::NotFound, 0, "", 0},
        {"r1", true, ComponentLookup::Found, 2, "1k", 0},
        {"t1.2", true, ComponentLookup::Found, 7, "75", 0},
        // The last line is a source without its second line.
        {"I1.2", false, ComponentLookup::NoSecondLine, 11, "", 0},
        {"R9", false, ComponentLookup::NotFound, 0, "", 0},
    };
    for (const LookupCase& c : cases) {
        const ComponentMatch match = FindComponentValue(*text, c.name, c.ignoreCase);
        EXPECT_EQ(match.lookup, c.lookup) << c.name;
        if (match.lookup == ComponentLookup::Found) {
            EXPECT_EQ(match.field.line, c.line) << c.name;
            EXPECT_EQ(ValueFieldText(*text, match.field), c.field) << c.name;
        } else if (c.lookup != ComponentLookup::NotFound) {
            if (c.lookup != ComponentLookup::SecondLine) {
                EXPECT_EQ(match.line, c.line) << c.name;
            }
            EXPECT_EQ(match.otherLine, c.otherLine) << c.name;
        }
    }
    EXPECT_EQ(FindComponentValue(*text, "Rout", false).owner, "V1");
}

TEST(ComponentValues, ListHoldsEveryComponentOnceInTextOrder) {
    const auto text = std::make_unique<CircuitText>();
    FillCircuitText(*text, MIXED);
    ComponentList list;
    ListComponents(*text, list);
    std::vector<std::string> names;
    for (int16_t i = 0; i < list.count; ++i) names.emplace_back(list.entries[static_cast<std::size_t>(i)].name);
    EXPECT_EQ(names, (std::vector<std::string>{"R1", "C1", "V1", "T1", "L1", "Rdup", "Rdup", "I1"}));
}

struct ReplaceCase {
    std::string line;
    std::string value;
    bool replaced;
    std::string expected;
};

TEST(ComponentValues, ReplacingKeepsTheRestOfTheLine) {
    const std::string longName(68, 'x');
    const std::vector<ReplaceCase> cases = {
        {"R1 1 2 1k", "2.2k", true, "R1 1 2 2.2k"},
        {"10 R1 1 2 1k ' the source", "47", true, "10 R1 1 2 47 ' the source"},
        {"C1,2,0,\t159n, 5", "1.5915u", true, "C1,2,0,\t1.5915u, 5"},
        {"L1 1 2 10u R 5 10", "22u", true, "L1 1 2 22u R 5 10"},
        // A missing value goes between the node and a comment, apart from both.
        {"R1 1 2", "1k", true, "R1 1 2 1k"},
        {"R1 1 2'x", "1k", true, "R1 1 2 1k'x"},
        // Refused: no single field, or a line too long.
        {"R1 1 2 1k", "1 k", false, "R1 1 2 1k"},
        {"R1 1 2 1k", "1k'", false, "R1 1 2 1k"},
        {"R1 1 2 1k", "", false, "R1 1 2 1k"},
        {"R1 1 2 1k " + longName, "1.23456k", false, "R1 1 2 1k " + longName},
    };
    for (const ReplaceCase& c : cases) {
        const auto text = std::make_unique<CircuitText>();
        FillCircuitText(*text, {c.line});
        const ValueField field = ValueFieldOf(*text, 1);
        EXPECT_EQ(ReplaceValueField(*text, field, c.value), c.replaced) << c.line;
        EXPECT_EQ(TextView(text->lines[1]), c.expected) << c.line;
    }
}

}  // namespace
