// The connection check: the circuit's lines are read once more (the check
// has already accepted them, so every field is where the grammar puts it),
// the nodes each current-carrying component joins are merged into groups,
// and every usable node must share a group with ground or the input node.
#include "circuit/node_connection.h"

#include <array>
#include <optional>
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

struct NodePair {
    int16_t first = 0;
    int16_t second = 0;
};

// The two node fields at the front of the line `place` has reached, noting
// their first use.
NodePair ReadNodes(TextPlace place, FirstUse& uses) {
    std::array<int16_t, 2> nodes{};
    for (int16_t& node : nodes) {
        const std::string_view field = NextField(place.rest, place.position);
        int32_t number = 0;
        const bool valid = ConvertPlainInteger(field, number) && number >= 0 && number <= MAX_NODES;
        node = valid ? static_cast<int16_t>(number) : int16_t{0};
        if (uses.line[node] == 0) {
            uses.line[node] = place.lineIndex;
            uses.column[node] = place.position;
        }
    }
    return {nodes[0], nodes[1]};
}

// Reads every component and joins the nodes it carries current between.
void JoinComponents(const CircuitText& text, NodeGroups& groups, FirstUse& uses) {
    TextPlace place;
    while (const std::optional<std::string_view> typeField = FetchNextLine(text, text.lineCount, place)) {
        if (typeField->empty()) continue;
        const NodePair first = ReadNodes(place, uses);
        const char kind = typeField->front();
        if (kind == 'R' || kind == 'L' || kind == 'C') {
            Join(groups, first.first, first.second);
            continue;
        }
        if (!FetchNextLine(text, text.lineCount, place)) return;
        if (kind == 'V' || kind == 'I') {
            // The first line's nodes only sense a voltage; the output
            // resistance carries the current.
            const NodePair output = ReadNodes(place, uses);
            Join(groups, output.first, output.second);
        } else if (kind == 'T') {
            const NodePair output = ReadNodes(place, uses);
            Join(groups, first.first, first.second);
            Join(groups, first.first, output.first);
            Join(groups, first.first, output.second);
        } else {
            // A stub: its second line's nodes take no part in the circuit.
            Join(groups, first.first, first.second);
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

MessageText UnconnectedNodeMessage(int16_t node) {
    // Nodes run to MAX_NODES: two digits at most.
    const char digits[2] = {static_cast<char>('0' + node / 10), static_cast<char>('0' + node % 10)};
    MessageText message;
    AssignText(message, "Node ");
    AppendText(message, node >= 10 ? std::string_view(digits, 2) : std::string_view(digits + 1, 1));
    AppendText(message, " Not Connected to Ground");
    return message;
}
