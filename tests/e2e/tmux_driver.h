// Drives a program in a real terminal: a tmux server of its own on a private
// socket, one session with one pane, keys sent as a terminal sends them, and
// the pane's screen read back.  Every wait polls the screen against a
// deadline; nothing sleeps a fixed time.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// How long a wait for the screen may take before the test gives up; far
// beyond what a loaded machine needs, so that only a real fault runs into it.
constexpr int TMUX_WAIT_SECONDS = 20;

struct TmuxSession {
    std::string directory;  // private temporary directory with the socket
    std::string socket;
    bool running = false;
};

// The pane runs `command` through sh, in `workingDirectory`, with
// TERM=tmux-256color and a UTF-8 locale, in a terminal of width x height.
// The pane stays after its program ends (remain-on-exit), to be looked at.
bool TmuxStart(TmuxSession& session, const std::string& command, const std::string& workingDirectory, int width,
               int height, std::string& error);
void TmuxStop(TmuxSession& session);  // kills the server and removes the directory

// tmux's own command line, the arguments already quoted; returns its output.
std::string TmuxRun(const TmuxSession& session, const std::string& arguments);
void TmuxSendKeys(const TmuxSession& session, const std::string& keyNames);  // names as send-keys takes them
void TmuxSendText(const TmuxSession& session, const std::string& text);      // literal text
void TmuxResize(const TmuxSession& session, int width, int height);
std::string TmuxFormat(const TmuxSession& session, const std::string& format);  // one #{...} expansion
std::vector<std::string> TmuxCapture(const TmuxSession& session, bool withColours);
// Waits until `test` holds for a capture (with its SGR sequences when
// withColours); false at the deadline.  `rows` is the last capture.
bool TmuxWaitForCapture(const TmuxSession& session, bool withColours,
                        const std::function<bool(const std::vector<std::string>&)>& test,
                        std::vector<std::string>& rows);

// Text expected at a row and column (both from 1) of the pane.
struct ScreenText {
    int row;
    int column;
    std::string_view text;
};

// Waits until row `row` starting at column `column` reads `text`, or until
// every one of `texts` stands where it should; false at the deadline, with
// the whole screen in `screen`.
bool TmuxWaitForText(const TmuxSession& session, int row, int column, std::string_view text, std::string& screen);
bool TmuxWaitForTexts(const TmuxSession& session, const std::vector<ScreenText>& texts, std::string& screen);
// Waits until the format expands to `expected`; false at the deadline, with
// the last expansion in `last`.
bool TmuxWaitForFormat(const TmuxSession& session, const std::string& format, std::string_view expected,
                       std::string& last);
// Waits until some row of the screen contains `text`; or exactly `count`
// rows (0: until it is gone).
bool TmuxWaitForTextAnywhere(const TmuxSession& session, std::string_view text, std::string& screen);
bool TmuxWaitForRows(const TmuxSession& session, std::string_view text, int count, std::string& screen);

std::string ShellQuote(std::string_view text);
// The standard output of a shell command.
std::string RunCommand(const std::string& command);

// A pane command that keeps the pane open after `commandLine` ends, to look
// at what it left behind: the shell writes "EXIT STATUS <status>", then cat
// runs, which shows a typed line twice (the terminal's echo and cat's copy)
// only if the terminal's line mode and echo are back.  (tmux's own record of
// a dead pane's exit status is not dependable: now and then it never reaps
// the process.)
std::string ShowExitStatusAfter(const std::string& commandLine);

// After ShowExitStatusAfter: waits for the exit status, then checks that the
// terminal is restored (the alternate screen off, the cursor visible, the
// cursor keys and the keypad in their normal mode, line mode and echo back); false with what went wrong and the screen
// in `failure`.
bool TmuxWaitForRestored(const TmuxSession& session, const std::string& exitStatus, std::string& failure);

// The foreground colour (an ANSI colour number, 0 to 255; -1 for the
// terminal's default) in force at byte `position` of a row captured with
// colours, after the SGR sequences before it.
int ForegroundAt(std::string_view capturedRow, std::size_t position);
// The same for the background colour.
int BackgroundAt(std::string_view capturedRow, std::size_t position);
