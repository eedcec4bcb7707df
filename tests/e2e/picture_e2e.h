// What the picture's end-to-end tests share: the plot's colours in a
// screenshot, the example circuit in a directory of the session's own, the
// cells of a tmux capture, and qz started on its parameter screen in tmux.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/qz_e2e.h"
#include "e2e/tmux_driver.h"
#include "e2e/x_driver.h"

namespace picture_e2e {

inline const std::string QZ = QZ_PROGRAM;
inline const std::filesystem::path EXAMPLES = QZ_EXAMPLES;

constexpr uint32_t FRAME_GREY = 0xAAAAAA;
constexpr uint32_t LEVEL_YELLOW = 0xFFFF55;
constexpr uint32_t PHASE_GREEN = 0x00AA00;
constexpr uint32_t CURSOR_CYAN = 0x55FFFF;
constexpr uint32_t MARK_MAGENTA = 0xFF55FF;

// Pixels near a colour: a sixel image carries its colours in percent, so
// 0xAA comes back as 0xAB.
inline long Near(const ColourCounts& counts, uint32_t colour) {
    long n = 0;
    for (const auto& [c, count] : counts) {
        bool near = true;
        for (int shift : {0, 8, 16}) {
            const int a = int((c >> shift) & 0xFF), b = int((colour >> shift) & 0xFF);
            near = near && a - b <= 2 && b - a <= 2;
        }
        if (near) n += count;
    }
    return n;
}

// A plot is on show: the frame and grid lines, the level and the phase.
inline bool PlotShown(const ColourCounts& counts) {
    return Near(counts, FRAME_GREY) > 3000 && Near(counts, LEVEL_YELLOW) > 300 && Near(counts, PHASE_GREEN) > 300;
}

// Nothing of the plot is left, and the text screen shows something.  The
// smoothed edges of the terminal's letters may have a few pixels of any
// grey, never a plot's worth.
inline bool PlotGone(const ColourCounts& counts) {
    long lit = 0;
    for (const auto& [colour, count] : counts) lit += colour != 0 ? count : 0;
    return Near(counts, FRAME_GREY) < 200 && Near(counts, LEVEL_YELLOW) < 50 && Near(counts, PHASE_GREEN) < 50 &&
           lit > 100;
}

inline std::string Describe(const ColourCounts& counts) {
    return "grey " + std::to_string(Near(counts, FRAME_GREY)) + ", yellow " +
           std::to_string(Near(counts, LEVEL_YELLOW)) + ", green " + std::to_string(Near(counts, PHASE_GREEN)) + "; " +
           DescribeCounts(counts);
}

// A directory of the session's own holding the example circuit.
inline std::string CircuitDirectory(const std::string& parent) {
    const std::filesystem::path directory = std::filesystem::path(parent) / "work";
    std::filesystem::create_directories(directory);
    std::filesystem::copy_file(EXAMPLES / "RCLOWP.CKT", directory / "RCLOWP.CKT");
    return directory.string();
}

// The characters of a captured row with SGR sequences, one string (a UTF-8
// sequence) a column, each with its foreground colour.
struct ShownCell {
    std::string text;
    int colour;
};
inline std::vector<ShownCell> CellsOf(const std::string& row) {
    std::vector<ShownCell> cells;
    for (std::size_t i = 0; i < row.size();) {
        if (row[i] == '\x1b') {
            const std::size_t end = row.find_first_of("mHJK", i + 1);
            i = end == std::string::npos ? row.size() : end + 1;
            continue;
        }
        std::size_t length = 1;
        while (i + length < row.size() && (static_cast<unsigned char>(row[i + length]) & 0xC0) == 0x80) ++length;
        cells.push_back({row.substr(i, length), ForegroundAt(row, i)});
        i += length;
    }
    return cells;
}

// qz on the example circuit in a tmux pane, in a scratch directory of the
// test's own.
class TmuxPicture : public qz_e2e::QzTest {
protected:
    // qz with `arguments` (already quoted) and the example circuit, from its
    // menu to the parameter screen of the analysis.
    void StartOnParameterScreen(const std::string& arguments, int width, int height) {
        std::filesystem::copy_file(EXAMPLES / "RCLOWP.CKT", Path("RCLOWP.CKT"));
        StartCommand(ShellQuote(QZ) + arguments + " RCLOWP", width, height);
        WaitForAnywhere("FILE: RCLOWP.CKT");
        Keys("a Enter");
        WaitForAnywhere("ANALYSE MODE");
    }
};

}  // namespace picture_e2e
