// Reading and writing circuit files.  Reading follows the DOS text file
// rules the files were written under: CR ends a line and takes one LF after
// it along, an LF on its own is an ordinary character, and Ctrl-Z ends the
// file wherever it stands.
#include "files/circuit_file.h"

#include "files/error_texts.h"
#include "platform/dos/dos.h"
#include "ui/console_helpers.h"

namespace {

constexpr int TAB = 9;
constexpr int LINE_FEED = 10;
constexpr int CARRIAGE_RETURN = 13;
constexpr int CTRL_Z = 26;
constexpr int END_OF_FILE = -1;
constexpr int16_t TAB_WIDTH = 8;
constexpr std::string_view CRLF = "\r\n";
constexpr std::string_view DEFAULT_EXTENSION = ".CKT";

// A byte of look-ahead over the file, for the LF after a CR and for the end
// test before each line.
struct LineReader {
    DosFile file{};
    int ahead = END_OF_FILE;
    bool hasAhead = false;
    int16_t ioCode = IO_OK;
};

int PeekByte(LineReader& reader) {
    if (!reader.hasAhead) {
        reader.ioCode = DosReadByte(reader.file, reader.ahead);
        reader.hasAhead = reader.ioCode == IO_OK;
        if (!reader.hasAhead) return END_OF_FILE;
    }
    return reader.ahead;
}

int TakeByte(LineReader& reader) {
    const int byte = PeekByte(reader);
    reader.hasAhead = false;
    return byte;
}

bool AtEnd(LineReader& reader) {
    const int byte = PeekByte(reader);
    return byte == END_OF_FILE || byte == CTRL_Z;
}

// The first 79 characters of the line; the rest of it and its line end are
// passed over.  A Ctrl-Z stays unread so that the end test sees it.
void ReadLine(LineReader& reader, std::string& line) {
    line.clear();
    for (;;) {
        const int byte = PeekByte(reader);
        if (byte == END_OF_FILE || byte == CTRL_Z) return;
        TakeByte(reader);
        if (byte == CARRIAGE_RETURN) break;
        if (line.size() < static_cast<std::size_t>(MAX_LINE_LENGTH)) line.push_back(static_cast<char>(byte));
    }
    if (PeekByte(reader) == LINE_FEED) TakeByte(reader);
}

void ShowLoadFailure(Console& console, int16_t dosCode, int16_t ioCode) {
    ShowError(console, "File Load Failed: " + DosErrorText(dosCode) + " " + IoErrorText(ioCode));
}

}  // namespace

CircuitLine ExpandTabs(std::string_view line) {
    CircuitLine result;
    const std::string_view source = line.substr(0, static_cast<std::size_t>(MAX_LINE_LENGTH));
    for (const char c : source) {
        if (c != TAB) {
            AppendText(result, std::string_view(&c, 1));
            continue;
        }
        const int16_t stop = static_cast<int16_t>((result.length / TAB_WIDTH + 1) * TAB_WIDTH);
        if (stop < MAX_LINE_LENGTH + 1) {
            AppendText(result, std::string(static_cast<std::size_t>(stop - result.length), ' '));
        }
    }
    return result;
}

void ReadCircuitFile(Console& console, std::string_view name, CircuitText& text, bool& failed) {
    failed = false;
    text.lineCount = 0;
    LineReader reader;
    int16_t ioCode = DosOpenRead(reader.file, name);
    failed = ioCode != IO_OK;
    std::string line;
    while (!failed && text.lineCount < MAX_LINES && !AtEnd(reader)) {
        ReadLine(reader, line);
        ioCode = reader.ioCode;
        failed = ioCode != IO_OK;
        if (failed) break;
        ++text.lineCount;
        text.lines[static_cast<std::size_t>(text.lineCount)] = ExpandTabs(line);
    }
    if (!failed && reader.ioCode != IO_OK) {  // the end test itself may have failed
        ioCode = reader.ioCode;
        failed = true;
    }
    if (!failed) {
        ioCode = DosClose(reader.file);
        failed = ioCode != IO_OK;
    } else {
        DosClose(reader.file);
    }
    if (failed) ShowLoadFailure(console, DOS_OK, ioCode);
}

void WriteCircuitFile(Console& console, std::string_view name, const CircuitText& text, bool& failed) {
    DosFile file;
    int16_t ioCode = DosCreate(file, name);
    failed = ioCode != IO_OK;
    for (int16_t i = 1; i <= text.lineCount && !failed; ++i) {
        std::string line(TextView(text.lines[static_cast<std::size_t>(i)]));
        line.append(CRLF);
        ioCode = DosWrite(file, line);
        failed = ioCode != IO_OK;
    }
    if (!failed) {
        ioCode = DosClose(file);
        failed = ioCode != IO_OK;
    } else {
        DosClose(file);
    }
    if (failed) {
        ShowError(console, "File Save Failed: " + DosErrorText(DOS_OK) + " " + IoErrorText(ioCode));
    }
}

void LoadNamedCircuit(Console& console, std::string& name, CircuitText& text, bool& failed) {
    failed = false;
    if (name.find('.') == std::string::npos) name.append(DEFAULT_EXTENSION);
    DirectorySearch search;
    std::string found;
    const int16_t code = DosFindFirst(name, search, found);
    if (code == DOS_OK) {
        ClearCircuitText(text);
        ReadCircuitFile(console, DosPathInSearch(name, found), text, failed);
    } else {
        ShowLoadFailure(console, code, IO_OK);
        failed = true;
    }
    if (failed) {
        name.clear();
        ClearCircuitText(text);
    }
}
