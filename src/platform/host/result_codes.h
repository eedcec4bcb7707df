// The result codes of the host's stand-ins for the DOS services qz was
// written against: the DOS codes of the directory search and the I/O result
// codes of files and devices.  files/error_texts.h gives their words; 0 is
// success everywhere.
#pragma once

#include <cstdint>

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
