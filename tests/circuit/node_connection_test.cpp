// The connection check: circuits with a part that nothing joins to ground or
// to the input node are refused with the lowest such node and the first line
// that uses it; circuits that only look like that are accepted.
#include "circuit/node_connection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "circuit/circuit_fixture.h"

namespace {

// One circuit and the answer expected for it. An accepted circuit expects 0 in node, line and
// column alike, so the loop compares all three without telling the two kinds apart.
struct ConnectionCase {
    std::string name;
    std::vector<std::string> lines;
    int16_t inputNode;
    int16_t node;  // 0: accepted
    int16_t line;
    // The position just past the node's field, counted from 1. In "R3 3 4 1k" node 3 stands at 4,
    // giving 5; in "10 R2, 2, 3, 1k" the line number counts too, so node 2 at 8 gives 9.
    int16_t column;
};

TEST(NodeConnection, IslandsAreFoundAndLookAlikesAccepted) {
    const std::vector<ConnectionCase> cases = {
        // Refused.
        {"resistor island", {"R1 1 2 1k", "R2 2 0 1k", "R3 3 4 1k"}, 1, 3, 3, 5},
        {"capacitor island", {"R1 1 2 1k", "C1 3 4 1n", "R2 2 0 1k"}, 1, 3, 2, 5},
        {"node used only as a control input", {"R1 1 0 1k", "V1 3 0 10", "RO 2 0 50"}, 1, 3, 2, 5},
        {"island joined only through a control input",
         {"R1 1 0 1k", "I1 1 0 0.02", "RO 2 0 1k", "R2 3 4 1k", "V2 3 0 2", "RO 5 0 50", "R3 5 1 1k"},
         1,
         3,
         4,
         5},
        {"source output between two otherwise free nodes", {"R1 1 0 1k", "V1 1 0 10", "RO 2 3 50"}, 1, 2, 3, 5},
        {"stub output nodes carry nothing", {"R1 1 0 50", "O1 1 0 0.75", "O1 2 0 50", "R2 2 3 1k"}, 1, 2, 4, 5},
        {"ground the last node, island below it", {"R1 1 2 1k", "R2 3 4 1k", "R3 2 5 1k"}, 1, 3, 2, 5},
        {"lowest unconnected node, used late",
         {"R1 1 0 1k", "R2 5 6 1k", "R3 2 0 1k", "C1 3 4 1p", "R4 1 2 1k"},
         1,
         3,
         4,
         5},
        {"tabs, commas and a line number", {"R1\t1\t0\t1k", "10 R2, 2, 3, 1k"}, 1, 2, 2, 9},
        // Accepted.
        {"divider", {"R1 1 2 1k", "R2 2 0 1k"}, 1, 0, 0, 0},
        {"joined through a line's coupling", {"R1 1 0 50", "T1 1 0 3", "T1 2 3 50", "R2 2 3 50"}, 1, 0, 0, 0},
        {"joined through a source's output line",
         {"R1 1 0 1k", "V1 1 0 10", "RO 2 0 50", "R2 2 3 1k", "C1 3 0 1n"},
         1,
         0,
         0,
         0},
        {"driven at the control input that is the input node",
         {"V1 1 0 10", "RO 2 0 50", "R1 2 3 1k", "R2 3 0 1k"},
         1,
         0,
         0,
         0},
        {"a part joined to the input node only", {"R1 1 0 1k", "R2 1 2 1k", "C1 2 3 1n"}, 1, 0, 0, 0},
        {"stub input nodes carry current",
         {"R1 1 0 50", "R2 1 2 50", "S1 2 3 0.75", "S1 2 0 50", "R3 3 0 1k"},
         1,
         0,
         0,
         0},
    };
    for (const ConnectionCase& row : cases) {
        CheckRun run;
        InitAnalysisParameters(run.parameters);
        ClearCircuitText(*run.text);
        for (const std::string& line : row.lines) {
            // The count is raised before the line is stored because the text's lines start at
            // index 1.
            run.text->lineCount = static_cast<int16_t>(run.text->lineCount + 1);
            AssignText(run.text->lines[run.text->lineCount], line);
        }
        // Has to come before the search, which takes the highest node and the ground rule from the
        // model of this run.
        RunCheck(run);
        // A circuit the check itself refuses ends the whole test here, so the rows after it are
        // not tried.
        ASSERT_FALSE(run.Failed()) << row.name << ": " << run.Message();
        const UnconnectedNode found =
            FindUnconnectedNode(*run.text, run.model->highestNode, run.model->groundIsZero, row.inputNode);
        EXPECT_EQ(found.node, row.node) << row.name;
        EXPECT_EQ(found.line, row.line) << row.name;
        EXPECT_EQ(found.column, row.column) << row.name;
    }
}

// The input node counts as driven: the same island is accepted when it holds
// the input node, and the message names the node.
TEST(NodeConnection, TheInputNodeIsDrivenAndTheMessageNamesTheNode) {
    CheckRun run;
    RunCheck(run, {"R1 1 2 1k", "R2 2 0 1k", "R3 3 4 1k"});
    // Nodes 1 and 2 reach ground through R2, and R3 ties node 4 to the driven node 3, so nothing
    // is left over.
    EXPECT_EQ(FindUnconnectedNode(*run.text, run.model->highestNode, run.model->groundIsZero, 3).node, 0);
    // With node 1 driven instead, nodes 3 and 4 hang only on each other, and the lower one is
    // returned.
    EXPECT_EQ(FindUnconnectedNode(*run.text, run.model->highestNode, run.model->groundIsZero, 1).node, 3);
    EXPECT_EQ(TextView(UnconnectedNodeMessage(17)), "Node 17 Not Connected to Ground");
    EXPECT_EQ(TextView(UnconnectedNodeMessage(3)), "Node 3 Not Connected to Ground");
    // The literal 32 ties this line to MAX_NODES: a new limit needs a new text here.
    EXPECT_EQ(TextView(UnconnectedNodeMessage(MAX_NODES)), "Node 32 Not Connected to Ground");
}

}  // namespace
