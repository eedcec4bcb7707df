// The deck reader's first pass: the text becomes tokens, grouped into
// logical lines (a "+" line continues the one before it; comments and
// .control blocks are left out; .end stops the reading).
#include <algorithm>

#include "spice/spice_deck_work.h"

// ---- Pass 1: tokens and logical lines ------------------------------------

namespace spice_deck_work {

namespace {
// Walks the deck once from front to back, checking its bytes and cutting it into physical lines.
// The first line becomes the title; the others pass through a line scan whose state lives in
// LineScan, because what a line means depends on the lines before it. Tokens and logical lines are
// appended to the arrays of the shared SpiceWork, where a logical line is the index of its first
// token and a count, so its tokens must lie next to each other. The loops stop once the report is
// marked failed.
bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '(' || c == ')' || c == '\r' || c == '\f'; }

// State carried from one physical line to the next. hasLogical says whether a "+" line has
// something to continue.
struct LineScan {
    int32_t line = 0;
    bool inControl = false;
    bool ended = false;
    bool hasLogical = false;
};

// The token is counted on the last logical line, so one must be open (lineCount at least 1) before
// the call. The length limit is what the token's 16-bit field can hold.
bool AddToken(Reader& reader, uint32_t offset, uint32_t length, int32_t line, int32_t column) {
    SpiceWork& work = reader.work;
    if (work.tokenCount >= SPICE_MAX_TOKENS || length > 0xFFFF) {
        Fail(reader, line, column, "the deck has more fields than qz reads");
        return false;
    }
    SpiceToken& token = work.tokens[static_cast<std::size_t>(work.tokenCount++)];
    token.offset = offset;
    token.length = static_cast<uint16_t>(length);
    token.line = line;
    token.column = column;
    work.lines[static_cast<std::size_t>(work.lineCount - 1)].tokenCount++;
    return true;
}

// The fields of one physical line from `from` on (after a "+").
void TokenizeLine(Reader& reader, uint32_t start, uint32_t from, uint32_t end, int32_t line) {
    const std::string_view deck = reader.deck;
    uint32_t i = from;
    while (i < end && !reader.report.failed) {
        const char c = deck[i];
        if (IsSeparator(c)) {
            ++i;
            continue;
        }
        // Counted from the start of the physical line, not from `from`, so a field after a "+"
        // keeps its true column.
        const auto column = static_cast<int32_t>(i - start + 1);
        // A ";" ends the line anywhere, a "$" only at the front or after a separator: "R1 a $
        // note" stops at the "$", while "a$b" stays one token.
        if (c == ';' || (c == '$' && (i == from || IsSeparator(deck[i - 1])))) return;
        if (c == '{' || c == '}') {
            Fail(reader, line, column, "{expressions} are not read");
            return;
        }
        if (c == '\'' || c == '"') {
            Fail(reader, line, column, "quoted expressions are not read");
            return;
        }
        // The sign is a token of its own, so "F=1k" and "F = 1k" both give three tokens.
        if (c == '=') {
            AddToken(reader, i, 1, line, column);
            ++i;
            continue;
        }
        // The characters that stop this run were all handled above, so the token has at least one
        // character and the outer loop moves on.
        uint32_t j = i;
        while (j < end && !IsSeparator(deck[j]) && deck[j] != '=' && deck[j] != ';' && deck[j] != '{' &&
               deck[j] != '}' && deck[j] != '\'' && deck[j] != '"') {
            ++j;
        }
        if (!AddToken(reader, i, j - i, line, column)) return;
        i = j;
    }
}

// Compares the whole first word, not a prefix, so ".end" does not match ".ends" or ".endc".
bool FirstWordIs(std::string_view text, std::string_view word) {
    std::size_t j = 0;
    while (j < text.size() && !IsSeparator(text[j])) ++j;
    return SameWord(text.substr(0, j), word);
}

// One physical line (without its line end), the first (the title) excepted.
void ScanLine(Reader& reader, LineScan& scan, uint32_t start, uint32_t end) {
    const std::string_view deck = reader.deck;
    uint32_t i = start;
    while (i < end && (deck[i] == ' ' || deck[i] == '\t' || deck[i] == '\r' || deck[i] == '\f')) ++i;
    if (i == end || deck[i] == '*') return;
    const std::string_view text = deck.substr(i, end - i);
    // Tested before anything else, so inside a control block even ".end" or a "+" line is passed
    // over until ".endc".
    if (scan.inControl) {
        if (FirstWordIs(text, ".endc")) scan.inControl = false;
        return;
    }
    if (deck[i] == '+') {
        // Blank and comment lines return earlier and leave hasLogical alone, so they may stand
        // between a line and its continuation.
        if (!scan.hasLogical) {
            Fail(reader, scan.line, static_cast<int32_t>(i - start + 1), "a continuation line with no line before it");
            return;
        }
        TokenizeLine(reader, start, i + 1, end, scan.line);
        return;
    }
    if (FirstWordIs(text, ".end")) {
        scan.ended = true;
        return;
    }
    if (FirstWordIs(text, ".control")) {
        scan.inControl = true;
        return;
    }
    SpiceWork& work = reader.work;
    if (work.lineCount >= SPICE_MAX_LOGICAL_LINES) {
        Fail(reader, scan.line, 1, "the deck has more lines than qz reads");
        return;
    }
    SpiceLogicalLine& logical = work.lines[static_cast<std::size_t>(work.lineCount++)];
    logical.firstToken = work.tokenCount;
    logical.tokenCount = 0;
    scan.hasLogical = true;
    TokenizeLine(reader, start, i, end, scan.line);
    // A line such as "; note" opened a logical line but got no token. Giving the entry back keeps
    // empty lines from the later passes, and a "+" that follows continues the line before it.
    if (!reader.report.failed && logical.tokenCount == 0) {
        --work.lineCount;  // a line of a comment only
        scan.hasLogical = work.lineCount > 0;
    }
}

bool CheckTextByte(Reader& reader, char c, int32_t line, int32_t column) {
    // Where char is signed, bytes above 127 would be negative and fail the test below; as unsigned
    // they pass.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 && c != '\t' && c != '\r' && c != '\n' && c != '\f') {
        Fail(reader, line, column, "a control character: this is no SPICE deck");
        return false;
    }
    return true;
}

void SetTitle(Reader& reader, uint32_t end) {
    std::string_view title = reader.deck.substr(0, end);
    while (!title.empty() && (title.back() == '\r' || title.back() == ' ' || title.back() == '\t')) {
        title.remove_suffix(1);
    }
    AssignText(reader.circuit.title, title);
}

}  // namespace

void Tokenize(Reader& reader) {
    const std::string_view deck = reader.deck;
    LineScan scan;
    uint32_t start = 0;
    const auto size = static_cast<uint32_t>(deck.size());
    while (start < size && !scan.ended && !reader.report.failed) {
        ++scan.line;
        uint32_t end = start;
        while (end < size && deck[end] != '\n') {
            if (!CheckTextByte(reader, deck[end], scan.line, static_cast<int32_t>(end - start + 1))) return;
            ++end;
        }
        if (scan.line == 1) {
            // The first line is never tokenized, even if it looks like an element.
            SetTitle(reader, end);
        } else {
            ScanLine(reader, scan, start, end);
        }
        // Steps over the line feed; for a last line without one, start becomes size + 1 and the
        // loop ends.
        start = end + 1;
    }
}

}  // namespace spice_deck_work
