// The refusal of a terminal type that cannot hold the screen names TERM and
// what to set it to; a type terminfo knows and that places the cursor has
// no problem.
#include "platform/console/terminal_type.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TerminalType, RefusalNamesTermAndWhatToSet) {
    const std::string set = "set TERM to the type of your terminal, for example TERM=xterm-256color";
    const struct {
        const char* term;
        std::string problem;
    } cases[] = {
        {nullptr, "TERM is not set; " + set},
        {"", "TERM is not set; " + set},
        {"dumb", "TERM=dumb cannot place the cursor, which the full screen needs; " + set},
        {"qz-no-such-terminal", "TERM=qz-no-such-terminal is a terminal type this system does not know; " + set},
        {"xterm", ""},
        {"linux", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TerminalTypeProblem(c.term), c.problem) << (c.term == nullptr ? "unset" : c.term);
    }
}

}  // namespace
