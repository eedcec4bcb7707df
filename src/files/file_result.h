// What a file, directory, list file or printer operation did.  The
// operations return it instead of showing a message themselves: a screen
// shows the text on row 25 (ShowError, or ShowErrorUntilEscape with
// ". Press ESCAPE" where the screen asks for Escape), and a batch command
// prints it.  The text is composed once, where the failure is met, from the
// DOS and I/O texts of error_texts.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class FileOutcome : uint8_t {
    Done,          // everything asked for was done
    NotFound,      // no file has the name (the DOS code says which way)
    SearchFailed,  // the directory could not be read
    OpenFailed,    // the file could not be opened or created, or the printer not started
    ReadFailed,    // a read failed part way
    WriteFailed,   // a write failed part way (the printer: it took no more)
    CloseFailed,   // the last step failed: the close, the rename over the old file, the spooler's exit
};

// The operation, which gives the words that open the message.
enum class FileOperation : uint8_t {
    Load,             // "File Load Failed: " DOS text, I/O text
    Save,             // "File Save Failed: " DOS text, I/O text
    OpenListFile,     // "Error Opening File: " DOS text, I/O text
    CloseListFile,    // "Error Closing File: " I/O text (a failed write is told so too)
    Print,            // "Printer Error: " I/O text
    SearchDirectory,  // "Directory Search Failed: " DOS text
};

struct FileResult {
    FileOutcome outcome = FileOutcome::Done;
    int16_t dosCode = 0;  // the DOS code of a search or an open, 0 if none
    int16_t ioCode = 0;   // the I/O result code, 0 if none
    std::string text;     // the message to show; empty when done
};

inline bool FileFailed(const FileResult& result) { return result.outcome != FileOutcome::Done; }

// The failure with its message.  Either code may be 0, whose text is empty.
FileResult FileFailure(FileOperation operation, FileOutcome outcome, int16_t dosCode, int16_t ioCode);

// The lookup of a typed name that every file operation starts with
// (HostFindFile: exact but for case, no pattern): Done with `path`, the
// spelling found; NotFound when no file has the name; SearchFailed when the
// directory cannot be read.  The message is that of `operation`.
FileResult FindNamedFile(FileOperation operation, std::string_view name, std::string& path);
