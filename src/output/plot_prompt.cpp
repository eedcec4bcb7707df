// The entry reads keys as the plot's own loop does, so the keys that reach
// it are the same on every terminal.
#include "output/plot_prompt.h"

#include "output/plot_cursor.h"
#include "ui/console_helpers.h"

namespace {

constexpr char FIRST_TYPED = ' ';
constexpr char LAST_TYPED = '~';

}  // namespace

bool ReadFooterEntry(Console& console, Graphics& graphics, std::string_view prompt, std::string& text) {
    text.clear();
    while (true) {
        DrawPlotFooter(graphics, std::string(prompt) + text + "_");
        char ch = 0;
        KeyCode code = KEY_NONE;
        ReadKeyChar(console, ch, code);
        if (code == KEY_ESCAPE) return false;
        if (code == KEY_ENTER) return true;
        if (code == KEY_BACKSPACE) {
            if (!text.empty()) text.pop_back();
        } else if (code == KEY_NONE && ch >= FIRST_TYPED && ch <= LAST_TYPED && text.size() < FOOTER_ENTRY_LENGTH) {
            text.push_back(ch);
        }
    }
}
