// The terminal type is looked up in terminfo the way ncurses looks it up
// when it opens the screen, but without opening it, so that the refusal can
// name TERM and what to set it to.
#include "platform/console/terminal_type.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace {

constexpr const char* WHAT_TO_SET = "set TERM to the type of your terminal, for example TERM=xterm-256color";

// What terminfo says of a terminal type.
enum class TypeEntry : uint8_t { Unknown, WithoutCursor, PlacesCursor };

// Whether terminfo has an entry for term, and whether it can place the
// cursor.  The entry is loaded for the look-up only and freed again.
TypeEntry LookUpType(const char* term) {
    int error = 0;
    if (setupterm(term, STDOUT_FILENO, &error) != OK) return TypeEntry::Unknown;
    const char* cup = tigetstr("cup");
    const bool placesCursor = cup != nullptr && cup != reinterpret_cast<char*>(-1);
    del_curterm(cur_term);
    return placesCursor ? TypeEntry::PlacesCursor : TypeEntry::WithoutCursor;
}

}  // namespace

std::string TerminalTypeProblem(const char* term) {
    if (term == nullptr || *term == '\0') return std::string("TERM is not set; ") + WHAT_TO_SET;
    const TypeEntry entry = LookUpType(term);
    if (entry == TypeEntry::PlacesCursor) return "";
    const std::string named = std::string("TERM=") + term;
    if (entry == TypeEntry::Unknown) return named + " is a terminal type this system does not know; " + WHAT_TO_SET;
    return named + " cannot place the cursor, which the full screen needs; " + WHAT_TO_SET;
}

std::string ConsoleTerminalRefusal() {
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
        return "no terminal to run on; the interactive program needs one (see qz --help)";
    }
    const std::string problem = TerminalTypeProblem(std::getenv("TERM"));
    if (!problem.empty()) return problem;
    return "the terminal could not be opened";
}
