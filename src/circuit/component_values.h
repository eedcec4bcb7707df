// The components of a circuit text by name, and the value field of each of
// their lines: what a run with changed values changes.  A value is changed
// only in the text, so that the changed circuit goes through the check as
// a circuit typed that way would, with its messages and limits.
//
// Components are read the way the check reads them: a line's type field
// (a leading line number passed over) names its component, and a V, I, T,
// O or S line takes the line right after it as its second line, which
// therefore names no component of its own.  "V1" is a source's first line
// (its gain), "V1.2" its second (its output resistance); a line's or
// stub's second line holds its impedance.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "circuit/circuit_text.h"

// Every line can start a component.
constexpr int16_t MAX_COMPONENTS = MAX_LINES;

struct ComponentEntry {
    std::string_view name;   // the type field as written, a view into the text
    int16_t line = 0;        // its first line
    int16_t secondLine = 0;  // its second line, 0 for a one-line kind or a pair cut short
};

struct ComponentList {
    std::array<ComponentEntry, MAX_COMPONENTS> entries{};
    int16_t count = 0;
};

// The components in the order of the text.  The views stay valid while the
// text is unchanged.
void ListComponents(const CircuitText& text, ComponentList& list);

// Where a value field stands on its line: column from 1, and its length (0
// for a missing value, at the column it would begin).
struct ValueField {
    int16_t line = 0;
    int16_t column = 0;
    int16_t length = 0;
};

enum class ComponentLookup : uint8_t {
    Found,
    NotFound,
    TwoComponents,  // two components have the name: line and otherLine
    NoSecondLine,   // NAME.2 of a one-line component (or of a pair without its second line)
    SecondLine,     // the name is that of a second line, which belongs to owner (at otherLine)
};

struct ComponentMatch {
    ComponentLookup lookup = ComponentLookup::NotFound;
    ValueField field;                // Found
    int16_t line = 0;                // the component's first line (Found, TwoComponents, NoSecondLine)
    int16_t otherLine = 0;           // TwoComponents, SecondLine
    std::string_view owner;          // SecondLine
    std::string_view componentName;  // the name without ".2"
    bool secondLine = false;         // NAME.2 was asked for
};

// The value field of `name` as written ("R1", "V1.2"); the whole name is
// looked up first, so a component named "R1.2" is found as itself.
// ignoreCase compares names without regard to case (a SPICE deck's).
ComponentMatch FindComponentValue(const CircuitText& text, std::string_view name, bool ignoreCase);

// The value field of a line: the field after its type field and its two
// node fields.
ValueField ValueFieldOf(const CircuitText& text, int16_t line);

// The text of a value field.
std::string_view ValueFieldText(const CircuitText& text, const ValueField& field);

// Puts value in the place of the field, with a blank on either side where a
// missing value needs one; false, with the text unchanged, when the line
// would be longer than MAX_LINE_LENGTH or value is no single field.
bool ReplaceValueField(CircuitText& text, const ValueField& field, std::string_view value);

// Whether a text can stand as one field of a circuit line: not empty, and
// no blank, tab, comma or apostrophe.
bool IsSingleField(std::string_view value);
