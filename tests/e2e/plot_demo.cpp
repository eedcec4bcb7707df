// A small program for the end-to-end tests of the terminal's picture: it
// opens the terminal console and, on "A", starts graphics and draws a plot
// through the graphics library the way the analysis run does (a title, a
// grey frame with a dash-dot grid, labels, and a yellow and a green trace
// drawn segment by segment with the keyboard polled between them).  Escape
// closes graphics and brings the text screen back, which reads "MENU" with
// the number of plots shown.  "x" ends the program.
//
//   plot_demo [--display kitty|sixel|text] [--adapter NAME]
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/console/keys.h"
#include "platform/console/screen.h"
#include "platform/graphics/graphics.h"

namespace {

Console console;

void ShowMenu(int plots) {
    ConsoleSetForeground(console, COLOUR_WHITE);
    ConsoleClearScreen(console);
    ConsoleGotoXY(console, 30, 3);
    ConsoleSetForeground(console, COLOUR_YELLOW);
    ConsoleWrite(console, "MENU " + std::to_string(plots));
    ConsoleSetForeground(console, COLOUR_WHITE);
    ConsoleGotoXY(console, 30, 5);
    ConsoleWrite(console, "A)nalyse  X)it");
    ConsoleGotoXY(console, 30, 7);
}

// False when Escape stopped the drawing.
bool DrawPlot() {
    int16_t driver = DRIVER_DETECT, mode = 0;
    GraphicsInit(driver, mode, "");
    if (driver < 0) return false;
    const int16_t maxX = GraphicsMaxX(), maxY = GraphicsMaxY();
    const int16_t left = 50, top = 20, width = maxX == 639 ? 540 : 620, height = maxY == 479 ? 430 : 300;
    GraphicsSetColour(COLOUR_WHITE);
    GraphicsSetTextStyle(GraphicsFont::Triplex, 2);
    GraphicsSetTextJustify(GraphicsHorizontal::Centre, GraphicsVertical::Top);
    GraphicsText(static_cast<int16_t>((maxX + 1) / 2), 0, "NETWORK RESPONSE");
    GraphicsSetTextStyle(GraphicsFont::Default, 1);
    GraphicsSetTextJustify(GraphicsHorizontal::Right, GraphicsVertical::Centre);
    GraphicsSetColour(COLOUR_YELLOW);
    GraphicsText(left - 2, top, "  0dB");
    GraphicsText(left - 2, top + height, "-100dB");
    GraphicsSetTextJustify(GraphicsHorizontal::Left, GraphicsVertical::Centre);
    GraphicsSetColour(COLOUR_GREEN);
    GraphicsText(left + width + 5, top, "+180");
    GraphicsText(left + width + 5, top + height, "-180");
    GraphicsSetTextJustify(GraphicsHorizontal::Centre, GraphicsVertical::Top);
    GraphicsSetColour(COLOUR_WHITE);
    GraphicsText(left, top + height + 8, "1.000 Hz");
    GraphicsText(left + width, top + height + 8, "1.000GHz");
    GraphicsSetColour(COLOUR_YELLOW);
    GraphicsText(left + width / 2, top + height + 18, "FILE: DEMO.CKT   Escape to End");

    GraphicsSetViewport(left, top, left + width, top + height, true);
    GraphicsSetBackground(COLOUR_BLACK);
    GraphicsSetColour(COLOUR_LIGHT_GREY);
    GraphicsClearViewport();
    GraphicsRectangle(0, 0, width, height);
    GraphicsSetLineStyle(GraphicsLineStyle::Centre, GRAPHICS_NORMAL_WIDTH);
    for (int16_t y = height / 10; y <= height; y += height / 10) GraphicsLine(1, y, width - 1, y);
    GraphicsSetLineStyle(GraphicsLineStyle::Solid, GRAPHICS_NORMAL_WIDTH);
    for (int16_t x = width / 9; x < width; x += width / 9) GraphicsLine(x, 1, x, height - 1);

    // A low-pass level and its phase, one segment a step.
    const int points = 181;
    int16_t lastX = 0, lastLevel = 0, lastPhase = 0;
    for (int k = 0; k < points; ++k) {
        const double f = std::pow(10.0, 9.0 * k / (points - 1));
        const double ratio = f / 1e4;
        const double level = -10.0 * std::log10(1.0 + ratio * ratio);
        const double phase = -std::atan(ratio) * 180.0 / M_PI;
        const auto x = static_cast<int16_t>(std::lround(double(k) * width / (points - 1)));
        const auto yLevel = static_cast<int16_t>(std::lround(-level * height / 100.0));
        const auto yPhase = static_cast<int16_t>(height / 2 - std::lround(phase * height / 360.0));
        if (k > 0) {
            GraphicsSetColour(COLOUR_GREEN);
            GraphicsLine(lastX, lastPhase, x, yPhase);
            GraphicsSetColour(COLOUR_YELLOW);
            GraphicsLine(lastX, lastLevel, x, yLevel);
        }
        lastX = x;
        lastLevel = yLevel;
        lastPhase = yPhase;
        if (ConsoleKeyPressed(console) && ConsoleReadKey(console).ch == KEY_ESCAPE) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view option = argv[i], value = argv[i + 1];
        ConsoleDisplay display{};
        GraphicsAdapter adapter{};
        if (option == "--display" && ConsoleDisplayFromName(value, display)) {
            ConsoleChooseDisplay(display);
        } else if (option == "--adapter" && GraphicsAdapterFromName(value, adapter)) {
            GraphicsChooseAdapter(adapter);
        } else {
            std::fprintf(stderr, "plot_demo: bad option %s %s\n", argv[i], argv[i + 1]);
            return 2;
        }
    }
    if (!ConsoleOpenTerminal(console)) {
        std::fprintf(stderr, "plot_demo: no terminal\n");
        return 1;
    }
    int plots = 0;
    for (;;) {
        if (GraphicsIsOpen()) GraphicsClose();
        ShowMenu(plots);
        const RawKey key = ConsoleReadKey(console);
        if (key.ch == 'x' || key.ch == 'X') break;
        if (key.ch != 'a' && key.ch != 'A') continue;
        ++plots;
        if (!DrawPlot()) continue;
        while (GraphicsIsOpen() && ConsoleReadKey(console).ch != KEY_ESCAPE) {
        }
    }
    ConsoleClose(console);
    return 0;
}
