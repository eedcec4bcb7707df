// Drives a program in a real graphical terminal: an X server of its own
// (Xvfb, on a display number it picks itself), one terminal window (kitty or
// xterm) running the program, keys typed into it through xdotool, and
// screenshots of the window taken with ImageMagick's import and read back
// as colour counts.  Every wait polls against a deadline; nothing sleeps a
// fixed time.  Only the processes started here are ever stopped.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

constexpr int X_WAIT_SECONDS = 40;

struct XSession {
    std::string directory;  // private temporary directory: logs, screenshots
    std::string display;    // ":N"
    pid_t server = -1;
    pid_t terminal = -1;
    std::string window;  // the terminal window's id
};

// Starts Xvfb; false with the reason (and its log) when it does not come up.
bool XStart(XSession& session, std::string& error);
// Starts the terminal program `argv` (argv[0] found on PATH) on the display,
// in `workingDirectory`, and waits for its window titled `title`.
bool XStartTerminal(XSession& session, const std::vector<std::string>& argv, const std::string& workingDirectory,
                    const std::string& title, std::string& error);
void XStop(XSession& session);  // stops what it started and removes the directory

// Types keys (xdotool key names: "a", "Return", "Escape") into the window.
void XKeys(const XSession& session, const std::vector<std::string>& keys);

// How many pixels of each colour (0xRRGGBB) a screenshot of the window has;
// empty when no screenshot could be taken.
using ColourCounts = std::map<uint32_t, long>;
ColourCounts XScreenshot(const XSession& session, const std::string& name);

// Takes screenshots until `test` holds for one; false at the deadline, with
// the last counts in `last`.  The screenshot stays as `name` in the directory.
bool XWaitForScreenshot(const XSession& session, const std::string& name,
                        const std::function<bool(const ColourCounts&)>& test, ColourCounts& last);

// The smallest box holding every pixel within 2 of `colour` in each channel
// in the screenshot `name` taken last, and the screenshot's size; false
// when it has none of them.
struct PixelBox {
    int left = 0, top = 0, right = 0, bottom = 0;  // included
    int width = 0, height = 0;                     // of the whole screenshot
};
bool XColourBox(const XSession& session, const std::string& name, uint32_t colour, PixelBox& box);

long CountOf(const ColourCounts& counts, uint32_t colour);
std::string DescribeCounts(const ColourCounts& counts);  // the commonest colours, for a failure message
std::string XLog(const XSession& session);               // the server's and the terminal's output
