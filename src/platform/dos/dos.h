// The host's stand-ins for the DOS services qz was written against: the
// directory search with its DOS codes, text files with I/O result codes, the
// standard output text stream that a listing points at the console, a list
// file or the printer, and the date and time.
//
// Codes follow the DOS and file-layer tables (files/error_texts.h gives their
// words): 0 is success everywhere.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/screen.h"

// Every line that qz writes to a file or the printer ends in CR LF.
constexpr std::string_view DOS_LINE_END = "\r\n";

// DOS codes of the directory search.
constexpr int16_t DOS_OK = 0;
constexpr int16_t DOS_FILE_NOT_FOUND = 2;
constexpr int16_t DOS_PATH_NOT_FOUND = 3;
constexpr int16_t DOS_TOO_MANY_FILES = 4;
constexpr int16_t DOS_ACCESS_DENIED = 5;
constexpr int16_t DOS_NOT_ENOUGH_MEMORY = 8;
constexpr int16_t DOS_NO_MORE_FILES = 18;

// I/O result codes.  Failures the host reports for open, create and close
// arrive as the DOS numbers above (2, 3, 4, 5, ...); these are the file
// layer's own and the device errors.  The host's errors map as follows:
// ENOENT 2, or 3 when the directory before the file name is missing;
// ENOTDIR, ENAMETOOLONG, ELOOP 3; EMFILE, ENFILE 4; EACCES, EPERM, EISDIR,
// ETXTBSY 5; ENOMEM 8; EROFS 150 (the disc is write-protected); ENOSPC,
// EDQUOT, EFBIG 101; EIO 100 when reading, 101 when writing.  Reading a file
// open for writing gives 104, writing one open for reading 105, and either on
// a file that is not open 103.
constexpr int16_t IO_OK = 0;
constexpr int16_t IO_DISK_READ_ERROR = 100;
constexpr int16_t IO_DISK_WRITE_ERROR = 101;  // a full disc
constexpr int16_t IO_FILE_NOT_ASSIGNED = 102;
constexpr int16_t IO_FILE_NOT_OPEN = 103;
constexpr int16_t IO_NOT_OPEN_FOR_INPUT = 104;
constexpr int16_t IO_NOT_OPEN_FOR_OUTPUT = 105;
constexpr int16_t IO_WRITE_PROTECTED = 150;
constexpr int16_t IO_DRIVE_NOT_READY = 152;
constexpr int16_t IO_DEVICE_WRITE_FAULT = 160;

// ---- Directory search ----------------------------------------------------

// The matches of one search, found at DosFindFirst and handed out in name
// order.  The pattern's last component may hold "*" and "?"; names match
// without regard to case, and each keeps its own spelling.  Only regular
// files that are not hidden (no leading ".") are found.
struct DirectorySearch {
    std::vector<std::string> names;
    std::size_t next = 0;
};

// DOS_OK with the first name; DOS_NO_MORE_FILES when nothing matches; an
// error code (3 missing directory, 5 access refused, 4 too many open files,
// ...) when the directory cannot be read.  A pattern with a directory part
// searches that directory; the names returned carry no directory part.
int16_t DosFindFirst(std::string_view pattern, DirectorySearch& search, std::string& name);
int16_t DosFindNext(DirectorySearch& search, std::string& name);

// For a pattern without wildcards (the lookup of one typed name) a file
// spelled exactly as typed comes first, so that of FILTER.CKT and filter.ckt
// side by side the one named is taken; the others follow in name order.
//
// Where a matched name lives: the pattern's directory part (if any) before
// the name found.
std::string DosPathInSearch(std::string_view pattern, std::string_view name);

// The lookup of one typed name: the file in the name's directory whose name
// equals the last component without regard to case.  "*" and "?" are plain
// characters here, and hidden files count, so a name names exactly one
// file; of several spellings the exact one wins.  DOS_OK with `path` (the
// directory part as typed, then the spelling found); DOS_NO_MORE_FILES when
// nothing but a directory or a dangling link has the name (a device such
// as /dev/null counts as a file here);
// the search's error codes when the directory cannot be read.
int16_t DosFindFile(std::string_view name, std::string& path);

// ---- Names -----------------------------------------------------------------

// File names on the host are UTF-8; the screen shows code page 437.  A
// character that code page 437 lacks is shown as "?" (and `exact` is then
// false: the text shown cannot name the file).
std::string DosNameToScreen(std::string_view hostName, bool& exact);
std::string DosNameToScreen(std::string_view hostName);
std::string DosNameFromScreen(std::string_view screenName);

// ---- Files ---------------------------------------------------------------

struct DosFile {
    std::FILE* handle = nullptr;
    bool writing = false;  // created for writing, not opened for reading
    // A replacement in the making: the temporary file written, and the file
    // it is renamed over at the commit.
    std::string temporaryPath;
    std::string replacedPath;
};

// A name that is not a regular file once links are followed (a directory,
// a device, a FIFO) is refused with DOS_ACCESS_DENIED; the open never waits.
int16_t DosOpenRead(DosFile& file, std::string_view name);
// Why DosOpenRead cannot read the named file, in the host's own words ("No
// such file or directory", "Is a directory", "Not a regular file"); empty
// when it can.  For messages that speak the system's language.
std::string HostReadFailure(std::string_view name);
int16_t DosReadByte(DosFile& file, int& byte);            // byte is -1 at the end of the file
int16_t DosCreate(DosFile& file, std::string_view name);  // create or truncate
int16_t DosWrite(DosFile& file, std::string_view bytes);
int16_t DosClose(DosFile& file);  // flushes; harmless on a closed file

// Up to `size` bytes into `buffer`; `count` 0 at the end of the file.
int16_t DosRead(DosFile& file, char* buffer, std::size_t size, std::size_t& count);

// A new file only: an existing name, a link (even a dangling one) included,
// is refused with DOS_ACCESS_DENIED, so nothing is written through a link.
int16_t DosCreateNew(DosFile& file, std::string_view name);

// Replacing a file whole: the bytes go to a new temporary file beside it, and
// only DosCommitReplacement, once everything is written, flushed and on the
// disc, renames it over the file, keeping the old file's permission bits.  A
// name that is a link to a file replaces that file; a dangling link is itself
// replaced.  On any failure (and with DosAbandonReplacement) the temporary
// file is removed and the old file stays as it was.
int16_t DosCreateReplacement(DosFile& file, std::string_view name);
int16_t DosCommitReplacement(DosFile& file);
void DosAbandonReplacement(DosFile& file);

// ---- Date and time -------------------------------------------------------

struct DosDateTime {
    int16_t year = 0;
    int16_t month = 0;
    int16_t day = 0;
    int16_t hour = 0;
    int16_t minute = 0;
};

DosDateTime DosGetDateTime();  // the local clock

// ---- The standard output text stream ------------------------------------

// A spooler that takes nothing for this long fails the write; one that has
// not exited this long after its input was closed fails the close.
constexpr int PRINTER_WRITE_WAIT_MS = 5000;
constexpr int PRINTER_CLOSE_WAIT_MS = 10000;

// LIST_FILE rather than FILE, which would shadow the C library's FILE.
enum class StreamTarget : uint8_t { Console, ListFile, Printer };

// Like a DOS text stream: an I/O result that stays set (and
// makes later writes do nothing) until StreamIoResult reads it.  Line ends
// are CR LF on a file or the printer and a line break on the console.
struct OutputStream {
    StreamTarget target = StreamTarget::Console;
    std::string assignedName;  // the file assigned, for StreamRewrite
    DosFile file{};
    int printerPid = -1;        // the spooler process while the printer is open
    int printerFd = -1;         // its standard input
    bool printerStuck = false;  // a write gave up on it; it is offered nothing more
    // How long a write waits for a spooler that takes nothing, and closing
    // for the spooler to exit; tests make them short.
    int printerWriteWaitMs = PRINTER_WRITE_WAIT_MS;
    int printerCloseWaitMs = PRINTER_CLOSE_WAIT_MS;
    int16_t ioResult = IO_OK;
};

void StreamInit(OutputStream& stream);         // on the console
int16_t StreamIoResult(OutputStream& stream);  // returns the pending code and clears it

// Both do nothing while a result is pending, as a DOS text stream did: an
// error during the header shows up when the first row reads the result.
void StreamWrite(OutputStream& stream, Console& console, std::string_view text);
void StreamWriteLineEnd(OutputStream& stream, Console& console);

// File: assign a name (no disc access yet), then create or truncate it.
void StreamAssignFile(OutputStream& stream, std::string_view name);
void StreamRewrite(OutputStream& stream);
void StreamRewriteNew(OutputStream& stream);  // as DosCreateNew: no existing name, no link

// Printer: the listing is piped into the system's print spooler, the `lp`
// command found on PATH, started without a shell and with no user text on
// its command line; its own output goes to /dev/null, never to the screen.
// A spooler that cannot start (none on PATH) gives IO_DRIVE_NOT_READY; one
// that stops reading, or that exits with failure, IO_DEVICE_WRITE_FAULT.
// A write waits at most printerWriteWaitMs for a spooler that takes nothing,
// and less when an Escape is typed meanwhile (the Escape stays waiting); the
// write then fails with IO_DEVICE_WRITE_FAULT, and so do all later ones.
// Closing waits at most printerCloseWaitMs for the spooler to exit (not at
// all for one a write gave up on), and less when given the console and an
// Escape is typed meanwhile (that Escape and the keys before it are taken,
// so that the failure's message waits for a new one), then ends it and its
// process group: IO_DEVICE_WRITE_FAULT.  The spooler is always reaped.
void StreamOpenPrinter(OutputStream& stream);

// Closes a file or the printer (waiting for the spooler); the result, if not
// 0 and no other result is pending, is left pending.  Closing the console
// does nothing.  A closed file or printer takes no more text: writes then
// give IO_FILE_NOT_OPEN until the stream is reassigned.
// StreamAssignConsole closes whatever is still open (ignoring the result of
// that) and leaves a pending result pending.
void StreamClose(OutputStream& stream);
void StreamClose(OutputStream& stream, Console& console);  // the printer's wait ends on Escape
void StreamAssignConsole(OutputStream& stream);
