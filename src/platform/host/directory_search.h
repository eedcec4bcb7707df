// The DOS directory search on a host directory: the matches of a pattern in
// name order, and the lookup of one typed name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/result_codes.h"

// The matches of one search, found at HostFindFirst and handed out in name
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
// For a pattern without wildcards a file spelled exactly as the pattern
// comes first, so that of FILTER.CKT and filter.ckt side by side the one
// named is taken; the others follow in name order.
int16_t HostFindFirst(std::string_view pattern, DirectorySearch& search, std::string& name);
int16_t HostFindNext(DirectorySearch& search, std::string& name);

// The lookup of one typed name: the file in the name's directory whose name
// equals the last component without regard to case.  "*" and "?" are plain
// characters here, and hidden files count, so a name names exactly one
// file; of several spellings the exact one wins.  DOS_OK with `path` (the
// directory part as typed, then the spelling found); DOS_NO_MORE_FILES when
// nothing but a directory or a dangling link has the name (a device such
// as /dev/null counts as a file here);
// the search's error codes when the directory cannot be read.
int16_t HostFindFile(std::string_view name, std::string& path);
