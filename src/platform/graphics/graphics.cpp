// Stand-in for the graphics library until a display back end lands.  The
// library drives the one display of the machine, so, like the library it
// replaces, it keeps that display's state itself instead of in a record the
// caller passes: the result code of the last operation, whether graphics mode
// is open, and the adapter that detection reports.
#include "platform/graphics/graphics.h"

namespace {

struct GraphicsState {
    int16_t result = GRAPHICS_OK;
    bool open = false;
    uint8_t background = 0;
    // Nothing usable is fitted until a display back end (or a test) says so.
    int16_t detectedDriver = GRAPHICS_NOT_DETECTED;
    int16_t detectedMode = 0;
};

GraphicsState& State() {
    static GraphicsState state;
    return state;
}

// The drivers this library can start; the others exist only as codes that
// detection may report for hardware the plot does not support.
bool IsKnownDriver(int16_t driver) { return driver >= DRIVER_CGA && driver <= DRIVER_PC3270; }

}  // namespace

int16_t GraphicsRegisterFont(GraphicsFontImage font) {
    State().result = GRAPHICS_OK;
    return static_cast<int16_t>(font);
}

int16_t GraphicsRegisterDriver(GraphicsDriverImage driver) {
    State().result = GRAPHICS_OK;
    return static_cast<int16_t>(driver);
}

void GraphicsDetect(int16_t& driver, int16_t& mode) {
    GraphicsState& state = State();
    driver = state.detectedDriver;
    mode = state.detectedMode;
    state.result = driver < 0 ? GRAPHICS_NOT_DETECTED : GRAPHICS_OK;
}

void GraphicsInit(int16_t& driver, int16_t& mode, std::string_view) {
    GraphicsState& state = State();
    if (driver == DRIVER_DETECT) GraphicsDetect(driver, mode);
    if (driver < 0) {
        state.result = GRAPHICS_NOT_DETECTED;
        return;
    }
    if (!IsKnownDriver(driver)) {
        state.result = GRAPHICS_INVALID_DRIVER;
        driver = GRAPHICS_INVALID_DRIVER;
        return;
    }
    state.open = true;
    state.result = GRAPHICS_OK;
}

int16_t GraphicsResult() {
    GraphicsState& state = State();
    const int16_t code = state.result;
    state.result = GRAPHICS_OK;
    return code;
}

std::string GraphicsErrorText(int16_t code) {
    switch (code) {
        case GRAPHICS_OK: return "No error";
        case GRAPHICS_NOT_INITIALISED: return "Graphics not initialized";
        case GRAPHICS_NOT_DETECTED: return "Graphics hardware not detected";
        case GRAPHICS_INVALID_DRIVER: return "Invalid device driver file";
        case GRAPHICS_INVALID_MODE: return "Invalid graphics mode for selected driver";
        case GRAPHICS_INVALID_FONT: return "Invalid font file";
        default: return "Graphics error (" + std::to_string(code) + ")";
    }
}

void GraphicsSetBackground(uint8_t colour) { State().background = colour; }

void GraphicsClose() { State().open = false; }

bool GraphicsIsOpen() { return State().open; }

void GraphicsSimulateAdapter(int16_t driver, int16_t mode) {
    GraphicsState& state = State();
    state.detectedDriver = driver == DRIVER_DETECT ? GRAPHICS_NOT_DETECTED : driver;
    state.detectedMode = mode;
}
