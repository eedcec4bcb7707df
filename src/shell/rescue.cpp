#include "shell/rescue.h"

#include <algorithm>
#include <cstring>

#include "platform/console/terminal.h"
#include "platform/host/rescue_file.h"
#include "shell/main_menu.h"

namespace {

constexpr std::string_view UNNAMED = "QZ.CKT";
constexpr std::string_view SUFFIX = ".save";
constexpr std::string_view TEMPORARY_DIRECTORY = "/tmp";
// Beside the file and at home the file gets the user's usual permissions;
// in a directory every user shares, its owner's only.
constexpr unsigned USUAL_MODE = 0666;
constexpr unsigned OWNER_ONLY_MODE = 0600;

// `directory` (if any) "/" `stem` ".save" into `place`; empty when it does
// not fit, so that no rescue goes to a name cut short.
void SetPlace(std::array<char, RESCUE_NAME_CAPACITY>& place, std::string_view directory, std::string_view stem) {
    place[0] = '\0';
    const bool slash = !directory.empty() && directory.back() != '/';
    const std::size_t length = directory.size() + (slash ? 1 : 0) + stem.size() + SUFFIX.size();
    if (length >= place.size()) return;
    char* out = std::copy(directory.begin(), directory.end(), place.data());
    if (slash) *out++ = '/';
    out = std::copy(stem.begin(), stem.end(), out);
    out = std::copy(SUFFIX.begin(), SUFFIX.end(), out);
    *out = '\0';
}

// The lines up to the last that holds anything: the editor counts the line
// its cursor stands on, which it drops when the cursor leaves it.
int16_t FilledLineCount(const CircuitText& text) {
    int16_t count = std::clamp<int16_t>(text.lineCount, 0, MAX_LINES);
    while (count > 0 && text.lines[static_cast<std::size_t>(count)].length == 0) --count;
    return count;
}

// Those lines, each with CR LF.
std::size_t FileBytes(const CircuitText& text, std::array<char, RESCUE_TEXT_CAPACITY>& bytes) {
    const int16_t count = FilledLineCount(text);
    std::size_t length = 0;
    for (int16_t i = 1; i <= count; ++i) {
        const CircuitLine& line = text.lines[static_cast<std::size_t>(i)];
        const auto size = static_cast<std::size_t>(std::clamp<int16_t>(line.length, 0, MAX_LINE_LENGTH));
        std::memcpy(bytes.data() + length, line.chars.data(), size);
        length += size;
        bytes[length++] = '\r';
        bytes[length++] = '\n';
    }
    return length;
}

bool OnEnding(void* context, TerminalEndingStep step) {
    RescueRecord& record = *static_cast<RescueRecord*>(context);
    if (step == TerminalEndingStep::Save) return RescueCircuit(record);
    if (record.written[0] != '\0') {
        TerminalTell("qz: the circuit's unsaved changes are in ", record.written.data());
    } else if (record.failed) {
        TerminalTell("qz: the circuit's unsaved changes could not be saved as ", record.places.beside.data());
    }
    return true;
}

}  // namespace

void RescueSetPlaces(RescuePlaces& places, std::string_view fileName, const char* home, const char* temporary) {
    SetPlace(places.beside, "", fileName.empty() ? UNNAMED : fileName);
    places.home[0] = '\0';
    if (home != nullptr && *home != '\0') SetPlace(places.home, home, UNNAMED);
    const bool absolute = temporary != nullptr && *temporary == '/';
    SetPlace(places.temporary, absolute ? std::string_view(temporary) : TEMPORARY_DIRECTORY, UNNAMED);
}

bool RescueDue(const CircuitText& text, const CircuitText& filed) {
    const int16_t count = FilledLineCount(text);
    if (count != FilledLineCount(filed)) return true;
    for (int16_t i = 1; i <= count; ++i) {
        const CircuitLine& x = text.lines[static_cast<std::size_t>(i)];
        const CircuitLine& y = filed.lines[static_cast<std::size_t>(i)];
        if (x.length != y.length ||
            std::memcmp(x.chars.data(), y.chars.data(), static_cast<std::size_t>(x.length)) != 0) {
            return true;
        }
    }
    return false;
}

bool RescueCircuit(RescueRecord& record) {
    record.written[0] = '\0';
    record.failed = false;
    if (record.text == nullptr || record.filed == nullptr || !RescueDue(*record.text, *record.filed)) return true;
    const std::size_t length = FileBytes(*record.text, record.bytes);
    const struct {
        const char* name;
        unsigned mode;
    } places[] = {
        {record.places.beside.data(), USUAL_MODE},
        {record.places.home.data(), USUAL_MODE},
        {record.places.temporary.data(), OWNER_ONLY_MODE},
    };
    for (const auto& place : places) {
        if (*place.name == '\0') continue;
        if (HostCreateRescueFile(place.name, record.bytes.data(), length, place.mode, record.written.data(),
                                 record.written.size())) {
            return true;
        }
    }
    record.failed = true;
    return false;
}

void RescueWatch(ShellState& state) {
    TerminalHoldEnding();
    state.rescue.text = &state.text;
    state.rescue.filed = &state.filedText;
    TerminalAllowEnding();
    RescueNoteName(state);
    TerminalOnEnding(OnEnding, &state.rescue);
}

void RescueNoteFiled(ShellState& state) {
    TerminalHoldEnding();
    state.filedText = state.text;
    TerminalAllowEnding();
    RescueNoteName(state);
}

// The places are worked out here, at a quiet moment: the ending can look
// nothing up.  It waits meanwhile, so that it never finds half a name.
void RescueNoteName(ShellState& state) {
    RescuePlaces places;
    RescueSetPlaces(places, state.fileName, state.environment.home.c_str(),
                    state.environment.temporaryDirectory.c_str());
    TerminalHoldEnding();
    state.rescue.places = places;
    TerminalAllowEnding();
}
