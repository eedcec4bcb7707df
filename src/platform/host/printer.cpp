// The printer: the system's print spooler `lp`, reading the listing from a
// pipe that does not block, in a process group of its own.
#include "platform/host/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>

#include "platform/console/terminal.h"

extern char** environ;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the C library's

namespace {

using Clock = std::chrono::steady_clock;

// One step of a wait for the spooler's pipe or its exit: short enough that
// the caller answers Escape and the spooler's exit at once, long enough not
// to keep a core busy.
constexpr int WAIT_SLICE_MS = 20;
// After SIGTERM the spooler has this long to go before SIGKILL.
constexpr int TERMINATE_GRACE_MS = 1000;

int SliceUntil(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return 0;
    return left < WAIT_SLICE_MS ? static_cast<int>(left) : WAIT_SLICE_MS;
}

void Nap(int milliseconds) {
    const timespec nap{0, static_cast<long>(milliseconds) * 1000000L};
    nanosleep(&nap, nullptr);
}

// A write that cannot go on: the rest is dropped.  A spooler that is stuck
// rather than gone is offered nothing more, and closing ends it instead of
// waiting for it.
PrinterProgress DropUnsent(Printer& printer, bool gone) {
    printer.unsent.clear();
    if (!gone) printer.stuck = true;
    return PrinterProgress::Failed;
}

// What the pipe takes of the unsent bytes now; every byte it takes gives
// the spooler writeWaitMs more.  A spooler that has gone makes the write
// fail with EPIPE; SIGPIPE is blocked around the write so that it cannot
// end the program, and one left pending by this write is taken before the
// mask is restored.
PrinterProgress SendUnsent(Printer& printer) {
    sigset_t pipeOnly;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);
    PrinterProgress progress = PrinterProgress::Waiting;
    bool brokenPipe = false;
    while (!printer.unsent.empty()) {
        const ssize_t n = write(printer.inputFd, printer.unsent.data(), printer.unsent.size());
        if (n > 0) {
            printer.unsent.erase(0, static_cast<std::size_t>(n));
            printer.deadline = Clock::now() + std::chrono::milliseconds(printer.writeWaitMs);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        brokenPipe = n < 0 && errno == EPIPE;
        progress = DropUnsent(printer, brokenPipe);
        break;
    }
    if (brokenPipe && sigismember(&previous, SIGPIPE) == 0) {
        const timespec noWait{0, 0};
        while (sigtimedwait(&pipeOnly, nullptr, &noWait) < 0 && errno == EINTR) {}
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (progress == PrinterProgress::Waiting && printer.unsent.empty()) progress = PrinterProgress::Done;
    return progress;
}

// One slice of the wait for room in the pipe, then what it takes.
PrinterProgress StepWrite(Printer& printer) {
    const int slice = SliceUntil(printer.deadline);
    if (slice == 0) return DropUnsent(printer, false);
    pollfd pipeEnd{printer.inputFd, POLLOUT, 0};
    // Room, or the reader is gone and the write will say so.
    if (poll(&pipeEnd, 1, slice) < 0 && errno != EINTR) return DropUnsent(printer, false);
    return SendUnsent(printer);
}

// Whether the spooler has exited.  It is not reaped yet: its zombie keeps
// its process group's number from being reused, so that the group can
// still be signalled safely.
bool HasExited(pid_t pid) {
    siginfo_t info{};
    const int result = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
    if (result == 0 && info.si_pid == pid) return true;
    return result < 0 && errno != EINTR;  // not ours to wait for: nothing is left behind
}

void NoteExit(Printer& printer) {
    if (!HasExited(printer.pid)) return;
    printer.exited = true;
    printer.awaitingExit = false;
}

// One slice of the wait for the spooler to exit.
PrinterProgress StepExit(Printer& printer) {
    const int slice = SliceUntil(printer.deadline);
    if (slice == 0) {
        printer.awaitingExit = false;
        return PrinterProgress::Done;
    }
    Nap(slice);
    NoteExit(printer);
    return printer.awaitingExit ? PrinterProgress::Waiting : PrinterProgress::Done;
}

// Whether the spooler has exited by the deadline.
bool ExitedBy(pid_t pid, Clock::time_point deadline) {
    for (;;) {
        if (HasExited(pid)) return true;
        const int slice = SliceUntil(deadline);
        if (slice == 0) return false;
        Nap(slice);
    }
}

// Ends what is left of the spooler's process group (anything it started and
// left behind, or all of it), then reaps the spooler; its wait status, or -1.
int EndAndReap(pid_t pid) {
    kill(-pid, SIGKILL);
    TerminalEndsWithProgram(0);
    int status = 0;
    pid_t waited = -1;
    do {
        waited = waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    return waited == pid ? status : -1;
}

// lp's standard input is the pipe's reading end; its "request id is ..."
// and any complaint go to /dev/null, since the screen is not its to write.
// It runs in a process group of its own, so that ending it ends whatever it
// started too.
bool StartSpooler(int& pid, int& inputFd) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // The spooler gets the default SIGPIPE whatever this process does with it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    char program[] = "lp";
    char* argv[] = {program, nullptr};
    pid_t child = -1;
    const int spawned = posix_spawnp(&child, program, &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);
    if (spawned != 0) {
        close(fds[1]);
        return false;
    }
    const int flags = fcntl(fds[1], F_GETFL);
    if (flags >= 0) fcntl(fds[1], F_SETFL, flags | O_NONBLOCK);
    pid = child;
    inputFd = fds[1];
    return true;
}

}  // namespace

bool PrinterStart(Printer& printer) {
    printer.pid = -1;
    printer.inputFd = -1;
    printer.stuck = false;
    printer.unsent.clear();
    printer.awaitingExit = false;
    printer.exited = false;
    if (!StartSpooler(printer.pid, printer.inputFd)) return false;
    TerminalEndsWithProgram(printer.pid);
    return true;
}

bool PrinterIsOpen(const Printer& printer) { return printer.pid >= 0 || printer.inputFd >= 0; }

PrinterProgress PrinterWrite(Printer& printer, std::string_view bytes) {
    if (printer.stuck || printer.inputFd < 0) return PrinterProgress::Failed;
    if (printer.unsent.empty()) printer.deadline = Clock::now() + std::chrono::milliseconds(printer.writeWaitMs);
    printer.unsent.append(bytes);
    return SendUnsent(printer);
}

bool PrinterWaiting(const Printer& printer) { return !printer.unsent.empty() || printer.awaitingExit; }

PrinterProgress PrinterWaitStep(Printer& printer) {
    if (!printer.unsent.empty()) return StepWrite(printer);
    if (printer.awaitingExit) return StepExit(printer);
    return PrinterProgress::Done;
}

void PrinterGiveUp(Printer& printer) {
    if (!printer.unsent.empty()) DropUnsent(printer, false);
    printer.awaitingExit = false;
}

// Closing the pipe tells the spooler the listing is complete; its exit
// status says whether it took the job.
void PrinterCloseInput(Printer& printer) {
    if (printer.inputFd < 0) return;
    while (!printer.unsent.empty()) PrinterWaitStep(printer);
    close(printer.inputFd);
    printer.inputFd = -1;
    if (printer.pid < 0 || printer.stuck) return;
    printer.awaitingExit = true;
    printer.exited = false;
    printer.deadline = Clock::now() + std::chrono::milliseconds(printer.closeWaitMs);
    NoteExit(printer);
}

// One that stopped reading, that did not exit within `closeWaitMs`, or that
// the user gave up on meanwhile, is asked to go (SIGTERM), then made to
// (SIGKILL): the listing failed.
int16_t PrinterStop(Printer& printer) {
    PrinterCloseInput(printer);
    while (printer.awaitingExit) PrinterWaitStep(printer);
    const bool exited = printer.exited;
    printer.stuck = false;
    printer.exited = false;
    if (printer.pid < 0) return IO_FILE_NOT_OPEN;
    const pid_t pid = printer.pid;
    printer.pid = -1;
    if (!exited) {
        kill(-pid, SIGTERM);
        ExitedBy(pid, Clock::now() + std::chrono::milliseconds(TERMINATE_GRACE_MS));
    }
    const int status = EndAndReap(pid);
    if (!exited || status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return IO_DEVICE_WRITE_FAULT;
    return IO_OK;
}
