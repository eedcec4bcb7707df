#include "shell/batch_sweep.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <array>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "analysis/engine_circuits.h"

namespace {

using namespace engine_test;

void ExpectSameSteps(const BatchSweepResult& batch, const std::vector<SweepStep>& expected, const std::string& name) {
    ASSERT_EQ(batch.count, static_cast<int16_t>(expected.size())) << name;
    for (size_t index = 0; index < expected.size(); ++index) {
        const SweepStep& a = batch.steps[index];
        const SweepStep& b = expected[index];
        const std::string where = name + ", step " + std::to_string(index + 1);
        EXPECT_EQ(a.k, b.k) << where;
        EXPECT_TRUE(SamePoint(a.current, b.current)) << where;
        EXPECT_EQ(a.hasFinished, b.hasFinished) << where;
        EXPECT_TRUE(SamePoint(a.finished, b.finished)) << where;
        EXPECT_EQ(a.finishedHasDelay, b.finishedHasDelay) << where;
    }
}

// The batch sweep computes its points on several threads, which share the
// model, each with a workspace of its own; what it hands back must be the
// sequential loop's steps bit for bit.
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
    ResponseWork work;
    BuildModel(LINES_AND_STUBS, model);
    auto batch = std::make_unique<BatchSweepResult>();
    HostThreadStacks stacks;
    for (const BatchCase& row : cases) {
        const std::vector<SweepStep> expected = RunSweep(model, row.parameters, work);
        RunBatchSweep(model, row.parameters, UsableNodes(model), row.threads, stacks, *batch);
        ExpectSameSteps(*batch, expected, row.name);
    }
}

// The threads are placed on the processors the process may use, one each;
// confined to fewer processors than threads (a restricted set of
// processors, a container) they must still all start and compute their
// points.
TEST(BatchSweep, ConfinedToFewProcessors) {
    NetworkModel model;
    ResponseWork work;
    BuildModel(LINES_AND_STUBS, model);
    const AnalysisParameters parameters = SweepParameters(1E3, 3E9, 541, false, 1, 5);
    const std::vector<SweepStep> expected = RunSweep(model, parameters, work);
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    auto batch = std::make_unique<BatchSweepResult>();
    HostThreadStacks stacks;
    for (const int processors : {1, 2}) {
        bool confined = false;
        std::thread confinedCaller([&] {
            cpu_set_t few;
            CPU_ZERO(&few);
            for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < processors; ++cpu) {
                if (CPU_ISSET(cpu, &allowed)) {
                    CPU_SET(cpu, &few);
                    ++taken;
                }
            }
            confined = sched_setaffinity(0, sizeof few, &few) == 0;
            RunBatchSweep(model, parameters, UsableNodes(model), 8, stacks, *batch);
        });
        confinedCaller.join();
        const std::string name = "8 threads on " + std::to_string(processors) + " processors";
        EXPECT_TRUE(confined) << name;
        ExpectSameSteps(*batch, expected, name);
    }
}

// Two sweeps at once given the same stacks must not share them (the one
// that finds them taken starts its threads on stacks of the thread
// library's).
TEST(BatchSweep, TwoSweepsAtOnce) {
    NetworkModel model;
    ResponseWork work;
    BuildModel(LINES_AND_STUBS, model);
    const AnalysisParameters parameters = SweepParameters(1E3, 3E9, 541, false, 1, 5);
    const std::vector<SweepStep> expected = RunSweep(model, parameters, work);
    constexpr int ROUNDS = 20;
    std::array<std::unique_ptr<BatchSweepResult>, 2> batches = {std::make_unique<BatchSweepResult>(),
                                                                std::make_unique<BatchSweepResult>()};
    HostThreadStacks stacks;
    for (int round = 0; round < ROUNDS; ++round) {
        std::thread other([&] { RunBatchSweep(model, parameters, UsableNodes(model), 6, stacks, *batches[1]); });
        RunBatchSweep(model, parameters, UsableNodes(model), 6, stacks, *batches[0]);
        other.join();
        const std::string name = "round " + std::to_string(round + 1);
        ExpectSameSteps(*batches[0], expected, name + ", first sweep");
        ExpectSameSteps(*batches[1], expected, name + ", second sweep");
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
        {"32 nodes, 541 points, 64 processors", 32, 541, 64, 4, 8},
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
