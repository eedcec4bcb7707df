// Seeing the screen while it waits for a key.
//
// The in-memory console never blocks: ShowError draws its message, finds the
// next scripted key already waiting and clears row 25 again within the same
// call, so the message is gone before the test can look; and a prompt that
// keeps waiting never returns at all.  The probe runs the screen in a
// death-test child with the script used up and the console's allowance of
// reads past the script spent, so the child stops inside the first read or
// wait that finds no key; its abort handler then reports one row and the
// cursor as they stood.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/console/screen.h"

// The console reads this many times past its script before it aborts.
constexpr int32_t EXHAUSTED_READ_ALLOWANCE = 10000;
constexpr int PROBE_EXIT_CODE = 3;

inline Console* probedConsole = nullptr;
inline int16_t probedRow = 25;

// Reports "row R: column C colour K: TEXT" for the text between the first
// and the last non-blank cell (or "row R: empty"), then "cursor: column X
// row Y", and ends the child.
inline void ReportProbedRow(int) {
    const Console& console = *probedConsole;
    const std::string row = ConsoleRowText(console, probedRow);
    const std::size_t first = row.find_first_not_of(' ');
    if (first == std::string::npos) {
        std::fprintf(stderr, "row %d: empty\n", probedRow);
    } else {
        const std::size_t last = row.find_last_not_of(' ');
        const int colour = ConsoleCellAt(console, static_cast<int16_t>(first + 1), probedRow).attr & 0x0F;
        std::fprintf(stderr, "row %d: column %zu colour %d: %s\n", probedRow, first + 1, colour,
                     row.substr(first, last - first + 1).c_str());
    }
    std::fprintf(stderr, "cursor: column %d row %d\n", ConsoleWhereX(console), ConsoleWhereY(console));
    std::fflush(stderr);
    std::_Exit(PROBE_EXIT_CODE);
}

// Arms the console so that its next read or wait without a scripted key
// stops the child and reports `row`.  Call inside the death-test statement.
inline void ArmScreenProbe(Console& console, int16_t row = 25) {
    probedConsole = &console;
    probedRow = row;
    console.exhaustedReads = EXHAUSTED_READ_ALLOWANCE;
    std::signal(SIGABRT, ReportProbedRow);
}

// The regular expression that the probe's report of `text` from `column` in
// `colour` on `row` matches (for an empty text, an empty row).  `text` must
// hold no regular-expression characters other than ".", "(" and ")".
inline std::string RowReport(int row, int column, int colour, const std::string& text) {
    if (text.empty()) return "row " + std::to_string(row) + ": empty\n";
    std::string escaped;
    for (char c : text) {
        if (c == '.' || c == '(' || c == ')') escaped.push_back('\\');
        escaped.push_back(c);
    }
    return "row " + std::to_string(row) + ": column " + std::to_string(column) + " colour " +
           std::to_string(colour) + ": " + escaped + "\n";
}

inline std::string MessageReport(int column, int colour, const std::string& text) {
    return RowReport(25, column, colour, text);
}

inline std::string CursorReport(int column, int row) {
    return "cursor: column " + std::to_string(column) + " row " + std::to_string(row) + "\n";
}
