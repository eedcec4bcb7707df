// The load and save dialogs.  Both look the typed name up first: a load
// needs the file to exist, and a save over an existing file asks before it
// replaces it.  The file found under another spelling of the name is the
// one read or replaced.
#include "files/circuit_dialogs.h"

#include "files/circuit_file.h"
#include "files/error_texts.h"
#include "files/name_field.h"
#include "platform/dos/directory_search.h"
#include "ui/console_helpers.h"

namespace {

constexpr std::string_view CIRCUIT_PATTERN = "*.CKT";

}  // namespace

void LoadCircuitDialog(Console& console, std::string& fileName, CircuitText& text, KeyCode& key) {
    NameField field;
    if (!OpenNameDialog(console, "DISC FILE LOAD", CIRCUIT_PATTERN, field, "")) {
        key = KEY_ESCAPE;
        return;
    }
    std::string name;
    std::string path;
    for (;;) {
        key = EditName(console, field, true);
        if (key == KEY_ESCAPE) return;
        CompleteName(console, field, CIRCUIT_EXTENSION);
        name = HostName(field);
        const int16_t code = DosFindFile(name, path);
        if (code == DOS_OK) break;
        ShowError(console, DiscFailureText("File Load Failed: ", code, IO_OK));
    }
    // A file that cannot be read leaves the circuit in memory as it was; the
    // name goes, since the circuit is no longer known to match any file.
    bool failed = false;
    CircuitReadReport report;
    LoadCircuitFile(console, path, text, failed, report);
    if (failed) {
        fileName.clear();
        return;
    }
    fileName = name;
    ShowReadWarnings(console, report);
}

void SaveCircuitDialog(Console& console, std::string& fileName, const CircuitText& text, KeyCode& key) {
    NameField field;
    if (!OpenNameDialog(console, "DISC FILE SAVE", CIRCUIT_PATTERN, field, fileName)) {
        key = KEY_ESCAPE;
        return;
    }
    std::string name;
    bool failed = false;
    do {
        key = EditName(console, field, true);
        if (key == KEY_ESCAPE) break;
        CompleteName(console, field, CIRCUIT_EXTENSION);
        name = HostName(field);
        std::string path;
        const int16_t code = DosFindFile(name, path);
        if (code == DOS_NO_MORE_FILES) {
            WriteCircuitFile(console, name, text, failed);
        } else if (code == DOS_OK) {
            const ReplaceAnswer answer = AskReplace(console);
            if (answer == ReplaceAnswer::Escape) {
                key = KEY_ESCAPE;
                break;
            }
            failed = answer == ReplaceAnswer::No;
            if (!failed) WriteCircuitFile(console, path, text, failed);
            if (failed) EraseReplacePrompt(console);
            key = KEY_ENTER;
        } else {
            failed = true;
            ShowError(console, DiscFailureText("File Save Failed: ", code, IO_OK));
        }
    } while (failed);
    if (key == KEY_ENTER) fileName = name;
}
