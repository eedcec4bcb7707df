// Measured on a 15-processor virtual machine, where a sweep's points take
// some 15 ms of one processor:
// - Left to itself the kernel put each new thread on its creator's
//   processor: the first preempted the creator and the others waited 3 to
//   5 ms to be pulled elsewhere.  So each thread is placed at its creation
//   on another processor the process may use, and its first act is to take
//   back the process's whole set, so that the kernel may still move it.
// - On a stack of the thread library's, the unused pages are given back to
//   the kernel as the thread ends, which flushes the address translations of
//   every processor the process runs on: about 0.1 ms of processor time per
//   thread.  So the threads run on stacks that their caller sets aside.
// Should placing a thread be refused (a restricted set of processors), it is
// started unplaced; should the stacks be taken (two sweeps at once), the
// thread library's are used.
#include "platform/host/host_threads.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace {

// A thread's stack holds the batch sweep's workspace and the frames of the
// analysis, some 45 kB (more in a sanitizer build); only the pages a
// thread touches are mapped.  The stacks lie in one mapping of their own,
// made on first use, each above a guard page that is made inaccessible the
// first time its stack is used, so that a thread running past its end stops
// there instead of writing into the next thread's stack.  (A mapping, not an
// array in the caller's record: a leak checker reads the program's data, and
// would stop at the guard pages.)
constexpr size_t THREAD_STACK_BYTES = 256 * 1024;
constexpr size_t GUARD_BYTES = 4096;
constexpr size_t SLOT_BYTES = GUARD_BYTES + THREAD_STACK_BYTES;
constexpr int STACK_COUNT = MAX_HOST_THREADS - 1;
constexpr size_t AREA_BYTES = SLOT_BYTES * STACK_COUNT;

// Maps the stacks' area at their first use; only the run that holds them
// (inUse) calls it.  A refused mapping is not asked for again.
void MapStackArea(HostThreadStacks& stacks) {
    if (stacks.area != nullptr || stacks.mapFailed) return;
    void* area = mmap(nullptr, AREA_BYTES, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    stacks.mapFailed = area == MAP_FAILED;
    stacks.area = stacks.mapFailed ? nullptr : static_cast<unsigned char*>(area);
}

// The lowest byte of stack index's usable part with its guard page in place,
// or null when there is no such stack (the thread then takes a stack of the
// thread library's).
unsigned char* GuardedStack(HostThreadStacks& stacks, int index) {
    if (stacks.area == nullptr) return nullptr;
    unsigned char* slot = stacks.area + SLOT_BYTES * static_cast<size_t>(index);
    if (!stacks.guarded[index]) {
        if (mprotect(slot, GUARD_BYTES, PROT_NONE) != 0) return nullptr;
        stacks.guarded[index] = true;
    }
    return slot + GUARD_BYTES;
}

struct ThreadStart {
    void (*body)(void*) = nullptr;
    void* argument = nullptr;
    const cpu_set_t* processSet = nullptr;  // null: the thread was not placed
};

void* StartedThread(void* record) {
    const ThreadStart& start = *static_cast<const ThreadStart*>(record);
    if (start.processSet != nullptr) {
        pthread_setaffinity_np(pthread_self(), sizeof(cpu_set_t), start.processSet);
    }
    start.body(start.argument);
    return nullptr;
}

// The processors new threads are placed on: those of the process's set
// other than the caller's, in turn from the one after it, so that two
// programs at once start apart.  The first processor, which takes more of
// the machine's interrupts, comes last.
int OtherProcessors(const cpu_set_t& processSet, std::array<int16_t, MAX_HOST_THREADS>& processors) {
    const int self = sched_getcpu();
    int found = 0;
    for (int step = 1; step < CPU_SETSIZE && found < MAX_HOST_THREADS; ++step) {
        const int cpu = (std::max(self, 0) + step) % CPU_SETSIZE;
        if (cpu != 0 && CPU_ISSET(cpu, &processSet)) processors[found++] = static_cast<int16_t>(cpu);
    }
    if (self != 0 && found < MAX_HOST_THREADS && CPU_ISSET(0, &processSet)) processors[found++] = 0;
    return found;
}

// Starts one thread on the given stack (null: the thread library's), placed
// on processor cpu when cpu >= 0, else or when placing it is refused
// unplaced.
bool StartThread(ThreadStart& start, unsigned char* stack, int cpu, pthread_t& thread) {
    for (const bool placed : {true, false}) {
        if (placed && cpu < 0) continue;
        if (!placed) start.processSet = nullptr;
        pthread_attr_t attributes;
        if (pthread_attr_init(&attributes) != 0) return false;
        bool ready = stack != nullptr ? pthread_attr_setstack(&attributes, stack, THREAD_STACK_BYTES) == 0
                                      : pthread_attr_setstacksize(&attributes, THREAD_STACK_BYTES) == 0;
        if (placed) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            ready = ready && pthread_attr_setaffinity_np(&attributes, sizeof one, &one) == 0;
        }
        const bool started = ready && pthread_create(&thread, &attributes, StartedThread, &start) == 0;
        pthread_attr_destroy(&attributes);
        if (started) return true;
    }
    return false;
}

}  // namespace

int RunOnThreads(HostThreadStacks& stacks, void (*body)(void* argument), void* argument, int extra) {
    const int wanted = std::clamp(extra, 0, MAX_HOST_THREADS - 1);
    cpu_set_t processSet;
    std::array<int16_t, MAX_HOST_THREADS> processors{};
    const int placeable = wanted > 0 && sched_getaffinity(0, sizeof processSet, &processSet) == 0
                              ? OtherProcessors(processSet, processors)
                              : 0;
    const bool ownStacks = wanted > 0 && !stacks.inUse.exchange(true, std::memory_order_acquire);
    if (ownStacks) MapStackArea(stacks);
    std::array<ThreadStart, MAX_HOST_THREADS - 1> starts{};
    std::array<pthread_t, MAX_HOST_THREADS - 1> threads{};
    // The new threads start with every signal blocked (a thread takes its
    // creator's mask), so that a hang-up or a SIGTERM always reaches the
    // calling thread: the ending's handler blocks the signals that follow on
    // the thread it runs on, and on a worker a second signal could end the
    // program while the rescue is being written.
    sigset_t everySignal;
    sigset_t callersMask;
    sigfillset(&everySignal);
    const bool masked = wanted > 0 && pthread_sigmask(SIG_SETMASK, &everySignal, &callersMask) == 0;
    int started = 0;
    for (int t = 0; t < wanted; ++t) {
        ThreadStart& start = starts[started];
        start = {body, argument, t < placeable ? &processSet : nullptr};
        unsigned char* stack = ownStacks ? GuardedStack(stacks, started) : nullptr;
        if (!StartThread(start, stack, t < placeable ? processors[t] : -1, threads[started])) break;
        ++started;
    }
    if (masked) pthread_sigmask(SIG_SETMASK, &callersMask, nullptr);
    body(argument);
    for (int t = 0; t < started; ++t) {
        pthread_join(threads[t], nullptr);
    }
    if (ownStacks) stacks.inUse.store(false, std::memory_order_release);
    return started;
}

int UsableProcessors() {
    cpu_set_t processSet;
    if (sched_getaffinity(0, sizeof processSet, &processSet) != 0) return 1;
    return std::max(CPU_COUNT(&processSet), 1);
}
