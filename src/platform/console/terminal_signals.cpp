// The terminal back end's signals.
//
// The terminal is restored on every way out: TerminalClose, exit (through
// atexit), and every signal whose default action ends the process (the
// default action then follows, so the process still ends by that signal).
// Ctrl-Z restores it while stopped; it is entered again and redrawn on
// resume.  A signal handler may only use async-signal-safe calls, so the
// bytes that restore the terminal are worked out at open, and the handlers
// only write() them and tcsetattr() the modes the shell had.
#include <unistd.h>

#include <cerrno>

#include "platform/console/terminal.h"
#include "platform/console/terminal_state.h"

// The signal handlers restore the terminal from these, so they are globals.
TerminalState terminal;             // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)
volatile sig_atomic_t resumed = 0;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

namespace {
// Set before any signal can need it and read only by the handlers.
TerminalEndingHook endingHook = nullptr;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)
}  // namespace

void TerminalOnEnding(TerminalEndingHook hook) { endingHook = hook; }

namespace {
volatile sig_atomic_t endingGroup = 0;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)
}  // namespace

void TerminalEndsWithProgram(int processGroup) { endingGroup = processGroup > 0 ? processGroup : 0; }

void EndGroupWithProgram() {
    if (endingGroup > 0) kill(-endingGroup, SIGKILL);
}

void RunEndingHook(int signal) {
    if (endingHook != nullptr && (signal == SIGHUP || signal == SIGTERM)) endingHook(signal);
}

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

}  // namespace

// ---------------------------------------------------------------------------
// Restoring from a signal handler: async-signal-safe calls only.

void WriteAll(const char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t written = write(STDOUT_FILENO, bytes, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;  // the terminal is gone; nothing more to do
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
}

namespace {

void LeaveTerminalNow() {
    WriteAll(terminal.restoreBytes.data(), terminal.restoreLength);
    tcsetattr(STDIN_FILENO, TCSANOW, &terminal.shellModes);
}

// Installed with SA_RESETHAND, so the default action is in place again and
// the raised signal ends the process the way it would have without us: the
// parent sees the signal, and a crash still leaves its core.  The signal is
// blocked while the handler runs, so the raise takes effect on its return
// (for a crash, when the faulting instruction runs again).
void OnTerminatingSignal(int signal) {
    LeaveTerminalNow();
    EndGroupWithProgram();
    RunEndingHook(signal);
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
    resumed = 1;  // the next present enters the terminal again and redraws
    errno = savedErrno;
}

// A stop we did not see coming (SIGSTOP) leaves the terminal to the shell
// all the same, so a continue always redraws.
void OnContinueSignal(int) { resumed = 1; }

// A signal that was ignored when the program started stays ignored: nohup
// and shells without job control rely on that.  A signal already handled
// (the same one listed twice) is left alone.
bool InstallHandler(int signal, void (*handler)(int), int flags) {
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
    if (handler == OnTerminatingSignal) {
        for (int other : TERMINATING_SIGNALS) sigaddset(&action.sa_mask, other);
    }
    SavedHandler& saved = terminal.savedHandlers[terminal.savedHandlerCount++];
    saved.signal = signal;
    sigaction(signal, &action, &saved.action);
    return true;
}

}  // namespace

// Installed before newterm(), which then leaves these signals to us instead
// of setting up its own handlers.  SIGWINCH stays with ncurses, which turns
// it into KEY_RESIZE.  No SA_RESTART: a wait for a key returns on a signal,
// so a resume is redrawn at once.  SIGPIPE is among the terminating signals:
// one sent from outside ends the program like the others, while the
// printer's pipe blocks it around its writes and takes the one they raise.
void InstallSignalHandlers() {
    terminal.savedHandlerCount = 0;
    for (int signal : TERMINATING_SIGNALS) InstallHandler(signal, OnTerminatingSignal, SA_RESETHAND);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        InstallHandler(signal, OnTerminatingSignal, SA_RESETHAND);
    }
    terminal.canSuspend = InstallHandler(SIGTSTP, OnSuspendSignal, 0);
    InstallHandler(SIGCONT, OnContinueSignal, 0);
}

void RemoveSignalHandlers() {
    for (std::size_t i = 0; i < terminal.savedHandlerCount; ++i) {
        sigaction(terminal.savedHandlers[i].signal, &terminal.savedHandlers[i].action, nullptr);
    }
    terminal.savedHandlerCount = 0;
}
