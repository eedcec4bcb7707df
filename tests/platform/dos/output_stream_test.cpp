// The output stream on its three targets: the console gets line breaks, a
// list file and the printer get CR LF and never the screen, and failures
// stay pending (and stop later writes) until the result is read.
#include <gtest/gtest.h>

#include <string>

#include "platform/captured_output.h"
#include "platform/dos/dos.h"
#include "platform/dos/scratch_directory.h"
#include "platform/dos/stand_in_spooler.h"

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
    StreamAssignConsole(stream);
    StreamWrite(stream, console, "back");
    EXPECT_EQ(ConsoleRowText(console, 1).substr(0, 5), "back ");
    EXPECT_EQ(StreamIoResult(stream), IO_OK);
}

// A pending result makes writes do nothing, on any target, until it is read;
// the first failure is the one reported.
TEST(OutputStream, PendingResultStopsWritesUntilRead) {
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
    };
    for (const auto& c : cases) {
        StandInSpooler spooler(c.kind);
        Console console;
        ConsoleInitMemory(console);
        OutputStream stream;
        StreamInit(stream);
        StreamOpenPrinter(stream);
        EXPECT_EQ(StreamIoResult(stream), c.openCode) << c.label;
        // Far more than the pipe holds, so a spooler that is gone is noticed.
        StreamWrite(stream, console, std::string(1 << 20, 'p'));
        StreamWriteLineEnd(stream, console);
        EXPECT_EQ(StreamIoResult(stream), c.writeCode) << c.label;
        StreamClose(stream);
        EXPECT_EQ(StreamIoResult(stream), c.closeCode) << c.label;
        StreamAssignConsole(stream);
        StreamWrite(stream, console, "after");
        EXPECT_EQ(ConsoleRowText(console, 1).substr(0, 6), "after ") << c.label;
        EXPECT_EQ(StreamIoResult(stream), IO_OK) << c.label;
    }
}

}  // namespace
