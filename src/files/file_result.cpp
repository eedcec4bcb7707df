// The messages of failed file operations, each composed as the screen that
// first showed it composed it: the disc operations give both texts, a blank
// between them, so that "File Load Failed: " + "" + " " + "I/O Error 2 " keeps
// its two blanks; the printer and the directory search give one text.
#include "files/file_result.h"

#include "files/error_texts.h"
#include "platform/host/directory_search.h"

FileResult FileFailure(FileOperation operation, FileOutcome outcome, int16_t dosCode, int16_t ioCode) {
    FileResult result;
    result.outcome = outcome;
    result.dosCode = dosCode;
    result.ioCode = ioCode;
    switch (operation) {
        case FileOperation::Load: result.text = DiscFailureText("File Load Failed: ", dosCode, ioCode); break;
        case FileOperation::Save: result.text = DiscFailureText("File Save Failed: ", dosCode, ioCode); break;
        case FileOperation::OpenListFile: result.text = DiscFailureText("Error Opening File: ", dosCode, ioCode); break;
        case FileOperation::CloseListFile:
            result.text = DiscFailureText("Error Closing File: ", dosCode, ioCode);
            break;
        case FileOperation::Print: result.text = "Printer Error: " + IoErrorText(ioCode); break;
        case FileOperation::SearchDirectory: result.text = "Directory Search Failed: " + DosErrorText(dosCode); break;
    }
    return result;
}

FileResult FindNamedFile(FileOperation operation, std::string_view name, std::string& path) {
    const int16_t code = HostFindFile(name, path);
    if (code == DOS_OK) return FileResult{};
    const FileOutcome outcome = code == DOS_NO_MORE_FILES ? FileOutcome::NotFound : FileOutcome::SearchFailed;
    return FileFailure(operation, outcome, code, IO_OK);
}
