// The terminal back end's graphics picture.  While graphics mode is open
// the terminal shows the picture instead of the text screen: as a kitty
// image, as a sixel image, or in character cells through ncurses.  The
// picture is sent when it changed, at a bounded rate while it is being
// drawn, and whole before every wait for a key; the window's size is looked
// up each time, so a resize shows it anew at the new size.
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/console/picture.h"
#include "platform/console/terminal_state.h"
#include "platform/graphics/graphics.h"

namespace {

// While a picture grows (the sweep draws it segment by segment) it is sent
// at most this often; before any wait for a key it is always sent whole.
constexpr long long PICTURE_INTERVAL_MS = 200;
// Cell size in pixels where the terminal tells none.
constexpr int DEFAULT_CELL_WIDTH = 8;
constexpr int DEFAULT_CELL_HEIGHT = 16;

long long NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

struct WindowSize {
    int columnCount = 0;
    int rowCount = 0;
    int pixelWidth = 0;
    int pixelHeight = 0;
};

WindowSize CurrentWindowSize(const Terminal& terminal) {
    WindowSize size{COLS, LINES, 0, 0};
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        size.columnCount = ws.ws_col;
        size.rowCount = ws.ws_row;
        size.pixelWidth = ws.ws_xpixel;
        size.pixelHeight = ws.ws_ypixel;
    }
    if (size.pixelWidth <= 0 || size.pixelHeight <= 0) {
        const int cellWidth = terminal.probedCellWidth > 0 ? terminal.probedCellWidth : DEFAULT_CELL_WIDTH;
        const int cellHeight = terminal.probedCellHeight > 0 ? terminal.probedCellHeight : DEFAULT_CELL_HEIGHT;
        size.pixelWidth = size.columnCount * cellWidth;
        size.pixelHeight = size.rowCount * cellHeight;
    }
    return size;
}

// Everything ncurses shows goes; the next refresh clears the terminal whole,
// which also wipes a sixel image off.
void ClearForPicture(Terminal& terminal) {
    clearok(curscr, TRUE);
    werase(stdscr);
    curs_set(0);
    wnoutrefresh(stdscr);
    doupdate();
    terminal.shownValid = false;
}

void WriteText(const std::string& text) { WriteAll(text.data(), text.size()); }

// The cursor to a cell, counted from 0.
std::string CursorTo(int column, int row) {
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

// A picture smaller than the window stands in its middle.
void SendKitty(Terminal& terminal, const GraphicsPictureView& picture, const WindowSize& size) {
    ScaledPicture scaled;
    ScalePictureKeepingLabels(picture, size.pixelWidth, size.pixelHeight, scaled);
    std::vector<uint8_t> png;
    if (!EncodePicturePng(scaled, png)) return;
    const PicturePlace place = CentrePicture(scaled.width, scaled.height, size.pixelWidth, size.pixelHeight,
                                             size.pixelWidth / size.columnCount, size.pixelHeight / size.rowCount);
    const int old = terminal.kittyImage;
    terminal.kittyImage = old == 1 ? 2 : 1;
    std::string commands = CursorTo(place.column, place.row);
    commands += KittyShowImage(png, terminal.kittyImage, place.offsetX, place.offsetY);
    commands += KittyDeleteImage(old);
    WriteText(commands);
}

// A sixel image begins at a cell's corner; it stands as near the middle of
// the rows above the last as whole cells allow.
void SendSixel(const Terminal& terminal, const GraphicsPictureView& picture, const WindowSize& size) {
    int maxWidth = 0, maxHeight = 0;
    SixelBounds(size.rowCount, size.pixelWidth, size.pixelHeight, terminal.sixelMaxWidth, terminal.sixelMaxHeight,
                maxWidth, maxHeight);
    ScaledPicture scaled;
    ScalePictureKeepingLabels(picture, maxWidth, maxHeight, scaled);
    std::string sixel;
    if (!EncodeSixel(scaled, sixel)) return;
    const int cellHeight = size.pixelHeight / size.rowCount;
    const PicturePlace place =
        CentrePicture(scaled.width, scaled.height, size.pixelWidth, (size.rowCount - 1) * cellHeight,
                      size.pixelWidth / size.columnCount, cellHeight);
    WriteText(CursorTo(place.column, place.row) + sixel);
}

// A text's character this locale cannot show is "?", as on the text screen.
wchar_t ShownGlyph(char32_t ch) {
    const auto glyph = static_cast<wchar_t>(ch);
    char encoded[MB_LEN_MAX];
    std::mbstate_t state{};
    const bool shown = std::wcrtomb(encoded, glyph, &state) != static_cast<std::size_t>(-1) && wcwidth(glyph) == 1;
    return shown ? glyph : L'?';
}

// A cell's height over its width, as the window's pixels give it (or the
// probed or default cell size), for the part of a picture drawn to scale.
double CellAspect(const WindowSize& size) {
    if (size.columnCount < 1 || size.rowCount < 1 || size.pixelWidth < 1) return 2.0;
    const double aspect = (static_cast<double>(size.pixelHeight) / size.rowCount) /
                          (static_cast<double>(size.pixelWidth) / size.columnCount);
    return aspect > 0 ? aspect : 2.0;
}

void DrawPictureCells(Terminal& terminal, const GraphicsPictureView& picture, const WindowSize& size) {
    CellPicture cells;
    RenderCells(picture, COLS, LINES, terminal.brailleShown ? CellCharacters::Unicode : CellCharacters::Ascii, cells,
                CellAspect(size));
    for (int row = 0; row < cells.rowCount; ++row) {
        for (int column = 0; column < cells.columnCount; ++column) {
            const PictureCell& cell = cells.cells[static_cast<std::size_t>(row * cells.columnCount + column)];
            wchar_t text[2] = {L' ', L'\0'};
            uint8_t attr = 0x07;
            if (cell.ch != 0) {
                text[0] = ShownGlyph(cell.ch);
                attr = cell.colour;
            }
            attr_t attrs = A_NORMAL;
            short pair = 0;
            SetCellLook(terminal, attr, attrs, pair);
            cchar_t shown{};
            setcchar(&shown, text, attrs, pair, nullptr);
            mvwadd_wch(stdscr, row, column, &shown);
        }
    }
    wnoutrefresh(stdscr);
    doupdate();
}

}  // namespace

void PresentPicture(Terminal& terminal, const Graphics& graphics, bool rateBound) {
    const GraphicsPictureView picture = GraphicsPicture(graphics);
    const WindowSize size = CurrentWindowSize(terminal);
    const bool resized = size.columnCount != terminal.pictureColumns || size.rowCount != terminal.pictureRows ||
                         size.pixelWidth != terminal.picturePixelWidth ||
                         size.pixelHeight != terminal.picturePixelHeight;
    const bool fresh = !terminal.pictureShown || terminal.pictureStale || resized;
    if (!fresh && picture.generation == terminal.pictureGeneration) return;
    const long long now = NowMs();
    if (rateBound && !fresh && now - terminal.pictureSentMs < PICTURE_INTERVAL_MS) return;
    if (fresh) ClearForPicture(terminal);
    if (size.columnCount >= 1 && size.rowCount >= 2) {
        switch (terminal.display) {
            case ConsoleDisplay::Kitty: SendKitty(terminal, picture, size); break;
            case ConsoleDisplay::Sixel: SendSixel(terminal, picture, size); break;
            case ConsoleDisplay::Automatic:
            case ConsoleDisplay::Text: DrawPictureCells(terminal, picture, size); break;
        }
    }
    terminal.pictureShown = true;
    terminal.pictureStale = false;
    terminal.pictureGeneration = picture.generation;
    terminal.pictureColumns = size.columnCount;
    terminal.pictureRows = size.rowCount;
    terminal.picturePixelWidth = size.pixelWidth;
    terminal.picturePixelHeight = size.pixelHeight;
    terminal.pictureSentMs = now;
}

// Cells show a row of the picture's text across the window; an image shows
// the picture's own 8-pixel columns.
int16_t TerminalPictureColumns(Terminal& terminal, const Console& console) {
    const bool image = terminal.display == ConsoleDisplay::Kitty || terminal.display == ConsoleDisplay::Sixel;
    if (image && console.graphics != nullptr && console.graphics->open) {
        return static_cast<int16_t>(console.graphics->width / 8);
    }
    const WindowSize size = CurrentWindowSize(terminal);
    return static_cast<int16_t>(std::clamp(size.columnCount, 1, static_cast<int>(INT16_MAX)));
}

// Graphics closed: the picture goes and the text screen comes back whole,
// with its cursor.
void RemovePicture(Terminal& terminal) {
    if (terminal.display == ConsoleDisplay::Kitty) WriteAll(KITTY_DELETE_ALL, sizeof KITTY_DELETE_ALL - 1);
    terminal.pictureShown = false;
    terminal.pictureStale = false;
    clearok(curscr, TRUE);
    werase(stdscr);
    terminal.shownValid = false;
    terminal.tooSmall = false;
    terminal.cursorShape = CURSOR_SHAPE_UNKNOWN;
    curs_set(1);
}
