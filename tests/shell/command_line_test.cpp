// The program's command line, run on the built binary with its output
// redirected to files: the usage and version texts, the unknown option, the
// batch commands' exit codes, and the interactive program refusing to start
// without a terminal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        program = QZ_PROGRAM;
        ASSERT_TRUE(std::filesystem::exists(program)) << program;
        std::random_device random;
        scratch = std::filesystem::temp_directory_path() / ("qz-command-line-" + std::to_string(random()));
        std::filesystem::create_directory(scratch);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(scratch, ignored);
    }

    // No terminal on any of the three standard streams; standard output
    // goes to `output` when it is given (/dev/full, say).
    RunResult Run(const std::string& arguments, const std::string& output = "") const {
        const std::string out = output.empty() ? (scratch / "out").string() : output;
        const std::string command = "'" + program.string() + "' " + arguments + " </dev/null >'" + out + "' 2>'" +
                                    (scratch / "err").string() + "'; echo $? >'" + (scratch / "rc").string() + "'";
        RunResult result;
        if (std::system(command.c_str()) != 0) return result;
        result.exitCode = std::stoi(ReadWhole(scratch / "rc"));
        result.out = ReadWhole(scratch / "out");
        result.err = ReadWhole(scratch / "err");
        return result;
    }

    enum class Input : uint8_t { Null, Closed };
    enum class Output : uint8_t { File, ClosedPipe };

    // qz in a session of its own, so with no terminal at all (not even
    // /dev/tty), its standard input /dev/null or closed, its standard output
    // a file or a pipe whose reader is gone, SIGPIPE at its default.
    RunResult RunDetached(const std::vector<std::string>& arguments, Input input, Output output) const {
        RunResult result;
        std::array<int, 2> pipeEnds{-1, -1};
        if (output == Output::ClosedPipe && pipe(pipeEnds.data()) != 0) return result;
        if (pipeEnds[0] >= 0) close(pipeEnds[0]);
        const pid_t pid = fork();
        if (pid == 0) {
            setsid();
            signal(SIGPIPE, SIG_DFL);
            const int null = open("/dev/null", O_RDONLY);
            const int out = output == Output::ClosedPipe
                                ? pipeEnds[1]
                                : open((scratch / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = open((scratch / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(null, STDIN_FILENO);
            dup2(out, STDOUT_FILENO);
            dup2(err, STDERR_FILENO);
            for (const int fd : {null, out, err}) close(fd);
            if (input == Input::Closed) close(STDIN_FILENO);
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        if (pipeEnds[1] >= 0) close(pipeEnds[1]);
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid) return result;
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        result.out = ReadWhole(scratch / "out");
        result.err = ReadWhole(scratch / "err");
        return result;
    }

    // An example circuit of the source tree.
    static std::string Example(const std::string& name) {
        const char* source = std::getenv("QZ_SOURCE_DIR");
        return std::string(source != nullptr ? source : ".") + "/examples/" + name;
    }

    std::filesystem::path program;
    std::filesystem::path scratch;
};

TEST_F(CommandLineTest, OptionsGiveTheirTextAndExitCode) {
    struct OptionCase {
        const char* arguments;
        int exitCode;
        const char* outStarts;  // "" when standard output stays empty
        const char* errHas;     // "" when standard error stays empty
    };
    const OptionCase cases[] = {
        {"--version", 0, "QZR Version 2.00\n", ""},
        {"--help", 0, "Usage: qz ", ""},
        {"--help FILTER.CKT", 0, "Usage: qz ", ""},
        {"--plot FILTER.CKT", 2, "", "--plot needs --png"},
        {"-h", 0, "Usage: qz ", ""},
        {"--bogus", 2, "", "qz: unknown option --bogus\nUsage: qz "},
        {"--csv", 2, "", "--csv"},
        {"--list NOSUCH.CKT", 1, "", "qz: NOSUCH.CKT: No such file or directory\n"},
        {"", 1, "", "terminal"},
        {"--", 1, "", "terminal"},
        // Options in any order: the command may come after them.
        {"FILTER.CKT --version", 0, "QZR Version 2.00\n", ""},
        {"--points 3 --list NOSUCH.CKT", 1, "", "qz: NOSUCH.CKT: No such file or directory\n"},
        {"--png OUT.png FILTER.CKT", 2, "", "qz: --png is an option of --plot\n"},
        {"--step R1=1k,2k FILTER.CKT", 2, "", "qz: --step is an option of --csv, --list, --plot and --band\n"},
        // The sweep's and the plot's options are the interactive program's
        // starting values, checked before the terminal is asked for.
        {"--points 3 FILTER.CKT", 1, "", "terminal"},
        {"--points 3000 FILTER.CKT", 2, "", "qz: --points must be 3 to 541\n"},
        {"--set R1=2k", 2, "", "qz: --set R1=2k: --set changes the circuit file named at start; name one\n"},
        {"--display text --csv FILTER.CKT", 2, "", "qz: --display is an option of the interactive program\n"},
        {"--adapter=vga --display=text A.CKT B.CKT", 2, "", "qz: only one circuit file, not also B.CKT\n"},
        {"--display=svga", 2, "", "qz: --display takes kitty, sixel or text, not svga\n"},
        // --help and --version win over every other option, not over one
        // that no command has, wherever it stands.
        {"--version --bogus", 2, "", "qz: unknown option --bogus\n"},
        {"--help --bogus", 2, "", "qz: unknown option --bogus\n"},
        {"--bogus --version", 2, "", "qz: unknown option --bogus\n"},
        {"--version --points 3 -- --bogus", 0, "QZR Version 2.00\n", ""},
    };
    for (const OptionCase& c : cases) {
        const RunResult result = Run(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments;
        EXPECT_TRUE(result.out.starts_with(c.outStarts)) << c.arguments << ": " << result.out;
        if (std::string(c.outStarts).empty()) {
            EXPECT_EQ(result.out, "") << c.arguments;
        }
        EXPECT_NE(result.err.find(c.errHas), std::string::npos) << c.arguments << ": " << result.err;
        if (std::string(c.errHas).empty()) {
            EXPECT_EQ(result.err, "") << c.arguments;
        }
    }
}

// Output that cannot be written is a failure of every command that writes
// to standard output, said once on standard error.
TEST_F(CommandLineTest, OutputThatCannotBeWrittenFails) {
    const char* source = std::getenv("QZ_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::string example = "'" + std::string(source) + "/examples/RCLOWP.CKT'";
    for (const std::string& arguments : {std::string("--help"), std::string("-h"), std::string("--version"),
                                         "--csv " + example, "--list " + example}) {
        const RunResult result = Run(arguments, "/dev/full");
        EXPECT_EQ(result.exitCode, 1) << arguments;
        EXPECT_EQ(result.err, "qz: standard output: No space left on device\n") << arguments;
    }
}

// A closed pipe is a failure to write standard output like any other: the
// reason and status 1, not the end by SIGPIPE.  Its reader is gone before
// qz writes.
TEST_F(CommandLineTest, ClosedPipeFailsWithStatusOne) {
    const char* source = std::getenv("QZ_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--version"},
          {"--help"},
          {"--csv", std::string(source) + "/examples/RCLOWP.CKT", "--points", "541"}}) {
        const RunResult result = RunDetached(arguments, Input::Null, Output::ClosedPipe);
        EXPECT_EQ(result.exitCode, 1) << arguments[0];
        EXPECT_EQ(result.err, "qz: standard output: Broken pipe\n") << arguments[0];
    }
}

// A file that cannot be read is said in the system's own words, whatever
// kind of name it is.
TEST_F(CommandLineTest, FailuresAreToldWithTheirTrueReasons) {
    std::filesystem::create_symlink("LOOP", scratch / "LOOP");
    const std::string loop = (scratch / "LOOP").string();
    const struct {
        std::vector<std::string> arguments;
        Input input;
        std::string err;
    } cases[] = {
        {{"--csv", "-"}, Input::Closed, "qz: -: Bad file descriptor\n"},
        {{"--csv", "/dev/tty"}, Input::Null, "qz: /dev/tty: No such device or address\n"},
        {{"--csv", loop}, Input::Null, "qz: " + loop + ": Too many levels of symbolic links\n"},
        {{"--plot", Example("RCLOWP.CKT"), "--png", "/dev/full"},
         Input::Null,
         "qz: /dev/full: No space left on device\n"},
    };
    for (const auto& c : cases) {
        const RunResult result = RunDetached(c.arguments, c.input, Output::File);
        EXPECT_EQ(result.exitCode, 1) << c.arguments[1];
        EXPECT_EQ(result.err, c.err) << c.arguments[1];
    }
}

// The picture of an example circuit: a PNG of the VGA screen's size.
TEST_F(CommandLineTest, PlotWritesThePictureAsPng) {
    const char* source = std::getenv("QZ_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::filesystem::path png = scratch / "plot.png";
    const RunResult result = Run("--plot '" + std::string(source) + "/examples/LCLADDER.CKT' --png '" + png.string() +
                                 "' --points 541 --linear --start 1k --stop 20k");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    const std::string bytes = ReadWhole(png);
    ASSERT_GT(bytes.size(), 24u);
    EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // The header chunk's width and height, big-endian.
    EXPECT_EQ(bytes.substr(16, 8), std::string("\0\0\x02\x80\0\0\x01\xe0", 8));
}

TEST_F(CommandLineTest, UsageNamesEveryForm) {
    const RunResult result = Run("--help");
    for (const char* form : {"[FILE]\n", "qz --csv FILE", "qz --list FILE", "qz --plot FILE --png OUT.png", "--in N",
                             "--out N", "--start F", "--stop F", "--points N", "--linear", "--help", "--version"}) {
        EXPECT_NE(result.out.find(form), std::string::npos) << form;
    }
}

}  // namespace
