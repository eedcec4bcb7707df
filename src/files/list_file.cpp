// The list file dialog and its close.  While the stream points at the file
// nothing reaches the screen, so on every way out that leaves no file open
// the stream is pointed back at the console before a message is shown.
#include "files/list_file.h"

#include "files/name_field.h"
#include "ui/console_helpers.h"

namespace {

constexpr std::string_view DEFAULT_EXTENSION = ".TXT";

// Points the stream at the file, created new or truncated; on failure the
// stream is back on the console.
FileResult OpenListFile(OutputStream& stream, const std::string& path, bool replacing) {
    StreamClose(stream);
    StreamClearIoResult(stream);  // what an earlier listing left behind is no concern of this file
    StreamAssignFile(stream, path);
    if (StreamIoResult(stream) == IO_OK) {
        // A new file is created only if nothing stands at the name, so that
        // a dangling link is not followed to where it points.
        if (replacing) {
            StreamRewrite(stream);
        } else {
            StreamRewriteNew(stream);
        }
    }
    const int16_t ioCode = StreamIoResult(stream);
    if (ioCode == IO_OK) return FileResult{};
    StreamClearIoResult(stream);
    StreamAssignConsole(stream);
    return FileFailure(FileOperation::OpenListFile, FileOutcome::OpenFailed, DOS_OK, ioCode);
}

// Opens the file, its failure shown; true when it is open.
bool Opened(Console& console, OutputStream& stream, const std::string& path, bool replacing) {
    const FileResult opened = OpenListFile(stream, path, replacing);
    if (FileFailed(opened)) ShowError(console, opened.text);
    return !FileFailed(opened);
}

}  // namespace

DialogOutcome ListFileDialog(Console& console, OutputStream& stream, std::string& name) {
    NameField field;
    if (!OpenNameDialog(console, "LIST TO DISC FILE", "*.TXT", field, name)) return DialogOutcome::GaveUp;
    OutputName chosen;
    while (ChooseOutputName(console, field, DEFAULT_EXTENSION, chosen)) {
        if (Opened(console, stream, chosen.path, chosen.replacing)) {
            name = chosen.name;
            return DialogOutcome::Done;
        }
        // As in the save dialog: a "Y" that could not be carried out goes
        // too, so the name is edited where it stands.
        if (chosen.replacing) RedrawNameRow(console, field);
    }
    return DialogOutcome::GaveUp;
}

FileResult CloseListFile(OutputStream& stream) {
    StreamClearIoResult(stream);
    StreamClose(stream);
    const int16_t ioCode = StreamIoResult(stream);
    StreamClearIoResult(stream);
    StreamAssignConsole(stream);
    if (ioCode == IO_OK) return FileResult{};
    return FileFailure(FileOperation::CloseListFile, FileOutcome::CloseFailed, DOS_OK, ioCode);
}

FileResult ListFileWriteFailure(int16_t ioCode) {
    return FileFailure(FileOperation::CloseListFile, FileOutcome::WriteFailed, DOS_OK, ioCode);
}
