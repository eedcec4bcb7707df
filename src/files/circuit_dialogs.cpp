// The load and save dialogs.  Both look the typed name up first: a load
// needs the file to exist, and a save over an existing file asks before it
// replaces it.  The file found under another spelling of the name is the
// one read or replaced.
#include "files/circuit_dialogs.h"

#include "files/file_result.h"
#include "files/name_field.h"
#include "ui/console_helpers.h"

namespace {

constexpr std::string_view READING_NOTE = "Reading File - Please Wait";

constexpr std::string_view CIRCUIT_PATTERN = "*.CKT";

// The file read step by step with an eye on the keys, "Reading File -
// Please Wait" on row 25 meanwhile: an Escape typed during the read stops
// it (false), changing nothing.
bool ReadWatched(Console& console, std::string_view path, CircuitText& text, CircuitReadReport& report,
                 FileResult& loaded) {
    ShowNote(console, READING_NOTE);
    ConsolePresent(console);
    CircuitRead read;
    loaded = BeginCircuitRead(read, path);
    bool stopped = false;
    while (!FileFailed(loaded) && !stopped && StepCircuitRead(read)) stopped = ConsoleEscapeWaiting(console);
    if (stopped) {
        AbandonCircuitRead(read);
    } else if (!FileFailed(loaded)) {
        loaded = EndCircuitRead(read, text, report);
    }
    ShowNote(console, "");
    return !stopped;
}

// The write, its failure shown; true when the file was written.
bool Saved(Console& console, std::string_view path, const CircuitText& text) {
    const FileResult written = WriteCircuitFile(path, text);
    if (FileFailed(written)) ShowError(console, written.text);
    return !FileFailed(written);
}

}  // namespace

DialogOutcome LoadCircuitDialog(Console& console, std::string& fileName, CircuitText& text) {
    NameField field;
    if (!OpenNameDialog(console, "DISC FILE LOAD", CIRCUIT_PATTERN, field, "")) return DialogOutcome::GaveUp;
    std::string name;
    std::string path;
    for (;;) {
        if (EditName(console, field) == KEY_ESCAPE) return DialogOutcome::GaveUp;
        CompleteName(console, field, CIRCUIT_EXTENSION);
        name = HostName(field);
        const FileResult found = FindNamedFile(FileOperation::Load, name, path);
        if (!FileFailed(found)) break;
        ShowError(console, found.text);
    }
    // A file that cannot be read leaves the circuit in memory as it was; the
    // name goes, since the circuit is no longer known to match any file.  A
    // read stopped with Escape (a huge file takes seconds) changes nothing.
    CircuitReadReport report;
    FileResult loaded;
    if (!ReadWatched(console, path, text, report, loaded)) {
        // The keys up to the Escape were typed while the file was read.
        TakeKeysThroughEscape(console);
        return DialogOutcome::GaveUp;
    }
    if (FileFailed(loaded)) {
        ShowError(console, loaded.text);
        fileName.clear();
        return DialogOutcome::ReadFailed;
    }
    fileName = name;
    ShowReadWarnings(console, report);
    return DialogOutcome::Done;
}

DialogOutcome SaveCircuitDialog(Console& console, std::string& fileName, const CircuitText& text) {
    NameField field;
    if (!OpenNameDialog(console, "DISC FILE SAVE", CIRCUIT_PATTERN, field, fileName)) return DialogOutcome::GaveUp;
    std::string name;
    bool failed = false;
    do {
        if (EditName(console, field) == KEY_ESCAPE) return DialogOutcome::GaveUp;
        CompleteName(console, field, CIRCUIT_EXTENSION);
        name = HostName(field);
        std::string path;
        const FileResult found = FindNamedFile(FileOperation::Save, name, path);
        if (found.outcome == FileOutcome::NotFound) {
            failed = !Saved(console, name, text);
        } else if (!FileFailed(found)) {
            const ReplaceAnswer answer = AskReplace(console, field);
            if (answer == ReplaceAnswer::Escape) return DialogOutcome::GaveUp;
            failed = answer == ReplaceAnswer::No || !Saved(console, path, text);
            if (failed) RedrawNameRow(console, field);
        } else {
            failed = true;
            ShowError(console, found.text);
        }
    } while (failed);
    fileName = name;
    return DialogOutcome::Done;
}

// ShowError leaves the key that dismisses a message unread, so the key is
// taken between the two warnings: otherwise the second would be dismissed
// by the first's key before anyone saw it.
void ShowReadWarnings(Console& console, const CircuitReadReport& report) {
    const bool cut = report.cutLineCount > 0;
    if (report.moreThanMaxLines) {
        ShowError(console, "Warning: File has more than 100 Lines; Saving it will Drop the Rest");
        if (cut) {
            KeyCode dismissed = KEY_NONE;
            ReadKeyCode(console, dismissed);
        }
    }
    if (cut) ShowError(console, "Warning: Lines longer than 79 Characters were Cut");
}
