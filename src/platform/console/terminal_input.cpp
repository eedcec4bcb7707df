// The terminal back end's keys: reading them from ncurses, and the waits.
#include <poll.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/console/terminal.h"
#include "platform/console/terminal_keys.h"
#include "platform/console/terminal_state.h"

namespace {

enum class InputResult : uint8_t { None, Keys, Ignored };

void HoldKey(RawKey key) {
    if (terminal.heldCount >= HELD_KEY_CAPACITY) return;  // the caller keeps room for a whole input
    const int last = (terminal.heldFirst + terminal.heldCount) % HELD_KEY_CAPACITY;
    terminal.heldKeys[static_cast<std::size_t>(last)] = key;
    ++terminal.heldCount;
}

TerminalInput InputOf(int status, wint_t value) {
    TerminalInput input;
    const int code = static_cast<int>(value);
    if (status == KEY_CODE_YES && code >= KEYPAD_KEY_CODE_BASE && code < KEYPAD_KEY_CODE_BASE + KEYPAD_SEQUENCE_COUNT) {
        input.keypadKey = static_cast<int16_t>(code - KEYPAD_KEY_CODE_BASE);
    } else if (status == KEY_CODE_YES) {
        input.functionKey = true;
        const char* name = keyname(static_cast<int>(value));
        input.keyName = name != nullptr ? name : "";
    } else {
        input.character = static_cast<char32_t>(value);
    }
    return input;
}

// The shell's suspend key (Ctrl-Z) stops the program as the terminal would
// have, by sending SIGTSTP to the foreground process group; the handler
// gives the terminal back while stopped.  The signal is blocked while keys
// are read, so it takes effect at the next wait, or when the read returns.
bool SuspendKey(const TerminalInput& input) {
    if (!terminal.canSuspend || input.functionKey || input.alt) return false;
    const cc_t suspendChar = terminalSignals.shellModes.c_cc[VSUSP];
    if ((terminalSignals.shellModes.c_lflag & ISIG) == 0 || suspendChar == _POSIX_VDISABLE) return false;
    if (input.character != suspendChar) return false;
    kill(0, SIGTSTP);
    return true;
}

// Takes one input if one is there, without waiting for one.  An Escape with
// another input right behind it is Alt with that input: ncurses has already
// waited ESCAPE_DELAY_MS after the Escape and found no key's sequence.
InputResult ReadInputNow(const Console& console, PcKeys& keys, int16_t& count) {
    wtimeout(stdscr, 0);
    wint_t value = 0;
    const int status = wget_wch(stdscr, &value);
    if (status == ERR) return InputResult::None;
    if (status == KEY_CODE_YES && value == KEY_RESIZE) {
        RedrawAfterResize(console);
        return InputResult::Ignored;
    }
    TerminalInput input = InputOf(status, value);
    if (!input.functionKey && input.character == 27) {
        wint_t nextValue = 0;
        const int nextStatus = wget_wch(stdscr, &nextValue);
        if (nextStatus == KEY_CODE_YES && nextValue == KEY_RESIZE) {
            RedrawAfterResize(console);
        } else if (nextStatus != ERR) {
            input = InputOf(nextStatus, nextValue);
            input.alt = true;
        }
    }
    if (SuspendKey(input)) return InputResult::Ignored;
    count = PcKeysFromInput(input, keys);
    if (terminal.tooSmall) {
        // No key acts on a screen nobody can see; it waits for the screen.
        for (int16_t i = 0; i < count; ++i) HoldKey(keys[static_cast<std::size_t>(i)]);
        return InputResult::Ignored;
    }
    return count > 0 ? InputResult::Keys : InputResult::Ignored;
}

// The held keys go first, once the screen shows again.
bool TakeHeldKey(RawKey& key) {
    if (terminal.tooSmall || terminal.heldCount == 0) return false;
    key = terminal.heldKeys[static_cast<std::size_t>(terminal.heldFirst)];
    terminal.heldFirst = static_cast<int16_t>((terminal.heldFirst + 1) % HELD_KEY_CAPACITY);
    --terminal.heldCount;
    return true;
}

// With every place taken, the keys wait in the terminal's own input until
// the screen is back (a terminal that cannot write on waits too), and only
// a signal (a resize) ends the wait.
bool HeldKeysFull() { return terminal.heldCount > HELD_KEY_CAPACITY - MAX_KEYS_PER_INPUT; }

void WaitForSignal(const sigset_t& waitMask) { ppoll(nullptr, 0, nullptr, &waitMask); }

// Waits until the terminal has input or a signal arrived.  The signals that
// need a redraw are blocked outside this wait, so none can slip in between
// the last look at the input and the start of the wait.
void WaitForInput(const sigset_t& waitMask) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int ready = ppoll(&input, 1, nullptr, &waitMask);
    if (ready > 0 && (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        // Hung up without SIGHUP (it may be ignored): nobody is left to type
        // a key, and the wait would return at once for ever.
        EndAsHungUp();
    }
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

RawKey TerminalReadKey(const Console& console) {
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
        PresentScreen(console, false);  // whatever the wait, the screen shows everything drawn
        RawKey held{};
        if (TakeHeldKey(held)) {
            sigprocmask(SIG_SETMASK, &waitMask, nullptr);
            return held;
        }
        if (terminal.tooSmall && HeldKeysFull()) {
            WaitForSignal(waitMask);
            continue;
        }
        const InputResult result = ReadInputNow(console, keys, count);
        if (result == InputResult::Keys) break;
        if (result == InputResult::None) WaitForInput(waitMask);
    }
    sigprocmask(SIG_SETMASK, &waitMask, nullptr);
    terminal.hasPendingKey = count > 1;
    terminal.pendingKey = keys[1];
    return keys[0];
}

int16_t TerminalTakeKeys(const Console& console, PcKeys& keys) {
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
    if (TakeHeldKey(keys[0])) {
        count = 1;
        result = InputResult::Keys;
    }
    while (result == InputResult::Ignored && !(terminal.tooSmall && HeldKeysFull())) {
        result = ReadInputNow(console, keys, count);
    }
    sigprocmask(SIG_SETMASK, &previousMask, nullptr);
    return result == InputResult::Keys ? count : int16_t{0};
}
