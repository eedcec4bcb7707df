// The file name prompt that the three file dialogs share: "Please Enter File
// Name : " on row 9 from column 9, a field of 30 positions from column 34
// with the dialog's own insert mode, the default extension, the question
// " Replace Y/N : ", and the way between the host's UTF-8 names and the
// code page 437 text the field shows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console/keys.h"
#include "platform/console/screen.h"

enum class ReplaceAnswer : uint8_t { Yes, No, Escape };

// How a file dialog ended.
enum class DialogOutcome : uint8_t {
    GaveUp,      // Escape, or the directory could not be listed: nothing read or written
    Done,        // the file was read, written or opened
    ReadFailed,  // the load only: the file was found and could not be read
};

// The key a dialog ended on, as the menu keeps it: Escape when the user gave
// up, Return when a file was found.
inline KeyCode DialogKey(DialogOutcome outcome) { return outcome == DialogOutcome::GaveUp ? KEY_ESCAPE : KEY_ENTER; }

// `extension` appended when the last part of the path has no ".", so
// "v1.0/RC" and "./RC" get one as "RC" does.
void AppendDefaultExtension(std::string& name, std::string_view extension);

struct NameField {
    std::string shown;  // the field's text, code page 437
    int16_t position = 1;
    bool insertMode = true;   // the dialog's own, starting on
    std::string offeredHost;  // the host name offered, which the field may not show exactly
    std::string offeredShown;
};

// Clears the screen with the title, lists the directory for `pattern`, and
// writes the prompt followed by the offered name; false when the listing
// failed, after its message was shown until Escape (the caller then returns
// with Escape).
bool OpenNameDialog(Console& console, std::string_view title, std::string_view pattern, NameField& field,
                    std::string_view offeredHost);

// Whether a typed name names no file: empty, blanks only, or a directory
// with no name after its last "/" ("/", "sub/").  With the extension
// appended it would be a hidden file no listing shows.
bool NamesNoFile(std::string_view name);

// Edits until Return or Escape; on Return a name that names no file keeps
// the field open.  A name longer than the field's 30 cells scrolls within
// them.  Returns the key.
KeyCode EditName(Console& console, NameField& field);

// After Return: the cursor after the name, the extension appended and shown
// where needed, the position after the name.
void CompleteName(Console& console, NameField& field, std::string_view extension);

// The name as the host spells it.  An offered name shown with "?" for a
// character the screen lacks is used as it was, unless the user changed it.
std::string HostName(const NameField& field);

// " Replace Y/N : " after the name, or further left over the end of a long
// name, so that the prompt and its answer never wrap; lower-case answers
// count, the letter is echoed in upper case (not on Escape).
ReplaceAnswer AskReplace(Console& console, const NameField& field);
// The prompt row drawn again as the field left it: the prompt, the name, the
// rest of the row blank, the cursor at the field position (after "N", or a
// "Y" that failed).
void RedrawNameRow(Console& console, const NameField& field);

// Where an output dialog writes: the name as typed (the host's spelling) and
// the file it names, an existing one under another spelling of the name
// included, with whether that file is replaced.
struct OutputName {
    std::string name;
    std::string path;
    bool replacing = false;
};

// The output dialogs' round of the prompt: edits the name until it names a
// new file, or an existing one the user answered Y to replace (true, with
// `chosen`); a name whose directory cannot be searched is said and edited
// again, and after N the row is drawn again for editing.  False when the
// user gave up: Escape in the field or at the question.  A name never
// matches as a pattern.  With `refuseUnwritable`, a name of a kind no
// output is written to (a FIFO, a socket) is refused as its open would
// refuse it, before the question.
bool ChooseOutputName(Console& console, NameField& field, std::string_view extension, OutputName& chosen,
                      bool refuseUnwritable = false);
