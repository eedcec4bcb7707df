// The value listing.  Every header line and row goes through the output
// stream, which stays on the console for a screen listing and is pointed at
// the printer spooler or the list file for the others; messages are shown
// only once the stream is back on the console.  The texts themselves come
// from ListingHeader and ListingRow, which the batch listing shares.
#include "output/listing.h"

#include <cstdio>

#include "files/list_file.h"
#include "params/engineering_format.h"

namespace {

constexpr std::string_view ROW_INDENT = "         ";  // 9 spaces before the frequency field
constexpr std::string_view COLUMN_HEADING = "FREQ.         AMPL.       20LOG       PHASE       DELAY";
constexpr std::string_view COLUMN_RULE = "-----         -----       -----       -----       -----";
constexpr char FORM_FEED = '\f';

// The screen window of a listing: rows 3 to 24, between the heading on row 1
// and the note on row 25.
constexpr int16_t WINDOW_TOP = 3;
constexpr int16_t WINDOW_BOTTOM = 24;
constexpr int16_t ROW_START_COLUMN = 10;

// Right-aligned in width columns; a longer text is kept whole and pushes
// what follows to the right.
void AppendRightAligned(std::string& out, std::string_view text, std::size_t width) {
    if (text.size() < width) out.append(width - text.size(), ' ');
    out.append(text);
}

void AppendNumber(std::string& out, int value, std::size_t width) {
    AppendRightAligned(out, std::to_string(value), width);
}

// Two decimals, rounded to nearest.  A negative zero is not negative: it
// would otherwise print as "-0.00".
std::string FixedTwoDecimals(double x) {
    if (x == 0) x = 0;
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.2f", x);
    return buffer;
}

std::string EngineeringWithUnit(double x, std::string_view unit) {
    std::string text(TextView(FormatEngineering(x)));
    text.append(unit);
    return text;
}

// Writes text whose lines end in CR LF, giving each line end to the stream,
// so that the console gets a line break and a file or the printer CR LF.
void WriteLines(OutputStream& stream, Console& console, std::string_view text) {
    std::size_t start = 0;
    for (std::size_t end = text.find(DOS_LINE_END); end != std::string_view::npos;
         end = text.find(DOS_LINE_END, start)) {
        StreamWrite(stream, console, text.substr(start, end - start));
        StreamWriteLineEnd(stream, console);
        start = end + DOS_LINE_END.size();
    }
    StreamWrite(stream, console, text.substr(start));
}

void BeginScreenListing(Console& console, int16_t pointCount) {
    std::string title(COLUMN_HEADING);
    title.push_back(' ');  // 56 characters centre the heading to start in column 13
    ShowTitle(console, title);
    if (pointCount < 22) {
        ShowNote(console, "Press ESCAPE to End");
    } else {
        ShowNote(console, "Press RETURN to Continue Listing, or ESCAPE to End");
    }
    ConsoleSetWindow(console, 1, WINDOW_TOP, SCREEN_COLUMNS, WINDOW_BOTTOM);
    ConsoleGotoXY(console, ROW_START_COLUMN, 1);
}

bool BeginFileListing(Console& console, OutputStream& stream, Listing& listing, KeyCode& lastKey) {
    std::string name = ProposedListFileName(listing.name);
    const DialogOutcome opened = ListFileDialog(console, stream, name);
    lastKey = DialogKey(opened);
    if (opened != DialogOutcome::Done) return false;
    listing.name = name;
    WriteLines(stream, console, ListingHeader(HostGetDateTime(), listing.name));
    return true;
}

// The printer's waits for a slow spooler, stepped here so that an Escape
// typed meanwhile ends them at once; the Escape stays for the sweep, which
// stops on it.  False when an Escape ended the wait.  Nothing waits on the
// screen or a list file.
bool AwaitPrinter(Console& console, OutputStream& stream) {
    while (StreamWaiting(stream)) {
        if (ConsoleEscapeWaiting(console)) {
            StreamGiveUpWaiting(stream);
            return false;
        }
        StreamWaitStep(stream);
    }
    return true;
}

void BeginPrinterListing(Console& console, OutputStream& stream, const Listing& listing) {
    ShowTitle(console, "PRINTING NETWORK RESPONSE");
    ShowNote(console, "Press ESCAPE to End");
    StreamOpenPrinter(stream);
    // A spooler that cannot start leaves its result pending; the writes below
    // then do nothing and the first row reports it.
    WriteLines(stream, console, ListingHeader(HostGetDateTime(), listing.name));
    AwaitPrinter(console, stream);
}

void WaitAtPage(Console& console, KeyCode& lastKey) {
    do {
        ReadKeyCode(console, lastKey);
    } while (lastKey != KEY_ENTER && lastKey != KEY_ESCAPE);
}

// The spooler reports most failures only when its input is closed and it
// exits, after the last row was written, so the result of closing counts
// too; a failure seen earlier keeps its own code.  Escape cuts short the
// wait for a spooler that does not exit, and is spent on that, with the
// keys typed before it, so that the failure's message waits for a new one.
FileResult EndPrinterListing(Console& console, OutputStream& stream, Listing& listing) {
    // A spooler that could not start is found out by the first row.
    FileOutcome outcome = listing.ioCode == IO_DRIVE_NOT_READY ? FileOutcome::OpenFailed : FileOutcome::WriteFailed;
    StreamWrite(stream, console, std::string_view(&FORM_FEED, 1));
    bool escaped = !AwaitPrinter(console, stream);
    StreamBeginClose(stream);
    escaped = !AwaitPrinter(console, stream) || escaped;
    if (escaped) TakeKeysThroughEscape(console);
    StreamClose(stream);
    const int16_t closeCode = StreamIoResult(stream);
    StreamClearIoResult(stream);
    if (closeCode != IO_OK && !listing.ioError) {
        listing.ioError = true;
        listing.ioCode = closeCode;
        outcome = FileOutcome::CloseFailed;
    }
    StreamAssignConsole(stream);
    if (!listing.ioError) return FileResult{};
    return FileFailure(FileOperation::Print, outcome, DOS_OK, listing.ioCode);
}

// A row that met a failed write took its result, so the close alone would
// not tell; a failed close says so itself.
FileResult EndFileListing(OutputStream& stream, Listing& listing) {
    const FileResult closed = CloseListFile(stream);
    if (FileFailed(closed)) {
        listing.name.clear();
        return closed;
    }
    if (listing.ioError) return ListFileWriteFailure(listing.ioCode);
    return closed;
}

}  // namespace

std::string PrintableName(std::string_view name) {
    std::string shown(name);
    for (char& c : shown) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) c = '?';
    }
    return shown;
}

std::string ListingHeader(const HostDateTime& when, std::string_view name) {
    std::string out;
    AppendRightAligned(out, "DATE: ", 18);
    AppendNumber(out, when.day, 2);
    out.push_back('/');
    AppendNumber(out, when.month, 2);
    out.push_back('/');
    out.append(std::to_string(when.year));
    AppendRightAligned(out, "TIME: ", 10);
    AppendNumber(out, when.hour, 2);
    out.push_back(':');
    AppendNumber(out, when.minute, 2);
    AppendRightAligned(out, "FILE: ", 13);
    out.append(PrintableName(name));
    out.append(DOS_LINE_END);
    out.append(DOS_LINE_END);
    AppendRightAligned(out, COLUMN_HEADING, 67);
    out.append(DOS_LINE_END);
    AppendRightAligned(out, COLUMN_RULE, 67);
    out.append(DOS_LINE_END);
    out.append(ROW_INDENT);
    return out;
}

std::string ListingRow(const ResponsePoint& point, bool hasDelay, std::string_view lineEnd) {
    std::string out;
    AppendRightAligned(out, EngineeringWithUnit(point.frequency, "Hz"), 9);
    AppendRightAligned(out, TextView(FormatEngineering(point.amplitude)), 13);
    AppendRightAligned(out, FixedTwoDecimals(point.level), 12);
    AppendRightAligned(out, FixedTwoDecimals(point.phase), 12);
    if (hasDelay) AppendRightAligned(out, EngineeringWithUnit(point.groupDelay, "S"), 13);
    out.append(lineEnd);
    out.append(ROW_INDENT);
    return out;
}

std::string ProposedListFileName(std::string_view listingName) {
    std::string name(listingName.substr(0, listingName.find('.')));
    name.append(".TXT");
    return name;
}

bool BeginListing(Console& console, OutputStream& stream, Listing& listing, int16_t pointCount, KeyCode& lastKey) {
    switch (listing.destination) {
        case ListDestination::Screen: BeginScreenListing(console, pointCount); return true;
        case ListDestination::File: return BeginFileListing(console, stream, listing, lastKey);
        case ListDestination::Printer: BeginPrinterListing(console, stream, listing); return true;
    }
    return false;
}

void ListPoint(Console& console, OutputStream& stream, Listing& listing, int16_t r, const ResponsePoint& point,
               bool hasDelay, KeyCode& lastKey) {
    WriteLines(stream, console, ListingRow(point, hasDelay, DOS_LINE_END));
    AwaitPrinter(console, stream);
    // The result is taken, so that the form feed that ends a printer
    // listing is still tried after a row that failed.
    listing.ioCode = StreamIoResult(stream);
    StreamClearIoResult(stream);
    if (listing.ioCode != IO_OK) listing.ioError = true;
    const bool pageFull = r % LISTING_PAGE_ROWS == 0;
    if (listing.destination == ListDestination::Screen && pageFull && !listing.ioError) WaitAtPage(console, lastKey);
}

FileResult EndListing(Console& console, OutputStream& stream, Listing& listing, KeyCode& lastKey) {
    switch (listing.destination) {
        case ListDestination::Screen:
            ConsoleSetWindow(console, 1, 1, SCREEN_COLUMNS, SCREEN_ROWS);
            ConsoleGotoXY(console, ROW_START_COLUMN, WINDOW_BOTTOM);
            return FileResult{};
        case ListDestination::Printer: lastKey = KEY_ESCAPE; return EndPrinterListing(console, stream, listing);
        case ListDestination::File: lastKey = KEY_ESCAPE; return EndFileListing(stream, listing);
    }
    return FileResult{};
}
