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

#include "platform/console/keys.h"
#include "platform/console/terminal.h"

extern char** environ;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the C library's

namespace {

using Clock = std::chrono::steady_clock;

// Between two looks at the keyboard while the spooler's pipe is full, and
// between two looks at a spooler that is to exit: short enough that Escape
// and an exit are answered at once, long enough not to keep a core busy.
constexpr int WAIT_SLICE_MS = 20;
// After SIGTERM the spooler has this long to go before SIGKILL.
constexpr int TERMINATE_GRACE_MS = 1000;

int SliceUntil(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return 0;
    return left < WAIT_SLICE_MS ? static_cast<int>(left) : WAIT_SLICE_MS;
}

// Waits until the pipe takes more, the deadline passes or an Escape waits;
// true for the first.
bool WaitForRoom(int fd, Console& console, Clock::time_point deadline) {
    for (;;) {
        if (ConsoleEscapeWaiting(console)) return false;
        const int slice = SliceUntil(deadline);
        if (slice == 0) return false;
        pollfd pipeEnd{fd, POLLOUT, 0};
        const int ready = poll(&pipeEnd, 1, slice);
        if (ready > 0) return true;  // room, or the reader is gone and the write will say so
        if (ready < 0 && errno != EINTR) return false;
    }
}

// The pipe does not block: a spooler that stops reading gets at most
// `writeWaitMs` without taking a byte, and an Escape typed meanwhile
// ends the wait at once (the key stays for the sweep, which stops on it).
// Either way the rest is dropped and the write fails.  A spooler that has
// gone makes the write fail with EPIPE; SIGPIPE is blocked around the write
// so that it cannot end the program, and one left pending by this write is
// taken before the mask is restored.
bool WriteToPipe(Printer& printer, Console& console, std::string_view bytes) {
    sigset_t pipeOnly;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);
    bool ok = true;
    bool brokenPipe = false;
    auto deadline = Clock::now() + std::chrono::milliseconds(printer.writeWaitMs);
    while (!bytes.empty()) {
        const ssize_t n = write(printer.inputFd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            deadline = Clock::now() + std::chrono::milliseconds(printer.writeWaitMs);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitForRoom(printer.inputFd, console, deadline)) {
            continue;
        }
        brokenPipe = n < 0 && errno == EPIPE;
        // Stuck rather than gone: nothing more is offered to it, and closing
        // ends it instead of waiting for it.
        if (!brokenPipe) printer.stuck = true;
        ok = false;
        break;
    }
    if (brokenPipe && sigismember(&previous, SIGPIPE) == 0) {
        const timespec noWait{0, 0};
        while (sigtimedwait(&pipeOnly, nullptr, &noWait) < 0 && errno == EINTR) {}
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return ok;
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

// Whether the spooler has exited by the deadline, or before an Escape waits
// on `console` (when one is given).  It is not reaped yet: its zombie keeps
// its process group's number from being reused, so that the group can still
// be signalled safely.
bool ExitedBy(pid_t pid, Clock::time_point deadline, Console* console = nullptr) {
    for (;;) {
        siginfo_t info{};
        const int result = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
        if (result == 0 && info.si_pid == pid) return true;
        if (result < 0 && errno != EINTR) return true;  // not ours to wait for: nothing is left behind
        if (console != nullptr && ConsoleEscapeWaiting(*console)) return false;
        const int slice = SliceUntil(deadline);
        if (slice == 0) return false;
        const timespec nap{0, static_cast<long>(slice) * 1000000L};
        nanosleep(&nap, nullptr);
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

// Takes the keys waiting up to and including the first Escape.  They were
// typed before the failure could be told, so none of them may answer the
// message that tells it.
void TakeThroughEscape(Console& console) {
    while (console.keyCount > 0) {
        const RawKey key = ConsoleReadKey(console);
        if (key.ch == KEY_ESCAPE && key.scan == 0) return;
    }
}

}  // namespace

bool PrinterStart(Printer& printer) {
    printer.pid = -1;
    printer.inputFd = -1;
    printer.stuck = false;
    if (!StartSpooler(printer.pid, printer.inputFd)) return false;
    TerminalEndsWithProgram(printer.pid);
    return true;
}

bool PrinterIsOpen(const Printer& printer) { return printer.pid >= 0 || printer.inputFd >= 0; }

bool PrinterWrite(Printer& printer, Console& console, std::string_view bytes) {
    return !printer.stuck && WriteToPipe(printer, console, bytes);
}

// Closing the pipe tells the spooler the listing is complete; its exit
// status says whether it took the job.  One that stopped reading, that does
// not exit within `closeWaitMs`, or that the user gives up on with
// Escape meanwhile, is asked to go (SIGTERM), then made to (SIGKILL): the
// listing failed.
int16_t PrinterStop(Printer& printer, Console* console) {
    if (printer.inputFd >= 0) close(printer.inputFd);
    printer.inputFd = -1;
    if (printer.pid < 0) return IO_FILE_NOT_OPEN;
    const pid_t pid = printer.pid;
    printer.pid = -1;
    const bool stuck = printer.stuck;
    printer.stuck = false;
    const bool exited = !stuck && ExitedBy(pid, Clock::now() + std::chrono::milliseconds(printer.closeWaitMs), console);
    if (!exited && console != nullptr && ConsoleEscapeWaiting(*console)) TakeThroughEscape(*console);
    if (!exited) {
        kill(-pid, SIGTERM);
        ExitedBy(pid, Clock::now() + std::chrono::milliseconds(TERMINATE_GRACE_MS));
    }
    const int status = EndAndReap(pid);
    if (!exited || status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return IO_DEVICE_WRITE_FAULT;
    return IO_OK;
}
