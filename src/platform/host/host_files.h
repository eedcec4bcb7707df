// Text files with I/O result codes (result_codes.h), as the DOS file layer
// gave them: open, read, create, write, close, and the replacement of a file
// whole.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/host/result_codes.h"

// Every line that qz writes to a file or the printer ends in CR LF.
constexpr std::string_view DOS_LINE_END = "\r\n";

struct HostFile {
    std::FILE* handle = nullptr;
    bool writing = false;  // created for writing, not opened for reading
    // A replacement in the making: the temporary file written, and the file
    // it is renamed over at the commit.
    std::string temporaryPath;
    std::string replacedPath;
    // A replacement written in place (the directory refused the temporary
    // file): the old bytes, put back if the write fails.
    bool inPlace = false;
    std::string oldBytes;
    // The host's error number of the last failure of a replacement or a
    // write, for messages in the host's words (0: none known).
    int hostError = 0;
};

// A name that is not a regular file once links are followed (a directory,
// a device, a FIFO) is refused with DOS_ACCESS_DENIED; the open never waits.
int16_t HostOpenRead(HostFile& file, std::string_view name);
// Why HostOpenRead cannot read the named file, in the host's own words ("No
// such file or directory", "Is a directory", "Not a regular file"); empty
// when it can.  For messages that speak the system's language.
std::string HostReadFailure(std::string_view name);
// For a name given on a command line, read as given: a regular file, a FIFO
// (a pipe, <(...)) or a character device (/dev/stdin on a terminal), and
// "-" standard input.  A directory and every other kind are refused with
// DOS_ACCESS_DENIED.  As cat does, a FIFO's open waits for its writer.
int16_t HostOpenStream(HostFile& file, std::string_view name);
// Why HostOpenStream cannot read the named file, in the host's own words;
// empty when it can.
std::string HostStreamFailure(std::string_view name);
// Whether the name names something, a link followed (a dangling link names
// nothing).
bool HostNameExists(std::string_view name);
// Whether both names name the same file, links followed; false when either
// names nothing.
bool HostSameFile(std::string_view first, std::string_view second);
// Create or truncate a regular file, or open a character device; any other
// kind of name (a FIFO, with a reader or without, a socket, a block device)
// is refused with DOS_ACCESS_DENIED, and the open never waits.
int16_t HostCreate(HostFile& file, std::string_view name);
// Why HostCreate refuses the kind of the named file, in the host's own words;
// empty when it is a kind HostCreate writes (or there is nothing there).
std::string HostWriteFailure(std::string_view name);
int16_t HostWrite(HostFile& file, std::string_view bytes);
int16_t HostClose(HostFile& file);  // flushes; harmless on a closed file

// Up to `size` bytes into `buffer`; `count` 0 at the end of the file.
int16_t HostRead(HostFile& file, char* buffer, std::size_t size, std::size_t& count);

// A new file only: an existing name, a link (even a dangling one) included,
// is refused with DOS_ACCESS_DENIED, so nothing is written through a link.
int16_t HostCreateNew(HostFile& file, std::string_view name);

// Replacing a file whole: the bytes go to a new temporary file beside it, and
// only HostCommitReplacement, once everything is written, flushed and on the
// disc, renames it over the file, keeping the old file's permission bits.  A
// name that is a link to a file replaces that file; a dangling link is itself
// replaced.  On any failure (and with HostAbandonReplacement) the temporary
// file is removed and the old file stays as it was.  Where the directory
// refuses the temporary file but the file itself may be written, it is
// written in place, as an editor does, after its old bytes are read; a
// failure (or the abandon) puts them back.  In place keeps the file's hard
// links, the rename breaks them.  A character device is written in place;
// any other name that is not a regular file is refused (HostCreate).
int16_t HostCreateReplacement(HostFile& file, std::string_view name);
int16_t HostCommitReplacement(HostFile& file);
void HostAbandonReplacement(HostFile& file);

// The whole of `bytes` as the named file's new content, by the replacement
// above; false with the reason in the host's words ("No space left on
// device"), the old file kept byte for byte.
bool HostReplaceFile(std::string_view name, std::string_view bytes, std::string& reason);

// All `length` bytes to the descriptor, through interrupted and partial
// writes; false when a write fails.  Async-signal-safe, so the rescue files
// written from a signal handler use it too.
bool HostWriteAll(int fd, const char* bytes, std::size_t length);

// From now on a write to a pipe that nobody reads fails (EPIPE) instead of
// ending the program by SIGPIPE, so that the failure is told and ends it
// with status 1: for the commands that write to standard output.
void HostClosedPipesFailWrites();
