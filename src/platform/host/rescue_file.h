// Files written from a signal handler, when the program is ended from
// outside: async-signal-safe calls only, no allocation.
#pragma once

#include <cstddef>
#include <string_view>

// Creates the first of NAME, NAME.1, NAME.2 ... (up to NAME.9999) that does
// not exist yet, never opening a file that does, and writes `bytes` to it
// and to the disc.  The name used comes back in `written` (NUL-terminated;
// empty on failure, when a file begun is removed again).
bool HostCreateRescueFile(const char* name, const char* bytes, std::size_t length, char* written, std::size_t capacity);

// Copies `text` into `to`, NUL-terminated and cut to capacity - 1
// characters, with the signals that end the program from outside (SIGHUP,
// SIGTERM) held back meanwhile, so that a handler that reads `to` never
// finds half a copy.
void HostCopyForSignalHandler(std::string_view text, char* to, std::size_t capacity);

// Writes the texts, one after the other, and a line end to standard error,
// where that is a terminal or a regular file; elsewhere (a pipe nobody may
// read, a closed descriptor) nothing.
void HostTellStandardError(const char* first, const char* second);
