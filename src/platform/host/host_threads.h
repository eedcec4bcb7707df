// Short-lived threads that start at once.  The batch sweep hands its points
// to a few threads for some milliseconds; the ordinary way of starting them
// loses that time before they run and costs more processor time than the
// points of a short sweep, so they are started here with the host's own
// calls.
#pragma once

#include <array>
#include <atomic>

// The most threads RunOnThreads runs at once, the calling one included.
constexpr int MAX_HOST_THREADS = 64;

// The stacks RunOnThreads starts its threads on, set aside by the caller
// for as long as it starts threads: mapped at the first use, each given a
// guard page at its first use, and kept so that later runs find them ready
// (the process gives them back as it ends).
// One run at a time uses them; a run that finds them taken (two sweeps at
// once) starts its threads on stacks of the thread library's.
struct HostThreadStacks {
    unsigned char* area = nullptr;  // MAX_HOST_THREADS - 1 slots once mapped
    bool mapFailed = false;         // the mapping was refused: the library's stacks serve
    std::array<bool, MAX_HOST_THREADS - 1> guarded{};
    std::atomic<bool> inUse{false};
};

// Runs body(argument) on the calling thread and at the same time on up to
// extra further threads (at most MAX_HOST_THREADS - 1), and returns when all
// of them have ended, with how many further threads ran.  Those that cannot
// be started are left out: body must divide the work among whoever runs it.
// Its end makes what every thread wrote visible to the caller.
int RunOnThreads(HostThreadStacks& stacks, void (*body)(void* argument), void* argument, int extra);

// The processors this process may run on (at least 1): fewer than the
// machine has under a restricted set, as taskset or a container gives.
int UsableProcessors();
