// Which picture protocol the terminal speaks, found out by asking it before
// ncurses takes it over.  One write carries every question: the kitty
// graphics query, the cell size in pixels, the largest sixel image
// (XTSMGRAPHICS, which xterm answers), and last the primary device
// attributes, which every terminal answers.  Terminals answer in order, so
// once the attributes are back every other answer is in too, and a terminal
// that ignores the first questions costs one round trip, not the timeout.
// The attributes also say whether the terminal draws sixel images.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console/terminal.h"

// The questions, in the order they are asked.  The kitty query asks about a
// 1 x 1 image that is never stored or shown (a=q).
constexpr std::string_view TERMINAL_QUESTIONS =
    "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"
    "\x1b[16t"
    "\x1b[?2;4;0S"
    "\x1b[c";

struct TerminalReplies {
    bool answered = false;  // the device attributes came back
    bool kitty = false;     // the kitty query was answered OK
    bool sixel = false;     // attribute 4 (sixel graphics) is among the device attributes
    int16_t cellWidth = 0;  // pixels of one character cell; 0 when not told
    int16_t cellHeight = 0;
    int16_t sixelMaxWidth = 0;  // the largest sixel image it draws; 0 when not told
    int16_t sixelMaxHeight = 0;
    std::string typed;  // bytes that answer nothing: keys typed meanwhile, in order
};

// Sorts the bytes read after asking into replies and typed keys.  A reply cut
// off at the end of the bytes is left unanswered (and not taken for keys).
void ParseTerminalReplies(std::string_view bytes, TerminalReplies& replies);

// The display back end for a terminal that gave these replies.  A choice the
// user made wins; inside tmux, which passes neither protocol on by default,
// and without either protocol the picture is drawn in character cells.
ConsoleDisplay ChooseDisplay(ConsoleDisplay wanted, bool insideTmux, const TerminalReplies& replies);

// Asks the terminal on the file descriptors (already in raw mode) and reads
// until the device attributes are back or timeoutMs has passed.
void AskTerminal(int inFd, int outFd, int timeoutMs, TerminalReplies& replies);
