// The analysis parameters: start values, the usable node count, the node
// default rule and the level axis convention.
#include <gtest/gtest.h>

#include "params/analysis_parameters.h"

namespace {

// Runs the rules for the analysis parameters as plain calls on an AnalysisParameters value, with
// no screen or file involved. InitAnalysisParameters has to overwrite whatever the value held, so
// this first test fills the fields with other values before the call; later tests call it first
// and then set only the fields their rule reads. ApplyNodeDefaults works from the same highest
// node and ground flag as UsableNodeCount, and takes a stored node of 0 as not yet chosen.
// ForgetNodeChoice returns both nodes to that state.
TEST(AnalysisParametersTest, StartValues) {
    AnalysisParameters parameters;
    parameters.inputNode = 3;
    parameters.outputNode = 4;
    parameters.plotMode = false;
    parameters.levelRange = -20;
    parameters.levelReference = 7;
    parameters.delayRange = 3;
    parameters.listDestination = ListDestination::File;
    parameters.linearAxis = true;
    parameters.startFrequency = 5;
    parameters.stopFrequency = 6;
    parameters.pointCount = 7;
    InitAnalysisParameters(parameters);
    EXPECT_EQ(parameters.inputNode, 0);
    EXPECT_EQ(parameters.outputNode, 0);
    EXPECT_TRUE(parameters.plotMode);
    EXPECT_EQ(parameters.levelRange, 100);
    EXPECT_EQ(parameters.levelReference, 0);
    EXPECT_EQ(parameters.delayRange, 1E-6);
    EXPECT_EQ(parameters.listDestination, ListDestination::Screen);
    EXPECT_FALSE(parameters.linearAxis);
    EXPECT_EQ(parameters.startFrequency, 1);
    EXPECT_EQ(parameters.stopFrequency, 1E9);
    EXPECT_EQ(parameters.pointCount, 91);
}

// When ground is not node 0, one of the numbers from 1 upwards is taken by ground, so highest node
// 5 leaves 4 usable. The result stops at 0: highest node 0 without a zero ground gives 0, not -1.
TEST(AnalysisParametersTest, UsableNodeCount) {
    struct Case {
        int16_t highestNode;
        bool groundIsZero;
        int16_t usable;
    };
    const Case cases[] = {
        {4, true, 4}, {5, false, 4}, {32, true, 32}, {32, false, 31}, {1, false, 0}, {0, true, 0}, {0, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UsableNodeCount(c.highestNode, c.groundIsZero), c.usable)
            << "highest " << c.highestNode << ", ground zero " << c.groundIsZero;
    }
}

// A choice of 0 becomes node 1 for the input and the highest usable node for the output; a choice
// above the usable count is lowered to it. For input 5 and highest node 4 without a zero ground, 3
// nodes are usable, so the input becomes 3 while output 2 stays. With no usable node both values
// are left as they were.
TEST(AnalysisParametersTest, NodeDefaultRule) {
    struct Case {
        const char* name;
        int16_t inputBefore;
        int16_t outputBefore;
        int16_t highestNode;
        bool groundIsZero;
        int16_t input;
        int16_t output;
    };
    const Case cases[] = {
        {"first analysis, nodes 0 to 4", 0, 0, 4, true, 1, 4},
        {"first analysis, nodes 1 to 5, ground 5", 0, 0, 5, false, 1, 4},
        {"output 7, circuit edited to nodes 0 to 5", 3, 7, 5, true, 3, 5},
        {"output 7, circuit edited to nodes 0 to 9", 3, 7, 9, true, 3, 7},
        {"output at the limit stays", 2, 5, 5, true, 2, 5},
        {"input above the count is lowered too", 6, 7, 3, true, 3, 3},
        {"input above the count, output within it", 5, 2, 4, false, 3, 2},
        {"one usable node", 0, 0, 1, true, 1, 1},
        {"no usable node leaves the choice open", 0, 0, 1, false, 0, 0},
        {"no usable node keeps an earlier choice", 2, 3, 0, true, 2, 3},
    };
    for (const Case& c : cases) {
        AnalysisParameters parameters;
        InitAnalysisParameters(parameters);
        // Set after InitAnalysisParameters, which would put both nodes back to 0.
        parameters.inputNode = c.inputBefore;
        parameters.outputNode = c.outputBefore;
        ApplyNodeDefaults(parameters, c.highestNode, c.groundIsZero);
        EXPECT_EQ(parameters.inputNode, c.input) << c.name;
        EXPECT_EQ(parameters.outputNode, c.output) << c.name;
    }
}

TEST(AnalysisParametersTest, ForgettingTheChoiceBringsBackTheDefaults) {
    AnalysisParameters parameters;
    InitAnalysisParameters(parameters);
    parameters.inputNode = 2;
    parameters.outputNode = 3;
    ForgetNodeChoice(parameters);
    EXPECT_EQ(parameters.inputNode, 0);
    EXPECT_EQ(parameters.outputNode, 0);
    // Nodes 2 and 3 would both be valid here and would stay; the defaults 1 and 6 appear only
    // because the choice was forgotten.
    ApplyNodeDefaults(parameters, 6, true);
    EXPECT_EQ(parameters.inputNode, 1);
    EXPECT_EQ(parameters.outputNode, 6);
}

// The reference is the level at the top edge and reference minus range the level at the bottom;
// the result is the higher of the two. Reference 10 with range -200 has 10 - (-200) = 210 at the
// bottom, so 210 is the maximum.
TEST(AnalysisParametersTest, MaxLevelIsTheTopOfAnUpwardAxis) {
    struct Case {
        int16_t levelReference;
        int16_t levelRange;
        int16_t maxLevel;
    };
    const Case cases[] = {
        {0, 100, 0},    // 0 dB at the top, -100 dB at the bottom
        {-50, -50, 0},  // upside down: -50 dB at the top, 0 dB at the bottom
        {-20, 60, -20}, {10, -200, 210}, {-200, -200, 0}, {200, 200, 200},
    };
    for (const Case& c : cases) {
        AnalysisParameters parameters;
        InitAnalysisParameters(parameters);
        parameters.levelReference = c.levelReference;
        parameters.levelRange = c.levelRange;
        EXPECT_EQ(MaxLevel(parameters), c.maxLevel) << "reference " << c.levelReference << ", range " << c.levelRange;
    }
}

}  // namespace
