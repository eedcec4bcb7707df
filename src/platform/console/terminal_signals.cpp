// The terminal back end's signals, and the program's ending.
//
// The terminal is restored on every way out: TerminalClose, exit (through
// atexit), and every signal whose default action ends the process (the
// default action then follows, so the process still ends by that signal).
// Ctrl-Z restores it while stopped; it is entered again and redrawn on
// resume.  A signal handler may only use async-signal-safe calls, so the
// bytes that restore the terminal are worked out at open, and the handlers
// only write() them and tcsetattr() the modes the shell had.
//
// Ended from outside (a signal, or the terminal gone), the program first
// saves what the user would lose (the ending hook), then lets its printer's
// spooler and a save's temporary file go, and only then turns to the
// terminal, which may not read at all: it is offered the restoring bytes
// without waiting.  Every other signal waits meanwhile, so nothing can end
// the program half way through.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/console/terminal.h"
#include "platform/console/terminal_state.h"

// The signal handlers reach these, so they are the one global record.
TerminalSignals terminalSignals;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

namespace {

// Every signal whose default action ends the process, SIGKILL aside, which
// cannot be caught; the real-time signals are added to these at open.
constexpr int TERMINATING_SIGNALS[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,  SIGIO,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// Every signal but the two that cannot be blocked: while the program ends,
// none may stop it or end it before it is done.
void BlockEverySignal() {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, nullptr);
}

sigset_t EndingSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal : TERMINATING_SIGNALS) sigaddset(&signals, signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&signals, signal);
    return signals;
}

}  // namespace

void TerminalOnEnding(TerminalEndingHook hook, void* context) {
    TerminalHoldEnding();
    terminalSignals.endingHook = hook;
    terminalSignals.endingContext = context;
    TerminalAllowEnding();
}

void TerminalHoldEnding() {
    const sigset_t signals = EndingSignals();
    sigprocmask(SIG_BLOCK, &signals, nullptr);
}

void TerminalAllowEnding() {
    const sigset_t signals = EndingSignals();
    sigprocmask(SIG_UNBLOCK, &signals, nullptr);
}

void TerminalEndsWithProgram(int processGroup) { terminalSignals.endingGroup = processGroup > 0 ? processGroup : 0; }

void TerminalEndingRemoves(std::string_view path) {
    TerminalHoldEnding();
    std::array<char, TEMPORARY_PATH_CAPACITY>& kept = terminalSignals.temporaryFile;
    const std::size_t length = path.size() < kept.size() ? path.size() : 0;  // a path too long is not kept at all
    std::memcpy(kept.data(), path.data(), length);
    kept[length] = '\0';
    TerminalAllowEnding();
}

// ---------------------------------------------------------------------------
// Async-signal-safe calls only from here on.

void WriteAll(const char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t written = write(STDOUT_FILENO, bytes, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;  // the terminal is gone; nothing more to do
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
}

void WriteWithoutWaiting(int fd, const char* bytes, std::size_t length) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0) return;
    const bool blocking = (flags & O_NONBLOCK) == 0;
    if (blocking && fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return;
    while (length > 0) {
        const ssize_t written = write(fd, bytes, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) break;  // gone, or it takes nothing now: the rest is dropped
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
    if (blocking) fcntl(fd, F_SETFL, flags);
}

void TerminalTell(const char* first, const char* second) {
    struct stat status {};
    const bool terminalOrFile =
        fstat(STDERR_FILENO, &status) == 0 && (S_ISREG(status.st_mode) || isatty(STDERR_FILENO) == 1);
    if (!terminalOrFile) return;
    WriteWithoutWaiting(STDERR_FILENO, first, std::strlen(first));
    WriteWithoutWaiting(STDERR_FILENO, second, std::strlen(second));
    WriteWithoutWaiting(STDERR_FILENO, "\n", 1);
}

namespace {

void LeaveTerminalNow() {
    WriteAll(terminalSignals.restoreBytes.data(), terminalSignals.restoreLength);
    tcsetattr(STDIN_FILENO, TCSANOW, &terminalSignals.shellModes);
}

// What the ending hook saved is whole before anything else happens; a
// temporary file that held the only other copy stays when it could not be.
void EndProgramNow() {
    BlockEverySignal();
    if (terminalSignals.ending != 0) return;
    terminalSignals.ending = 1;
    if (terminalSignals.endingGroup > 0) kill(-terminalSignals.endingGroup, SIGKILL);
    TerminalEndingHook hook = terminalSignals.endingHook;
    void* context = terminalSignals.endingContext;
    const bool saved = hook == nullptr || hook(context, TerminalEndingStep::Save);
    if (saved && terminalSignals.temporaryFile[0] != '\0') unlink(terminalSignals.temporaryFile.data());
    if (terminalSignals.open != 0) {
        WriteWithoutWaiting(STDOUT_FILENO, terminalSignals.restoreBytes.data(), terminalSignals.restoreLength);
        tcsetattr(STDIN_FILENO, TCSANOW, &terminalSignals.shellModes);
    }
    if (hook != nullptr) hook(context, TerminalEndingStep::Tell);
}

// Installed with SA_RESETHAND, so the default action is in place again and
// the raised signal ends the process the way it would have without us: the
// parent sees the signal, and a crash still leaves its core.  The signal is
// blocked while the handler runs, so the raise takes effect on its return
// (for a crash, when the faulting instruction runs again).
void OnTerminatingSignal(int signal) {
    EndProgramNow();
    raise(signal);
}

void OnSuspendSignal(int) {
    const int savedErrno = errno;
    LeaveTerminalNow();
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    struct sigaction ours {};
    sigaction(SIGTSTP, &stop, &ours);
    sigset_t suspend;
    sigemptyset(&suspend);
    sigaddset(&suspend, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &suspend, nullptr);
    raise(SIGTSTP);  // stops here until SIGCONT
    sigaction(SIGTSTP, &ours, nullptr);
    terminalSignals.resumed = 1;  // the next present enters the terminal again and redraws
    errno = savedErrno;
}

// A stop we did not see coming (SIGSTOP) leaves the terminal to the shell
// all the same, so a continue always redraws.
void OnContinueSignal(int) { terminalSignals.resumed = 1; }

void OnResizeSignal(int) { terminalSignals.resized = 1; }

// A signal that was ignored when the program started stays ignored: nohup
// and shells without job control rely on that.  A signal already handled
// (the same one listed twice) is left alone.
bool InstallHandler(Terminal& terminal, int signal, void (*handler)(int), int flags) {
    for (std::size_t i = 0; i < terminal.savedHandlerCount; ++i) {
        if (terminal.savedHandlers[i].signal == signal) return true;
    }
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) return false;
    if (terminal.savedHandlerCount >= terminal.savedHandlers.size()) return false;
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    // While one terminating signal restores the terminal, another waits.
    sigemptyset(&action.sa_mask);
    if (handler == OnTerminatingSignal) action.sa_mask = EndingSignals();
    SavedHandler& saved = terminal.savedHandlers[terminal.savedHandlerCount++];
    saved.signal = signal;
    sigaction(signal, &action, &saved.action);
    return true;
}

}  // namespace

// The terminal is gone (a hang-up, or a read that fails): the program ends
// as a hang-up would end it, whether or not SIGHUP comes too, and whether or
// not it came first.
void EndAsHungUp() {
    EndProgramNow();
    struct sigaction fallBack {};
    fallBack.sa_handler = SIG_DFL;
    sigemptyset(&fallBack.sa_mask);
    sigaction(SIGHUP, &fallBack, nullptr);
    raise(SIGHUP);
    sigset_t hangUp;
    sigemptyset(&hangUp);
    sigaddset(&hangUp, SIGHUP);
    sigprocmask(SIG_UNBLOCK, &hangUp, nullptr);
    _exit(128 + SIGHUP);  // not reached
}

// Installed before newterm(), which then leaves these signals to us instead
// of setting up its own handlers; SIGWINCH too, since ncurses reads no key
// here (the next read takes the new size on).  No SA_RESTART: a wait for a
// key returns on a signal, so a resume or a resize is redrawn at once.  SIGPIPE is among the terminating signals:
// one sent from outside ends the program like the others, while the
// printer's pipe blocks it around its writes and takes the one they raise.
void InstallSignalHandlers(Terminal& terminal) {
    terminal.savedHandlerCount = 0;
    for (int signal : TERMINATING_SIGNALS) InstallHandler(terminal, signal, OnTerminatingSignal, SA_RESETHAND);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        InstallHandler(terminal, signal, OnTerminatingSignal, SA_RESETHAND);
    }
    terminal.canSuspend = InstallHandler(terminal, SIGTSTP, OnSuspendSignal, 0);
    InstallHandler(terminal, SIGCONT, OnContinueSignal, 0);
    InstallHandler(terminal, SIGWINCH, OnResizeSignal, 0);
}

void RemoveSignalHandlers(Terminal& terminal) {
    for (std::size_t i = 0; i < terminal.savedHandlerCount; ++i) {
        sigaction(terminal.savedHandlers[i].signal, &terminal.savedHandlers[i].action, nullptr);
    }
    terminal.savedHandlerCount = 0;
}
