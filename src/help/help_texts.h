// The texts of the help pages, row by row, in code page 437.  Kept apart
// from the drawing so that the table is one plain list to read and correct.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

struct HelpRow {
    int16_t row;            // screen row, 3 to 23
    uint8_t colour;         // 15 white or 14 yellow
    std::string_view text;  // at most 79 characters, written from column 1
};

struct HelpPage {
    std::string_view title;
    std::span<const HelpRow> rows;
};

// Page `page` (1 to HELP_PAGE_COUNT); the caller checks the range.
const HelpPage& HelpPageAt(int16_t page);
