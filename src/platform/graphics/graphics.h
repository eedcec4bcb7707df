// The graphics library as the plot sees it: display drivers and a stroked
// font registered from the program image, adapter detection, the start and
// close of graphics mode, and a result code of the last operation with a
// text for each code.
//
// No display back end exists yet, so detection finds no usable adapter and
// graphics mode never starts; every caller takes its failure path.  The
// library has one display, so its state (result code, open or closed) is the
// library's own, as it was for the library this stands in for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Result codes.  0 is success; failures are negative.
constexpr int16_t GRAPHICS_OK = 0;
constexpr int16_t GRAPHICS_NOT_INITIALISED = -1;
constexpr int16_t GRAPHICS_NOT_DETECTED = -2;
constexpr int16_t GRAPHICS_INVALID_DRIVER = -4;
constexpr int16_t GRAPHICS_INVALID_MODE = -10;
constexpr int16_t GRAPHICS_INVALID_FONT = -13;

// Driver codes as detection reports them.  A negative driver code means that
// nothing usable was found (or, after GraphicsInit, that the start failed).
constexpr int16_t DRIVER_DETECT = 0;
constexpr int16_t DRIVER_CGA = 1;
constexpr int16_t DRIVER_MCGA = 2;
constexpr int16_t DRIVER_EGA = 3;
constexpr int16_t DRIVER_EGA64 = 4;
constexpr int16_t DRIVER_EGA_MONO = 5;
constexpr int16_t DRIVER_IBM8514 = 6;
constexpr int16_t DRIVER_HERCULES_MONO = 7;
constexpr int16_t DRIVER_ATT400 = 8;
constexpr int16_t DRIVER_VGA = 9;
constexpr int16_t DRIVER_PC3270 = 10;

// Mode codes of the adapters the plot accepts.
constexpr int16_t MODE_EGA_LOW = 0;   // 640 x 200
constexpr int16_t MODE_EGA_HIGH = 1;  // 640 x 350
constexpr int16_t MODE_VGA_LOW = 0;   // 640 x 200
constexpr int16_t MODE_VGA_MED = 1;   // 640 x 350
constexpr int16_t MODE_VGA_HIGH = 2;  // 640 x 480
constexpr int16_t MODE_HERCULES_HIGH = 0;  // 720 x 348

// What can be registered from memory.
enum class GraphicsFontImage : uint8_t { TRIPLEX };
enum class GraphicsDriverImage : uint8_t { EGA_VGA, HERCULES };

// Registration: the font or driver number (0 or above), or a negative result
// code.  Registering the same image again is accepted.
int16_t GraphicsRegisterFont(GraphicsFontImage font);
int16_t GraphicsRegisterDriver(GraphicsDriverImage driver);

// The fitted adapter and its best mode; driver negative when none is usable.
void GraphicsDetect(int16_t& driver, int16_t& mode);

// Starts graphics mode; driver comes back negative on failure, and the
// result code says why.  searchPath is where driver files would be looked
// for; with every driver registered from memory it is empty.
void GraphicsInit(int16_t& driver, int16_t& mode, std::string_view searchPath);

// The result of the last operation.  Reading it clears it to GRAPHICS_OK.
int16_t GraphicsResult();
std::string GraphicsErrorText(int16_t code);

void GraphicsSetBackground(uint8_t colour);
void GraphicsClose();  // harmless when graphics mode is not open
bool GraphicsIsOpen();

// Tests: make detection report this adapter instead of none.  A driver code
// of DRIVER_DETECT restores the default (nothing usable fitted).
void GraphicsSimulateAdapter(int16_t driver, int16_t mode);
