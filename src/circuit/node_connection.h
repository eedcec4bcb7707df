// Which nodes of a checked circuit the input can drive.  The transfer is
// formed with the input node driven against ground, so a node is connected
// when a path of components that carry current joins it to ground or to the
// input node: a resistor, an inductor or a capacitor between its two nodes,
// the output resistance line of a controlled source between its output
// nodes, a line's four nodes (the line couples its two ports), a stub's
// input nodes (its output nodes carry nothing).  A controlling input of a
// source carries no current.  A node that is not connected leaves both
// cofactors 0, so the analysis would report a failure for a well-defined
// transfer; the circuit is refused instead.
#pragma once

#include <cstdint>

#include "circuit/circuit_parser.h"
#include "circuit/circuit_text.h"

// The lowest node that is not connected (0: every node is), with the first
// line that uses it and the column just after its node field there, as the
// check's messages give their position.
struct UnconnectedNode {
    int16_t node = 0;
    int16_t line = 0;
    int16_t column = 0;
};

// `text` must have passed the check, which gave highestNode and
// groundIsZero; inputNode is the node the analysis drives (1 to the usable
// node count).
UnconnectedNode FindUnconnectedNode(const CircuitText& text, int16_t highestNode, bool groundIsZero, int16_t inputNode);

// "Node N Not Connected to Ground", for a node from 1 to MAX_NODES.
MessageText UnconnectedNodeMessage(int16_t node);
