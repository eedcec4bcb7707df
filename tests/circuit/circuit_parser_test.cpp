// The circuit check: every message at its cursor position, the stamps of
// each component kind, the node numbering and the node defaults.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "circuit/circuit_parser.h"
#include "circuit_fixture.h"

namespace {

// One faulty circuit with its message and the cursor, both coordinates counted from 1. The list is
// a view of an array that lives as long as the table it is written in, so the cases are declared
// in place and visited by reference.
struct MessageCase {
    std::initializer_list<std::string_view> lines;
    std::string_view message;
    int16_t cursorLine;
    int16_t cursorColumn;
};

TEST(CircuitParserTest, EachMessageAtItsField) {
    // The column is mostly the one just past the field that was read: in "R1 x 2 1k" the x stands
    // in column 4, so the cursor is at 5. A field that is absent puts it at the end of the line,
    // as 3 for "R1". A source, line or stub whose second line does not follow directly faults on
    // the line that stands in its place, even a blank or a comment.
    const MessageCase cases[] = {
        {{"R1"}, "Missing Node1", 1, 3},
        {{"R1 x 2 1k"}, "Invalid Node1", 1, 5},
        {{"R1 -1 2 1k"}, "Node1 Out of Range", 1, 6},
        {{"R1 1"}, "Missing Node2", 1, 5},
        {{"R1 1 2.5 1k"}, "Invalid Node2", 1, 9},
        {{"R1 1 33 1k"}, "Node2 Out of Range", 1, 8},
        {{"R1 1 $21 1k"}, "Node2 Out of Range", 1, 9},
        {{"R1 1 99999999999 1k"}, "Invalid Node2", 1, 17},  // beyond 32 bits: no number at all
        {{"R1 1 2"}, "Missing Value", 1, 7},
        {{"R1 1 2 1x"}, "Invalid Value", 1, 10},
        {{"R1 1 2 0"}, "Value Out of Range", 1, 9},
        {{"R1 1 2 2E18"}, "Value Out of Range", 1, 12},
        {{"R1 1 2 -9.9E-19"}, "Value Out of Range", 1, 16},
        {{"R1 1 2 .k"}, "Value Out of Range", 1, 10},
        {{"R1 1 2 1E400"}, "Invalid Value", 1, 13},
        {{"R1 1 2 1E300t"}, "Invalid Value", 1, 14},
        {{"R1 1 2 1E"}, "Invalid Value", 1, 10},
        {{"R1 1 2 1Ek"}, "Value Out of Range", 1, 11},
        {{"R1 1 2 1k 5%"}, "Invalid Tolerance", 1, 13},
        {{"R1 1 2 1k 1E400"}, "Invalid Tolerance", 1, 16},
        {{"L1 1 2 10u r 5"}, "Invalid Tolerance", 1, 13},
        {{"C1 1 2 1n Q 5 10% x"}, "Invalid Tolerance", 1, 18},
        {{"r1 1 2 1k"}, "Unknown Component Type", 1, 3},
        {{"10 20 1 2 1k"}, "Unknown Component Type", 1, 6},
        {{"R1 1 0 1k", "X1 1 0 1k"}, "Unknown Component Type", 2, 3},
        {{"R1 1 0 1k", "V1 1 0 100"}, "Wrong Component Type", 2, 11},
        {{"V1 1 0 100", "' comment", "Rout 2 0 50"}, "Wrong Component Type", 2, 1},
        {{"V1 1 0 10", "rout 2 0 50"}, "Wrong Component Type", 2, 5},
        {{"I1 1 0 10", "", "Rout 2 0 50"}, "Wrong Component Type", 2, 1},
        {{"V1 1 0 10", "Rout 2 0"}, "Missing Value", 2, 9},
        {{"I1 1 0 10", "5 Rout 2 40 50"}, "Node2 Out of Range", 2, 12},
        {{"T1 1 0 3"}, "Wrong Component Type", 1, 9},
        {{"T1 1 0 3", "S1 2 0 50"}, "Wrong Component Type", 2, 3},
        {{"O1 1 0 3", "o1 2 0 50"}, "Wrong Component Type", 2, 3},
        {{"S1 1 0 0.75", "S1 40 0 50"}, "Node1 Out of Range", 2, 6},
        {{"V1 1 0 x"}, "Invalid Value", 1, 9},
        // Node numbering: the cursor stays where the last line left it.
        {{"R1 1 0 1k", "R2 3 0 1k"}, " 1 Node Missing", 2, 10},
        {{"R1 1 0 1k", "R2 4 0 1k", ""}, " 2 Nodes Missing", 3, 1},
        {{"R1 12 0 1k ' far away"}, "11 Nodes Missing", 1, 12},
        {{"R1 $1F 0 1k"}, "30 Nodes Missing", 1, 12},
        {{"S1 1 0 0.75", "S1 3 0 50", "R1 3 0 1k"}, " 1 Node Missing", 3, 10},
    };
    // Each case gets a fresh run, and EXPECT rather than ASSERT lets one wrong case report in full
    // without hiding those after it.
    for (const MessageCase& c : cases) {
        CheckRun run;
        RunCheck(run, c.lines);
        const std::string where = JoinLines(c.lines);
        EXPECT_TRUE(run.Failed()) << where;
        EXPECT_EQ(run.Message(), c.message) << where;
        EXPECT_EQ(run.text->cursorLine, c.cursorLine) << where;
        EXPECT_EQ(run.text->cursorColumn, c.cursorColumn) << where;
        // The result carries its own copy of the place, so both have to agree with the case.
        EXPECT_EQ(run.result.line, c.cursorLine) << where << ": the result names the place the cursor stands on";
        EXPECT_EQ(run.result.position, c.cursorColumn) << where;
    }
}

// A circuit that must pass, with the highest node it uses and whether node 0 occurs in it.
struct AcceptedCase {
    std::initializer_list<std::string_view> lines;
    int16_t highestNode;
    bool groundIsZero;
};

TEST(CircuitParserTest, AcceptedCircuitsLeaveTheCursorAlone) {
    // The edges of what is accepted: no lines, a line number alone, text after the tolerance, a
    // parameter letter without a value, and both ends of the value range with either sign. The
    // node on a stub's second line does not count: "S1 5 0 50" leaves the highest node at 1, or
    // nodes 2 to 4 would be reported as missing.
    const AcceptedCase cases[] = {
        {{}, 0, false},
        {{"' comments only", "", "   ", "12"}, 0, false},
        {{"L1 1 2 10u R 5 10"}, 2, false},
        {{"R1 1 2 1k 5 xyz"}, 2, false},
        {{"R1 1 2 1k, 5"}, 2, false},
        {{"C1 1 0 1n Q"}, 1, true},
        {{"R1 1 0 1E-18", "R2 1 0 -1E-18", "R3 1 0 1E18", "R4 1 0 -1E18"}, 1, true},
        {{"R1 1 2 1k", "R2 2 3 1k", "R3 3 4 1k"}, 4, false},
        {{"S1 1 0 0.75", "S1 5 0 50"}, 1, true},
        {{"V1 1 0 10", "Rout 2 0 50"}, 2, true},
        {{"R1 0 0 1k"}, 0, true},
    };
    for (const AcceptedCase& c : cases) {
        CheckRun run;
        InitAnalysisParameters(run.parameters);
        FillCircuitText(*run.text, c.lines);
        // Set after the text is filled, because filling clears it. The place is arbitrary and lies
        // beyond the end of these texts, so a check that moved the cursor would show.
        run.text->cursorLine = 5;
        run.text->cursorColumn = 9;
        // The form without lines is needed here; the other one would refill the text and lose the
        // cursor.
        RunCheck(run);
        const std::string where = JoinLines(c.lines);
        EXPECT_FALSE(run.Failed()) << where << ": " << run.Message();
        EXPECT_EQ(run.model->highestNode, c.highestNode) << where;
        EXPECT_EQ(run.model->groundIsZero, c.groundIsZero) << where;
        EXPECT_EQ(run.text->cursorLine, 5) << where;
        EXPECT_EQ(run.text->cursorColumn, 9) << where;
    }
}

// Every element of a matrix, against a short list of the non-zero ones.
struct Entry {
    // Row and column are node numbers used directly as indices, with 0 for ground.
    int row;
    int col;
    double value;
};

// Compares the whole matrix, so a stamp in a wrong place fails as surely as a wrong value. An
// element absent from the list must be zero, and a repeated one replaces the earlier instead of
// adding to it.
void ExpectMatrix(const NodeMatrix& matrix, std::initializer_list<Entry> entries, const std::string& where) {
    NodeMatrix expected{};
    for (const Entry& e : entries) {
        expected[e.row][e.col] = e.value;
    }
    for (int r = 0; r <= MAX_NODES; ++r) {
        for (int c = 0; c <= MAX_NODES; ++c) {
            // The tolerance is relative to the expected value. For an expected zero it shrinks to
            // 1E-300, so terms that should cancel have to cancel completely.
            EXPECT_NEAR(matrix[r][c], expected[r][c], 1E-12 * std::fabs(expected[r][c]) + 1E-300)
                << where << " [" << r << "][" << c << "]";
        }
    }
}

// Checks both directions: the listed nodes are marked and the others, ground included, are not.
void ExpectNodesUsed(const NodeFlags& nodeUsed, std::initializer_list<int> used, const std::string& where) {
    NodeFlags expected{};
    for (const int node : used) {
        expected[node] = true;
    }
    for (int k = 0; k <= MAX_NODES; ++k) {
        EXPECT_EQ(nodeUsed[k], expected[k]) << where << " node " << k;
    }
}

TEST(CircuitParserTest, ResistorForms) {
    // Four spellings of one resistor: blanks, commas, a leading line number, and a longer name
    // with tabs and a trailing comment. They must give the same stamp of 1 / 1000.
    for (const std::string_view line : {"R1 1 2 1k", "R1,1,2,1k", "3 R1 1 2 1k", "Rload\t1 , 2\t1k ' load"}) {
        CheckRun run;
        RunCheck(run, {line});
        const std::string where(line);
        ASSERT_FALSE(run.Failed()) << where << ": " << run.Message();
        ExpectMatrix(run.model->conductance, {{1, 1, 1E-3}, {2, 2, 1E-3}, {1, 2, -1E-3}, {2, 1, -1E-3}}, where);
        ExpectNodesUsed(run.model->nodeUsed, {1, 2}, where);
    }
}

// The stamp of a two-terminal part adds its value to both diagonal elements and subtracts it from
// the two between its nodes. The cases vary sign, node order, ground and parts in parallel.
TEST(CircuitParserTest, TwoTerminalStamps) {
    struct Case {
        std::initializer_list<std::string_view> lines;
        // A pointer to member picks the matrix the case is about; the other two are not looked at.
        const NodeMatrix NetworkModel::*matrix;
        std::initializer_list<Entry> entries;
    };
    // Resistors and inductors are stored inverted: 2.5k gives 4E-4 and 8m gives 125, while a
    // capacitor enters as it is. Two parts across the same nodes add up, 1E-3 + 1E-3 = 2E-3.
    const Case cases[] = {
        {{"R1 1 2 1k", "R2 1 2 1k"},
         &NetworkModel::conductance,
         {{1, 1, 2E-3}, {2, 2, 2E-3}, {1, 2, -2E-3}, {2, 1, -2E-3}}},
        {{"R1 1 0 2.5k"}, &NetworkModel::conductance, {{1, 1, 4E-4}, {0, 0, 4E-4}, {1, 0, -4E-4}, {0, 1, -4E-4}}},
        {{"R1 1 2 -1k"}, &NetworkModel::conductance, {{1, 1, -1E-3}, {2, 2, -1E-3}, {1, 2, 1E-3}, {2, 1, 1E-3}}},
        {{"C1 2 1 4.7n"},
         &NetworkModel::capacitance,
         {{1, 1, 4.7E-9}, {2, 2, 4.7E-9}, {1, 2, -4.7E-9}, {2, 1, -4.7E-9}}},
        {{"L1 1 0 8m"}, &NetworkModel::inverseInductance, {{1, 1, 125}, {0, 0, 125}, {1, 0, -125}, {0, 1, -125}}},
        // A coupled-inductor T model's centre arm has a negative inductance.
        {{"L1 1 0 -8m"}, &NetworkModel::inverseInductance, {{1, 1, -125}, {0, 0, -125}, {1, 0, 125}, {0, 1, 125}}},
        // Both ends on one node: the stamp cancels.
        {{"R1 1 1 1k", "R2 1 0 1k"},
         &NetworkModel::conductance,
         {{1, 1, 1E-3}, {0, 0, 1E-3}, {1, 0, -1E-3}, {0, 1, -1E-3}}},
    };
    for (const Case& c : cases) {
        CheckRun run;
        RunCheck(run, c.lines);
        const std::string where = JoinLines(c.lines);
        ASSERT_FALSE(run.Failed()) << where << ": " << run.Message();
        ExpectMatrix((*run.model).*c.matrix, c.entries, where);
    }
}

// Norton form: 1/Ro across the output, and the transconductance A/Ro (V)
// or gm (I) from the control voltage into output plus.
TEST(CircuitParserTest, ControlledSourceStamps) {
    struct Case {
        std::initializer_list<std::string_view> lines;
        double gm;
    };
    // For a voltage source gm is the gain over the output resistance, 10 / 50 = 0.2; for a current
    // source it is the value as written, 10. The last case adds a tolerance to both lines and
    // shortens the name of the second to R.
    const Case cases[] = {
        {{"V1 1 0 10", "Rout 2 0 50"}, 0.2},
        {{"I1 1 0 10", "Rout 2 0 50"}, 10},
        {{"V1,1,0,10,5", "R 2 0 50 1"}, 0.2},
    };
    for (const Case& c : cases) {
        CheckRun run;
        RunCheck(run, c.lines);
        const std::string where = JoinLines(c.lines);
        ASSERT_FALSE(run.Failed()) << where << ": " << run.Message();
        // Control minus and output minus are both node 0 here, so several terms meet in one
        // element: with gm = 0.2 the element [0][0] is 0.02 - 0.2 = -0.18, and [2][0] is its
        // opposite.
        ExpectMatrix(
            run.model->conductance,
            {{2, 2, 0.02}, {0, 0, 0.02 - c.gm}, {2, 0, -0.02 + c.gm}, {0, 2, -0.02}, {2, 1, -c.gm}, {0, 1, c.gm}},
            where);
        // The control node counts as used although no resistor touches it, which keeps the
        // numbering check from reporting it.
        ExpectNodesUsed(run.model->nodeUsed, {0, 1, 2}, where);
    }
}

// With four different nodes each transconductance term lands in an element
// of its own: rows are the output nodes, columns the control nodes.
TEST(CircuitParserTest, ControlledSourceWithFourDistinctNodes) {
    CheckRun run;
    // Rows 3 and 4 take gm with opposite signs, as do columns 1 and 2. The resistor adds 1 / 25000
    // = 4E-5 to the elements of nodes 3 and 4 alone, so a swapped row and column could not go
    // unnoticed.
    RunCheck(run, {"I1 1 2 0.04", "Ro 3 4 25k"});
    ASSERT_FALSE(run.Failed()) << run.Message();
    const double g = 1 / 25E3;
    ExpectMatrix(
        run.model->conductance,
        {{3, 3, g}, {4, 4, g}, {3, 4, -g}, {4, 3, -g}, {4, 1, 0.04}, {3, 2, 0.04}, {3, 1, -0.04}, {4, 2, -0.04}},
        "I1 1 2 / Ro 3 4");
    // Node 0 does not occur, so the flag must stay false although the circuit is valid.
    EXPECT_FALSE(run.model->groundIsZero);
    EXPECT_EQ(run.model->highestNode, 4);
}

// A pair of lines makes one record: the first gives the input nodes and the delay, the second the
// output nodes and the impedance. Just the kind and the marked nodes differ between the three
// cases.
TEST(CircuitParserTest, LineAndStubRecords) {
    struct Case {
        std::string_view first;
        std::string_view second;
        LineKind kind;
        std::initializer_list<int> used;
    };
    // A line marks the nodes of both ends; a stub marks those of its first line, so node 2 is not
    // among them. "Sx" after "S1" shows that the rest of the name need not match.
    const Case cases[] = {
        {"T1 1 0 3", "T1 2 0 50", LineKind::Tline, {0, 1, 2}},
        {"O1 1 0 3", "O1 2 0 50", LineKind::OpenStub, {0, 1}},
        {"S1 1 0 3", "Sx 2 0 50", LineKind::ShortedStub, {0, 1}},
    };
    for (const Case& c : cases) {
        CheckRun run;
        RunCheck(run, {c.first, c.second});
        const std::string where = std::string(c.first) + " | " + std::string(c.second);
        ASSERT_FALSE(run.Failed()) << where << ": " << run.Message();
        // Must hold before record 1 is read; the records count from 1.
        ASSERT_EQ(run.model->lineRecordCount, 1) << where;
        const LineRecord& record = run.model->lineRecords[1];
        EXPECT_EQ(record.kind, c.kind) << where;
        EXPECT_EQ(record.inCentre, 1) << where;
        EXPECT_EQ(record.inShield, 0) << where;
        // A stub's record keeps the nodes of its second line as well, even though they are not
        // marked as used.
        EXPECT_EQ(record.outCentre, 2) << where;
        EXPECT_EQ(record.outShield, 0) << where;
        // The length of 3 on the first line is stored as a delay of 1E-8.
        EXPECT_DOUBLE_EQ(record.delay, 1E-8) << where;
        EXPECT_DOUBLE_EQ(record.impedance, 50) << where;
        ExpectNodesUsed(run.model->nodeUsed, c.used, where);
        // Lines and stubs live in the records and leave the conductance matrix empty.
        ExpectMatrix(run.model->conductance, {}, where);
    }
}

// Two lines per stub, all on node 1. Their second lines name node 2, which a stub does not mark,
// so the text passes the numbering check with node 1 alone.
std::vector<std::string> StubLines(int stubs) {
    std::vector<std::string> lines;
    for (int k = 1; k <= stubs; ++k) {
        lines.push_back("O" + std::to_string(k) + " 1 0 0.5");
        lines.push_back("O" + std::to_string(k) + " 2 0 75");
    }
    return lines;
}

// Does for a vector built at run time what FillCircuitText does for a list written in place.
void FillFromVector(CircuitText& text, const std::vector<std::string>& lines) {
    ClearCircuitText(text);
    for (const std::string& line : lines) {
        text.lineCount = static_cast<int16_t>(text.lineCount + 1);
        AssignText(text.lines[text.lineCount], line);
    }
}

// Fills the record table to its last slot. That slot has the index MAX_LINE_RECORDS itself, as the
// records count from 1, and it must hold the second line's impedance.
TEST(CircuitParserTest, SixteenLinesAndStubsFitTheTable) {
    CheckRun run;
    // The form of RunCheck used below takes the text as it stands and does not initialise the
    // parameters, so the test has to.
    InitAnalysisParameters(run.parameters);
    std::vector<std::string> lines = StubLines(MAX_LINE_RECORDS);
    lines.push_back("R1 1 0 50");
    FillFromVector(*run.text, lines);
    RunCheck(run);
    ASSERT_FALSE(run.Failed()) << run.Message();
    EXPECT_EQ(run.model->lineRecordCount, MAX_LINE_RECORDS);
    EXPECT_DOUBLE_EQ(run.model->lineRecords[MAX_LINE_RECORDS].impedance, 75);
}

// One pair more than the table holds. The resistor between shows that a full table disturbs no
// other part; the fault comes with the next line or stub.
TEST(CircuitParserTest, SeventeenthLineOrStubIsRefused) {
    CheckRun run;
    InitAnalysisParameters(run.parameters);
    std::vector<std::string> lines = StubLines(MAX_LINE_RECORDS);
    lines.push_back("R1 1 0 50");
    lines.push_back("T17 1 0 0.5");
    lines.push_back("T17 2 0 75");
    FillFromVector(*run.text, lines);
    RunCheck(run);
    EXPECT_TRUE(run.Failed());
    EXPECT_EQ(run.Message(), "Too Many Lines or Stubs");
    EXPECT_EQ(run.text->cursorLine, 2 * MAX_LINE_RECORDS + 2);
    EXPECT_EQ(run.text->cursorColumn, 4);
    // The refused pair must not have raised the count, or readers would index past the table.
    EXPECT_EQ(run.model->lineRecordCount, MAX_LINE_RECORDS);
}

// Applies the defaults over an earlier choice of nodes. A choice that still fits is kept, and 0
// stands for none made so far.
TEST(CircuitParserTest, NodeDefaultsAfterACheck) {
    struct Case {
        std::initializer_list<std::string_view> lines;
        int16_t inputBefore;
        int16_t outputBefore;
        int16_t input;
        int16_t output;
    };
    // Without node 0 the highest node serves as ground, so nodes 1 to 5 leave four usable ones. In
    // the third case node 0 is present, five nodes are usable, and an earlier output of 7 comes
    // down to 5; with nine usable nodes in the last case the 7 stays.
    const Case cases[] = {
        // First analysis: input 1, output the last usable node.
        {{"R1 1 2 1k", "R2 2 3 1k", "R3 3 4 1k", "R4 4 0 1k"}, 0, 0, 1, 4},
        // Ground is node 5, the last one: 4 usable nodes.
        {{"R1 1 2 1k", "R2 2 3 1k", "R3 3 4 1k", "R4 4 5 1k"}, 0, 0, 1, 4},
        // An earlier output node beyond the new circuit is lowered.
        {{"R1 1 2 1k", "R2 2 3 1k", "R3 3 4 1k", "R4 4 5 1k", "R5 5 0 1k"}, 2, 7, 2, 5},
        {{"R1 1 9 1k", "R2 2 9 1k", "R3 3 9 1k", "R4 4 9 1k", "R5 5 9 1k", "R6 6 9 1k", "R7 7 9 1k", "R8 8 9 1k",
          "R9 9 0 1k"},
         2,
         7,
         2,
         7},
    };
    for (const Case& c : cases) {
        CheckRun run;
        // The earlier choice is written after initialising, which would otherwise reset both nodes
        // to 0.
        InitAnalysisParameters(run.parameters);
        run.parameters.inputNode = c.inputBefore;
        run.parameters.outputNode = c.outputBefore;
        FillCircuitText(*run.text, c.lines);
        RunCheck(run);
        const std::string where = JoinLines(c.lines);
        ASSERT_FALSE(run.Failed()) << where << ": " << run.Message();
        EXPECT_EQ(run.parameters.inputNode, c.input) << where;
        EXPECT_EQ(run.parameters.outputNode, c.output) << where;
    }
}

// A failed check leaves the stamps of the lines before the fault, and it
// never touches the node choice.
TEST(CircuitParserTest, FailedCheckKeepsEarlierStampsOnly) {
    CheckRun run;
    InitAnalysisParameters(run.parameters);
    // The second resistor fails on its value suffix, which ends the check before the third is
    // reached.
    FillCircuitText(*run.text, {"R1 1 0 1k", "R2 1 0 1x", "R3 1 0 1k"});
    RunCheck(run);
    ASSERT_TRUE(run.Failed());
    // Three stamped resistors would give 3E-3 here; 1E-3 shows that R1 alone went in.
    EXPECT_DOUBLE_EQ(run.model->conductance[1][1], 1E-3);
    // Both nodes are still 0 as initialised, because RunCheck applies the defaults after a passed
    // check only.
    EXPECT_EQ(run.parameters.inputNode, 0);
    EXPECT_EQ(run.parameters.outputNode, 0);
}

// The fields of a line in grammar order, whatever separates them, with a
// tolerance or a parameter letter and its value after them.  Every case
// leaves nodes out, so the numbering fault that ends the check puts the
// cursor just past the last field read.
TEST(CircuitParserTest, EveryFieldOfALineIsRead) {
    // One capacitor line with the nodes and value it must yield, and the message and column that
    // show how far it was read.
    struct Case {
        std::string_view line;
        int node1;
        int node2;
        double value;
        std::string_view missing;
        int16_t column;
    };
    // In the first case nodes 3 and 7 leave out 1, 2, 4, 5 and 6, hence five; its tolerance ends
    // in column 13, so the cursor stands at 14. $A is node 10 in hexadecimal and +0 is ground,
    // which leaves nine out. In the last case reading stops after the tolerance 2.5, and the words
    // behind it are ignored.
    const Case cases[] = {
        {"C1 3 7 4.7k 5", 3, 7, 4.7E3, " 5 Nodes Missing", 14},
        {"C1 3 7 4.7k", 3, 7, 4.7E3, " 5 Nodes Missing", 12},
        {"C1,$A,+0,-2.2u, R, 1, 0.1", 10, 0, -2.2E-6, " 9 Nodes Missing", 26},
        {"C1 1 3 100n L 3n 2.5 more fields", 1, 3, 100E-9, " 1 Node Missing", 21},
    };
    for (const Case& c : cases) {
        CheckRun run;
        RunCheck(run, {c.line});
        const std::string where(c.line);
        EXPECT_TRUE(run.Failed()) << where;
        EXPECT_EQ(run.Message(), c.missing) << where;
        EXPECT_EQ(run.text->cursorLine, 1) << where;
        EXPECT_EQ(run.text->cursorColumn, c.column) << where;
        // The stamp is there although the check failed, since the numbering is judged after the
        // lines have been read.
        ExpectMatrix(run.model->capacitance,
                     {{c.node1, c.node1, c.value},
                      {c.node2, c.node2, c.value},
                      {c.node1, c.node2, -c.value},
                      {c.node2, c.node1, -c.value}},
                     where);
        ExpectNodesUsed(run.model->nodeUsed, {c.node1, c.node2}, where);
    }
}

// Values written as resistor codes, found line by line: on first and
// second lines of pairs, whatever separates the fields, past a line number;
// never in a node field, a tolerance, a comment or a line of no component.
TEST(CircuitParserTest, CodedValuesAreFoundWhereValuesStand) {
    CircuitText text;
    FillCircuitText(text, {
                              "R1 1 2 4k7",      // 1
                              "C1 2 0 4.7n",     // 2
                              "V1 1 0 2k2",      // 3
                              "Rout,3,0,\t1k5",  // 4
                              "' R9 1 2 4k7",    // 5
                              "10 L1 3 0 2u2H",  // 6
                              "R2 3 0 1k 5k5",   // 7: a tolerance, not a value
                              "X1 1 2 4k7",      // 8: no component
                              "T1 1 0 1m5",      // 9
                              "T1 4 0 50",       // 10
                          });
    const struct {
        int16_t line;
        int16_t column;
        std::string_view field;
    } expected[] = {{1, 8, "4k7"}, {3, 8, "2k2"}, {4, 11, "1k5"}, {6, 11, "2u2H"}, {9, 8, "1m5"}};
    // The search resumes on the line after each find, so leaving out an expected line or finding
    // an extra one upsets the comparisons that follow.
    int16_t from = 1;
    for (const auto& e : expected) {
        const CodedValue coded = FindCodedValue(text, from);
        EXPECT_EQ(coded.line, e.line);
        EXPECT_EQ(coded.column, e.column) << "line " << e.line;
        EXPECT_EQ(coded.field, e.field) << "line " << e.line;
        from = static_cast<int16_t>(coded.line + 1);
    }
    EXPECT_EQ(FindCodedValue(text, from).line, 0) << "none after line 9";
    CheckRun run;
    // R2 connects node 2 to ground, so the node count is complete and the element [1][2] belongs
    // to R1 alone.
    RunCheck(run, {"R1 1 2 4k7", "R2 2 0 1k"});
    ASSERT_FALSE(run.Failed()) << "the check takes a resistor code without a word";
    // 4k7 counts as 4k in the check, giving -2.5E-4 and not the -1 / 4700 a reader of resistor
    // codes would expect; FindCodedValue is what points such values out.
    EXPECT_DOUBLE_EQ(run.model->conductance[1][2], -1 / 4E3) << "read up to its letter";
}

}  // namespace
