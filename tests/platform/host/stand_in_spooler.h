// Stand-ins for the print spooler `lp`, put first on PATH for one test: one
// that records its standard input and its argument count and chatters on
// stdout and stderr as lp does, one that reads everything and then fails,
// one that exits at once without reading, one that never reads (and waits
// for a child of its own, whose process number it records), one that reads
// everything and never exits, one that fails after reading a little, and
// none at all.  PATH is restored when the stand-in goes.  The output
// stream's tests and the printer listing's (down to the end-to-end ones)
// share it.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include "platform/host/scratch_directory.h"

enum class SpoolerKind { Recording, Failing, NotReading, NeverReading, NeverExiting, FailingMidway, Missing };

struct StandInSpooler {
    ScratchDirectory scratch;
    std::string savedPath;

    explicit StandInSpooler(SpoolerKind kind) {
        const char* path = std::getenv("PATH");
        savedPath = path != nullptr ? path : "";
        if (kind == SpoolerKind::Missing) {
            setenv("PATH", scratch.path.c_str(), 1);
            return;
        }
        std::string body;
        switch (kind) {
            case SpoolerKind::Recording:
                body = "echo $# > '" + scratch.Path("arguments").string() + "'\n" + "cat > '" +
                       scratch.Path("received").string() + "'\n" +
                       "echo 'request id is qz-1 (1 file(s))'\necho 'lp: chatter' >&2\n";
                break;
            // Reads everything first, so that the failure shows only when
            // the spooler exits, after the last row was written.
            case SpoolerKind::Failing: body = "cat > /dev/null\nexit 1\n"; break;
            case SpoolerKind::NeverReading:
                body = "sleep 3600 &\necho $! > '" + scratch.Path("child").string() + "'\nwait\n";
                break;
            case SpoolerKind::NeverExiting: body = "cat > /dev/null\nexec sleep 3600\n"; break;
            case SpoolerKind::FailingMidway: body = "head -c 5000 > /dev/null\nexit 1\n"; break;
            default: body = "exit 0\n"; break;
        }
        scratch.Write("lp", "#!/bin/sh\n" + body);
        std::filesystem::permissions(scratch.Path("lp"), std::filesystem::perms::owner_all);
        setenv("PATH", (scratch.path.string() + ":" + savedPath).c_str(), 1);
    }

    ~StandInSpooler() { setenv("PATH", savedPath.c_str(), 1); }

    StandInSpooler(const StandInSpooler&) = delete;
    StandInSpooler& operator=(const StandInSpooler&) = delete;

    std::string Received() const { return scratch.Read("received"); }
    std::string Arguments() const { return scratch.Read("arguments"); }
    std::string Child() const { return scratch.Read("child"); }
};

// Whether every process of the group `pgid` has ended, waiting for it
// against a deadline, since SIGKILL takes effect a moment after it is sent.
// A zombie has ended: one left to a container's init may never be reaped.
// A process's /proc stat line, empty when it cannot be read: a process
// that ends between the open and the read fails the read with ESRCH, which
// a stream would throw from.
inline std::string ReadProcStat(const std::filesystem::path& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::string();
    std::string text(4096, '\0');
    const ssize_t got = read(fd, text.data(), text.size());
    close(fd);
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return text;
}

inline bool GroupEnds(int pgid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        bool alive = false;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;  // not a process
            const std::string text = ReadProcStat(entry.path() / "stat");
            const std::size_t nameEnd = text.rfind(')');
            if (nameEnd == std::string::npos) continue;
            std::istringstream fields(text.substr(nameEnd + 1));
            std::string state;
            int parent = 0;
            int group = 0;
            if (fields >> state >> parent >> group && group == pgid && state != "Z") alive = true;
        }
        if (!alive) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
