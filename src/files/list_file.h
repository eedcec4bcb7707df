// The list file: asks for its name, confirms replacing an existing file and
// points the output stream at it; afterwards closes it and points the stream
// back at the console.
#pragma once

#include <string>

#include "platform/console/screen.h"
#include "platform/dos/output_stream.h"
#include "ui/console_helpers.h"

// key 13 with failed false: the file is open and the stream points at it.
// key 27: the user gave up or the listing failed; the stream is on the console.
void ListFileDialog(Console& console, OutputStream& stream, std::string& name, KeyCode& key, bool& failed);

// Closes the file, returns the stream to the console in every case, and
// reports a failure to close until Escape (failed true, name emptied, key 27).
void CloseListFile(Console& console, OutputStream& stream, std::string& name, KeyCode& key, bool& failed);

// A write that failed during the listing, whose result a row has already
// taken: "Error Closing File: " with its I/O text until Escape (key 27).
// The file keeps what was written before the failure.
void ReportListFileWriteFailure(Console& console, int16_t ioCode, KeyCode& key);
