// The analysis run on the in-memory console: the node check, the parameter
// screen before any output, the screen listing with its page pauses, the
// printer and the list file, and the plot's failure path while no display
// exists.
//
// Every run opens with the parameter screen; its keys come first in each
// script (FeedParameterScreen).
// The run polls the keyboard once per computed point and takes a key that is
// waiting, so a key meant for a page pause is scripted behind one filler key
// for each poll before it: PollFillers(k) covers the polls of points 1 to k.
#include <gtest/gtest.h>

#include <string>

#include "output/listing.h"
#include "platform/console/recorded_messages.h"
#include "platform/graphics/graphics.h"
#include "platform/host/stand_in_spooler.h"
#include "shell/analysis_run.h"
#include "shell/run_fixtures.h"

namespace {

const std::string BLANK_ROW(80, ' ');
const std::string TITLE_ROW = std::string(34, ' ') + "ANALYSE MODE" + std::string(34, ' ');
const std::string HEADING = "FREQ.         AMPL.       20LOG       PHASE       DELAY";
const std::string RULE = "-----         -----       -----       -----       -----";

std::string FirstLine(const std::string& text) { return text.substr(0, text.find("\r\n")); }

std::string PollFillers(int polls) { return std::string(static_cast<std::size_t>(polls), 'x'); }

struct AnalysisRun {
    Console console;
    OutputStream stream;
    CheckedCircuit circuit;
    KeyCode lastKey = 255;
    Graphics graphics;
};

// The divider listed linearly from 1 kHz in 1 kHz steps: point i lies at
// exactly i kHz.  No key is scripted yet.
void PrepareDivider(AnalysisRun& run, int16_t points, ConsoleBackend backend) {
    ConsoleInitMemory(run.console);
    run.console.backend = backend;
    StreamInit(run.stream);
    run.lastKey = 255;
    GraphicsClose(run.graphics);
    GraphicsChooseAdapter(run.graphics, GraphicsAdapter::Vga);
    CheckCircuit(run.circuit, DIVIDER);
    AnalysisParameters& parameters = run.circuit.parameters;
    parameters.plotMode = false;
    parameters.linearAxis = true;
    parameters.startFrequency = 1E3;
    parameters.stopFrequency = points * 1E3;
    parameters.pointCount = points;
}

// The same, with the destination chosen on the parameter screen; the one
// stored before is another, which the screen replaces by the screen.
void PrepareDividerListing(AnalysisRun& run, int16_t points, ListDestination destination, ConsoleBackend backend) {
    PrepareDivider(run, points, backend);
    run.circuit.parameters.listDestination =
        destination == ListDestination::Screen ? ListDestination::File : ListDestination::Screen;
    FeedParameterScreen(run.console, destination);
}

void Analyse(AnalysisRun& run, const std::string& fileName) {
    RunAnalysis(run.console, run.stream, fileName, run.circuit.text, run.circuit.model, run.circuit.parameters,
                run.lastKey, run.graphics);
}

// Row i of the divider's listing, from the column layout: 9 spaces, the
// frequency in 9, amplitude in 13, level and phase in 12 each, delay in 13.
std::string DividerRow(int i, bool hasDelay) {
    const std::string digits = i < 10 ? std::to_string(i) + ".000" : std::to_string(i) + ".00";
    std::string row = std::string(9, ' ') + " " + digits + "kHz" + "       500.0m       -6.02        0.00";
    if (hasDelay) row += "      0.000 S";
    return row;
}

std::string DividerScreenRow(int i, int points) {
    std::string row = DividerRow(i, i > 1 && i < points);
    row.resize(80, ' ');
    return row;
}

struct PageCase {
    const char* label;
    int16_t points;
    std::string keys;
    KeyCode lastKey;
    int rowsListed;
};

TEST(ScreenListing, PausesEvery21RowsForReturnOrEscape) {
    const PageCase cases[] = {
        {"21 points, Return at the pause after the last row", 21, PollFillers(21) + "\r", KEY_ENTER, 21},
        {"21 points, Escape at that pause", 21, PollFillers(21) + "\x1b", KEY_ESCAPE, 21},
        {"22 points, Return shows row 22", 22, PollFillers(21) + "\r", KEY_ENTER, 22},
        {"42 points, pauses after rows 21 and 42", 42, PollFillers(21) + "\r" + PollFillers(21) + "\r", KEY_ENTER, 42},
        {"42 points, Escape at the first pause", 42, PollFillers(21) + "\x1b", KEY_ESCAPE, 21},
        {"Escape while the sweep runs stops after that point", 42, PollFillers(5) + "\x1b", KEY_ESCAPE, 5},
    };
    for (const PageCase& c : cases) {
        static AnalysisRun run;
        PrepareDividerListing(run, c.points, ListDestination::Screen, ConsoleBackend::Memory);
        ConsoleFeedText(run.console, c.keys);
        Analyse(run, "DIVIDER.CKT");

        EXPECT_EQ(run.lastKey, c.lastKey) << c.label;
        EXPECT_EQ(run.console.keyCount, 0) << c.label << ": every scripted key was read";
        EXPECT_EQ(run.console.exhaustedReads, 0) << c.label << ": no read after the script";
        // The window is the whole screen again, the cursor in column 10 of row 24.
        EXPECT_EQ(run.console.windowTop, 1) << c.label;
        EXPECT_EQ(run.console.windowBottom, 25) << c.label;
        EXPECT_EQ(run.console.cursorColumn, 10) << c.label;
        EXPECT_EQ(run.console.cursorRow, 24) << c.label;

        EXPECT_EQ(ConsoleRowText(run.console, 1), std::string(12, ' ') + HEADING + std::string(13, ' ')) << c.label;
        EXPECT_EQ(ConsoleCellAt(run.console, 13, 1).attr, COLOUR_YELLOW) << c.label;
        const std::string note =
            c.points < 22 ? "Press ESCAPE to End" : "Press RETURN to Continue Listing, or ESCAPE to End";
        EXPECT_NE(ConsoleRowText(run.console, 25).find(note), std::string::npos) << c.label;
        EXPECT_EQ(ConsoleRowText(run.console, 2), BLANK_ROW) << c.label;

        // Rows beyond 21 scroll the window (rows 3 to 24) up by one each; the
        // line after the last row holds only its indentation.
        const int scrolled = c.rowsListed > 21 ? c.rowsListed - 21 : 0;
        for (int16_t screenRow = 3; screenRow <= 24; ++screenRow) {
            const int row = screenRow - 2 + scrolled;
            const std::string expected = row <= c.rowsListed ? DividerScreenRow(row, c.points) : BLANK_ROW;
            EXPECT_EQ(ConsoleRowText(run.console, screenRow), expected) << c.label << ", screen row " << screenRow;
        }
        EXPECT_EQ(ConsoleCellAt(run.console, 11, 3).attr, COLOUR_WHITE) << c.label << ": rows in white on black";
    }
}

// Three points: a header for the printer, rows 1 and 3 without a delay, the
// indentation of a row that never comes, and the form feed.
const std::string PRINTED_AFTER_DATE_LINE =
    "\r\n\r\n" + std::string(12, ' ') + HEADING + "\r\n" + std::string(12, ' ') + RULE + "\r\n" + DividerRow(1, false) +
    "\r\n" + DividerRow(2, true) + "\r\n" + DividerRow(3, false) + "\r\n" + std::string(9, ' ');

TEST(PrinterListing, ReceivesTheListingOfTheCircuitFile) {
    StandInSpooler printer(SpoolerKind::Recording);
    static AnalysisRun run;
    PrepareDividerListing(run, 3, ListDestination::Printer, ConsoleBackend::Memory);
    Analyse(run, "DIVIDER.CKT");

    const std::string received = printer.Received();
    const std::size_t dateLineEnd = received.find("\r\n");
    ASSERT_NE(dateLineEnd, std::string::npos) << received;
    const std::string dateLine = received.substr(0, dateLineEnd);
    EXPECT_TRUE(dateLine.starts_with("            DATE: ")) << dateLine;
    EXPECT_TRUE(dateLine.ends_with("       FILE: DIVIDER.CKT")) << dateLine;
    EXPECT_EQ(received.substr(dateLineEnd), PRINTED_AFTER_DATE_LINE + "\f");
    EXPECT_EQ(run.lastKey, KEY_ESCAPE);
    EXPECT_EQ(run.stream.target, StreamTarget::Console);
}

// The spooler takes every row and fails only as it exits: the rows raised no
// I/O error, yet the user is told.  Four polls (points 1 to N + 1), then
// Return at the message and the Escape of a script that has run out (an
// Escape in the script would count as typed while the close waits, and end
// that wait).
TEST(PrinterListing, SpoolerFailingAtTheEndIsReported) {
    StandInSpooler printer(SpoolerKind::Failing);
    static AnalysisRun run;
    PrepareDividerListing(run, 3, ListDestination::Printer, ConsoleBackend::Memory);
    ConsoleFeedText(run.console, PollFillers(4) + "\r");
    ConsoleClearRecord(run.console);
    Analyse(run, "DIVIDER.CKT");
    const std::string errors = RecordedErrors(run.console);

    const std::size_t firstEnd = errors.find('\n');
    ASSERT_NE(firstEnd, std::string::npos) << errors;
    const std::string message = errors.substr(0, firstEnd);
    EXPECT_TRUE(message.starts_with("Printer Error: ")) << message;
    EXPECT_TRUE(message.ends_with(". Press ESCAPE")) << message;
    EXPECT_GT(message.size(), std::string("Printer Error: . Press ESCAPE").size()) << "the I/O text is given";
    EXPECT_EQ(errors, message + "\n" + message + "\n");
    EXPECT_EQ(run.lastKey, KEY_ESCAPE);
    EXPECT_EQ(run.console.keyCount, 0);
}

TEST(FileListing, WrittenThroughTheDialogWithCrLfAndTheTrailingIndentation) {
    ScratchDirectory scratch;
    CurrentDirectory inScratch(scratch.path);
    static AnalysisRun run;
    PrepareDividerListing(run, 3, ListDestination::File, ConsoleBackend::Memory);
    // The dialog offers DIVIDER.TXT; erase it and type another name.
    ConsoleFeedText(run.console, std::string(11, '\b') + "RESULT\r");
    const HostDateTime before = HostGetDateTime();
    Analyse(run, "DIVIDER.CKT");
    const HostDateTime after = HostGetDateTime();

    const std::string written = ReadBytes(scratch.path / "RESULT.TXT");
    const std::size_t dateLineEnd = written.find("\r\n");
    ASSERT_NE(dateLineEnd, std::string::npos) << written;
    const std::string dateLine = written.substr(0, dateLineEnd);
    EXPECT_TRUE(dateLine == FirstLine(ListingHeader(before, "RESULT.TXT")) ||
                dateLine == FirstLine(ListingHeader(after, "RESULT.TXT")))
        << dateLine;
    EXPECT_EQ(written.substr(dateLineEnd), PRINTED_AFTER_DATE_LINE) << "no form feed in a file";
    EXPECT_EQ(run.lastKey, KEY_ESCAPE);
    EXPECT_EQ(run.stream.target, StreamTarget::Console);
    EXPECT_EQ(run.console.exhaustedReads, 0);
}

// The list file is a link to /dev/full, so the rows fail as they are
// written out at the close: the run shows why until Escape (here the Escape
// of a script that has run out, after a plain letter).
TEST(FileListing, CloseFailureIsShownUntilEscape) {
    ScratchDirectory scratch;
    std::filesystem::create_symlink("/dev/full", scratch.path / "FULL.TXT");
    CurrentDirectory inScratch(scratch.path);
    static AnalysisRun run;
    PrepareDividerListing(run, 3, ListDestination::File, ConsoleBackend::Memory);
    ConsoleFeedText(run.console, std::string(11, '\b') + "FULL\rY" + PollFillers(4) + "a");
    ConsoleClearRecord(run.console);
    Analyse(run, "DIVIDER.CKT");
    const std::string message = "Error Closing File:  Disk write error (Disk Full). Press ESCAPE\n";
    EXPECT_EQ(RecordedErrors(run.console), message + message);
    EXPECT_EQ(run.lastKey, KEY_ESCAPE);
    EXPECT_EQ(run.stream.target, StreamTarget::Console);
    EXPECT_EQ(run.console.keyCount, 0);
}

TEST(PlotMode, WithoutAdapterShowsTheInitErrorUntilEscape) {
    static AnalysisRun run;
    PrepareDividerListing(run, 3, ListDestination::Screen, ConsoleBackend::Memory);
    run.graphics.detectedDriver = GRAPHICS_NOT_DETECTED;  // no adapter at all
    run.circuit.parameters.plotMode = true;
    ConsoleFeedText(run.console, "\r\x1b");  // at the two messages
    ConsoleClearRecord(run.console);
    Analyse(run, "DIVIDER.CKT");
    EXPECT_EQ(RecordedErrors(run.console),
              "Graphics Init. Error: Graphics hardware not detected. Press ESCAPE\n"
              "Graphics Init. Error: No error. Press ESCAPE\n");
    EXPECT_EQ(run.lastKey, KEY_ESCAPE);
    EXPECT_FALSE(GraphicsIsOpen(run.graphics));
}

TEST(NodeCheck, RefusesCircuitsWithFewerThanTwoNodes) {
    const struct {
        const char* label;
        std::initializer_list<std::string_view> lines;
    } cases[] = {
        {"empty circuit", {}},
        {"node 1 and ground", SINGLE_NODE},
        {"nodes 1 and 2, ground the last node", {"R1 1 2 1k"}},
    };
    for (const auto& c : cases) {
        static AnalysisRun run;
        ConsoleInitMemory(run.console);
        run.console.backend = ConsoleBackend::Memory;
        StreamInit(run.stream);
        FillCircuitText(run.circuit.text, c.lines);
        InitAnalysisParameters(run.circuit.parameters);
        CheckCircuit(run.circuit.text, run.circuit.model, run.circuit.parameters);
        run.circuit.parameters.plotMode = false;
        run.lastKey = KEY_ENTER;
        ConsoleClearRecord(run.console);
        Analyse(run, "");
        EXPECT_EQ(RecordedErrors(run.console), "You haven't entered a circuit yet, try again!\n") << c.label;
        EXPECT_EQ(run.lastKey, KEY_ESCAPE) << c.label;
        EXPECT_EQ(ConsoleRowText(run.console, 1), BLANK_ROW) << c.label << ": no listing started";
    }
}

TEST(NodeCheck, RefusesAnInputNodeTheCircuitNoLongerHas) {
    static AnalysisRun run;
    PrepareDividerListing(run, 3, ListDestination::Screen, ConsoleBackend::Memory);
    run.circuit.parameters.inputNode = 5;  // chosen for an earlier, larger circuit
    ConsoleClearRecord(run.console);
    Analyse(run, "DIVIDER.CKT");
    EXPECT_EQ(RecordedErrors(run.console), "Input Node 5 is not in the Circuit (Nodes 1 to 2), try again!\n");
    EXPECT_EQ(run.lastKey, KEY_ESCAPE);
    EXPECT_EQ(ConsoleRowText(run.console, 1), TITLE_ROW) << "no listing started";
}

// Once the parameter screen has settled the input node, a circuit with a part
// that nothing joins to ground or to the input is refused before any output;
// the same part holding the input node is driven, and the run goes on.
TEST(NodeCheck, RefusesAPartNotConnectedToGroundOrTheInput) {
    const std::string message = "Node 3 Not Connected to Ground";
    const struct {
        const char* label;
        int16_t inputNode;
        int16_t outputNode;
        bool refused;
    } cases[] = {
        {"island away from the input", 1, 2, true},
        {"island holding the input", 3, 4, false},
    };
    for (const auto& c : cases) {
        static AnalysisRun run;
        ConsoleInitMemory(run.console);
        StreamInit(run.stream);
        CheckCircuit(run.circuit, {"R1 1 2 1k", "R2 2 0 1k", "R3 3 4 1k"});
        AnalysisParameters& parameters = run.circuit.parameters;
        parameters.plotMode = false;
        parameters.pointCount = 3;
        parameters.inputNode = c.inputNode;
        parameters.outputNode = c.outputNode;
        run.lastKey = KEY_ENTER;
        FeedParameterScreen(run.console, ListDestination::Screen);
        // Dismisses the message (left unread), or ends the listing's pause.
        FeedKeys(run.console, "\x1b");
        ConsoleClearRecord(run.console);
        Analyse(run, "ISLAND.CKT");
        EXPECT_EQ(run.lastKey, KEY_ESCAPE) << c.label;
        if (c.refused) {
            EXPECT_EQ(RecordedErrors(run.console), message + "\n") << c.label;
            EXPECT_EQ(ConsoleRowText(run.console, 1), TITLE_ROW) << c.label << ": no listing started";
            EXPECT_TRUE(ConsoleKeyPressed(run.console)) << c.label << ": the key that dismissed it is left unread";
        } else {
            EXPECT_EQ(RecordedErrors(run.console), "") << c.label;
            EXPECT_NE(ConsoleRowText(run.console, 1), TITLE_ROW) << c.label << ": the listing started";
        }
    }
}

// Escape on the screen's top row abandons the run before any output, even
// with the printer chosen; the values confirmed before stay.
TEST(ParameterScreen, EscapeOnAcceptOutputsNothing) {
    StandInSpooler printer(SpoolerKind::Recording);
    static AnalysisRun run;
    PrepareDivider(run, 3, ConsoleBackend::Memory);
    FeedKeys(run.console, "{Down}{Down}{Down}{Down} \r{End}5\r{Home}\x1b");
    Analyse(run, "DIVIDER.CKT");
    EXPECT_EQ(run.lastKey, KEY_ESCAPE);
    EXPECT_EQ(printer.Received(), "");
    EXPECT_EQ(ConsoleRowText(run.console, 1), TITLE_ROW);
    EXPECT_EQ(run.circuit.parameters.listDestination, ListDestination::Printer);
    EXPECT_EQ(run.circuit.parameters.pointCount, 5);
    EXPECT_EQ(run.console.keyCount, 0);
    EXPECT_EQ(run.console.exhaustedReads, 0);
}

}  // namespace
