// Files written from a signal handler, when the program is ended from
// outside: async-signal-safe calls only, no allocation.
#pragma once

#include <cstddef>

// Creates the first of NAME, NAME.1, NAME.2 ... (up to NAME.9999) that does
// not exist yet, never opening a file that does nor following a link, with
// the permission bits `mode` (the user's mask taken off), and writes
// `bytes` to it and to the disc.  The name used comes back in `written`
// (NUL-terminated; empty on failure, when a file begun is removed again).
bool HostCreateRescueFile(const char* name, const char* bytes, std::size_t length, unsigned mode, char* written,
                          std::size_t capacity);
