// The terminal type is looked up in terminfo the way ncurses looks it up
// when it opens the screen, but without opening it, so that the refusal can
// name TERM and what to set it to.
#include "platform/console/terminal_type.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>

namespace {

constexpr const char* WHAT_TO_SET = "set TERM to the type of your terminal, for example TERM=xterm-256color";

// Whether terminfo has an entry for term that can place the cursor.  The
// entry is loaded for the look-up only and freed again.
bool KnownWithCursor(const char* term, bool& known) {
    int error = 0;
    known = setupterm(term, STDOUT_FILENO, &error) == OK;
    if (!known) return false;
    const char* cup = tigetstr("cup");
    const bool placesCursor = cup != nullptr && cup != reinterpret_cast<char*>(-1);
    del_curterm(cur_term);
    return placesCursor;
}

}  // namespace

std::string TerminalTypeProblem(const char* term) {
    if (term == nullptr || *term == '\0') return std::string("TERM is not set; ") + WHAT_TO_SET;
    bool known = false;
    if (KnownWithCursor(term, known)) return "";
    const std::string named = std::string("TERM=") + term;
    if (!known) return named + " is a terminal type this system does not know; " + WHAT_TO_SET;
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
