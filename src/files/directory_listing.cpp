// The directory grid of the file dialogs.  DOS names had at most 12
// characters, so each name stood at least three blanks clear of the one
// before it; a longer host name is shortened to keep at least one blank and
// ends in "~" so that the shortening shows.
#include "files/directory_listing.h"

#include <string>

#include "platform/host/directory_search.h"
#include "platform/host/names.h"
#include "ui/console_helpers.h"

namespace {

constexpr std::size_t LONGEST_SHOWN_NAME = DIRECTORY_COLUMN_WIDTH - 1;

std::string GridCell(std::string_view name) {
    std::string shown(name);
    if (shown.size() > LONGEST_SHOWN_NAME) {
        shown.resize(LONGEST_SHOWN_NAME - 1);
        shown.push_back('~');
    }
    return std::string(DIRECTORY_COLUMN_WIDTH - shown.size(), ' ') + shown;
}

}  // namespace

FileResult ListDirectory(Console& console, std::string_view pattern) {
    const int16_t windowWidth = static_cast<int16_t>(console.windowRight - console.windowLeft + 1);
    const int16_t columns = static_cast<int16_t>(windowWidth / DIRECTORY_COLUMN_WIDTH);

    ConsoleSetForeground(console, COLOUR_YELLOW);
    ConsoleWrite(console, "Current Directory " + std::string(pattern) + ": ");
    ConsoleSetForeground(console, COLOUR_WHITE);

    DirectorySearch search;
    std::string name;
    int16_t code = HostFindFirst(pattern, search, name);
    if (code != DOS_OK && code != DOS_FILE_NOT_FOUND && code != DOS_NO_MORE_FILES) {
        return FileFailure(FileOperation::SearchDirectory, FileOutcome::SearchFailed, code, IO_OK);
    }
    ConsoleNewLine(console);
    ConsoleNewLine(console);

    int16_t column = 1;
    int16_t row = 1;
    while (code == DOS_OK && row <= DIRECTORY_ROWS) {
        ConsoleWrite(console, GridCell(HostNameToScreen(name)));
        ++column;
        code = HostFindNext(search, name);
        if (column > columns) {
            ConsoleNewLine(console);
            ++row;
            column = 1;
        }
    }
    if (code == DOS_OK) ShowNote(console, "There are More Files, but no more room for display");
    return FileResult{};
}
