// The list of matching files that each file dialog shows before it asks for
// a name: a yellow header at the cursor and the names in a grid of 15-column
// cells, at most 11 rows.  Names come in the directory search's order (by
// name); one longer than 14 characters is shown as its first 13 and "~", so
// that a blank still stands before it.
#pragma once

#include <cstdint>
#include <string_view>

#include "files/file_result.h"
#include "platform/console/screen.h"

constexpr int16_t DIRECTORY_COLUMN_WIDTH = 15;
constexpr int16_t DIRECTORY_ROWS = 11;

// A search that fails ("Directory Search Failed: " + the DOS text) ends the
// listing after the header: the caller shows the failure, and the grid's
// rows stay blank.
FileResult ListDirectory(Console& console, std::string_view pattern);
