/*
 * Each tmux request is a shell command line that TmuxCommand builds around the session's socket
 * and RunCommand runs, handing back what it printed. TmuxStart has to come first, because it fills
 * in the directory and socket that the other calls pass along; TmuxStop empties them again. The
 * waits share WaitUntil, which repeats a capture or a format query until a condition holds, and
 * they hand the last thing seen back to the caller. The colour functions need no session: they
 * work on a row that was captured with its escape sequences.
 */
#include "e2e/tmux_driver.h"

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

// Between two looks at the screen; short against any wait, long enough not
// to keep a core busy with tmux processes.
constexpr std::chrono::milliseconds POLL_INTERVAL{20};

// The arguments go in unquoted, so that callers can add redirections such as 2>&1; a caller quotes
// its own values. The socket given with -S picks the server, which keeps these commands away from
// a tmux the user has running.
std::string TmuxCommand(const TmuxSession& session, const std::string& arguments) {
    return std::string(QZ_TMUX) + " -S " + ShellQuote(session.socket) + " " + arguments;
}

// Rows are numbered from 1, as in ScreenText, so a failure message can be held against the
// expected row: "1|first", then "2|second".
std::string JoinRows(const std::vector<std::string>& rows) {
    std::string text;
    for (std::size_t i = 0; i < rows.size(); ++i) text += std::to_string(i + 1) + "|" + rows[i] + "\n";
    return text;
}

// Characters of a row up to a column, counting a UTF-8 sequence as one.
std::size_t ByteOfColumn(const std::string& row, int column) {
    std::size_t byte = 0;
    // Column 1 is byte 0. In a row that starts with a two-byte letter, column 2 is byte 2: one
    // step onto the second byte, then one more over it as a continuation byte. A column past the
    // end gives the row's size.
    for (int c = 1; c < column && byte < row.size(); ++c) {
        ++byte;
        while (byte < row.size() && (static_cast<unsigned char>(row[byte]) & 0xC0) == 0x80) ++byte;
    }
    return byte;
}

bool RowReads(const std::vector<std::string>& rows, int row, int column, std::string_view text) {
    // A row the capture does not have is a mismatch, not an error, so a wait simply looks again.
    if (row < 1 || static_cast<std::size_t>(row) > rows.size()) return false;
    // capture-pane leaves out a row's trailing blanks; they are blanks all the same.
    std::string line = rows[static_cast<std::size_t>(row - 1)];
    // For the row "ab", column 2 and the text "b" with two blanks, start is 1 and the row grows to
    // 4 bytes before the comparison. A column past the end starts at the row's end, where only
    // blanks can match.
    const std::size_t start = ByteOfColumn(line, column);
    if (line.size() < start + text.size()) line.resize(start + text.size(), ' ');
    return line.compare(start, text.size(), text) == 0;
}

template <typename Test>
bool WaitUntil(Test test) {
    // The steady clock keeps a change of the system time from stretching or cutting the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(TMUX_WAIT_SECONDS);
    for (;;) {
        // The test comes before the look at the clock, so it runs at least once, and a false
        // result always follows a test that failed. A test that is itself slow is not cut short.
        if (test()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(POLL_INTERVAL);
    }
}

// The colours an SGR sequence leaves in force; -1 is the terminal's default.
struct SgrColours {
    int foreground = -1;
    int background = -1;
};

// Applies one SGR sequence's parameters to the colours.
void ApplySgr(std::string_view parameters, SgrColours& colours) {
    std::vector<int> values;
    int value = 0;
    for (char ch : parameters) {
        if (ch == ';') {
            values.push_back(value);
            value = 0;
        } else if (ch >= '0' && ch <= '9') {
            value = value * 10 + (ch - '0');
        }
    }
    // The last parameter has no semicolon after it. This also turns an empty sequence into a
    // single 0, which is a reset, as SGR defines it.
    values.push_back(value);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const int v = values[i];
        if (v == 0) {
            colours = SgrColours{};
        } else if (v == 39) {
            colours.foreground = -1;
        } else if (v == 49) {
            colours.background = -1;
        } else if (v >= 30 && v <= 37) {
            colours.foreground = v - 30;
        } else if (v >= 90 && v <= 97) {
            // The bright colours follow the eight plain ones: 91 becomes 9, where 31 becomes 1.
            colours.foreground = v - 90 + 8;
        } else if (v >= 40 && v <= 47) {
            colours.background = v - 40;
        } else if (v >= 100 && v <= 107) {
            colours.background = v - 100 + 8;
        } else if ((v == 38 || v == 48) && i + 2 < values.size() && values[i + 1] == 5) {
            (v == 38 ? colours.foreground : colours.background) = values[i + 2];
            // In "38;5;208" the colour is 208; stepping over the 5 and the 208 keeps them from
            // being read as codes of their own.
            i += 2;
        }
    }
}

// The colours in force at a byte of a row captured with colours.
SgrColours ColoursAt(std::string_view capturedRow, std::size_t position) {
    // Positions count the bytes of the escape sequences too. With ESC[31mA the letter is at byte
    // 5: the sequence takes bytes 0 to 4 and sets foreground 1 before the scan stops. Each row
    // starts from the default colours.
    SgrColours colours;
    std::size_t i = 0;
    while (i < position && i < capturedRow.size()) {
        if (capturedRow[i] == '\x1b' && i + 1 < capturedRow.size() && capturedRow[i + 1] == '[') {
            const std::size_t end = capturedRow.find('m', i + 2);
            // A sequence without its final m has nothing to apply; the colours found so far stand.
            if (end == std::string_view::npos) break;
            ApplySgr(capturedRow.substr(i + 2, end - i - 2), colours);
            i = end + 1;
        } else {
            ++i;
        }
    }
    return colours;
}

}  // namespace

std::string RunCommand(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    // A command that cannot be started looks the same as one that prints nothing. The exit status
    // is not passed on either, so callers judge by the output.
    if (pipe == nullptr) return output;
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) output.append(buffer.data(), n);
    // Waits for the shell to end, so a following command finds this one done.
    pclose(pipe);
    return output;
}

std::string ShellQuote(std::string_view text) {
    std::string quoted = "'";
    for (char ch : text) {
        if (ch == '\'') {
            // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one
            // added and a new one opened: it's becomes 'it'\''s'.
            quoted += "'\\''";
        } else {
            quoted.push_back(ch);
        }
    }
    return quoted + "'";
}

std::string ShowExitStatusAfter(const std::string& commandLine) {
    // TmuxStart puts env before the command, and env starts one program, so the whole script is a
    // single argument of sh. The quoting also leaves $? to this inner shell, after commandLine has
    // run.
    return "sh -c " + ShellQuote(commandLine + "; echo \"EXIT STATUS $?\"; exec cat");
}

bool TmuxStart(TmuxSession& session, const std::string& command, const std::string& workingDirectory, int width,
               int height, std::string& error) {
    char pattern[] = "/tmp/qz-e2e-XXXXXX";  // short: a socket path has a small limit
    if (mkdtemp(pattern) == nullptr) {
        error = "cannot make a temporary directory";
        return false;
    }
    // Stored before tmux starts, so that TmuxStop can clean up after a failed start as well.
    session.directory = pattern;
    session.socket = session.directory + "/sock";
    const std::string inner = "env TERM=tmux-256color LC_ALL=C.UTF-8 " + command;
    // The options are set before the session exists, so they hold from the
    // program's first byte; escape-time 0 makes tmux pass a lone Escape on at once.
    const std::string arguments =
        "-f /dev/null start-server \\; set -g escape-time 0 \\; set -g status off \\; "
        "set -g remain-on-exit on \\; set -g default-terminal tmux-256color \\; "
        "new-session -d -s qz -x " +
        std::to_string(width) + " -y " + std::to_string(height) + " -c " + ShellQuote(workingDirectory) + " " +
        ShellQuote(inner) + " 2>&1";
    // The output includes tmux's error messages and may hold text even when the start succeeds;
    // the return value decides.
    error = RunCommand(TmuxCommand(session, arguments));
    // Success is judged by asking the server for the session's name, since RunCommand gives no
    // exit status.
    session.running = TmuxFormat(session, "#{session_name}") == "qz";
    if (!session.running && error.empty()) error = "tmux did not start the session";
    return session.running;
}

void TmuxStop(TmuxSession& session) {
    // The server goes before the directory that holds its socket. The checks for empty and the
    // reset at the end make a second call, or one without a start, do nothing.
    if (!session.socket.empty()) RunCommand(TmuxCommand(session, "kill-server 2>/dev/null"));
    if (!session.directory.empty()) RunCommand("rm -rf " + ShellQuote(session.directory));
    session = TmuxSession{};
}

std::string TmuxRun(const TmuxSession& session, const std::string& arguments) {
    return RunCommand(TmuxCommand(session, arguments));
}

void TmuxSendKeys(const TmuxSession& session, const std::string& keyNames) {
    // Left unquoted so that the shell splits the names: "Escape Enter" sends two keys.
    TmuxRun(session, "send-keys -t qz " + keyNames);
}

void TmuxSendText(const TmuxSession& session, const std::string& text) {
    // With -l the text "Enter" is typed as five letters instead of pressing the key.
    TmuxRun(session, "send-keys -t qz -l " + ShellQuote(text));
}

void TmuxResize(const TmuxSession& session, int width, int height) {
    TmuxRun(session, "resize-window -t qz -x " + std::to_string(width) + " -y " + std::to_string(height));
}

std::string TmuxFormat(const TmuxSession& session, const std::string& format) {
    // Errors are dropped, so a missing session gives an empty string, which TmuxStart's check
    // relies on.
    std::string value = TmuxRun(session, "display-message -p -t qz " + ShellQuote(format) + " 2>/dev/null");
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
}

std::vector<std::string> TmuxCapture(const TmuxSession& session, bool withColours) {
    const std::string text = TmuxRun(session, std::string("capture-pane -p -t qz") + (withColours ? " -e" : ""));
    std::vector<std::string> rows;
    std::size_t start = 0;
    // A newline ends a row and does not start another: "a\n\nb\n" gives three rows, the middle one
    // empty.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        rows.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return rows;
}

bool TmuxWaitForCapture(const TmuxSession& session, bool withColours,
                        const std::function<bool(const std::vector<std::string>&)>& test,
                        std::vector<std::string>& rows) {
    return WaitUntil([&] {
        rows = TmuxCapture(session, withColours);
        return test(rows);
    });
}

bool TmuxWaitForTexts(const TmuxSession& session, const std::vector<ScreenText>& texts, std::string& screen) {
    std::vector<std::string> rows;
    const bool found = WaitUntil([&] {
        // All texts are checked against one capture, so they must stand on the screen at the same
        // moment.
        rows = TmuxCapture(session, false);
        for (const ScreenText& expected : texts) {
            if (!RowReads(rows, expected.row, expected.column, expected.text)) return false;
        }
        return true;
    });
    screen = JoinRows(rows);
    return found;
}

bool TmuxWaitForText(const TmuxSession& session, int row, int column, std::string_view text, std::string& screen) {
    return TmuxWaitForTexts(session, {ScreenText{row, column, text}}, screen);
}

static int RowsContaining(const std::vector<std::string>& rows, std::string_view text) {
    int matching = 0;
    for (const std::string& line : rows) {
        // Counts rows, not occurrences: a row with the text twice counts once.
        if (line.find(text) != std::string::npos) ++matching;
    }
    return matching;
}

bool TmuxWaitForRows(const TmuxSession& session, std::string_view text, int count, std::string& screen) {
    std::vector<std::string> rows;
    const bool found = WaitUntil([&] {
        rows = TmuxCapture(session, false);
        return RowsContaining(rows, text) == count;
    });
    screen = JoinRows(rows);
    return found;
}

bool TmuxWaitForTextAnywhere(const TmuxSession& session, std::string_view text, std::string& screen) {
    std::vector<std::string> rows;
    const bool found = WaitUntil([&] {
        rows = TmuxCapture(session, false);
        return RowsContaining(rows, text) > 0;
    });
    screen = JoinRows(rows);
    return found;
}

bool TmuxWaitForFormat(const TmuxSession& session, const std::string& format, std::string_view expected,
                       std::string& last) {
    return WaitUntil([&] {
        last = TmuxFormat(session, format);
        return last == expected;
    });
}

bool TmuxWaitForRestored(const TmuxSession& session, const std::string& exitStatus, std::string& failure) {
    std::string screen;
    // The exit status comes first, because until then typed text would go to the program under
    // test instead of cat.
    if (!TmuxWaitForTextAnywhere(session, "EXIT STATUS " + exitStatus, screen)) {
        failure = "no exit status " + exitStatus + ":\n" + screen;
        return false;
    }
    std::string modes;
    const std::string format = "#{alternate_on} #{cursor_flag} #{keypad_cursor_flag} #{keypad_flag}";
    // Polled as well, since tmux may still be working through the program's last output.
    if (!TmuxWaitForFormat(session, format, "0 1 0 0", modes)) {
        failure = "alternate screen, cursor visibility and keypad modes \"" + modes + "\", not \"0 1 0 0\"";
        return false;
    }
    TmuxSendText(session, "line mode");
    TmuxSendKeys(session, "Enter");
    if (!TmuxWaitForRows(session, "line mode", 2, screen)) {
        failure = "a typed line not shown twice (echo and cat):\n" + screen;
        return false;
    }
    return true;
}

// The position is a byte index into the row with its escape sequences, such as find on that same
// row returns, not a screen column.
int ForegroundAt(std::string_view capturedRow, std::size_t position) {
    return ColoursAt(capturedRow, position).foreground;
}

int BackgroundAt(std::string_view capturedRow, std::size_t position) {
    return ColoursAt(capturedRow, position).background;
}
