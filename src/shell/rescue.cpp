#include "shell/rescue.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/console/terminal.h"
#include "platform/host/rescue_file.h"

namespace {

constexpr const char UNNAMED[] = "QZ.CKT";
constexpr const char SUFFIX[] = ".save";
// The whole text as the file holds it: every line and its CR LF.
constexpr std::size_t TEXT_CAPACITY = MAX_LINES * (MAX_LINE_LENGTH + 2);

// Read by the signal handler: the shell's records, the name a rescue goes
// beside (copied out of the shell's std::string at a quiet moment), and the
// room the handler works in.
struct RescueState {
    const CircuitText* text = nullptr;
    const CircuitText* filed = nullptr;
    std::array<char, RESCUE_NAME_CAPACITY> name{};
    std::array<char, RESCUE_NAME_CAPACITY> written{};
    std::array<char, TEXT_CAPACITY> bytes{};
};
RescueState rescue;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

bool SameText(const CircuitText& a, const CircuitText& b) {
    if (a.lineCount != b.lineCount) return false;
    for (int16_t i = 1; i <= a.lineCount; ++i) {
        const CircuitLine& x = a.lines[static_cast<std::size_t>(i)];
        const CircuitLine& y = b.lines[static_cast<std::size_t>(i)];
        if (x.length != y.length ||
            std::memcmp(x.chars.data(), y.chars.data(), static_cast<std::size_t>(x.length)) != 0) {
            return false;
        }
    }
    return true;
}

// The lines up to the last that holds anything, each with CR LF: the editor
// counts the line its cursor stands on, which it drops when the cursor
// leaves it.
std::size_t FileBytes(const CircuitText& text, std::array<char, TEXT_CAPACITY>& bytes) {
    int16_t count = std::clamp<int16_t>(text.lineCount, 0, MAX_LINES);
    while (count > 0 && text.lines[static_cast<std::size_t>(count)].length == 0) --count;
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

void OnEnding(int) {
    if (rescue.text == nullptr || rescue.filed == nullptr) return;
    RescueCircuit(*rescue.text, *rescue.filed, rescue.name.data(), rescue.written);
}

}  // namespace

bool RescueCircuit(const CircuitText& text, const CircuitText& filed, const char* name,
                   std::array<char, RESCUE_NAME_CAPACITY>& written) {
    written[0] = '\0';
    if (SameText(text, filed)) return true;
    std::array<char, RESCUE_NAME_CAPACITY> base{};
    const char* stem = *name != '\0' ? name : UNNAMED;
    const std::size_t stemLength = std::min(std::strlen(stem), base.size() - sizeof SUFFIX);
    std::memcpy(base.data(), stem, stemLength);
    std::memcpy(base.data() + stemLength, SUFFIX, sizeof SUFFIX);
    const std::size_t length = FileBytes(text, rescue.bytes);
    if (HostCreateRescueFile(base.data(), rescue.bytes.data(), length, written.data(), written.size())) {
        HostTellStandardError("qz: the circuit's unsaved changes are in ", written.data());
        return true;
    }
    HostTellStandardError("qz: the circuit's unsaved changes could not be saved as ", base.data());
    return false;
}

void RescueWatch(ShellState& state) {
    rescue.text = &state.text;
    rescue.filed = &state.filedText;
    RescueNoteName(state);
    TerminalOnEnding(OnEnding);
}

void RescueNoteFiled(ShellState& state) {
    state.filedText = state.text;
    RescueNoteName(state);
}

// The signals that run the rescue wait while the name changes.
void RescueNoteName(const ShellState& state) {
    HostCopyForSignalHandler(state.fileName, rescue.name.data(), rescue.name.size());
}
