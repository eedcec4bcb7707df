// The picture's dialog.  The bytes are ready before it opens, so a failure
// can only be the file's: it is said and the name stays in the field to be
// edited, as in the list-file dialog.
#include "files/picture_file.h"

#include <cstdio>

#include "files/file_result.h"
#include "files/name_field.h"
#include "platform/host/host_files.h"
#include "platform/host/result_codes.h"

namespace {

// A new file only where nothing stands at the name, so that no dangling link
// is followed; a file that exists is replaced through a temporary file, the
// old one kept whole should anything fail.
FileResult WritePicture(const std::string& path, bool replacing, std::string_view bytes) {
    HostFile file;
    int16_t ioCode = replacing ? HostCreateReplacement(file, path) : HostCreateNew(file, path);
    if (ioCode != IO_OK) return FileFailure(FileOperation::OpenListFile, FileOutcome::OpenFailed, DOS_OK, ioCode);
    ioCode = HostWrite(file, bytes);
    const bool written = ioCode == IO_OK;
    if (written) ioCode = replacing ? HostCommitReplacement(file) : HostClose(file);
    if (ioCode == IO_OK) return FileResult{};
    if (replacing) {
        HostAbandonReplacement(file);
    } else {
        // Whole or nothing: the file begun here goes again, so that no
        // picture cut short stands under the name.
        HostClose(file);
        std::remove(path.c_str());
    }
    return FileFailure(FileOperation::Save, written ? FileOutcome::CloseFailed : FileOutcome::WriteFailed, DOS_OK,
                       ioCode);
}

// Writes the picture, its failure shown; true when it is in the file.
bool Written(Console& console, const std::string& path, bool replacing, std::string_view bytes) {
    const FileResult written = WritePicture(path, replacing, bytes);
    if (FileFailed(written)) ShowError(console, written.text);
    return !FileFailed(written);
}

}  // namespace

std::string ProposedPictureName(std::string_view circuitName) {
    const std::size_t slash = circuitName.rfind('/');
    const std::size_t base = slash == std::string_view::npos ? 0 : slash + 1;
    const std::size_t dot = circuitName.find('.', base);
    std::string name(circuitName.substr(0, dot));
    // Nothing before the extension would give a hidden file no listing shows.
    if (name.size() == base) name.append(UNNAMED_PICTURE);
    name.append(PICTURE_EXTENSION);
    return name;
}

DialogOutcome SavePictureDialog(Console& console, std::string& name, std::string_view bytes) {
    NameField field;
    if (!OpenNameDialog(console, "SAVE PLOT TO DISC FILE", "*.PNG", field, name)) return DialogOutcome::GaveUp;
    OutputName chosen;
    while (ChooseOutputName(console, field, PICTURE_EXTENSION, chosen, true)) {
        if (Written(console, chosen.path, chosen.replacing, bytes)) {
            name = chosen.name;
            return DialogOutcome::Done;
        }
        if (chosen.replacing) RedrawNameRow(console, field);
    }
    return DialogOutcome::GaveUp;
}
