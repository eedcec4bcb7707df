#include "platform/host/host_threads.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>

namespace {

struct MaskSeen {
    pthread_t caller{};
    std::atomic<int> workers{0};
    std::atomic<int> workersBlockingEndings{0};
    std::atomic<bool> callerBlockedHangUp{false};
};

void RecordMask(void* argument) {
    auto& seen = *static_cast<MaskSeen*>(argument);
    sigset_t mask;
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    const bool blocksEndings =
        sigismember(&mask, SIGHUP) == 1 && sigismember(&mask, SIGTERM) == 1 && sigismember(&mask, SIGINT) == 1;
    if (pthread_equal(pthread_self(), seen.caller) != 0) {
        seen.callerBlockedHangUp = sigismember(&mask, SIGHUP) == 1;
        return;
    }
    ++seen.workers;
    if (blocksEndings) ++seen.workersBlockingEndings;
}

}  // namespace

// A signal that ends the program must reach the thread that runs the
// program's ending, never a worker of a sweep: the workers block every
// signal, and the caller's own mask is as it was, during the run and after.
TEST(HostThreads, OnlyTheCallingThreadTakesSignals) {
    HostThreadStacks stacks;
    MaskSeen seen;
    seen.caller = pthread_self();
    sigset_t before;
    pthread_sigmask(SIG_SETMASK, nullptr, &before);
    const int started = RunOnThreads(stacks, RecordMask, &seen, 3);
    if (started == 0) GTEST_SKIP() << "no further thread could be started here";
    EXPECT_EQ(seen.workers.load(), started);
    EXPECT_EQ(seen.workersBlockingEndings.load(), started);
    EXPECT_FALSE(seen.callerBlockedHangUp.load());
    sigset_t after;
    pthread_sigmask(SIG_SETMASK, nullptr, &after);
    for (const int signal : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) {
        EXPECT_EQ(sigismember(&after, signal), sigismember(&before, signal)) << "signal " << signal;
    }
}
