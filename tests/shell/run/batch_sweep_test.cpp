#include "shell/batch_sweep.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis/engine/engine_circuits.h"

namespace {

using namespace engine_test;

// The batch sweep computes its points on several threads, each with its own
// copy of the model; what it hands back must be the sequential loop's steps
// bit for bit.
TEST(BatchSweep, IdenticalToTheSequentialLoop) {
    struct BatchCase {
        std::string name;
        AnalysisParameters parameters;
        int threads;
    };
    const std::vector<BatchCase> cases = {
        {"541 points log, 8 threads", SweepParameters(1E3, 3E9, 541, false, 1, 5), 8},
        {"falling linear, 3 threads", SweepParameters(2E9, 1E6, 200, true, 2, 4), 3},
        {"3 points, 8 threads", SweepParameters(1E6, 1E8, 3, false, 1, 3), 8},
        {"one thread", SweepParameters(1E6, 1E9, 50, false, 1, 5), 1},
    };
    NetworkModel model;
    BuildModel(LINES_AND_STUBS, model);
    auto batch = std::make_unique<BatchSweepResult>();
    for (const BatchCase& row : cases) {
        const std::vector<SweepStep> expected = RunSweep(model, row.parameters);
        RunBatchSweep(model, row.parameters, UsableNodes(model), row.threads, *batch);
        ASSERT_EQ(batch->count, static_cast<int16_t>(expected.size())) << row.name;
        for (size_t index = 0; index < expected.size(); ++index) {
            const SweepStep& a = batch->steps[index];
            const SweepStep& b = expected[index];
            const std::string where = row.name + ", step " + std::to_string(index + 1);
            EXPECT_EQ(a.k, b.k) << where;
            EXPECT_TRUE(SamePoint(a.current, b.current)) << where;
            EXPECT_EQ(a.hasFinished, b.hasFinished) << where;
            EXPECT_TRUE(SamePoint(a.finished, b.finished)) << where;
            EXPECT_EQ(a.finishedHasDelay, b.finishedHasDelay) << where;
        }
    }
}

// Threads only for work that keeps them busy: a small circuit or a short
// sweep is computed on the calling thread, the largest sweep on several but
// never on more processors than there are.
TEST(BatchSweep, ThreadsOnlyForWorkThatKeepsThemBusy) {
    struct ThreadCase {
        std::string name;
        int16_t nodes;
        int16_t points;
        int available;
        int least;
        int most;
    };
    const std::vector<ThreadCase> cases = {
        {"RC low-pass, 91 points", 2, 91, 16, 1, 1},
        {"12 nodes, 541 points", 12, 541, 16, 1, 1},
        {"32 nodes, 91 points", 32, 91, 16, 1, 2},
        {"32 nodes, 541 points", 32, 541, 16, 2, 8},
        {"32 nodes, 541 points, 2 processors", 32, 541, 2, 2, 2},
        {"32 nodes, 541 points, processor count unknown", 32, 541, 0, 1, 1},
    };
    for (const ThreadCase& row : cases) {
        const int threads = BusySweepThreads(row.nodes, row.points, row.available);
        EXPECT_GE(threads, row.least) << row.name;
        EXPECT_LE(threads, row.most) << row.name;
    }
}

}  // namespace
