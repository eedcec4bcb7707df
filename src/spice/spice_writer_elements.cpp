// The writer reads the part of the circuit syntax that gives the components:
// fields separated by blanks, tabs or a comma, an apostrophe starting a
// comment, an optional leading line number, decimal or "$" hexadecimal node
// numbers and engineering values; what follows the value (a parameter letter,
// a tolerance) changes no component and is passed over.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "circuit/engineering_value.h"
#include "spice/spice_writer_work.h"

namespace spice_writer_work {

namespace {

// The fields are views into the circuit line they were cut from, so they hold only while that
// string lives unchanged. Whatever must outlast the line, such as an element's name, is copied
// into a std::string.
struct ParsedLine {
    std::vector<std::string_view> fields;  // type field first, a line number left out
};

// Runs of separators collapse, so no field is ever empty and the callers may look at fields[0][0]
// once they know that the list is not empty.
void SplitFields(std::string_view line, ParsedLine& parsed) {
    parsed.fields.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == '\'') {
            break;
        }
        if (c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != ',' && line[end] != '\'' &&
               line[end] != '\r' && line[end] != '\n') {
            ++end;
        }
        parsed.fields.push_back(line.substr(i, end - i));
        i = end;
    }
    // A first field that begins with a digit is dropped whole as the line number: "10 R1 1 2 50"
    // leaves R1, 1, 2, 50. A line with nothing but a number ends up without fields, and
    // ReadElements passes over it like a blank one.
    if (!parsed.fields.empty() && std::isdigit(static_cast<unsigned char>(parsed.fields[0][0]))) {
        parsed.fields.erase(parsed.fields.begin());
    }
}

// Accepts 0 to MAX_NODE_NUMBER and writes node only on success. Which node is ground, and whether
// it is in use, is not decided here.
bool ReadNode(std::string_view field, int& node) {
    if (field.empty()) {
        return false;
    }
    long result = 0;
    if (field[0] == '$') {
        if (field.size() < 2) {
            return false;
        }
        for (std::size_t i = 1; i < field.size(); ++i) {
            if (!std::isxdigit(static_cast<unsigned char>(field[i]))) {
                return false;
            }
            const char digit = static_cast<char>(std::tolower(static_cast<unsigned char>(field[i])));
            result = result * 16 + (std::isdigit(static_cast<unsigned char>(digit)) ? digit - '0' : digit - 'a' + 10);
            // Testing after each digit stops a long digit string before result can overflow. "$20"
            // reaches 32 and passes, "$21" reaches 33 and is refused.
            if (result > MAX_NODE_NUMBER) {
                return false;
            }
        }
    } else {
        std::size_t i = (field[0] == '+' || field[0] == '-') ? 1 : 0;
        if (i == field.size()) {
            return false;
        }
        for (; i < field.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(field[i]))) {
                return false;
            }
            result = result * 10 + (field[i] - '0');
            if (result > MAX_NODE_NUMBER) {
                return false;
            }
        }
        // "-0" is still node 0, while "-3" is refused.
        if (field[0] == '-' && result != 0) {
            return false;
        }
    }
    node = static_cast<int>(result);
    return true;
}

// The multiplier of a suffix as a double: a positive power of ten is exact,
// and the reciprocal of one is the double nearest the negative power, as a
// literal (1E-15) would be.
double SuffixMultiplier(const EngineeringSuffix& suffix) {
    double magnitude = 1;
    for (int k = 0; k < std::abs(suffix.power); ++k) {
        magnitude *= 10;
    }
    return suffix.power < 0 ? 1 / magnitude : magnitude;
}

// A decimal number, then optionally one suffix letter; what follows the
// letter (a unit) is ignored.
bool ReadValue(std::string_view field, double& value) {
    std::size_t i = 0;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
        ++i;
    }
    const std::size_t digitsStart = i;
    while (i < field.size() && std::isdigit(static_cast<unsigned char>(field[i]))) {
        ++i;
    }
    if (i < field.size() && field[i] == '.') {
        ++i;
        while (i < field.size() && std::isdigit(static_cast<unsigned char>(field[i]))) {
            ++i;
        }
    }
    // This refuses a field without digits or point. A lone "." gets past it, but strtod then gives
    // 0 and the test at the end refuses that.
    if (i == digitsStart) {
        return false;
    }
    // The e belongs to the number only when digits follow, with or without a sign: "2E3" is 2000.
    // Otherwise i stays on the letter, which is then looked up as a suffix.
    if (i < field.size() && (field[i] == 'e' || field[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < field.size() && (field[j] == '+' || field[j] == '-')) {
            ++j;
        }
        if (j < field.size() && std::isdigit(static_cast<unsigned char>(field[j]))) {
            while (j < field.size() && std::isdigit(static_cast<unsigned char>(field[j]))) {
                ++j;
            }
            i = j;
        }
    }
    // strtod needs a terminated string, which a view into the line is not. The copy also ends
    // where the scan above ended, so strtod cannot take in more than was checked.
    const std::string number(field.substr(0, i));
    value = std::strtod(number.c_str(), nullptr);
    if (i < field.size()) {
        const EngineeringSuffix* suffix = FindSuffix(field[i]);
        if (suffix == nullptr) {
            return false;
        }
        value *= SuffixMultiplier(*suffix);
    }
    // Zero counts as unreadable, negative values pass. value has been overwritten by now even when
    // the result is false.
    return value != 0;
}

bool ReadNodesAndValue(const ParsedLine& parsed, int lineNumber, int& node1, int& node2, double& value,
                       std::string& message) {
    // The field count is tested first because the other tests index up to fields[3]. Fields after
    // the fourth are not looked at. On failure node1 and node2 may already be changed.
    if (parsed.fields.size() < 4 || !ReadNode(parsed.fields[1], node1) || !ReadNode(parsed.fields[2], node2) ||
        !ReadValue(parsed.fields[3], value)) {
        message = "line " + std::to_string(lineNumber) + ": the converter cannot read it";
        return false;
    }
    return true;
}

// The default stands for R alone, since ReadElements refuses letters outside its list before it
// calls this.
ElementKind KindOfLetter(char letter) {
    switch (letter) {
        case 'L': return ElementKind::Inductor;
        case 'C': return ElementKind::Capacitor;
        case 'V': return ElementKind::VoltageSource;
        case 'I': return ElementKind::CurrentSource;
        case 'T': return ElementKind::Line;
        case 'O': return ElementKind::OpenStub;
        case 'S': return ElementKind::ShortedStub;
        default: return ElementKind::Resistor;
    }
}

// The second line of a pair: the next text line, whose type letter must be
// secondLetter.
bool ReadSecondLine(const std::vector<std::string>& lines, std::size_t& index, char secondLetter, int& node1,
                    int& node2, double& value, std::string& name, std::string& message) {
    // index is the loop counter of ReadElements, so advancing it here uses up the second line,
    // which would otherwise be read again as a component of its own.
    ++index;
    ParsedLine parsed;
    if (index >= lines.size()) {
        // index now equals the number of lines, so the message names the last line, the one that
        // opened the pair.
        message = "line " + std::to_string(index) + ": the second line of a pair is missing";
        return false;
    }
    SplitFields(lines[index], parsed);
    // Blank and comment lines are not skipped here: the partner must follow directly, or the pair
    // is refused.
    if (parsed.fields.empty() || parsed.fields[0][0] != secondLetter) {
        message = "line " + std::to_string(index + 1) + ": not the second line of a pair";
        return false;
    }
    name = std::string(parsed.fields[0]);
    return ReadNodesAndValue(parsed, static_cast<int>(index + 1), node1, node2, value, message);
}

}  // namespace

// Turns one line, or a pair of lines, into one Element. When a line fails, elements keeps the
// components read before it, so a caller should use the list only after true.
bool ReadElements(const std::vector<std::string>& lines, std::vector<Element>& elements, std::string& message) {
    elements.clear();
    ParsedLine parsed;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        SplitFields(lines[index], parsed);
        if (parsed.fields.empty()) {
            continue;
        }
        const char letter = parsed.fields[0][0];
        // The search is case-sensitive, so a line starting with "r1" is an unknown type.
        if (std::string_view("RLCVITOS").find(letter) == std::string_view::npos) {
            message = "line " + std::to_string(index + 1) + ": unknown component type";
            return false;
        }
        Element element;
        element.kind = KindOfLetter(letter);
        // Taken before ReadSecondLine moves index, so a pair carries the number of its first line.
        element.lineNumber = static_cast<int>(index + 1);
        element.name = std::string(parsed.fields[0]);
        if (!ReadNodesAndValue(parsed, element.lineNumber, element.nodes[0], element.nodes[1], element.value,
                               message)) {
            return false;
        }
        // Sources take their output nodes and resistance from an R line, lines and stubs from a
        // second line with their own letter. "V1 1 2 10" followed by "R1 3 0 50" gives nodes 1, 2,
        // 3, 0 with value 10 and second 50.
        if (letter == 'V' || letter == 'I' || letter == 'T' || letter == 'O' || letter == 'S') {
            const char secondLetter = (letter == 'V' || letter == 'I') ? 'R' : letter;
            if (!ReadSecondLine(lines, index, secondLetter, element.nodes[2], element.nodes[3], element.second,
                                element.secondName, message)) {
                return false;
            }
        }
        elements.push_back(element);
    }
    return true;
}

}  // namespace spice_writer_work
