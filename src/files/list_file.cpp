// The list file dialog and its close.  While the stream points at the file
// nothing reaches the screen, so on every way out that leaves no file open
// the stream is pointed back at the console before a message is shown.
#include "files/list_file.h"

#include "files/error_texts.h"
#include "files/name_field.h"
#include "platform/dos/directory_search.h"

namespace {

constexpr std::string_view DEFAULT_EXTENSION = ".TXT";

// Points the stream at the file, created new or truncated; on failure the
// stream is back on the console before the message.
void OpenListFile(Console& console, OutputStream& stream, const std::string& path, bool replacing, bool& failed) {
    StreamClose(stream);
    StreamIoResult(stream);  // what an earlier listing left behind is no concern of this file
    StreamAssignFile(stream, path);
    int16_t ioCode = StreamIoResult(stream);
    failed = ioCode != IO_OK;
    if (!failed) {
        // A new file is created only if nothing stands at the name, so that
        // a dangling link is not followed to where it points.
        if (replacing) {
            StreamRewrite(stream);
        } else {
            StreamRewriteNew(stream);
        }
        ioCode = StreamIoResult(stream);
        failed = ioCode != IO_OK;
    }
    if (failed) {
        StreamAssignConsole(stream);
        ShowError(console, DiscFailureText("Error Opening File: ", DOS_OK, ioCode));
    }
}

}  // namespace

void ListFileDialog(Console& console, OutputStream& stream, std::string& name, KeyCode& key, bool& failed) {
    NameField field;
    if (!OpenNameDialog(console, "LIST TO DISC FILE", "*.TXT", field, name)) {
        failed = true;
        key = KEY_ESCAPE;
        return;
    }
    failed = false;
    std::string work;
    do {
        key = EditName(console, field, false);
        if (key != KEY_ENTER) break;
        CompleteName(console, field, DEFAULT_EXTENSION);
        work = HostName(field);
        // The file found under another spelling of the name is the one
        // replaced; a name never matches as a pattern.
        std::string path;
        const int16_t code = DosFindFile(work, path);
        bool replacing = false;
        if (code == DOS_NO_MORE_FILES) {
            failed = false;
            path = work;
        } else if (code == DOS_OK) {
            const ReplaceAnswer answer = AskReplace(console);
            if (answer == ReplaceAnswer::Escape) {
                key = KEY_ESCAPE;
                return;
            }
            failed = answer == ReplaceAnswer::No;
            if (failed) EraseReplacePrompt(console);
            replacing = true;
        } else {
            failed = true;
            ShowError(console, DiscFailureText("Error Opening File: ", code, IO_OK));
        }
        if (!failed) {
            OpenListFile(console, stream, path, replacing, failed);
            // As in the save dialog: a "Y" that could not be carried out
            // goes too, so the name is edited where it stands.
            if (failed && replacing) EraseReplacePrompt(console);
        }
    } while (key != KEY_ESCAPE && failed);
    if (key == KEY_ENTER) name = work;
}

void CloseListFile(Console& console, OutputStream& stream, std::string& name, KeyCode& key, bool& failed) {
    StreamIoResult(stream);
    StreamClose(stream);
    const int16_t ioCode = StreamIoResult(stream);
    failed = ioCode != IO_OK;
    StreamAssignConsole(stream);
    if (!failed) return;
    name.clear();
    ReportListFileWriteFailure(console, ioCode, key);
}

void ReportListFileWriteFailure(Console& console, int16_t ioCode, KeyCode& key) {
    ShowErrorUntilEscape(console, DiscFailureText("Error Closing File: ", DOS_OK, ioCode) + ". Press ESCAPE", key);
}
