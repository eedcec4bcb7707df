// Graphics start-up: the failure message and its repetition until Escape,
// and which adapters are accepted, with the library reporting the adapter a
// test chooses.
#include <gtest/gtest.h>

#include <string>

#include "output/graphics_start.h"
#include "platform/console/recorded_messages.h"
#include "platform/graphics/graphics.h"

namespace {

class GraphicsStart : public testing::Test {
protected:
    Graphics graphics;  // each test its own display
};

// Starts graphics on the in-memory console with the keys; returns the
// errors it recorded, one line each.
std::string StartWithKeys(std::string_view keys, Graphics& graphics, KeyCode& key) {
    static Console console;
    ConsoleInitMemory(console);
    ConsoleFeedText(console, keys);
    ConsoleClearRecord(console);
    StartGraphics(console, graphics, key);
    return RecordedErrors(console);
}

TEST_F(GraphicsStart, NoAdapterRepeatsInitErrorUntilEscape) {
    graphics.detectedDriver = GRAPHICS_NOT_DETECTED;  // no adapter at all
    KeyCode key = KEY_ENTER;
    const std::string errors = StartWithKeys("\rq\x1b", graphics, key);
    // The library's code is told once; later messages carry its text for
    // success.
    EXPECT_EQ(errors,
              "Graphics Init. Error: Graphics hardware not detected. Press ESCAPE\n"
              "Graphics Init. Error: No error. Press ESCAPE\n"
              "Graphics Init. Error: No error. Press ESCAPE\n");
    EXPECT_FALSE(GraphicsIsOpen(graphics));
    EXPECT_EQ(key, KEY_ESCAPE);
}

TEST_F(GraphicsStart, FailureLeavesTheTextScreenWithRow25Cleared) {
    graphics.detectedDriver = GRAPHICS_NOT_DETECTED;  // no adapter at all
    static Console console;
    ConsoleInitMemory(console);
    ConsoleGotoXY(console, 5, 10);
    ConsoleWrite(console, "circuit text");
    ConsoleGotoXY(console, 1, 25);
    ConsoleWrite(console, "old note");
    ConsoleFeedText(console, "\x1b");
    KeyCode key = KEY_ENTER;
    StartGraphics(console, graphics, key);
    EXPECT_FALSE(GraphicsIsOpen(graphics));
    EXPECT_EQ(key, KEY_ESCAPE);
    EXPECT_EQ(ConsoleRowText(console, 10).substr(4, 12), "circuit text");
    EXPECT_EQ(ConsoleRowText(console, 25), std::string(80, ' '));
    EXPECT_EQ(console.keyCount, 0) << "the Escape that ended the message was read";
}

TEST_F(GraphicsStart, OnlyTheAdaptersThePlotLaysOut) {
    const struct {
        const char* label;
        int16_t driver;
        int16_t mode;
        bool accepted;
    } cases[] = {
        {"EGA high resolution", DRIVER_EGA, MODE_EGA_HIGH, true},
        {"EGA low resolution", DRIVER_EGA, MODE_EGA_LOW, false},
        {"VGA 640 x 480", DRIVER_VGA, MODE_VGA_HIGH, true},
        {"VGA 640 x 350", DRIVER_VGA, MODE_VGA_MED, true},
        {"VGA 640 x 200", DRIVER_VGA, MODE_VGA_LOW, false},
        {"Hercules", DRIVER_HERCULES_MONO, MODE_HERCULES_HIGH, true},
        {"CGA", DRIVER_CGA, 4, false},
        {"EGA with 64 KB", DRIVER_EGA64, 1, false},
        {"EGA monochrome", DRIVER_EGA_MONO, 3, false},
        {"MCGA", DRIVER_MCGA, 5, false},
        {"8514", DRIVER_IBM8514, 1, false},
    };
    for (const auto& c : cases) {
        graphics.detectedDriver = c.driver;  // what detection finds
        graphics.detectedMode = c.mode;
        KeyCode key = KEY_ENTER;
        // Return first, then Escape: a refused adapter shows its message twice.
        const std::string errors = StartWithKeys("\r\x1b", graphics, key);
        if (c.accepted) {
            EXPECT_TRUE(GraphicsIsOpen(graphics)) << c.label;
            EXPECT_EQ(key, KEY_ENTER) << c.label << ": the key is left as it was";
            EXPECT_EQ(errors, "") << c.label;
        } else {
            const std::string message = "Unacceptable Graphics Hardware but: No error. Press ESCAPE\n";
            EXPECT_FALSE(GraphicsIsOpen(graphics)) << c.label;
            EXPECT_EQ(key, KEY_ESCAPE) << c.label;
            EXPECT_EQ(errors, message + message) << c.label;
        }
        CloseGraphics(graphics);
        EXPECT_FALSE(GraphicsIsOpen(graphics)) << c.label;
    }
}

TEST_F(GraphicsStart, SecondPlotStartsAsTheFirstDid) {
    for (int plot = 1; plot <= 2; ++plot) {
        KeyCode key = KEY_ENTER;
        EXPECT_EQ(StartWithKeys("", graphics, key), "") << "plot " << plot;
        EXPECT_TRUE(GraphicsIsOpen(graphics)) << "plot " << plot;
        CloseGraphics(graphics);
    }
}

}  // namespace
