// The list file dialog and its close.  While the stream points at the file
// nothing reaches the screen, so on every way out that leaves no file open
// the stream is pointed back at the console before a message is shown.
#include "files/list_file.h"

#include "editor/line_editor.h"
#include "files/directory_listing.h"
#include "files/error_texts.h"

namespace {

constexpr int16_t PROMPT_COLUMN = 9;
constexpr int16_t PROMPT_ROW = 9;
constexpr int16_t LISTING_ROW = 11;
constexpr int16_t FIELD_COLUMN = 34;  // just after the prompt
constexpr std::string_view PROMPT = "Please Enter File Name : ";
constexpr std::string_view REPLACE_PROMPT = " Replace Y/N : ";
constexpr std::string_view DEFAULT_EXTENSION = ".TXT";
constexpr int16_t REPLACE_PROMPT_AND_ANSWER = 16;

enum class Answer : uint8_t { Yes, No, Escape };

void EditUntilReturnOrEscape(Console& console, std::string& name, int16_t& position, KeyCode& key,
                             bool& insertMode) {
    do {
        EditField(console, name, FILE_NAME_FIELD_LENGTH, position, key, insertMode);
    } while (key != KEY_ENTER && key != KEY_ESCAPE);
}

// Puts the cursor after the name and gives a name without "." the list
// file's extension, on screen too.
void CompleteName(Console& console, std::string& name, int16_t& position) {
    ConsoleGotoXY(console, static_cast<int16_t>(FIELD_COLUMN + name.size()), PROMPT_ROW);
    if (name.find('.') == std::string::npos) {
        name.append(DEFAULT_EXTENSION);
        ConsoleWrite(console, DEFAULT_EXTENSION);
    }
    position = static_cast<int16_t>(name.size() + 1);
}

Answer AskReplace(Console& console) {
    ConsoleWrite(console, REPLACE_PROMPT);
    for (;;) {
        char ch = 0;
        KeyCode key = KEY_NONE;
        ReadKeyChar(console, ch, key);
        if (key == KEY_ESCAPE) return Answer::Escape;
        if (key != KEY_NONE) continue;
        const char letter = (ch == 'y' || ch == 'n') ? static_cast<char>(ch - 'a' + 'A') : ch;
        if (letter == 'Y' || letter == 'N') {
            ConsoleWriteChar(console, static_cast<uint8_t>(letter));
            return letter == 'Y' ? Answer::Yes : Answer::No;
        }
    }
}

// Points the stream at the file, created new or truncated; on failure the
// stream is back on the console before the message.
void OpenListFile(Console& console, OutputStream& stream, const std::string& path, bool& failed) {
    StreamClose(stream);
    StreamIoResult(stream);  // what an earlier listing left behind is no concern of this file
    StreamAssignFile(stream, path);
    int16_t ioCode = StreamIoResult(stream);
    failed = ioCode != IO_OK;
    if (!failed) {
        StreamRewrite(stream);
        ioCode = StreamIoResult(stream);
        failed = ioCode != IO_OK;
    }
    if (failed) {
        StreamAssignConsole(stream);
        ShowError(console, "Error Opening File: " + DosErrorText(DOS_OK) + " " + IoErrorText(ioCode));
    }
}

}  // namespace

void ListFileDialog(Console& console, OutputStream& stream, std::string& name, KeyCode& key, bool& failed) {
    ShowTitle(console, "LIST TO DISC FILE");
    ConsoleGotoXY(console, PROMPT_COLUMN, LISTING_ROW);
    ListDirectory(console, "*.TXT", failed);
    if (failed) {
        key = KEY_ESCAPE;
        return;
    }
    std::string work = name;
    ConsoleGotoXY(console, PROMPT_COLUMN, PROMPT_ROW);
    ConsoleWrite(console, PROMPT);
    ConsoleWrite(console, work);
    int16_t position = static_cast<int16_t>(work.size() + 1);
    failed = false;
    bool insertMode = true;
    do {
        EditUntilReturnOrEscape(console, work, position, key, insertMode);
        if (key != KEY_ENTER) break;
        CompleteName(console, work, position);
        DirectorySearch search;
        std::string found;
        const int16_t code = DosFindFirst(work, search, found);
        // A file found under another spelling of the name is the one replaced;
        // a name with "*" or "?" is no spelling of the file it matched, so that
        // file is left alone and the name is created as typed.
        std::string path = work;
        if (code == DOS_NO_MORE_FILES) {
            failed = false;
        } else if (code == DOS_OK) {
            const Answer answer = AskReplace(console);
            if (answer == Answer::Escape) {
                key = KEY_ESCAPE;
                return;
            }
            failed = answer == Answer::No;
            if (failed) EraseBack(console, REPLACE_PROMPT_AND_ANSWER, REPLACE_PROMPT_AND_ANSWER);
            if (work.find_first_of("*?") == std::string::npos) path = DosPathInSearch(work, found);
        } else {
            failed = true;
            ShowError(console, "Error Opening File: " + DosErrorText(code) + " " + IoErrorText(IO_OK));
        }
        if (!failed) OpenListFile(console, stream, path, failed);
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
    const std::string message =
        "Error Closing File: " + DosErrorText(DOS_OK) + " " + IoErrorText(ioCode) + ". Press ESCAPE";
    do {
        ShowError(console, message);
        ReadKeyCode(console, key);
    } while (key != KEY_ESCAPE);
}
