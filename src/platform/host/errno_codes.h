// The one translation of the host's errno into the DOS and I/O codes of
// result_codes.h, for the directory search and the files.  Only platform/host
// uses it.
#pragma once

#include <cstdint>

// What failed: a directory opened or read for a search, which knows only
// DOS codes, or a file opened, read or written.
enum class HostOperation : uint8_t { Search, Open, Read, Write };

int16_t CodeFromErrno(int error, HostOperation operation);
