// The connection check: the circuit's lines are read once more (the check
// has already accepted them, so every field is where the grammar puts it),
// the nodes each current-carrying component joins are merged into groups,
// and every usable node must share a group with ground or the input node.
#include "circuit/node_connection.h"

#include <array>
#include <string>
#include <string_view>

#include "circuit/engineering_value.h"
#include "circuit/network_model.h"

namespace {

// Groups of joined nodes, each named by one of its members.
struct NodeGroups {
    std::array<int16_t, MAX_NODES + 1> parent{};
};

int16_t GroupOf(NodeGroups& groups, int16_t node) {
    while (groups.parent[node] != node) {
        groups.parent[node] = groups.parent[groups.parent[node]];
        node = groups.parent[node];
    }
    return node;
}

void Join(NodeGroups& groups, int16_t a, int16_t b) { groups.parent[GroupOf(groups, a)] = GroupOf(groups, b); }

// Where each node is first used.
struct FirstUse {
    std::array<int16_t, MAX_NODES + 1> line{};  // 0: not yet
    std::array<int16_t, MAX_NODES + 1> column{};
};

// The two node fields at the front of `rest`, noting their first use.
void ReadNodes(std::string_view rest, int16_t position, int16_t lineIndex, FirstUse& uses, int16_t& node1,
               int16_t& node2) {
    int16_t* nodes[] = {&node1, &node2};
    for (int16_t* node : nodes) {
        std::string_view field;
        NextField(rest, field, position);
        int32_t number = 0;
        const bool valid = ConvertPlainInteger(field, number) && number >= 0 && number <= MAX_NODES;
        *node = valid ? static_cast<int16_t>(number) : int16_t{0};
        if (uses.line[*node] == 0) {
            uses.line[*node] = lineIndex;
            uses.column[*node] = position;
        }
    }
}

struct SecondLine {
    std::string_view rest;
    int16_t position = 1;
};

bool FetchSecond(const CircuitText& text, int16_t& lineIndex, SecondLine& second) {
    bool endOfText = false;
    std::string_view typeField;
    FetchNextLine(text, text.lineCount, lineIndex, second.position, endOfText, second.rest, typeField);
    return !endOfText;
}

// Reads every component and joins the nodes it carries current between.
void JoinComponents(const CircuitText& text, NodeGroups& groups, FirstUse& uses) {
    int16_t lineIndex = 0;
    while (true) {
        bool endOfText = false;
        int16_t position = 1;
        std::string_view rest;
        std::string_view typeField;
        FetchNextLine(text, text.lineCount, lineIndex, position, endOfText, rest, typeField);
        if (endOfText) return;
        if (typeField.empty()) continue;
        const int16_t firstLine = lineIndex;
        int16_t a = 0;
        int16_t b = 0;
        ReadNodes(rest, position, firstLine, uses, a, b);
        const char kind = typeField.front();
        if (kind == 'R' || kind == 'L' || kind == 'C') {
            Join(groups, a, b);
            continue;
        }
        SecondLine second;
        if (!FetchSecond(text, lineIndex, second)) return;
        if (kind == 'V' || kind == 'I') {
            // a and b only sense a voltage; the output resistance carries
            // the current.
            int16_t outPlus = 0;
            int16_t outMinus = 0;
            ReadNodes(second.rest, second.position, lineIndex, uses, outPlus, outMinus);
            Join(groups, outPlus, outMinus);
        } else if (kind == 'T') {
            int16_t outCentre = 0;
            int16_t outShield = 0;
            ReadNodes(second.rest, second.position, lineIndex, uses, outCentre, outShield);
            Join(groups, a, b);
            Join(groups, a, outCentre);
            Join(groups, a, outShield);
        } else {
            // A stub: its second line's nodes take no part in the circuit.
            Join(groups, a, b);
        }
    }
}

}  // namespace

UnconnectedNode FindUnconnectedNode(const CircuitText& text, int16_t highestNode, bool groundIsZero,
                                    int16_t inputNode) {
    NodeGroups groups;
    for (int16_t k = 0; k <= MAX_NODES; ++k) {
        groups.parent[k] = k;
    }
    FirstUse uses;
    JoinComponents(text, groups, uses);
    const int16_t ground = groundIsZero ? int16_t{0} : highestNode;
    const int16_t usable = groundIsZero ? highestNode : static_cast<int16_t>(highestNode - 1);
    const int16_t groundGroup = GroupOf(groups, ground);
    const int16_t inputGroup = inputNode >= 0 && inputNode <= MAX_NODES ? GroupOf(groups, inputNode) : groundGroup;
    for (int16_t k = 1; k <= usable; ++k) {
        const int16_t group = GroupOf(groups, k);
        if (group != groundGroup && group != inputGroup) {
            return {k, uses.line[k], uses.column[k]};
        }
    }
    return {};
}

void UnconnectedNodeMessage(int16_t node, MessageText& message) {
    AssignText(message, "Node " + std::to_string(node) + " Not Connected to Ground");
}
