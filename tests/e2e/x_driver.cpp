/*
 * Runs Xvfb and a terminal as child processes, each with its output in a log in the session's
 * directory, and works on the terminal's window through xdotool and import. XStart comes first,
 * since it provides the display; XStartTerminal then finds the window id that the keys and
 * screenshots are aimed at. XScreenshot leaves a PNG file in the directory, and XColourBox reads
 * it again by its name. XStop ends both processes and clears the session.
 */
#include "e2e/x_driver.h"

#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "e2e/tmux_driver.h"  // ShellQuote, RunCommand

namespace {

// A look here runs a whole xdotool or import, so the pause is longer than in the tmux driver.
constexpr std::chrono::milliseconds POLL_INTERVAL{100};

// The setting reaches only the program that directly follows env, so the command should be a
// single one.
std::string OnDisplay(const XSession& session, const std::string& command) {
    return "env DISPLAY=" + session.display + " " + command;
}

// Starts argv with its output in logPath; the child gets `keepFd` open.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& logPath, const std::string& workingDirectory,
            const std::vector<std::string>& environment, int keepFd) {
    const pid_t pid = fork();
    // The parent leaves here, with the child's pid or with -1 if fork failed; Stop and Alive take
    // -1 as no process.
    if (pid != 0) return pid;
    // In the child, before exec: the test process has no other threads, so
    // the calls below are safe here.
    setpgid(0, 0);
    const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    const int null = open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, STDIN_FILENO);
    if (log >= 0) {
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
    }
    // Descriptors the child inherited would stay open across exec, the read end of XStart's pipe
    // among them. This comes after the dup2 calls, so log and null can go too. A keepFd of -1
    // matches none, and all of the range is closed.
    for (int fd = 3; fd < 256; ++fd) {
        if (fd != keepFd) close(fd);
    }
    // _exit skips the exit handlers and buffered output copied from the test process, which would
    // otherwise run or be written twice.
    if (!workingDirectory.empty() && chdir(workingDirectory.c_str()) != 0) _exit(126);
    // putenv keeps the pointer, not a copy; the strings live on in the child until exec.
    for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

// Ends a process group we started: politely, then for sure.
void Stop(pid_t& pid) {
    // A pid of 0 or -1 must not reach kill: negated, it would signal the test's own group or
    // process 1.
    if (pid <= 0) return;
    // The negative pid addresses the whole group that Spawn made with setpgid, so helpers the
    // program started in it get the signal too.
    kill(-pid, SIGTERM);
    // 50 looks 20 ms apart give the process about a second to end by itself.
    for (int i = 0; i < 50; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(-pid, SIGKILL);
    // May block, because SIGKILL cannot be caught or ignored.
    waitpid(pid, nullptr, 0);
    pid = -1;
}

// waitpid gives 0 while the child runs. Once it has ended, this same call reaps it, and later
// calls get an error, which also reads as not alive.
bool Alive(pid_t pid) { return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0; }

std::string ReadFile(const std::string& path) {
    // A file that cannot be opened gives an empty text.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

template <typename Test>
bool WaitUntil(Test test) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(X_WAIT_SECONDS);
    for (;;) {
        if (test()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(POLL_INTERVAL);
    }
}

}  // namespace

bool XStart(XSession& session, std::string& error) {
    char pattern[] = "/tmp/qz-x-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        error = "cannot make a temporary directory";
        return false;
    }
    // Set before anything else can fail, so XStop removes the directory in every case.
    session.directory = pattern;
    std::array<int, 2> fds{};
    if (pipe(fds.data()) != 0) {
        error = "no pipe for Xvfb";
        return false;
    }
    // -displayfd: the server picks a free display and writes its number.
    session.server = Spawn(
        {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1920x1200x24", "-nolisten", "tcp", "-noreset"},
        session.directory + "/xvfb.log", "", {}, fds[1]);
    // With the parent's copy closed, the server holds the only write end; if it dies, the read
    // sees the end of the pipe instead of waiting for the deadline.
    close(fds[1]);
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(X_WAIT_SECONDS);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd input{fds[0], POLLIN, 0};
        // Waits in slices of 100 ms, to notice between them that the server has ended.
        if (poll(&input, 1, 100) <= 0) {
            if (!Alive(session.server)) break;
            continue;
        }
        char ch = 0;
        if (read(fds[0], &ch, 1) != 1) break;
        if (ch == '\n') break;
        number.push_back(ch);
    }
    close(fds[0]);
    // Deadline, dead server and closed pipe all end here with no digits read.
    if (number.empty()) {
        error = "Xvfb did not start: " + ReadFile(session.directory + "/xvfb.log");
        return false;
    }
    session.display = ":" + number;
    return true;
}

bool XStartTerminal(XSession& session, const std::vector<std::string>& argv, const std::string& workingDirectory,
                    const std::string& title, std::string& error) {
    // The terminal keeps its configuration, cache and sockets in the
    // session's directory, renders with Mesa's software OpenGL, and runs in
    // a UTF-8 locale whatever the test's environment has.
    const std::string home = session.directory + "/xdg";
    // The empty entry makes the parent directory, which must exist before the others. Mode 0700 is
    // what the XDG rules ask of a runtime directory.
    for (const char* sub : {"", "/config", "/cache", "/runtime"}) mkdir((home + sub).c_str(), 0700);
    session.terminal = Spawn(argv, session.directory + "/terminal.log", workingDirectory,
                             {"DISPLAY=" + session.display, "LIBGL_ALWAYS_SOFTWARE=1", "LC_ALL=C.UTF-8",
                              "XDG_CONFIG_HOME=" + home + "/config", "XDG_CACHE_HOME=" + home + "/cache",
                              "XDG_RUNTIME_DIR=" + home + "/runtime"},
                             -1);
    // xdotool takes the name as a regular expression; the anchors keep longer titles that contain
    // this one from matching.
    const std::string search =
        OnDisplay(session, "xdotool search --name " + ShellQuote("^" + title + "$") + " 2>/dev/null");
    const bool found = WaitUntil([&] {
        std::string id = RunCommand(search);
        id = id.substr(0, id.find('\n'));
        // A terminal that has ended counts as done, to stop the wait early; the window is then
        // still empty, which is why the check after the wait looks at both.
        if (id.empty()) return !Alive(session.terminal);
        session.window = id;
        return true;
    });
    if (!found || session.window.empty()) {
        error = "no window \"" + title + "\": " + XLog(session);
        return false;
    }
    return true;
}

void XStop(XSession& session) {
    // The terminal is a client of the server, so it is ended first, while its display still
    // exists.
    Stop(session.terminal);
    Stop(session.server);
    if (!session.directory.empty() && std::getenv("QZ_KEEP_SCREENSHOTS") == nullptr) {
        RunCommand("rm -rf " + ShellQuote(session.directory));
    }
    session = XSession{};
}

void XKeys(const XSession& session, const std::vector<std::string>& keys) {
    // xterm ignores keys sent to a window (they could come from anyone), so
    // the keys go through the server's test extension to the focused window.
    std::string command = "xdotool windowfocus --sync " + session.window + " key --clearmodifiers";
    // All keys go into one xdotool call and are typed in this order, after --sync has waited for
    // the focus.
    for (const std::string& key : keys) command += " " + ShellQuote(key);
    RunCommand(OnDisplay(session, command + " 2>&1"));
}

ColourCounts XScreenshot(const XSession& session, const std::string& name) {
    ColourCounts counts;
    const std::string path = session.directory + "/" + name;
    // The png: prefix sets the file format, whatever the name ends in.
    RunCommand(OnDisplay(session, "import -window " + session.window + " " + ShellQuote("png:" + path) + " 2>&1"));
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return counts;
    // The size macro below depends on the format, so it is set first: 3 bytes per pixel, red,
    // green, blue.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return counts;
    for (std::size_t i = 0; i + 2 < pixels.size(); i += 3) {
        // The bytes 12, 34, 56 (hex) become the key 0x123456.
        ++counts[(uint32_t(pixels[i]) << 16) | (uint32_t(pixels[i + 1]) << 8) | pixels[i + 2]];
    }
    return counts;
}

bool XWaitForScreenshot(const XSession& session, const std::string& name,
                        const std::function<bool(const ColourCounts&)>& test, ColourCounts& last) {
    return WaitUntil([&] {
        last = XScreenshot(session, name);
        // Empty counts mean no screenshot; without this check a test for a colour being absent
        // would pass on them.
        return !last.empty() && test(last);
    });
}

bool XColourBox(const XSession& session, const std::string& name, uint32_t colour, PixelBox& box) {
    const std::string path = session.directory + "/" + name;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return false;
    // From here on the box holds the image's size even when the colour is not found; an unreadable
    // file leaves the caller's box as it was.
    box = PixelBox{};
    box.width = static_cast<int>(image.width);
    box.height = static_cast<int>(image.height);
    bool found = false;
    for (int y = 0; y < box.height; ++y) {
        for (int x = 0; x < box.width; ++x) {
            // Rows follow each other without padding: in an image 10 wide, x 2, y 1 starts at byte
            // (10 + 2) * 3 = 36.
            const uint8_t* p = &pixels[(static_cast<std::size_t>(y) * image.width + static_cast<std::size_t>(x)) * 3];
            bool near = true;
            for (int c = 0; c < 3; ++c) {
                // Shifts of 16, 8 and 0 pick red, green and blue, in the order of the bytes.
                const int want = static_cast<int>((colour >> (16 - 8 * c)) & 0xFF);
                near = near && std::abs(p[c] - want) <= 2;
            }
            if (!near) continue;
            // The first match sets all four edges; starting from the zeros of an empty box, left
            // and top could never leave 0.
            if (!found) {
                box.left = box.right = x;
                box.top = box.bottom = y;
                found = true;
            }
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return found;
}

long CountOf(const ColourCounts& counts, uint32_t colour) {
    // find adds no entry for a missing colour, as indexing the map would.
    const auto it = counts.find(colour);
    return it == counts.end() ? 0 : it->second;
}

std::string DescribeCounts(const ColourCounts& counts) {
    // The count stands first in the pair, so sorting in reverse puts the commonest colour in
    // front; equal counts fall back to the colour value.
    std::vector<std::pair<long, uint32_t>> sorted;
    for (const auto& [colour, count] : counts) sorted.emplace_back(count, colour);
    std::sort(sorted.rbegin(), sorted.rend());
    std::string text;
    for (std::size_t i = 0; i < sorted.size() && i < 8; ++i) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "%06X:%ld ", sorted[i].second, sorted[i].first);
        text += entry;
    }
    return text.empty() ? "no screenshot" : text;
}

std::string XLog(const XSession& session) {
    // A log that does not exist yet reads as empty, so this also works before the terminal has
    // started.
    return "[xvfb] " + ReadFile(session.directory + "/xvfb.log") + " [terminal] " +
           ReadFile(session.directory + "/terminal.log");
}
