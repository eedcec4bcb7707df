// The printer listing through stand-in spoolers: the bytes the spooler
// receives, and the "Printer Error: " message when the spooler is missing,
// fails at the end or mid-way, never reads or never exits.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <string>

#include "files/error_texts.h"
#include "output/listing.h"
#include "platform/console/recorded_messages.h"
#include "platform/host/stand_in_spooler.h"

namespace {

const ResponsePoint POINTS[] = {
    {1000, 0.5, -6.0206, 0, 0},
    {2000, 0.25, -12.0412, -12.5, 3.3E-6},
    {3000, 0.125, -18.0618, -25, 0},
};

struct PrinterRun {
    Console console{};
    OutputStream stream{};
    Listing listing{};
    KeyCode lastKey = KEY_ENTER;
    int rowsWritten = 0;
    FileResult ended{};
};

// Lists the three points unless a row reports an I/O error, as the run does.
// The stream's waits for a stuck spooler are short.
void ListThreePoints(PrinterRun& run, ConsoleBackend backend, std::string_view keys) {
    ConsoleInitMemory(run.console);
    run.console.backend = backend;
    ConsoleFeedText(run.console, keys);
    StreamInit(run.stream);
    run.stream.printer.writeWaitMs = 100;
    run.stream.printer.closeWaitMs = 100;
    run.listing.destination = ListDestination::Printer;
    run.listing.name = "DIVIDER.CKT";
    ASSERT_TRUE(BeginListing(run.console, run.stream, run.listing, 3, run.lastKey));
    for (int16_t r = 1; r <= 3 && !run.listing.ioError; ++r) {
        ListPoint(run.console, run.stream, run.listing, r, POINTS[r - 1], r == 2, run.lastKey);
        ++run.rowsWritten;
    }
    run.ended = EndListing(run.console, run.stream, run.listing, run.lastKey);
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find("\r\n")); }

TEST(PrinterListing, SpoolerReceivesHeaderRowsAndFormFeed) {
    StandInSpooler printer(SpoolerKind::Recording);
    PrinterRun run;
    const HostDateTime before = HostGetDateTime();
    ListThreePoints(run, ConsoleBackend::Memory, "");
    const HostDateTime after = HostGetDateTime();

    const std::string received = printer.Received();
    const std::string rows =
        "          1.000kHz       500.0m       -6.02        0.00\r\n"
        "          2.000kHz       250.0m      -12.04      -12.50      3.300uS\r\n"
        "          3.000kHz       125.0m      -18.06      -25.00\r\n"
        "         \f";
    const std::string headingLines =
        std::string(12, ' ') + "FREQ.         AMPL.       20LOG       PHASE       DELAY\r\n" + std::string(12, ' ') +
        "-----         -----       -----       -----       -----\r\n";
    const std::size_t firstLineEnd = received.find("\r\n");
    ASSERT_NE(firstLineEnd, std::string::npos) << received;
    EXPECT_EQ(received.substr(firstLineEnd), "\r\n\r\n" + headingLines + rows);
    // The date line is checked in its own test; here only that the clock was
    // read once during the listing.
    const std::string dateLine = FirstLine(received);
    EXPECT_TRUE(dateLine == FirstLine(ListingHeader(before, "DIVIDER.CKT")) ||
                dateLine == FirstLine(ListingHeader(after, "DIVIDER.CKT")))
        << dateLine;

    EXPECT_FALSE(run.listing.ioError);
    EXPECT_EQ(run.ended.outcome, FileOutcome::Done);
    EXPECT_EQ(run.lastKey, KEY_ESCAPE);
    EXPECT_EQ(run.stream.target, StreamTarget::Console);
    EXPECT_NE(ConsoleRowText(run.console, 1).find("PRINTING NETWORK RESPONSE"), std::string::npos);
    EXPECT_NE(ConsoleRowText(run.console, 25).find("Press ESCAPE to End"), std::string::npos);
    for (int16_t row = 2; row <= 24; ++row) {
        EXPECT_EQ(ConsoleRowText(run.console, row), std::string(80, ' ')) << "nothing printed reaches row " << row;
    }
}

// The listing ends with the failure for the run to show ("Printer Error: "
// and the I/O text), and shows nothing itself.
TEST(PrinterListing, FailureIsAPrinterError) {
    const struct {
        const char* label;
        SpoolerKind kind;
        int rowsWritten;  // the sweep stops after the row that failed; 0: any
    } cases[] = {
        {"no lp on PATH", SpoolerKind::Missing, 1},
        {"lp exits with failure after reading everything", SpoolerKind::Failing, 3},
        // The rows fit in the pipe: only closing finds out.
        {"lp never reads", SpoolerKind::NeverReading, 3},
        {"lp never exits", SpoolerKind::NeverExiting, 3},
        // Whether a row or the close notices first depends on when it exits.
        {"lp fails mid-way", SpoolerKind::FailingMidway, 0},
    };
    for (const auto& c : cases) {
        StandInSpooler printer(c.kind);
        PrinterRun run;
        ListThreePoints(run, ConsoleBackend::Memory, "");

        if (c.rowsWritten != 0) {
            EXPECT_EQ(run.rowsWritten, c.rowsWritten) << c.label;
        }
        ASSERT_TRUE(run.listing.ioError) << c.label;
        ASSERT_NE(run.listing.ioCode, IO_OK) << c.label;
        EXPECT_EQ(run.ended.text, "Printer Error: " + IoErrorText(run.listing.ioCode)) << c.label;
        EXPECT_EQ(run.ended.ioCode, run.listing.ioCode) << c.label;
        EXPECT_EQ(RecordedErrors(run.console), "") << c.label;
        EXPECT_EQ(run.console.exhaustedReads, 0) << c.label << ": nothing waited for a key";
        EXPECT_EQ(run.lastKey, KEY_ESCAPE) << c.label;
        EXPECT_EQ(run.stream.target, StreamTarget::Console) << c.label;
    }
}

bool Reaped(int pid) { return waitpid(pid, nullptr, WNOHANG) == -1 && errno == ECHILD; }

// A spooler that takes the whole listing and never exits, with a close wait
// beyond any test's patience: the Escape the user types while the close
// waits ends the wait and ends the spooler, and is taken with the keys
// typed before it, so that the Printer Error the run then shows waits for a
// new Escape; a key typed after it stays.  Should the Escape go unnoticed,
// the test ends the spooler itself so that it fails instead of hanging.
TEST(PrinterListing, EscapeDuringTheCloseWaitEndsItAndIsTaken) {
    const struct {
        std::string_view typed;
        int taken;
        std::string_view left;
    } cases[] = {{"\x1b", 1, ""}, {"x\x1bq", 2, "q"}};
    for (const auto& c : cases) {
        StandInSpooler printer(SpoolerKind::NeverExiting);
        PrinterRun run;
        ConsoleInitMemory(run.console);
        StreamInit(run.stream);
        run.stream.printer.closeWaitMs = 24 * 3600 * 1000;
        run.listing.destination = ListDestination::Printer;
        run.listing.name = "DIVIDER.CKT";
        ASSERT_TRUE(BeginListing(run.console, run.stream, run.listing, 3, run.lastKey));
        const int pid = run.stream.printer.pid;
        ASSERT_GT(pid, 0);
        for (int16_t r = 1; r <= 3; ++r) {
            ListPoint(run.console, run.stream, run.listing, r, POINTS[r - 1], r == 2, run.lastKey);
        }
        ASSERT_FALSE(run.listing.ioError);
        ConsoleFeedText(run.console, c.typed);  // typed while the close waits
        ConsoleClearRecord(run.console);
        auto ended = std::async(std::launch::async,
                                [&] { return EndListing(run.console, run.stream, run.listing, run.lastKey); });
        if (ended.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            kill(-pid, SIGKILL);
            ADD_FAILURE() << "the close did not end on Escape";
        }
        run.ended = ended.get();

        const std::string label(c.typed);
        EXPECT_EQ(run.ended.outcome, FileOutcome::CloseFailed) << label;
        EXPECT_EQ(run.ended.text, "Printer Error: " + IoErrorText(IO_DEVICE_WRITE_FAULT)) << label;
        EXPECT_EQ(run.console.record->keysTaken, c.taken) << label << ": the keys up to the Escape are taken";
        ASSERT_EQ(run.console.keyCount, static_cast<int16_t>(c.left.size())) << label << ": the rest stay";
        if (!c.left.empty()) {
            EXPECT_EQ(ConsoleReadKey(run.console).ch, c.left[0]) << label;
        }
        EXPECT_EQ(RecordedErrors(run.console), "") << label;
        EXPECT_EQ(run.lastKey, KEY_ESCAPE) << label;
        EXPECT_TRUE(run.listing.ioError) << label;
        EXPECT_EQ(run.listing.ioCode, IO_DEVICE_WRITE_FAULT) << label;
        EXPECT_EQ(run.stream.target, StreamTarget::Console) << label;
        EXPECT_TRUE(Reaped(pid)) << label << ": the spooler is reaped";
        EXPECT_TRUE(GroupEnds(pid)) << label << ": nothing of the spooler's group is left";
    }
}

// A spooler that stops reading, with a write wait beyond any test's
// patience: the rows it does not take leave the listing waiting, an
// Escape typed meanwhile ends that wait, the row fails, and the Escape
// stays for the sweep, which stops on it.
TEST(PrinterListing, EscapeDuringAWriteWaitFailsTheRowAndStaysForTheSweep) {
    StandInSpooler printer(SpoolerKind::NeverReading);
    PrinterRun run;
    ConsoleInitMemory(run.console);
    StreamInit(run.stream);
    run.stream.printer.writeWaitMs = 24 * 3600 * 1000;
    run.stream.printer.closeWaitMs = 100;
    run.listing.destination = ListDestination::Printer;
    run.listing.name = "DIVIDER.CKT";
    ASSERT_TRUE(BeginListing(run.console, run.stream, run.listing, 3, run.lastKey));
    const int pid = run.stream.printer.pid;
    ASSERT_GT(pid, 0);
    // More than the pipe holds, so that the spooler must read while the row is written.
    StreamWrite(run.stream, run.console, std::string(1 << 20, ' '));
    ConsoleFeedText(run.console, "\x1b");
    auto listed = std::async(
        std::launch::async, [&] { ListPoint(run.console, run.stream, run.listing, 1, POINTS[0], false, run.lastKey); });
    if (listed.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        kill(-pid, SIGKILL);
        ADD_FAILURE() << "the write did not end on Escape";
    }
    listed.get();
    EXPECT_TRUE(run.listing.ioError);
    EXPECT_EQ(run.listing.ioCode, IO_DEVICE_WRITE_FAULT);
    EXPECT_EQ(run.console.keyCount, 1) << "the Escape stays for the sweep";
    run.ended = EndListing(run.console, run.stream, run.listing, run.lastKey);
    EXPECT_EQ(run.ended.text, "Printer Error: " + IoErrorText(IO_DEVICE_WRITE_FAULT));
    EXPECT_TRUE(Reaped(pid));
}

}  // namespace
