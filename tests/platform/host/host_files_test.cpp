// Files with I/O result codes: bytes go out and come back unchanged, the
// host's failures arrive as the codes the error texts know, and the clock
// is the local one.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include "platform/host/date_time.h"
#include "platform/host/file_size_limit.h"
#include "platform/host/host_files.h"
#include "platform/host/scratch_directory.h"

namespace {

// In blocks smaller than the file, so that a read also ends part way.
std::string ReadAll(HostFile& file, int16_t& code) {
    std::string bytes;
    char block[7];
    std::size_t count = 0;
    for (code = HostRead(file, block, sizeof block, count); code == IO_OK && count > 0;
         code = HostRead(file, block, sizeof block, count)) {
        bytes.append(block, count);
    }
    return bytes;
}

TEST(HostFiles, BytesWrittenAreReadBackUnchanged) {
    ScratchDirectory scratch;
    const std::string path = scratch.Prefix() + "BYTES.CKT";
    const std::string bytes = std::string("R1 1 2 1k\r\n\x1a\n\t\xb3\xff", 16) + std::string(1, '\0') + "end";
    HostFile file;
    ASSERT_EQ(HostCreate(file, path), IO_OK);
    ASSERT_EQ(HostWrite(file, bytes.substr(0, 5)), IO_OK);
    ASSERT_EQ(HostWrite(file, bytes.substr(5)), IO_OK);
    ASSERT_EQ(HostClose(file), IO_OK);
    EXPECT_EQ(scratch.Read("BYTES.CKT"), bytes);

    ASSERT_EQ(HostOpenRead(file, path), IO_OK);
    int16_t code = -1;
    EXPECT_EQ(ReadAll(file, code), bytes);
    EXPECT_EQ(code, IO_OK);
    char byte = 0;
    std::size_t count = 1;
    EXPECT_EQ(HostRead(file, &byte, 1, count), IO_OK) << "the end of the file stays the end";
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(HostClose(file), IO_OK);
    EXPECT_EQ(HostClose(file), IO_OK) << "closing a closed file is harmless";

    // Creating again truncates.
    ASSERT_EQ(HostCreate(file, path), IO_OK);
    ASSERT_EQ(HostClose(file), IO_OK);
    EXPECT_EQ(scratch.Read("BYTES.CKT"), "");
}

TEST(HostFiles, HostFailuresGiveTheirCodes) {
    ScratchDirectory scratch;
    scratch.Write("plain.txt", "x");
    scratch.MakeDirectory("folder");
    const std::string longName(300, 'n');
    enum class Operation { Open, Create };
    const struct {
        const char* label;
        Operation operation;
        std::string name;
        int16_t code;
    } cases[] = {
        {"open a missing file", Operation::Open, "missing.ckt", DOS_FILE_NOT_FOUND},
        {"open in a missing directory", Operation::Open, "nodir/A.CKT", DOS_PATH_NOT_FOUND},
        {"open below a file", Operation::Open, "plain.txt/A.CKT", DOS_PATH_NOT_FOUND},
        {"open a name too long", Operation::Open, longName, DOS_PATH_NOT_FOUND},
        {"open a directory", Operation::Open, "folder", DOS_ACCESS_DENIED},
        {"create in a missing directory", Operation::Create, "nodir/X.TXT", DOS_PATH_NOT_FOUND},
        {"create below a file", Operation::Create, "plain.txt/X.TXT", DOS_PATH_NOT_FOUND},
        {"create over a directory", Operation::Create, "folder", DOS_ACCESS_DENIED},
    };
    for (const auto& c : cases) {
        HostFile file;
        const std::string path = scratch.Prefix() + c.name;
        const int16_t code = c.operation == Operation::Open ? HostOpenRead(file, path) : HostCreate(file, path);
        EXPECT_EQ(code, c.code) << c.label;
        EXPECT_EQ(file.handle, nullptr) << c.label;
    }
}

TEST(HostFiles, MisusedFilesGiveFileLayerCodes) {
    ScratchDirectory scratch;
    scratch.Write("in.txt", "abc");
    HostFile closed;
    char byte = 0;
    std::size_t count = 0;
    EXPECT_EQ(HostRead(closed, &byte, 1, count), IO_FILE_NOT_OPEN);
    EXPECT_EQ(HostWrite(closed, "x"), IO_FILE_NOT_OPEN);

    HostFile reading;
    ASSERT_EQ(HostOpenRead(reading, scratch.Prefix() + "in.txt"), IO_OK);
    EXPECT_EQ(HostWrite(reading, "x"), IO_NOT_OPEN_FOR_OUTPUT);
    EXPECT_EQ(HostClose(reading), IO_OK);

    HostFile writing;
    ASSERT_EQ(HostCreate(writing, scratch.Prefix() + "out.txt"), IO_OK);
    EXPECT_EQ(HostRead(writing, &byte, 1, count), IO_NOT_OPEN_FOR_INPUT);
    EXPECT_EQ(HostClose(writing), IO_OK);
    EXPECT_EQ(scratch.Read("in.txt"), "abc");
}

// An output is a regular file or a character device.  A FIFO, read or not,
// and a socket are refused before anything is written, and the open never
// waits (a FIFO without a reader used to hold it for ever; the alarm ends
// the test if it does again).  The save's replacement takes the same road
// for a name that is not a regular file.
TEST(HostFiles, OutputsThatAreNoFileOrDeviceAreRefusedWithoutWaiting) {
    ScratchDirectory scratch;
    const std::string fifo = scratch.Prefix() + "P.TXT";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string socketPath = scratch.Prefix() + "S.TXT";
    const int socketFd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    alarm(20);
    const struct {
        const char* label;
        std::string name;
        bool withReader;
        int16_t code;
        std::string reason;
    } cases[] = {
        {"a FIFO without a reader", fifo, false, DOS_ACCESS_DENIED, "a FIFO, not a file qz writes to"},
        {"a FIFO with a reader", fifo, true, DOS_ACCESS_DENIED, "a FIFO, not a file qz writes to"},
        {"a socket", socketPath, false, DOS_ACCESS_DENIED, "not a regular file or a character device"},
        {"a character device", "/dev/null", false, IO_OK, ""},
        {"a new file", scratch.Prefix() + "NEW.TXT", false, IO_OK, ""},
    };
    for (const auto& c : cases) {
        const int reader = c.withReader ? open(c.name.c_str(), O_RDONLY | O_NONBLOCK) : -1;
        for (const bool replacing : {false, true}) {
            HostFile file;
            const int16_t code = replacing ? HostCreateReplacement(file, c.name) : HostCreate(file, c.name);
            EXPECT_EQ(code, c.code) << c.label << (replacing ? ", replacing" : "");
            EXPECT_EQ(file.handle != nullptr, c.code == IO_OK) << c.label;
            if (replacing) {
                HostAbandonReplacement(file);
            } else {
                HostClose(file);
            }
        }
        EXPECT_EQ(HostWriteFailure(c.name), c.reason) << c.label;
        if (reader >= 0) close(reader);
    }
    alarm(0);
    close(socketFd);
}

// Runs `body` in a child process that cannot write into `directory` (as
// the user nobody when this is root, whom permissions do not stop); the
// child's exit status, or -1 when it could not give up the right.
constexpr uid_t NOBODY = 65534;
constexpr int CANNOT_SWITCH_USER = 255;

template <typename Body>
int RunWithoutWriteRight(const std::filesystem::path& directory, Body body) {
    namespace fs = std::filesystem;
    fs::permissions(directory, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                   fs::perms::others_exec | fs::perms::group_read | fs::perms::group_exec);
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(NOBODY) != 0 || setuid(NOBODY) != 0)) {
            _exit(CANNOT_SWITCH_USER);
        }
        _exit(body());
    }
    int status = 0;
    const bool ended = child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status);
    fs::permissions(directory, fs::perms::owner_all);
    if (!ended || WEXITSTATUS(status) == CANNOT_SWITCH_USER) return -1;
    return WEXITSTATUS(status);
}

// A file its user may write in a directory that refuses the temporary file
// is written in place: the save succeeds, the file keeps its hard link, and
// a write that fails (the file may not grow past its size limit, as on a
// full disc) puts the old bytes back.
TEST(HostFiles, FileInADirectoryThatRefusesATemporaryFileIsWrittenInPlace) {
    namespace fs = std::filesystem;
    ScratchDirectory scratch;
    fs::permissions(scratch.path, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    scratch.MakeDirectory("SHARED");
    const fs::path shared = scratch.Path("SHARED");
    const std::string file = (shared / "SHARED.CKT").string();
    scratch.Write("SHARED/SHARED.CKT", "R1 1 2 1k\r\n");
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
    fs::create_hard_link(file, scratch.Path("LINK.CKT"));
    const std::string replacement = "R1 1 2 2.2k\r\nC1 2 0 10n\r\n";
    const int status = RunWithoutWriteRight(shared, [&] {
        int failures = 0;
        HostFile out;
        if (HostCreateReplacement(out, file) != IO_OK || !out.inPlace) return 1;
        failures |= HostWrite(out, replacement) != IO_OK ? 2 : 0;
        failures |= HostCommitReplacement(out) != IO_OK ? 4 : 0;
        // Past the limit the write fails; the old bytes come back.
        const FileSizeLimit limit(replacement.size() + 10);
        if (HostCreateReplacement(out, file) != IO_OK) return failures | 8;
        failures |= HostWrite(out, std::string(1 << 17, 'x')) == IO_OK ? 16 : 0;
        failures |= HostCommitReplacement(out) == IO_OK ? 16 : 0;
        std::string reason;
        failures |= HostReplaceFile(file, std::string(1 << 17, 'y'), reason) ? 32 : 0;
        failures |= reason != "File too large" ? 64 : 0;
        return failures;
    });
    if (status == -1) GTEST_SKIP() << "cannot give up the right to write into the directory here";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(scratch.Read("SHARED/SHARED.CKT"), replacement);
    EXPECT_EQ(scratch.Read("LINK.CKT"), replacement) << "written in place, the hard link sees the new bytes";
    EXPECT_EQ(fs::hard_link_count(file), 2u);
}

// /dev/full takes the create and fails every write with ENOSPC: a short
// write shows when the buffer goes out at the close, a long one at once.
TEST(HostFiles, FullDiscGivesDiskWriteError) {
    HostFile file;
    ASSERT_EQ(HostCreate(file, "/dev/full"), IO_OK);
    EXPECT_EQ(HostWrite(file, "R1 1 2 1k\r\n"), IO_OK) << "still in the buffer";
    EXPECT_EQ(HostClose(file), IO_DISK_WRITE_ERROR);
    EXPECT_EQ(file.handle, nullptr);

    // Another part of the program flushing every stream meets the failure
    // first; the close must still report it.
    ASSERT_EQ(HostCreate(file, "/dev/full"), IO_OK);
    EXPECT_EQ(HostWrite(file, "R1 1 2 1k\r\n"), IO_OK);
    std::fflush(nullptr);
    EXPECT_EQ(HostClose(file), IO_DISK_WRITE_ERROR);

    ASSERT_EQ(HostCreate(file, "/dev/full"), IO_OK);
    EXPECT_EQ(HostWrite(file, std::string(1 << 17, 'x')), IO_DISK_WRITE_ERROR);
    HostClose(file);
    EXPECT_EQ(file.handle, nullptr);
}

// A device is written in place: a short picture fails only at the flush,
// and the reason is still the disc's, not a generic input/output error.
TEST(HostFiles, ReplacingADeviceThatIsFullSaysSo) {
    std::string reason;
    EXPECT_FALSE(HostReplaceFile("/dev/full", "short", reason));
    EXPECT_EQ(reason, "No space left on device");
    EXPECT_FALSE(HostReplaceFile("/dev/full", std::string(1 << 17, 'x'), reason));
    EXPECT_EQ(reason, "No space left on device");
}

// In a zone 5 h 45 min east of Greenwich the clock must read UTC + 5:45,
// which a clock taken in UTC would not.
TEST(HostFiles, DateAndTimeAreLocal) {
    const char* savedZone = std::getenv("TZ");
    const std::string saved = savedZone != nullptr ? savedZone : "";
    setenv("TZ", "QZT-5:45", 1);
    tzset();
    constexpr std::time_t OFFSET = 5 * 3600 + 45 * 60;
    const std::time_t before = std::time(nullptr) + OFFSET;
    const HostDateTime now = HostGetDateTime();
    const std::time_t after = std::time(nullptr) + OFFSET;
    if (savedZone != nullptr) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();

    bool matched = false;
    for (const std::time_t t : {before, after}) {
        std::tm expected{};
        gmtime_r(&t, &expected);
        matched =
            matched || (now.year == expected.tm_year + 1900 && now.month == expected.tm_mon + 1 &&
                        now.day == expected.tm_mday && now.hour == expected.tm_hour && now.minute == expected.tm_min);
    }
    EXPECT_TRUE(matched) << now.year << "-" << now.month << "-" << now.day << " " << now.hour << ":" << now.minute;
}

}  // namespace
