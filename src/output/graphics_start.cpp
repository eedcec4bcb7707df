// Switching to graphics for a plot.  The drivers and the font are registered
// from the program image, so nothing is read from disc and graphics start
// with an empty driver search path.  Only the adapters and modes the plot
// layout knows are accepted; on any failure the text screen stays, the user
// is told why on row 25, and control returns only after Escape.
#include "output/graphics_start.h"

#include <string>

#include "platform/graphics/graphics.h"

namespace {

// EGA in its high-resolution mode (640 x 350), VGA in 640 x 350 or 640 x 480,
// and any Hercules monochrome card (720 x 348): the sizes the plot lays out.
bool IsAcceptedAdapter(int16_t driver, int16_t mode) {
    switch (driver) {
        case DRIVER_EGA: return mode == MODE_EGA_HIGH;
        case DRIVER_VGA: return mode == MODE_VGA_MED || mode == MODE_VGA_HIGH;
        case DRIVER_HERCULES_MONO: return true;
        default: return false;
    }
}

// Empty when graphics mode is open; otherwise the text of the first failure.
std::string OpenGraphicsMode(Graphics& graphics) {
    if (GraphicsRegisterFont(graphics, GraphicsFontImage::Triplex) < 0) return "Graphics Font Error";
    if (GraphicsRegisterDriver(graphics, GraphicsDriverImage::EgaVga) < 0) return "Graphics Driver Error";
    if (GraphicsRegisterDriver(graphics, GraphicsDriverImage::Hercules) < 0) return "Graphics Driver Error";
    int16_t driver = DRIVER_DETECT;
    int16_t mode = 0;
    GraphicsDetect(graphics, driver, mode);
    if (driver < 0) return "Graphics Init. Error";
    if (!IsAcceptedAdapter(driver, mode)) return "Unacceptable Graphics Hardware but";
    GraphicsInit(graphics, driver, mode, "");
    if (driver < 0) return "Graphics Init. Error";
    GraphicsSetBackground(graphics, 0);
    return "";
}

// The failure and the library's text for a result code.
std::string FailureReason(const std::string& failure, int16_t result) {
    return failure + ": " + GraphicsErrorText(result);
}

}  // namespace

void StartGraphics(Console& console, Graphics& graphics, KeyCode& key) {
    const std::string failure = OpenGraphicsMode(graphics);
    if (failure.empty()) return;
    // The library's code is told once: the messages after the first carry
    // its text for success in its place, the text a library gives whose
    // reading of its code clears it.
    const std::string first = FailureReason(failure, GraphicsResult(graphics)) + ". Press ESCAPE";
    const std::string later = FailureReason(failure, GRAPHICS_OK) + ". Press ESCAPE";
    ShowErrorUntilEscape(console, first, later, key);
}

bool TryStartGraphics(Graphics& graphics, std::string& reason) {
    const std::string failure = OpenGraphicsMode(graphics);
    if (failure.empty()) return true;
    reason = FailureReason(failure, GraphicsResult(graphics));
    return false;
}

void CloseGraphics(Graphics& graphics) { GraphicsClose(graphics); }
