// Reading and writing circuit files.  Reading follows the DOS text file rules
// the files were first written under (Ctrl-Z ends the file wherever it
// stands, the first 79 characters and the first 100 lines count), with one
// addition: an LF alone ends a line as CR and CR LF do, since that is what
// every editor on this system writes.
#include "files/circuit_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <vector>

#include "files/name_field.h"
#include "platform/host/host_files.h"

namespace {

constexpr char TAB = 9;
constexpr char LINE_FEED = 10;
constexpr char CARRIAGE_RETURN = 13;
constexpr char CTRL_Z = 26;
constexpr int16_t TAB_WIDTH = 8;
constexpr std::size_t READ_BLOCK = 64 * 1024;
// A watched read looks for an Escape after this many blocks (1 MiB).
constexpr int BLOCKS_PER_LOOK = 16;

// The file read a block at a time; `at` to `end` is what is left of the
// block.  Once a read fails or the file ends, `atEnd` stays set.  The block
// is too large for the stack of a screen, so it lives on the heap for the
// one read.
struct BlockReader {
    HostFile file{};
    std::vector<char> block = std::vector<char>(READ_BLOCK);
    std::size_t at = 0;
    std::size_t end = 0;
    bool atEnd = false;
    int16_t ioCode = IO_OK;
    std::size_t remaining = SIZE_MAX;  // bytes still to be read
    Console* watch = nullptr;          // a screen whose Escape stops the read
    int blocksRead = 0;
    bool stopped = false;  // an Escape on `watch` ended the read
};

// True while there is a byte to look at.
bool Fill(BlockReader& reader) {
    if (reader.at < reader.end) return true;
    if (reader.atEnd) return false;
    if (reader.watch != nullptr && ++reader.blocksRead % BLOCKS_PER_LOOK == 0 && ConsoleEscapeWaiting(*reader.watch)) {
        reader.stopped = true;
        reader.atEnd = true;
        reader.end = 0;
        return false;
    }
    std::size_t count = 0;
    const std::size_t wanted = std::min(reader.block.size(), reader.remaining);
    reader.ioCode = wanted == 0 ? IO_OK : HostRead(reader.file, reader.block.data(), wanted, count);
    reader.remaining -= count;
    reader.at = 0;
    reader.end = count;
    if (reader.ioCode != IO_OK || count == 0) {
        reader.atEnd = true;
        reader.end = 0;
        return false;
    }
    return true;
}

// The end of the file, or a Ctrl-Z where a line is expected.
bool AtFileEnd(BlockReader& reader) { return !Fill(reader) || reader.block[reader.at] == CTRL_Z; }

// The first of CR, LF or Ctrl-Z in [from, to), or `to`.  memchr is far
// quicker than a loop over a gigabyte of one long line.
const char* FindLineStop(const char* from, const char* to) {
    const char* stop = to;
    for (const char c : {CARRIAGE_RETURN, LINE_FEED, CTRL_Z}) {
        const auto* found = static_cast<const char*>(std::memchr(from, c, static_cast<std::size_t>(stop - from)));
        if (found != nullptr) stop = found;
    }
    return stop;
}

// The first 79 characters of the line; the rest of it is passed over and its
// line end taken.  A Ctrl-Z stays unread so that the end test sees it.
// `cut` tells whether characters were passed over.
void ReadLine(BlockReader& reader, std::string& line, bool& cut) {
    line.clear();
    cut = false;
    while (Fill(reader)) {
        const char* from = reader.block.data() + reader.at;
        const char* to = reader.block.data() + reader.end;
        const char* stop = FindLineStop(from, to);
        const std::size_t room = static_cast<std::size_t>(MAX_LINE_LENGTH) - line.size();
        const auto run = static_cast<std::size_t>(stop - from);
        line.append(from, std::min(run, room));
        if (run > room) cut = true;
        reader.at += run;
        if (stop == to) continue;
        const char c = *stop;
        if (c == CTRL_Z) return;
        ++reader.at;
        if (c == CARRIAGE_RETURN && Fill(reader) && reader.block[reader.at] == LINE_FEED) ++reader.at;
        return;
    }
}

void NoteCut(CircuitReadReport& report, int16_t lineNumber) {
    report.lineCut[static_cast<std::size_t>(lineNumber)] = true;
    if (report.cutLineCount == 0) report.firstCutLine = lineNumber;
    ++report.cutLineCount;
}

// Tabs to blanks with stops every 8 columns; at most 79 characters.  `cut`
// tells whether characters were dropped to keep within 79.
CircuitLine ExpandTabs(std::string_view line, bool& cut) {
    CircuitLine result;
    cut = line.size() > static_cast<std::size_t>(MAX_LINE_LENGTH);
    const std::string_view source = line.substr(0, static_cast<std::size_t>(MAX_LINE_LENGTH));
    for (const char c : source) {
        if (c != TAB) {
            if (result.length == MAX_LINE_LENGTH) cut = true;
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

// The lines of the file into `text`; on failure those read up to it are
// left there.
FileResult ReadCircuitFile(std::string_view name, bool stream, CircuitText& text, CircuitReadReport& report,
                           Console* watch, bool& stopped) {
    report = CircuitReadReport{};
    text.lineCount = 0;
    stopped = false;
    BlockReader reader;
    reader.watch = watch;
    if (stream) reader.remaining = STREAM_READ_LIMIT;
    int16_t ioCode = stream ? HostOpenStream(reader.file, name) : HostOpenRead(reader.file, name);
    if (ioCode != IO_OK) return FileFailure(FileOperation::Load, FileOutcome::OpenFailed, DOS_OK, ioCode);
    std::string line;
    line.reserve(static_cast<std::size_t>(MAX_LINE_LENGTH));
    while (text.lineCount < MAX_LINES && !AtFileEnd(reader)) {
        bool cut = false;
        ReadLine(reader, line, cut);
        if (reader.ioCode != IO_OK) break;
        ++text.lineCount;
        bool expansionCut = false;
        text.lines[static_cast<std::size_t>(text.lineCount)] = ExpandTabs(line, expansionCut);
        if (cut || expansionCut) NoteCut(report, text.lineCount);
    }
    if (text.lineCount == MAX_LINES) report.moreThanMaxLines = !AtFileEnd(reader);
    if (reader.stopped) {
        stopped = true;
        HostClose(reader.file);
        return FileResult{};
    }
    if (reader.ioCode != IO_OK) {
        HostClose(reader.file);
        return FileFailure(FileOperation::Load, FileOutcome::ReadFailed, DOS_OK, reader.ioCode);
    }
    ioCode = HostClose(reader.file);
    if (ioCode != IO_OK) return FileFailure(FileOperation::Load, FileOutcome::CloseFailed, DOS_OK, ioCode);
    return FileResult{};
}

}  // namespace

namespace {

FileResult LoadInto(std::string_view name, bool stream, CircuitText& text, CircuitReadReport& report,
                    Console* watch = nullptr, bool* stoppedByEscape = nullptr) {
    // The file goes into a text of its own first, so that a failure part way
    // (or a stop) has touched nothing the user typed.
    CircuitText loaded;
    bool stopped = false;
    const FileResult result = ReadCircuitFile(name, stream, loaded, report, watch, stopped);
    if (stoppedByEscape != nullptr) *stoppedByEscape = stopped;
    if (FileFailed(result) || stopped) {
        report = CircuitReadReport{};
        return result;
    }
    text = loaded;
    return result;
}

}  // namespace

FileResult LoadCircuitFile(std::string_view name, CircuitText& text, CircuitReadReport& report) {
    return LoadInto(name, false, text, report);
}

FileResult LoadCircuitFileWatched(Console& console, std::string_view name, CircuitText& text, CircuitReadReport& report,
                                  bool& stopped) {
    return LoadInto(name, false, text, report, &console, &stopped);
}

FileResult LoadCircuitStream(std::string_view name, CircuitText& text, CircuitReadReport& report) {
    return LoadInto(name, true, text, report);
}

FileResult WriteCircuitFile(std::string_view name, const CircuitText& text) {
    HostFile file;
    int16_t ioCode = HostCreateReplacement(file, name);
    if (ioCode != IO_OK) return FileFailure(FileOperation::Save, FileOutcome::OpenFailed, DOS_OK, ioCode);
    std::string line;
    for (int16_t i = 1; i <= text.lineCount; ++i) {
        line.assign(TextView(text.lines[static_cast<std::size_t>(i)]));
        line.append(DOS_LINE_END);
        ioCode = HostWrite(file, line);
        if (ioCode != IO_OK) {
            HostAbandonReplacement(file);
            return FileFailure(FileOperation::Save, FileOutcome::WriteFailed, DOS_OK, ioCode);
        }
    }
    ioCode = HostCommitReplacement(file);
    if (ioCode != IO_OK) return FileFailure(FileOperation::Save, FileOutcome::CloseFailed, DOS_OK, ioCode);
    return FileResult{};
}

FileResult LoadNamedCircuit(std::string& name, CircuitText& text, CircuitReadReport& report) {
    report = CircuitReadReport{};
    AppendDefaultExtension(name, CIRCUIT_EXTENSION);
    std::string path;
    FileResult result = FindNamedFile(FileOperation::Load, name, path);
    if (!FileFailed(result)) result = LoadCircuitFile(path, text, report);
    if (FileFailed(result)) name.clear();
    return result;
}
