// The terminal back end's keys: the terminal's bytes read as they come,
// decoded into PC keys (terminal_keys.cpp), and the waits.
//
// The back end reads the terminal itself rather than through ncurses, so
// that the keys do not depend on what the terminal's description says, and
// so that it sees the terminal go away (a hang-up, a read that fails) the
// moment it happens.
#include <poll.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/console/terminal.h"
#include "platform/console/terminal_keys.h"
#include "platform/console/terminal_state.h"

namespace {

// A lone Escape is told from the start of a key's sequence by the pause after
// it.  Terminals send a key's sequence in one write, so a short wait is
// enough, also over SSH, and Escape still answers at once.
constexpr int ESCAPE_DELAY_MS = 25;

enum class InputResult : uint8_t { None, Keys, Ignored };

void HoldKey(Terminal& terminal, RawKey key) {
    if (terminal.heldCount >= HELD_KEY_CAPACITY) return;  // the caller keeps room for a whole input
    const int last = (terminal.heldFirst + terminal.heldCount) % HELD_KEY_CAPACITY;
    terminal.heldKeys[static_cast<std::size_t>(last)] = key;
    ++terminal.heldCount;
}

// What the terminal has, without waiting, after the bytes not yet decoded;
// whether there was anything.  A terminal that hung up, or whose read
// fails, is gone: the program ends.
bool TakeTerminalBytes(Terminal& terminal) {
    if (terminal.inputLength >= terminal.input.size()) return false;
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, 0) <= 0) return false;
    if ((input.revents & POLLIN) == 0) EndAsHungUp();  // POLLHUP, POLLERR or POLLNVAL alone
    const ssize_t got =
        read(STDIN_FILENO, terminal.input.data() + terminal.inputLength, terminal.input.size() - terminal.inputLength);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return false;
    if (got <= 0) EndAsHungUp();  // read raw, a terminal says 0 only when it hung up
    terminal.inputLength += static_cast<std::size_t>(got);
    return true;
}

long long NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Waits up to `ms` for more of an input begun; whether more came.
bool MoreBytesWithin(Terminal& terminal, int ms) {
    const long long deadline = NowMs() + ms;
    for (;;) {
        const long long left = deadline - NowMs();
        if (left <= 0) return false;
        pollfd input{STDIN_FILENO, POLLIN, 0};
        const int ready = poll(&input, 1, static_cast<int>(left));
        if (ready > 0) return TakeTerminalBytes(terminal);
        if (ready == 0 || errno != EINTR) return false;
    }
}

void Consume(Terminal& terminal, std::size_t length) {
    const std::size_t left = terminal.inputLength - length;
    std::memmove(terminal.input.data(), terminal.input.data() + length, left);
    terminal.inputLength = left;
}

// The shell's suspend key (Ctrl-Z) stops the program as the terminal would
// have, by sending SIGTSTP to the foreground process group; the handler
// gives the terminal back while stopped.  The signal is blocked while keys
// are read, so it takes effect at the next wait, or when the read returns.
bool SuspendKey(const Terminal& terminal, char byte) {
    const termios& modes = terminalSignals.shellModes;
    if (!terminal.canSuspend || (modes.c_lflag & ISIG) == 0 || modes.c_cc[VSUSP] == _POSIX_VDISABLE) return false;
    if (static_cast<cc_t>(byte) != modes.c_cc[VSUSP]) return false;
    kill(0, SIGTSTP);
    return true;
}

void TakeResize(Terminal& terminal, const Console& console) {
    terminalSignals.resized = 0;
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        resizeterm(size.ws_row, size.ws_col);
    }
    RedrawAfterResize(terminal, console);
}

// Takes one input if one is there, without waiting for one; only the rest
// of an input begun is waited for, as long as ESCAPE_DELAY_MS.
InputResult ReadInputNow(Terminal& terminal, const Console& console, PcKeys& keys, int16_t& count) {
    if (terminalSignals.resized != 0) {
        TakeResize(terminal, console);
        return InputResult::Ignored;
    }
    if (terminal.inputLength == 0 && !TakeTerminalBytes(terminal)) return InputResult::None;
    if (SuspendKey(terminal, terminal.input[0])) {
        Consume(terminal, 1);
        return InputResult::Ignored;
    }
    DecodedInput input = DecodeInput(std::string_view(terminal.input.data(), terminal.inputLength), false);
    if (input.length == 0) {
        if (MoreBytesWithin(terminal, ESCAPE_DELAY_MS)) return InputResult::Ignored;  // decoded with the rest next time
        input = DecodeInput(std::string_view(terminal.input.data(), terminal.inputLength), true);
    }
    Consume(terminal, input.length);
    count = input.count;
    keys = input.keys;
    if (terminal.tooSmall) {
        // No key acts on a screen nobody can see; it waits for the screen.
        for (int16_t i = 0; i < count; ++i) HoldKey(terminal, keys[static_cast<std::size_t>(i)]);
        return InputResult::Ignored;
    }
    return count > 0 ? InputResult::Keys : InputResult::Ignored;
}

// The held keys go first, once the screen shows again.
bool TakeHeldKey(Terminal& terminal, RawKey& key) {
    if (terminal.tooSmall || terminal.heldCount == 0) return false;
    key = terminal.heldKeys[static_cast<std::size_t>(terminal.heldFirst)];
    terminal.heldFirst = static_cast<int16_t>((terminal.heldFirst + 1) % HELD_KEY_CAPACITY);
    --terminal.heldCount;
    return true;
}

// With every place taken, the keys wait in the terminal's own input until
// the screen is back (a terminal that cannot write on waits too), and only
// a signal (a resize) ends the wait.
bool HeldKeysFull(const Terminal& terminal) { return terminal.heldCount > HELD_KEY_CAPACITY - MAX_KEYS_PER_INPUT; }

void WaitForSignal(const sigset_t& waitMask) { ppoll(nullptr, 0, nullptr, &waitMask); }

// Waits until the terminal has input or a signal arrived.  The signals that
// need a redraw are blocked outside this wait, so none can slip in between
// the last look at the input and the start of the wait.
void WaitForInput(const sigset_t& waitMask) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int ready = ppoll(&input, 1, nullptr, &waitMask);
    // Hung up without SIGHUP (it may be ignored): nobody is left to type a
    // key, and the wait would return at once for ever.
    if (ready > 0 && (input.revents & POLLIN) == 0) EndAsHungUp();
}

sigset_t RedrawSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGWINCH);
    sigaddset(&signals, SIGTSTP);
    sigaddset(&signals, SIGCONT);
    return signals;
}

}  // namespace

RawKey TerminalReadKey(Terminal& terminal, const Console& console) {
    if (!terminal.open) return EscapeKey();
    if (terminal.hasPendingKey) {
        terminal.hasPendingKey = false;
        return terminal.pendingKey;
    }
    const sigset_t redrawSignals = RedrawSignals();
    sigset_t waitMask;
    sigprocmask(SIG_BLOCK, &redrawSignals, &waitMask);
    PcKeys keys{};
    int16_t count = 0;
    for (;;) {
        PresentScreen(terminal, console, false);  // whatever the wait, the screen shows everything drawn
        RawKey held{};
        if (TakeHeldKey(terminal, held)) {
            sigprocmask(SIG_SETMASK, &waitMask, nullptr);
            return held;
        }
        if (terminal.tooSmall && HeldKeysFull(terminal)) {
            WaitForSignal(waitMask);
            continue;
        }
        const InputResult result = ReadInputNow(terminal, console, keys, count);
        if (result == InputResult::Keys) break;
        if (result == InputResult::None) WaitForInput(waitMask);
    }
    sigprocmask(SIG_SETMASK, &waitMask, nullptr);
    terminal.hasPendingKey = count > 1;
    terminal.pendingKey = keys[1];
    return keys[0];
}

int16_t TerminalTakeKeys(Terminal& terminal, const Console& console, PcKeys& keys) {
    if (!terminal.open) return 0;
    if (terminal.hasPendingKey) {
        terminal.hasPendingKey = false;
        keys[0] = terminal.pendingKey;
        return 1;
    }
    const sigset_t redrawSignals = RedrawSignals();
    sigset_t previousMask;
    sigprocmask(SIG_BLOCK, &redrawSignals, &previousMask);
    int16_t count = 0;
    InputResult result = InputResult::Ignored;
    if (TakeHeldKey(terminal, keys[0])) {
        count = 1;
        result = InputResult::Keys;
    }
    while (result == InputResult::Ignored && !(terminal.tooSmall && HeldKeysFull(terminal))) {
        result = ReadInputNow(terminal, console, keys, count);
    }
    sigprocmask(SIG_SETMASK, &previousMask, nullptr);
    return result == InputResult::Keys ? count : int16_t{0};
}
