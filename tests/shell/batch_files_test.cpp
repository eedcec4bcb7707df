// The batch commands' circuit files, run in-process with standard output
// and standard error captured: a name that names something is read as
// given, one that cannot be opened is refused with the system's reason, a
// file cut on reading or a resistor code is said on standard error, and a
// name's control bytes never reach the listing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "shell/run_batch.h"
#include "shell/run_fixtures.h"

namespace {

// Runs the batch command in a child process under the user "nobody" (root
// reads every file whatever its permissions), with standard error into
// errorFile; -1 when the child could not become that user.
constexpr uid_t NOBODY = 65534;
constexpr int CANNOT_SWITCH_USER = 255;

int RunBatchAsOtherUser(std::vector<std::string> arguments, const std::string& errorFile) {
    arguments.insert(arguments.begin(), "qz");
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child == 0) {
        const int err = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        const int out = open("/dev/null", O_WRONLY);
        if (err < 0 || out < 0 || dup2(err, 2) < 0 || dup2(out, 1) < 0) _exit(CANNOT_SWITCH_USER);
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(NOBODY) != 0 || setuid(NOBODY) != 0)) {
            _exit(CANNOT_SWITCH_USER);
        }
        _exit(RunBatchCommandLine(static_cast<int>(arguments.size()), argv.data()));
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status) == CANNOT_SWITCH_USER ? -1 : WEXITSTATUS(status);
}

// A file that cannot be opened is named with the system's reason.
TEST(BatchRefusal, FilesThatCannotBeOpenedSayWhy) {
    ScratchDirectory scratch;
    std::filesystem::create_directory(scratch.path / "DIR.CKT");
    const std::string missing = (scratch.path / "NONE.CKT").string();
    const std::string directory = (scratch.path / "DIR.CKT").string();
    const std::string socketPath = (scratch.path / "SOCKET.CKT").string();
    const int socketFd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    for (const auto& [given, err] :
         {std::pair{socketPath, "qz: " + socketPath + ": not a file, a FIFO or a character device\n"},
          std::pair{missing, "qz: " + missing + ": No such file or directory\n"},
          std::pair{(scratch.path / "NONE").string(), "qz: " + missing + ": No such file or directory\n"},
          std::pair{directory, "qz: " + directory + ": Is a directory\n"}}) {
        for (const char* command : {"--csv", "--list"}) {
            const BatchResult result = RunBatch({command, given});
            EXPECT_EQ(result.exitCode, 1) << given;
            EXPECT_EQ(result.out, "") << given;
            EXPECT_EQ(result.err, err) << given;
        }
    }

    close(socketFd);
    namespace fs = std::filesystem;
    const std::string locked = scratch.WriteCircuit("LOCKED.CKT", RC_LOWPASS);
    fs::permissions(locked, fs::perms::none);
    // The directory itself is open to the other user: only the file is not.
    fs::permissions(scratch.path, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    const std::string errorFile = (scratch.path / "err.txt").string();
    const int status = RunBatchAsOtherUser({"--csv", locked}, errorFile);
    if (status == -1) GTEST_SKIP() << "cannot run the command as an unprivileged user here";
    EXPECT_EQ(status, 1);
    EXPECT_EQ(ReadBytes(errorFile), "qz: " + locked + ": Permission denied\n");
}

// A name that names something is read as given: "-" and /dev/stdin are
// standard input, a FIFO is read as its writer writes it, and a file
// without an extension is that file, not NAME.CKT; only a name that names
// nothing gets ".CKT".
TEST(BatchCsv, NamesThatExistAreReadAsGiven) {
    ScratchDirectory scratch;
    CurrentDirectory inScratch(scratch.path);
    const std::string rc = scratch.WriteCircuit("RC.CKT", RC_LOWPASS);
    scratch.WriteCircuit("DIVIDER", DIVIDER);
    scratch.WriteCircuit("DIVIDER.CKT", RC_LOWPASS);
    scratch.WriteCircuit("ONLY.CKT", DIVIDER);
    const std::vector<std::string> sweep = {"--points", "5", "--start", "10", "--stop", "100k"};
    const auto csvOf = [&](const std::string& name) {
        std::vector<std::string> arguments = {"--csv", name};
        arguments.insert(arguments.end(), sweep.begin(), sweep.end());
        return RunBatch(arguments);
    };
    const BatchResult rcExpected = csvOf(rc);
    const BatchResult dividerExpected = csvOf("ONLY");
    ASSERT_EQ(rcExpected.exitCode, 0) << rcExpected.err;
    ASSERT_EQ(dividerExpected.exitCode, 0) << dividerExpected.err;
    EXPECT_NE(rcExpected.out, dividerExpected.out);

    const BatchResult plain = csvOf("DIVIDER");
    EXPECT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(plain.out, dividerExpected.out) << "DIVIDER itself, not DIVIDER.CKT";

    // Standard input from the file, under both names.
    for (const char* name : {"-", "/dev/stdin"}) {
        const int saved = dup(STDIN_FILENO);
        const int input = open(rc.c_str(), O_RDONLY);
        ASSERT_GE(input, 0);
        dup2(input, STDIN_FILENO);
        close(input);
        const BatchResult fromInput = csvOf(name);
        dup2(saved, STDIN_FILENO);
        close(saved);
        EXPECT_EQ(fromInput.exitCode, 0) << name << ": " << fromInput.err;
        EXPECT_EQ(fromInput.out, rcExpected.out) << name;
    }

    const std::string fifo = (scratch.path / "PIPE").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
        std::ofstream out(fifo, std::ios::binary);
        for (const std::string_view line : RC_LOWPASS) out << line << "\r\n";
    });
    const BatchResult fromFifo = csvOf(fifo);
    writer.join();
    EXPECT_EQ(fromFifo.exitCode, 0) << fromFifo.err;
    EXPECT_EQ(fromFifo.out, rcExpected.out);
}

// A file cut on reading is analysed as read, and standard error says so once.
TEST(BatchCsv, FilesCutOnReadingAreSaidSoOnce) {
    ScratchDirectory scratch;
    const std::string longLine = "R2 2 0 1k ' " + std::string(80, 'x');
    std::vector<std::string> lines = {"R1 1 2 1k"};
    for (int i = 2; i <= 11; ++i) lines.push_back("' comment " + std::to_string(i));
    lines.push_back(longLine);  // line 12
    const std::string cut = (scratch.path / "CUT.CKT").string();
    {
        std::ofstream out(cut, std::ios::binary);
        for (const std::string& line : lines) out << line << "\r\n";
    }
    std::vector<std::string> many = lines;
    many.resize(120, "' filler");
    many.push_back(longLine);
    const std::string longFile = (scratch.path / "LONG.CKT").string();
    {
        std::ofstream out(longFile, std::ios::binary);
        for (const std::string& line : many) out << line << "\r\n";
    }
    const struct {
        std::string file;
        std::string err;
    } cases[] = {
        {cut, "qz: " + cut + ": warning: line 12 is cut after 79 characters\n"},
        {longFile, "qz: " + longFile + ": warning: only the first 100 lines are read\nqz: " + longFile +
                       ": warning: line 12 is cut after 79 characters\n"},
    };
    for (const auto& c : cases) {
        const BatchResult result = RunBatch({"--csv", c.file, "--points", "3"});
        EXPECT_EQ(result.exitCode, 0) << c.file << ": " << result.err;
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 4) << "analysed as read";
    }
}

// A value written as a resistor code is analysed as the format reads it,
// and standard error says so at its place, as far as the check got.
TEST(BatchCsv, ResistorCodesAreReadUpToTheLetterAndSaidSo) {
    ScratchDirectory scratch;
    const std::string coded = scratch.WriteCircuit("CODED.CKT", {"R1 1 2 1k", "C1,2,0, 2n2F"});
    const std::string plain = scratch.WriteCircuit("PLAIN.CKT", {"R1 1 2 1k", "C1,2,0, 2n"});
    const std::string faulty = scratch.WriteCircuit("FAULTY.CKT", {"R1 1 2 4k7", "C1 2 0", "R3 1 0 -1m5"});
    const BatchResult codedRun = RunBatch({"--csv", coded, "--points", "3"});
    const BatchResult plainRun = RunBatch({"--csv", plain, "--points", "3"});
    EXPECT_EQ(codedRun.exitCode, 0) << codedRun.err;
    EXPECT_EQ(codedRun.err, coded + ":2:9: warning: 2n2F reads as 2n: write 2.2nF\n");
    EXPECT_EQ(codedRun.out, plainRun.out) << "the value is the one the format gives";
    EXPECT_EQ(plainRun.err, "");
    const BatchResult faultyRun = RunBatch({"--csv", faulty});
    EXPECT_EQ(faultyRun.exitCode, 1);
    EXPECT_EQ(faultyRun.err,
              faulty + ":1:8: warning: 4k7 reads as 4k: write 4.7k\n" + faulty + ":2:7: Missing Value\n");
}

// A control byte of a file name would drive the terminal the listing goes to.
TEST(BatchList, ControlBytesOfTheNameAreNotWrittenToTheHeader) {
    ScratchDirectory scratch;
    const std::string name = "RC\x1b[2J\x07.CKT";
    scratch.WriteCircuit(name, RC_LOWPASS);
    const std::string file = (scratch.path / name).string();
    const BatchResult result = RunBatch({"--list", file, "--points", "3"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string header = result.out.substr(0, result.out.find('\n'));
    EXPECT_NE(header.find("RC?[2J?.CKT"), std::string::npos) << header;
    EXPECT_EQ(result.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(result.out.find('\x07'), std::string::npos);
}

}  // namespace
