// Asking the terminal what it can show; see terminal_probe.h.
#include "platform/console/terminal_probe.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

constexpr char ESC = '\x1b';

// Numbers of a CSI reply's parameter list "a;b;c".
int16_t ParameterAt(std::string_view parameters, int index) {
    // An absent or empty parameter reads as 0, the same as a written 0. For "2;0;800;600", index 2
    // gives 800 and index 4 gives 0.
    int current = 0;
    int value = 0;
    bool seen = false;
    for (char c : parameters) {
        if (c == ';') {
            if (current == index) return seen ? static_cast<int16_t>(value) : int16_t{0};
            ++current;
            value = 0;
            seen = false;
        } else if (c >= '0' && c <= '9') {
            // Once the value reaches 10000 further digits are dropped, so a long run of digits
            // cannot overflow the int.
            if (value < 10000) value = value * 10 + (c - '0');
            seen = true;
        }
    }
    // The last parameter has no semicolon behind it, so it is answered here rather than in the
    // loop.
    return current == index && seen ? static_cast<int16_t>(value) : int16_t{0};
}

// Compares whole numbers, not text: 4 is found in "62;4;22" but not in "64;22".
bool HasParameter(std::string_view parameters, int16_t wanted) {
    int separators = 0;
    for (char c : parameters) separators += c == ';' ? 1 : 0;
    for (int i = 0; i <= separators; ++i) {
        if (ParameterAt(parameters, i) == wanted) return true;
    }
    return false;
}

// The monotonic clock keeps a change of the system time from moving the deadline in AskTerminal.
long long NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

void ParseTerminalReplies(std::string_view bytes, TerminalReplies& replies) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        // An Escape as the very last byte is ambiguous. Before the attributes are in, it may begin
        // a reply cut short and is dropped; after them, it counts as a typed key.
        if (bytes[i] != ESC || i + 1 >= bytes.size()) {
            if (bytes[i] != ESC || replies.answered) replies.typed.push_back(bytes[i]);
            ++i;
            continue;
        }
        const char kind = bytes[i + 1];
        if (kind == '_') {
            // An APC string up to the string terminator ESC backslash.
            const std::size_t end = bytes.find("\x1b\\", i + 2);
            if (end == std::string_view::npos) return;
            const std::string_view body = bytes.substr(i + 2, end - i - 2);
            // Any other APC string is skipped whole and does not reach the typed keys.
            if (body.starts_with("Gi=31;") && body.substr(6).starts_with("OK")) replies.kitty = true;
            i = end + 2;
            continue;
        }
        if (kind == '[') {
            std::size_t end = i + 2;
            while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
            if (end >= bytes.size()) return;
            const std::string_view parameters = bytes.substr(i + 2, end - i - 2);
            const char final = bytes[end];
            if (final == 'c' && parameters.starts_with('?')) {
                replies.answered = true;
                replies.sixel = HasParameter(parameters.substr(1), 4);
            } else if (final == 'S' && parameters.starts_with('?') && ParameterAt(parameters.substr(1), 0) == 2) {
                // Status 0: the largest image follows; any other status refused the question.
                if (ParameterAt(parameters.substr(1), 1) == 0) {
                    replies.sixelMaxWidth = ParameterAt(parameters.substr(1), 2);
                    replies.sixelMaxHeight = ParameterAt(parameters.substr(1), 3);
                }
            } else if (final == 't' && ParameterAt(parameters, 0) == 6) {
                // The height comes before the width: "6;16;8" means cells 16 high and 8 wide.
                replies.cellHeight = ParameterAt(parameters, 1);
                replies.cellWidth = ParameterAt(parameters, 2);
            } else {
                // A key's sequence (a cursor key typed meanwhile): the user's.
                replies.typed.append(bytes.substr(i, end + 1 - i));
            }
            i = end + 1;
            continue;
        }
        // Escape before any other byte is input, such as Alt with a key. Only the Escape is taken
        // here; the next round sorts the byte behind it.
        replies.typed.push_back(bytes[i]);
        ++i;
    }
}

ConsoleDisplay ChooseDisplay(ConsoleDisplay wanted, bool insideTmux, const TerminalReplies& replies) {
    if (wanted != ConsoleDisplay::Automatic) return wanted;
    if (insideTmux) return ConsoleDisplay::Text;
    if (replies.kitty) return ConsoleDisplay::Kitty;
    if (replies.sixel) return ConsoleDisplay::Sixel;
    return ConsoleDisplay::Text;
}

void AskTerminal(int inFd, int outFd, int timeoutMs, TerminalReplies& replies) {
    std::string_view questions = TERMINAL_QUESTIONS;
    while (!questions.empty()) {
        const ssize_t written = write(outFd, questions.data(), questions.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        questions.remove_prefix(static_cast<std::size_t>(written));
    }
    std::string bytes;
    // One deadline covers the whole wait, so interrupted polls and replies arriving in pieces do
    // not extend it.
    const long long deadline = NowMs() + timeoutMs;
    for (;;) {
        const long long left = deadline - NowMs();
        if (left <= 0) break;
        pollfd input{inFd, POLLIN, 0};
        const int ready = poll(&input, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || (input.revents & POLLIN) == 0) break;
        char buffer[256];
        const ssize_t got = read(inFd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
        // A reply may be split between two reads, so all bytes so far are parsed again from the
        // start. A fresh record each round keeps typed keys from being appended twice.
        TerminalReplies trial;
        ParseTerminalReplies(bytes, trial);
        if (trial.answered) break;
    }
    // Also reached on a timeout or a failed read, so replies that did arrive and keys typed
    // meanwhile are kept.
    ParseTerminalReplies(bytes, replies);
}
