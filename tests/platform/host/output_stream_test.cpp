// The output stream on its three targets: the console gets line breaks, a
// list file and the printer get CR LF and never the screen, and failures
// stay pending (and stop later writes) until the result is cleared.  A
// spooler that takes nothing or never exits fails within the stream's waits
// (made short here), giving up ends a wait at once, and the spooler is
// always reaped.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>

#include "platform/captured_output.h"
#include "platform/host/output_stream.h"
#include "platform/host/scratch_directory.h"
#include "platform/host/stand_in_spooler.h"

namespace {

void WriteSample(OutputStream& stream, Console& console) {
    StreamWrite(stream, console, "FIRST");
    StreamWriteLineEnd(stream, console);
    StreamWrite(stream, console, "SECOND");
    StreamWriteLineEnd(stream, console);
    StreamWrite(stream, console, "   \f");
}

constexpr std::string_view SAMPLE_BYTES = "FIRST\r\nSECOND\r\n   \f";

void ExpectBlankScreen(const Console& console, const char* label) {
    for (int16_t row = 1; row <= SCREEN_ROWS; ++row) {
        EXPECT_EQ(ConsoleRowText(console, row), std::string(80, ' ')) << label << ", row " << row;
    }
}

TEST(OutputStream, ConsoleGetsTextAndLineBreaks) {
    Console console;
    ConsoleInitMemory(console);
    OutputStream stream;
    StreamInit(stream);
    ConsoleGotoXY(console, 10, 3);
    WriteSample(stream, console);
    EXPECT_EQ(ConsoleRowText(console, 3).substr(9, 6), "FIRST ");
    EXPECT_EQ(ConsoleRowText(console, 4).substr(0, 7), "SECOND ");
    EXPECT_EQ(ConsoleCellAt(console, 4, 5).ch, '\f') << "control codes are glyphs on the console";
    EXPECT_EQ(StreamIoResult(stream), IO_OK);
}

TEST(OutputStream, ListFileGetsCrLfAndTheScreenNothing) {
    ScratchDirectory scratch;
    Console console;
    ConsoleInitMemory(console);
    OutputStream stream;
    StreamInit(stream);
    StreamAssignFile(stream, scratch.Prefix() + "LIST.TXT");
    EXPECT_EQ(StreamIoResult(stream), IO_OK);
    EXPECT_FALSE(scratch.Exists("LIST.TXT")) << "assigning does not touch the disc";
    StreamRewrite(stream);
    ASSERT_EQ(StreamIoResult(stream), IO_OK);
    WriteSample(stream, console);
    StreamClose(stream);
    EXPECT_EQ(StreamIoResult(stream), IO_OK);
    EXPECT_EQ(scratch.Read("LIST.TXT"), SAMPLE_BYTES);

    StreamWrite(stream, console, "late");
    EXPECT_EQ(StreamIoResult(stream), IO_FILE_NOT_OPEN) << "a closed file takes no more text";
    StreamClearIoResult(stream);
    StreamAssignConsole(stream);
    StreamWrite(stream, console, "back");
    EXPECT_EQ(ConsoleRowText(console, 1).substr(0, 5), "back ");
    EXPECT_EQ(StreamIoResult(stream), IO_OK);
}

// A pending result makes writes do nothing, on any target, until it is
// cleared; reading it leaves it; the first failure is the one reported.
TEST(OutputStream, PendingResultStopsWritesUntilCleared) {
    Console console;
    ConsoleInitMemory(console);
    OutputStream stream;
    StreamInit(stream);
    stream.ioResult = IO_DEVICE_WRITE_FAULT;
    StreamWrite(stream, console, "hidden");
    StreamWriteLineEnd(stream, console);
    EXPECT_EQ(ConsoleCellAt(console, 1, 1).ch, ' ');
    EXPECT_EQ(ConsoleWhereY(console), 1);
    EXPECT_EQ(StreamIoResult(stream), IO_DEVICE_WRITE_FAULT);
    StreamWrite(stream, console, "still hidden");
    EXPECT_EQ(StreamIoResult(stream), IO_DEVICE_WRITE_FAULT);
    EXPECT_EQ(ConsoleCellAt(console, 1, 1).ch, ' ');
    StreamClearIoResult(stream);
    EXPECT_EQ(StreamIoResult(stream), IO_OK);
    StreamWrite(stream, console, "shown");
    EXPECT_EQ(ConsoleRowText(console, 1).substr(0, 6), "shown ");

    // A list file on a full disc: the long write fails, the close would
    // fail too, and the write's code is what is pending.
    StreamAssignFile(stream, "/dev/full");
    StreamRewrite(stream);
    ASSERT_EQ(StreamIoResult(stream), IO_OK);
    StreamWrite(stream, console, std::string(1 << 17, 'x'));
    StreamWrite(stream, console, "more");
    StreamClose(stream);
    EXPECT_EQ(StreamIoResult(stream), IO_DISK_WRITE_ERROR);
    StreamAssignConsole(stream);
}

TEST(OutputStream, ListFileFailuresGiveTheirCodes) {
    ScratchDirectory scratch;
    Console console;
    ConsoleInitMemory(console);
    OutputStream stream;
    StreamInit(stream);

    StreamAssignFile(stream, scratch.Prefix() + "nodir/X.TXT");
    StreamRewrite(stream);
    EXPECT_EQ(StreamIoResult(stream), DOS_PATH_NOT_FOUND);
    StreamClearIoResult(stream);
    StreamAssignConsole(stream);

    // Short writes stay in the buffer; the full disc shows at the close.
    StreamAssignFile(stream, "/dev/full");
    StreamRewrite(stream);
    ASSERT_EQ(StreamIoResult(stream), IO_OK);
    WriteSample(stream, console);
    EXPECT_EQ(stream.ioResult, IO_OK);
    StreamClose(stream);
    EXPECT_EQ(StreamIoResult(stream), IO_DISK_WRITE_ERROR);
    StreamAssignConsole(stream);
    ExpectBlankScreen(console, "full disc");
}

TEST(OutputStream, PrinterPipesIntoLpWithoutArgumentsOrChatter) {
    StandInSpooler spooler(SpoolerKind::Recording);
    Console console;
    ConsoleInitMemory(console);
    OutputStream stream;
    StreamInit(stream);
    // More than a pipe holds, so that the spooler must read while we write.
    const std::string bulk(200000, 'b');

    CapturedOutput capturedOut(stdout);
    CapturedOutput capturedErr(stderr);
    StreamOpenPrinter(stream);
    EXPECT_EQ(StreamIoResult(stream), IO_OK);
    WriteSample(stream, console);
    StreamWrite(stream, console, bulk);
    StreamClose(stream);
    const int16_t closeCode = StreamIoResult(stream);
    const std::string out = capturedOut.Take();
    const std::string err = capturedErr.Take();

    EXPECT_EQ(closeCode, IO_OK);
    EXPECT_EQ(spooler.Received(), std::string(SAMPLE_BYTES) + bulk);
    EXPECT_EQ(spooler.Arguments(), "0\n");
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
    ExpectBlankScreen(console, "printer");
    StreamAssignConsole(stream);
    EXPECT_EQ(stream.target, StreamTarget::Console);
}

// Short, so that a stuck spooler fails quickly; what is checked is the
// outcome, not how long it took.
constexpr int SHORT_WAIT_MS = 100;

bool Reaped(int pid) { return waitpid(pid, nullptr, WNOHANG) == -1 && errno == ECHILD; }

// The printer's waits stepped to their end, as a screen steps them but with
// no one to give up.
void WaitOut(OutputStream& stream) {
    while (StreamWaiting(stream)) StreamWaitStep(stream);
}

// Gone, or a zombie that is no longer ours to reap.  SIGKILL takes effect a
// moment after it is sent, so this waits for it, against a deadline.
bool ProcessEnds(int pid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        std::istringstream stat(ReadProcStat("/proc/" + std::to_string(pid) + "/stat"));
        std::string field;
        for (int i = 0; i < 3 && stat >> field; ++i) {}
        if (!stat || field == "Z") return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TEST(OutputStream, PrinterFailuresGiveNonzeroResults) {
    const struct {
        const char* label;
        SpoolerKind kind;
        int16_t openCode;
        int16_t writeCode;  // pending after the writes
        int16_t closeCode;
    } cases[] = {
        {"no lp on PATH", SpoolerKind::Missing, IO_DRIVE_NOT_READY, IO_FILE_NOT_OPEN, IO_OK},
        {"lp exits with failure", SpoolerKind::Failing, IO_OK, IO_OK, IO_DEVICE_WRITE_FAULT},
        {"lp stops reading", SpoolerKind::NotReading, IO_OK, IO_DEVICE_WRITE_FAULT, IO_OK},
        {"lp fails mid-way", SpoolerKind::FailingMidway, IO_OK, IO_DEVICE_WRITE_FAULT, IO_DEVICE_WRITE_FAULT},
        // The write gives up on it, and closing ends it without waiting.
        {"lp never reads", SpoolerKind::NeverReading, IO_OK, IO_DEVICE_WRITE_FAULT, IO_DEVICE_WRITE_FAULT},
        // It takes everything; closing waits for it in vain and ends it.
        {"lp never exits", SpoolerKind::NeverExiting, IO_OK, IO_OK, IO_DEVICE_WRITE_FAULT},
    };
    for (const auto& c : cases) {
        StandInSpooler spooler(c.kind);
        Console console;
        ConsoleInitMemory(console);
        OutputStream stream;
        StreamInit(stream);
        stream.printer.writeWaitMs = SHORT_WAIT_MS;
        stream.printer.closeWaitMs = SHORT_WAIT_MS;
        StreamOpenPrinter(stream);
        EXPECT_EQ(StreamIoResult(stream), c.openCode) << c.label;
        StreamClearIoResult(stream);
        const int pid = stream.printer.pid;
        // Far more than the pipe holds, so a spooler that is gone is noticed.
        StreamWrite(stream, console, std::string(1 << 20, 'p'));
        StreamWriteLineEnd(stream, console);
        WaitOut(stream);
        EXPECT_EQ(StreamIoResult(stream), c.writeCode) << c.label;
        StreamClearIoResult(stream);
        StreamClose(stream);
        EXPECT_EQ(StreamIoResult(stream), c.closeCode) << c.label;
        StreamClearIoResult(stream);
        if (pid > 0) {
            EXPECT_TRUE(Reaped(pid)) << c.label << ": the spooler is reaped";
        }
        if (c.kind == SpoolerKind::NeverReading) {
            const int child = std::atoi(spooler.Child().c_str());
            ASSERT_GT(child, 1) << c.label;
            EXPECT_TRUE(ProcessEnds(child)) << c.label << ": what the spooler started ends with it";
        }
        StreamAssignConsole(stream);
        StreamWrite(stream, console, "after");
        EXPECT_EQ(ConsoleRowText(console, 1).substr(0, 6), "after ") << c.label;
        EXPECT_EQ(StreamIoResult(stream), IO_OK) << c.label;
    }
}

// A write to a spooler that takes nothing, with waits far beyond any test's
// patience: the write leaves its rest waiting, each step waits a moment and
// no more, giving up ends the wait with the write failed, and a later write
// fails at once.  Nothing here reads the keyboard: the keys stay.  Should
// the close wait for the spooler after all, the test ends the spooler
// itself so that it fails instead of hanging.
TEST(OutputStream, GivingUpEndsAWaitForTheSpooler) {
    StandInSpooler spooler(SpoolerKind::NeverReading);
    Console console;
    ConsoleInitMemory(console);
    ConsoleFeedText(console, "x\x1b");
    OutputStream stream;
    StreamInit(stream);
    stream.printer.writeWaitMs = 24 * 3600 * 1000;
    stream.printer.closeWaitMs = 24 * 3600 * 1000;
    StreamOpenPrinter(stream);
    ASSERT_EQ(StreamIoResult(stream), IO_OK);
    const int pid = stream.printer.pid;
    StreamWrite(stream, console, std::string(1 << 20, 'p'));
    ASSERT_TRUE(StreamWaiting(stream)) << "the pipe holds far less";
    for (int step = 0; step < 3; ++step) StreamWaitStep(stream);
    EXPECT_TRUE(StreamWaiting(stream));
    EXPECT_EQ(StreamIoResult(stream), IO_OK) << "a wait is no failure yet";
    StreamGiveUpWaiting(stream);
    EXPECT_FALSE(StreamWaiting(stream));
    EXPECT_EQ(StreamIoResult(stream), IO_DEVICE_WRITE_FAULT);
    StreamClearIoResult(stream);
    StreamWrite(stream, console, "\f");
    EXPECT_FALSE(StreamWaiting(stream));
    EXPECT_EQ(StreamIoResult(stream), IO_DEVICE_WRITE_FAULT) << "a spooler given up on is offered nothing more";
    StreamClearIoResult(stream);
    EXPECT_EQ(console.keyCount, 2) << "the keys stay waiting";
    auto closed = std::async(std::launch::async, [&] {
        StreamClose(stream);
        return StreamIoResult(stream);
    });
    if (closed.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        kill(-pid, SIGKILL);
        ADD_FAILURE() << "the close waited for a spooler given up on";
    }
    EXPECT_EQ(closed.get(), IO_DEVICE_WRITE_FAULT);
    EXPECT_TRUE(Reaped(pid));
    StreamAssignConsole(stream);
}

// Closing on a spooler that takes everything and never exits, with a wait
// beyond any test's patience: once its input is closed, its exit is waited
// for in steps, giving up ends that wait, and the close then ends the
// spooler and its group and reaps it.  Should giving up go unnoticed, the
// test ends the spooler itself so that it fails instead of hanging.
TEST(OutputStream, GivingUpEndsTheCloseWaitForASpoolerThatNeverExits) {
    StandInSpooler spooler(SpoolerKind::NeverExiting);
    Console console;
    ConsoleInitMemory(console);
    OutputStream stream;
    StreamInit(stream);
    stream.printer.closeWaitMs = 24 * 3600 * 1000;
    StreamOpenPrinter(stream);
    ASSERT_EQ(StreamIoResult(stream), IO_OK);
    const int pid = stream.printer.pid;
    WriteSample(stream, console);
    StreamBeginClose(stream);
    ASSERT_TRUE(StreamWaiting(stream)) << "the exit is awaited";
    for (int step = 0; step < 3; ++step) StreamWaitStep(stream);
    EXPECT_TRUE(StreamWaiting(stream));
    StreamGiveUpWaiting(stream);
    EXPECT_FALSE(StreamWaiting(stream));
    auto closed = std::async(std::launch::async, [&] {
        StreamClose(stream);
        return StreamIoResult(stream);
    });
    if (closed.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        kill(-pid, SIGKILL);
        ADD_FAILURE() << "the close did not end once given up";
    }
    EXPECT_EQ(closed.get(), IO_DEVICE_WRITE_FAULT);
    EXPECT_TRUE(Reaped(pid));
    EXPECT_TRUE(GroupEnds(pid)) << "nothing of the spooler's group is left";
    StreamAssignConsole(stream);
}

}  // namespace
