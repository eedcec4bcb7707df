// The file dialogs' name prompt.
#include "files/name_field.h"

#include <algorithm>
#include <cstdint>

#include "editor/line_editor.h"
#include "files/directory_listing.h"
#include "files/file_result.h"
#include "platform/host/host_files.h"
#include "platform/host/names.h"
#include "platform/host/result_codes.h"
#include "ui/console_helpers.h"

namespace {

constexpr int16_t PROMPT_COLUMN = 9;
constexpr int16_t PROMPT_ROW = 9;
constexpr int16_t LISTING_ROW = 11;
// The prompt's 25 characters start in column 9 and end in column 33, so the field begins in 34; a
// change to PROMPT or PROMPT_COLUMN has to move it as well.
constexpr int16_t FIELD_COLUMN = 34;  // just after the prompt
// A name keeps to the field's cells, scrolling within them when it is longer.
constexpr FieldView NAME_VIEW{FIELD_COLUMN, PROMPT_ROW, FILE_NAME_FIELD_LENGTH};
constexpr std::string_view PROMPT = "Please Enter File Name : ";
constexpr std::string_view REPLACE_PROMPT = " Replace Y/N : ";
// The question's 15 characters and one cell for the echoed letter.
constexpr int16_t REPLACE_PROMPT_AND_ANSWER = 16;

// The field position just after a name.
int16_t PositionAfter(const std::string& name) {
    // Positions count from 1: an empty name gives 1, "RC" gives 3. The limit is applied before the
    // cast, so a very long name cannot turn negative.
    return static_cast<int16_t>(std::min<std::size_t>(name.size() + 1, INT16_MAX));
}

}  // namespace

void AppendDefaultExtension(std::string& name, std::string_view extension) {
    // Without a slash the whole name is searched. A "." at the end counts too, so "RC." is left as
    // typed.
    const std::size_t slash = name.rfind('/');
    const std::size_t lastPart = slash == std::string::npos ? 0 : slash + 1;
    if (name.find('.', lastPart) == std::string::npos) name.append(extension);
}

bool OpenNameDialog(Console& console, std::string_view title, std::string_view pattern, NameField& field,
                    std::string_view offeredHost) {
    ShowTitle(console, title);
    ConsoleGotoXY(console, PROMPT_COLUMN, LISTING_ROW);
    const FileResult listed = ListDirectory(console, pattern);
    if (FileFailed(listed)) {
        KeyCode key = KEY_NONE;
        ShowErrorUntilEscape(console, listed.text + ". Press ESCAPE", key);
        return false;
    }
    // The field is reset only once the listing has succeeded, and before offeredHost is read, so
    // that view must not point into the field itself.
    field = NameField{};
    field.offeredHost = std::string(offeredHost);
    // Both spellings are kept so that HostName can tell later whether the text still begins with
    // what was offered.
    field.offeredShown = HostNameToScreen(offeredHost);
    field.shown = field.offeredShown;
    ConsoleGotoXY(console, PROMPT_COLUMN, PROMPT_ROW);
    ConsoleWrite(console, PROMPT);
    // The cursor after the name; a name longer than the field shows its end.
    field.position = PositionAfter(field.shown);
    DrawFieldView(console, field.shown, NAME_VIEW, field.position);
    return true;
}

bool NamesNoFile(std::string_view name) {
    const std::size_t slash = name.rfind('/');
    const std::string_view lastPart = slash == std::string_view::npos ? name : name.substr(slash + 1);
    return lastPart.find_first_not_of(' ') == std::string_view::npos;
}

KeyCode EditName(Console& console, NameField& field) {
    KeyCode key = KEY_NONE;
    // A key that ends the edit but is neither Escape nor an accepted Return starts it again, going
    // on with the text, position and insert mode held in the field.
    for (;;) {
        EditFieldInView(console, field.shown, NAME_VIEW, FILE_NAME_FIELD_LENGTH, field.position, key, field.insertMode);
        if (key == KEY_ESCAPE) return key;
        if (key == KEY_ENTER && !NamesNoFile(field.shown)) return key;
    }
}

// Comes after EditName has accepted the name, since "sub/" would otherwise become "sub/.TXT".
// After an "N" it runs again on the same text, finds the "." and appends nothing.
void CompleteName(Console& console, NameField& field, std::string_view extension) {
    AppendDefaultExtension(field.shown, extension);
    field.position = PositionAfter(field.shown);
    DrawFieldView(console, field.shown, NAME_VIEW, field.position);
}

std::string HostName(const NameField& field) {
    // Offered "RC" and now showing "RC.TXT", the host's spelling of "RC" is kept and only ".TXT"
    // is converted. A change within the offered part fails this test, and the whole text is
    // converted.
    if (!field.offeredHost.empty() && field.shown.starts_with(field.offeredShown)) {
        // The offered name, perhaps with the extension appended.
        return field.offeredHost + HostNameFromScreen(std::string_view(field.shown).substr(field.offeredShown.size()));
    }
    return HostNameFromScreen(field.shown);
}

void RedrawNameRow(Console& console, const NameField& field) {
    ConsoleGotoXY(console, PROMPT_COLUMN, PROMPT_ROW);
    ConsoleClearEol(console);
    ConsoleWrite(console, PROMPT);
    DrawFieldView(console, field.shown, NAME_VIEW, field.position);
}

// The prompt follows the name where the row has room for it and its answer;
// after a long name it stands over the name's end rather than wrap onto the
// listing below.
ReplaceAnswer AskReplace(Console& console, const NameField& field) {
    // A name that scrolls covers no more than the field's own cells.
    const auto shown = std::min(field.shown.size(), static_cast<std::size_t>(FILE_NAME_FIELD_LENGTH));
    const auto afterName = static_cast<int16_t>(FIELD_COLUMN + shown);
    // The furthest start leaves exactly 16 cells up to the end of the row; a two-letter name puts
    // the question in column 36.
    const auto column = std::min(afterName, static_cast<int16_t>(SCREEN_COLUMNS - REPLACE_PROMPT_AND_ANSWER + 1));
    ConsoleGotoXY(console, column, PROMPT_ROW);
    ConsoleWrite(console, REPLACE_PROMPT);
    for (;;) {
        char ch = 0;
        KeyCode key = KEY_NONE;
        ReadKeyChar(console, ch, key);
        if (key == KEY_ESCAPE) return ReplaceAnswer::Escape;
        if (key != KEY_NONE) continue;
        const char letter = (ch == 'y' || ch == 'n') ? static_cast<char>(ch - 'a' + 'A') : ch;
        if (letter == 'Y' || letter == 'N') {
            ConsoleWriteChar(console, static_cast<uint8_t>(letter));
            return letter == 'Y' ? ReplaceAnswer::Yes : ReplaceAnswer::No;
        }
    }
}

// `chosen` is filled in along the way, so it holds a choice only when true is returned.
bool ChooseOutputName(Console& console, NameField& field, std::string_view extension, OutputName& chosen,
                      bool refuseUnwritable) {
    for (;;) {
        if (EditName(console, field) != KEY_ENTER) return false;
        CompleteName(console, field, extension);
        chosen.name = HostName(field);
        const FileResult found = FindNamedFile(FileOperation::OpenListFile, chosen.name, chosen.path);
        // FileFailed counts NotFound as a failure too, so it is tested first: here it is the good
        // case, a new file.
        if (found.outcome == FileOutcome::NotFound) {
            chosen.path = chosen.name;
            chosen.replacing = false;
            return true;
        }
        if (FileFailed(found)) {
            ShowError(console, found.text);
            continue;
        }
        if (refuseUnwritable && !HostWriteFailure(chosen.path).empty()) {
            ShowError(
                console,
                FileFailure(FileOperation::OpenListFile, FileOutcome::OpenFailed, DOS_OK, DOS_ACCESS_DENIED).text);
            continue;
        }
        const ReplaceAnswer answer = AskReplace(console, field);
        if (answer == ReplaceAnswer::Escape) return false;
        if (answer == ReplaceAnswer::Yes) {
            chosen.replacing = true;
            return true;
        }
        // Wipes the question and the "N"; the extension added by CompleteName stays in the text to
        // be edited.
        RedrawNameRow(console, field);
    }
}
