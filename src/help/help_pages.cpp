// The help screen.  A page is drawn only when the page number changes, so
// PgUp on the first page, PgDn on the last and every other key leave the
// screen exactly as it stands.
#include "help/help_pages.h"

#include <string_view>

#include "help/help_texts.h"
#include "ui/console_helpers.h"

namespace {

constexpr std::string_view HELP_FOOTER = "Use PgUp or PgDn to view all the Help Pages; Press ESCAPE to Exit";
// The footer ends in column 72; the cursor waits just after it.
constexpr int16_t FOOTER_CURSOR_COLUMN = 73;
constexpr int16_t FOOTER_ROW = 25;

// Clears the screen and draws page `page` (1 to HELP_PAGE_COUNT) without
// the footer: the title centred on row 1, the page's rows from column 1 in
// their colours.  A page number outside them draws nothing.
void DrawHelpPage(Console& console, int16_t page) {
    if (page < 1 || page > HELP_PAGE_COUNT) return;
    const HelpPage& help = HelpPageAt(page);
    ShowTitle(console, help.title);
    for (const HelpRow& row : help.rows) {
        ConsoleGotoXY(console, 1, row.row);
        ConsoleSetForeground(console, row.colour);
        ConsoleWrite(console, row.text);
    }
    ConsoleSetForeground(console, COLOUR_WHITE);
}

void DrawPageWithFooter(Console& console, int16_t page) {
    DrawHelpPage(console, page);
    ConsoleGotoXY(console, FOOTER_CURSOR_COLUMN, FOOTER_ROW);
    ShowNote(console, HELP_FOOTER);
}

}  // namespace

void ShowHelp(Console& console) {
    int16_t page = 1;
    bool redrawDue = true;
    KeyCode key = KEY_NONE;
    do {
        if (redrawDue) DrawPageWithFooter(console, page);
        redrawDue = false;
        ReadKeyCode(console, key);
        if (key == KEY_PGDN && page < HELP_PAGE_COUNT) {
            ++page;
            redrawDue = true;
        } else if (key == KEY_PGUP && page > 1) {
            --page;
            redrawDue = true;
        }
    } while (key != KEY_ESCAPE);
}
