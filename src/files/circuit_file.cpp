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
// A step of a read takes this many blocks (1 MiB) at most.
constexpr int BLOCKS_PER_STEP = 16;

// What the read can look at next: a byte, the end of the file (or a failed
// read), or nothing before the next step.
enum class Look : uint8_t { Byte, End, Pause };

Look Fill(CircuitRead& read) {
    if (read.at < read.end) return Look::Byte;
    if (read.atEnd) return Look::End;
    if (read.blocksLeft == 0) return Look::Pause;
    --read.blocksLeft;
    std::size_t count = 0;
    const std::size_t wanted = std::min(read.block.size(), read.remaining);
    read.ioCode = wanted == 0 ? IO_OK : HostRead(read.file, read.block.data(), wanted, count);
    read.remaining -= count;
    read.at = 0;
    read.end = count;
    if (read.ioCode != IO_OK || count == 0) {
        read.atEnd = true;
        read.end = 0;
        return Look::End;
    }
    return Look::Byte;
}

// As Fill, with the LF of a CR LF line end passed over first.
Look Peek(CircuitRead& read) {
    Look look = Fill(read);
    if (look == Look::Byte && read.lineFeedDue) {
        read.lineFeedDue = false;
        if (read.block[read.at] == LINE_FEED) {
            ++read.at;
            look = Fill(read);
        }
    }
    return look;
}

// Where a line is expected: the end of the file, or a Ctrl-Z, is the end.
Look LineStart(CircuitRead& read) {
    const Look look = Peek(read);
    return look == Look::Byte && read.block[read.at] == CTRL_Z ? Look::End : look;
}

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

// Goes on with the line being read: its first 79 characters are kept, the
// rest of it is passed over and its line end taken (a CR's LF when the next
// line is looked for).  A Ctrl-Z stays unread so that the end test sees it.
// False when the step's blocks were spent first.
bool ContinueLine(CircuitRead& read) {
    for (;;) {
        const Look look = Peek(read);
        if (look == Look::Pause) return false;
        if (look == Look::End) return true;
        const char* from = read.block.data() + read.at;
        const char* to = read.block.data() + read.end;
        const char* stop = FindLineStop(from, to);
        const std::size_t room = static_cast<std::size_t>(MAX_LINE_LENGTH) - read.line.size();
        const auto run = static_cast<std::size_t>(stop - from);
        read.line.append(from, std::min(run, room));
        if (run > room) read.lineCut = true;
        read.at += run;
        if (stop == to) continue;
        const char c = *stop;
        if (c == CTRL_Z) return true;
        ++read.at;
        read.lineFeedDue = c == CARRIAGE_RETURN;
        return true;
    }
}

void NoteCut(CircuitReadReport& report, int16_t lineNumber) {
    report.lineCut[static_cast<std::size_t>(lineNumber)] = true;
    if (report.cutLineCount == 0) report.firstCutLine = lineNumber;
    ++report.cutLineCount;
}

// A line with its tabs expanded, and whether characters were dropped to
// keep it within 79.
struct ExpandedLine {
    CircuitLine line;
    bool cut = false;
};

// Tabs to blanks with stops every 8 columns; at most 79 characters.
ExpandedLine ExpandTabs(std::string_view line) {
    ExpandedLine result;
    result.cut = line.size() > static_cast<std::size_t>(MAX_LINE_LENGTH);
    const std::string_view source = line.substr(0, static_cast<std::size_t>(MAX_LINE_LENGTH));
    for (const char c : source) {
        if (c != TAB) {
            if (result.line.length == MAX_LINE_LENGTH) result.cut = true;
            AppendText(result.line, std::string_view(&c, 1));
            continue;
        }
        const int16_t stop = static_cast<int16_t>((result.line.length / TAB_WIDTH + 1) * TAB_WIDTH);
        if (stop < MAX_LINE_LENGTH + 1) {
            AppendText(result.line, std::string(static_cast<std::size_t>(stop - result.line.length), ' '));
        }
    }
    return result;
}

// A line read whole goes into the read's own text.
void StoreLine(CircuitRead& read) {
    ++read.text.lineCount;
    const ExpandedLine expanded = ExpandTabs(read.line);
    read.text.lines[static_cast<std::size_t>(read.text.lineCount)] = expanded.line;
    if (read.lineCut || expanded.cut) NoteCut(read.report, read.text.lineCount);
}

FileResult BeginRead(CircuitRead& read, std::string_view name, bool stream) {
    read = CircuitRead{};
    read.block.resize(READ_BLOCK);
    read.line.reserve(static_cast<std::size_t>(MAX_LINE_LENGTH));
    if (stream) read.remaining = STREAM_READ_LIMIT;
    const int16_t ioCode = stream ? HostOpenStream(read.file, name) : HostOpenRead(read.file, name);
    if (ioCode != IO_OK) {
        read.done = true;
        return FileFailure(FileOperation::Load, FileOutcome::OpenFailed, DOS_OK, ioCode);
    }
    return FileResult{};
}

// The file goes into a text of its own first, so that a failure part way
// has touched nothing the user typed.
FileResult LoadWhole(std::string_view name, bool stream, CircuitText& text, CircuitReadReport& report) {
    report = CircuitReadReport{};
    CircuitRead read;
    const FileResult opened = BeginRead(read, name, stream);
    if (FileFailed(opened)) return opened;
    while (StepCircuitRead(read)) {}
    return EndCircuitRead(read, text, report);
}

}  // namespace

FileResult BeginCircuitRead(CircuitRead& read, std::string_view name) { return BeginRead(read, name, false); }

bool StepCircuitRead(CircuitRead& read) {
    read.blocksLeft = BLOCKS_PER_STEP;
    while (!read.done) {
        if (!read.inLine) {
            const Look start = LineStart(read);
            if (start == Look::Pause) return true;
            if (read.text.lineCount == MAX_LINES) read.report.moreThanMaxLines = start == Look::Byte;
            if (start == Look::End || read.text.lineCount == MAX_LINES) {
                read.done = true;
                break;
            }
            read.line.clear();
            read.lineCut = false;
            read.inLine = true;
        }
        if (!ContinueLine(read)) return true;
        read.inLine = false;
        if (read.ioCode != IO_OK) {
            read.done = true;
            break;
        }
        StoreLine(read);
    }
    return false;
}

FileResult EndCircuitRead(CircuitRead& read, CircuitText& text, CircuitReadReport& report) {
    report = CircuitReadReport{};
    if (read.ioCode != IO_OK) {
        HostClose(read.file);
        return FileFailure(FileOperation::Load, FileOutcome::ReadFailed, DOS_OK, read.ioCode);
    }
    const int16_t ioCode = HostClose(read.file);
    if (ioCode != IO_OK) return FileFailure(FileOperation::Load, FileOutcome::CloseFailed, DOS_OK, ioCode);
    text = read.text;
    report = read.report;
    return FileResult{};
}

void AbandonCircuitRead(CircuitRead& read) {
    HostClose(read.file);
    read.done = true;
}

FileResult LoadCircuitFile(std::string_view name, CircuitText& text, CircuitReadReport& report) {
    return LoadWhole(name, false, text, report);
}

FileResult LoadCircuitStream(std::string_view name, CircuitText& text, CircuitReadReport& report) {
    return LoadWhole(name, true, text, report);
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
