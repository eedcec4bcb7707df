// The list file: asks for its name, confirms replacing an existing file and
// points the output stream at it; afterwards closes it and points the stream
// back at the console.
#pragma once

#include <string>

#include "files/file_result.h"
#include "files/name_field.h"
#include "platform/console/keys.h"
#include "platform/console/screen.h"
#include "platform/host/output_stream.h"

// Done: the file is open, the stream points at it and name is its name.
// GaveUp: the user gave up, or the listing failed; the stream is on the
// console.  A failure to find or create the file is shown, and the dialog
// asks again.
DialogOutcome ListFileDialog(Console& console, OutputStream& stream, std::string& name);

// Closes the file and returns the stream to the console in every case; a
// failure to close is "Error Closing File: " with its I/O text.
FileResult CloseListFile(OutputStream& stream);

// A write that failed during the listing, whose result a row has already
// taken: "Error Closing File: " with its I/O text, as the close would have
// said it.  The file keeps what was written before the failure.
FileResult ListFileWriteFailure(int16_t ioCode);
