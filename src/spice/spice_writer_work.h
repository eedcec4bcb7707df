// What the two files of the deck writer share (an internal header of
// spice/, not for use outside it): the components read from the circuit's
// lines, and the reading of them.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace spice_writer_work {

constexpr int MAX_NODE_NUMBER = 32;

enum class ElementKind { Resistor, Inductor, Capacitor, VoltageSource, CurrentSource, Line, OpenStub, ShortedStub };

struct Element {
    ElementKind kind = ElementKind::Resistor;
    std::array<int, 4> nodes{};  // two-terminal: 0, 1; sources: cp, cm, op, om; lines: ci, si, co, so
    double value = 0;            // R, L, C, gain, length
    double second = 0;           // output resistance, impedance
    int lineNumber = 0;
    std::string name;  // the type field of its line, and of its second line
    std::string secondName;
};

// The components of the circuit's lines, in their order; false with a
// message at the first line that is not one.
bool ReadElements(const std::vector<std::string>& lines, std::vector<Element>& elements, std::string& message);

}  // namespace spice_writer_work
