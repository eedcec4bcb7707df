// The deck reader's first pass: the text becomes tokens, grouped into
// logical lines (a "+" line continues the one before it; comments are left
// out, and of a .control block only its ac, print and plot commands are
// kept).  A .end line is passed over and the lines after it are read, as
// ngspice 39 reads them; a "+" line before the first element continues the
// title and is not read, as in ngspice.
//
// A token is a word, an "=", or an expression: {...} or '...' as one token
// however many blanks it holds, and after an "=" the bare expression up to
// the next blank outside parentheses (".param x=max(1, 2)").
#include <algorithm>

#include "spice/spice_deck_work.h"

// ---- Pass 1: tokens and logical lines ------------------------------------

namespace spice_deck_work {

namespace {
bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '(' || c == ')' || c == '\r' || c == '\f'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f'; }
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The column of a byte of a line, in characters, counted on as the bytes
// are met so that a long line costs no more than its length.
struct Columns {
    uint32_t at = 0;
    int32_t column = 1;
};

int32_t ColumnAt(std::string_view deck, Columns& columns, uint32_t i) {
    for (; columns.at < i; ++columns.at) {
        if (!IsContinuationByte(deck[columns.at])) ++columns.column;
    }
    return columns.column;
}

struct LineScan {
    int32_t line = 0;
    bool inControl = false;
    bool ended = false;  // a .end was met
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

// The end of {...} or '...' starting at i, just after its closing
// character; 0 when the line does not close it.
uint32_t DelimitedEnd(std::string_view deck, uint32_t i, uint32_t end) {
    const char open = deck[i];
    const char close = open == '{' ? '}' : open;
    int32_t depth = 0;
    for (uint32_t j = i; j < end; ++j) {
        if (open == '{' && deck[j] == '{') ++depth;
        if (deck[j] == close && (j > i || open == '{')) {
            if (open != '{' || --depth == 0) return j + 1;
        }
    }
    return 0;
}

bool EndsWord(char c) { return IsSeparator(c) || c == '=' || c == ';' || c == '{' || c == '}' || c == '\''; }

// A bare expression after "=": up to a blank, comma or ")" outside its own
// parentheses.
uint32_t BareExpressionEnd(std::string_view deck, uint32_t i, uint32_t end) {
    int32_t depth = 0;
    uint32_t j = i;
    for (; j < end; ++j) {
        const char c = deck[j];
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (depth == 0) break;
            --depth;
        } else if ((depth == 0 && EndsWord(c)) || c == ';' || c == '{' || c == '}' || c == '\'' || c == '=') {
            break;
        }
    }
    return j;
}

// The fields of one physical line from `from` on (after a "+").
void TokenizeLine(Reader& reader, uint32_t start, uint32_t from, uint32_t end, int32_t line) {
    const std::string_view deck = reader.deck;
    Columns columns{start, 1};
    bool afterEquals = false;
    uint32_t i = from;
    while (i < end && !reader.report.failed) {
        const char c = deck[i];
        if (IsSeparator(c)) {
            ++i;
            continue;
        }
        const int32_t column = ColumnAt(deck, columns, i);
        if (c == ';' || (c == '$' && (i == from || IsSeparator(deck[i - 1])))) return;
        uint32_t j = 0;
        if (c == '{' || c == '\'') {
            j = DelimitedEnd(deck, i, end);
            if (j == 0) {
                Fail(reader, line, column, c == '{' ? "a { without its }" : "a ' without its closing '");
                return;
            }
        } else if (c == '}') {
            Fail(reader, line, column, "a } without its {");
            return;
        } else if (c == '=') {
            j = i + 1;
        } else if (afterEquals) {
            j = BareExpressionEnd(deck, i, end);
        } else {
            j = i;
            while (j < end && !EndsWord(deck[j])) ++j;
        }
        if (!AddToken(reader, i, j - i, line, column)) return;
        afterEquals = c == '=';
        i = j;
    }
}

// Compares the whole first word, not a prefix, so ".end" does not match ".ends" or ".endc".
bool FirstWordIs(std::string_view text, std::string_view word) {
    std::size_t j = 0;
    while (j < text.size() && !IsSeparator(text[j])) ++j;
    return SameWord(text.substr(0, j), word);
}

bool NewLogicalLine(Reader& reader, LineScan& scan, bool control) {
    SpiceWork& work = reader.work;
    if (work.lineCount >= SPICE_MAX_LOGICAL_LINES) {
        Fail(reader, scan.line, 1, "the deck has more lines than qz reads");
        return false;
    }
    SpiceLogicalLine& logical = work.lines[static_cast<std::size_t>(work.lineCount++)];
    logical.firstToken = work.tokenCount;
    logical.tokenCount = 0;
    logical.control = control;
    return true;
}

// A .control block's ac, print and plot commands are read; the rest of it
// is ngspice's own business.
void ScanControlLine(Reader& reader, LineScan& scan, uint32_t start, uint32_t i, uint32_t end) {
    const std::string_view text = reader.deck.substr(i, end - i);
    if (FirstWordIs(text, ".endc")) {
        scan.inControl = false;
        return;
    }
    if (!FirstWordIs(text, "ac") && !FirstWordIs(text, "print") && !FirstWordIs(text, "plot")) return;
    if (NewLogicalLine(reader, scan, true)) TokenizeLine(reader, start, i, end, scan.line);
}

// One physical line (without its line end), the first (the title) excepted.
void ScanLine(Reader& reader, LineScan& scan, uint32_t start, uint32_t end) {
    const std::string_view deck = reader.deck;
    uint32_t i = start;
    while (i < end && IsBlank(deck[i])) ++i;
    if (i == end || deck[i] == '*') return;
    if (scan.inControl) {
        ScanControlLine(reader, scan, start, i, end);
        return;
    }
    const std::string_view text = deck.substr(i, end - i);
    Columns columns{start, 1};
    if (deck[i] == '+') {
        if (!scan.hasLogical) {
            WarnAt(reader, scan.line, ColumnAt(deck, columns, i),
                   "warning: a + line before the first element continues the title, as ngspice reads it: "
                   "its fields are not read");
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
    if (!NewLogicalLine(reader, scan, false)) return;
    SpiceWork& work = reader.work;
    const SpiceLogicalLine& logical = work.lines[static_cast<std::size_t>(work.lineCount - 1)];
    scan.hasLogical = true;
    TokenizeLine(reader, start, i, end, scan.line);
    if (!reader.report.failed && logical.tokenCount == 0) {
        --work.lineCount;  // a line of a comment only
        scan.hasLogical = work.lineCount > 0;
    } else if (scan.ended && !work.notedEnd) {
        work.notedEnd = true;
        WarnAt(reader, scan.line, ColumnAt(deck, columns, i),
               "note: the lines after .end are read, as ngspice 39 reads them");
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
    while (!title.empty() && IsBlank(title.back())) title.remove_suffix(1);
    AssignText(reader.circuit.title, title);
}

}  // namespace

bool IsExpressionToken(std::string_view text) { return !text.empty() && (text[0] == '{' || text[0] == '\''); }

int32_t ColumnInToken(const Reader& reader, int32_t token, std::size_t offset) {
    const SpiceToken& t = reader.work.tokens[static_cast<std::size_t>(token)];
    int32_t column = t.column;
    for (std::size_t k = 1; k <= offset && k < t.length; ++k) {
        if (!IsContinuationByte(reader.deck[t.offset + k])) ++column;
    }
    return column;
}

void Tokenize(Reader& reader) {
    const std::string_view deck = reader.deck;
    LineScan scan;
    uint32_t start = 0;
    const auto size = static_cast<uint32_t>(deck.size());
    while (start < size && !reader.report.failed) {
        ++scan.line;
        uint32_t end = start;
        Columns columns{start, 1};
        while (end < size && deck[end] != '\n') {
            if (!CheckTextByte(reader, deck[end], scan.line, ColumnAt(deck, columns, end))) return;
            ++end;
        }
        if (scan.line == 1) {
            SetTitle(reader, end);
        } else {
            ScanLine(reader, scan, start, end);
        }
        start = end + 1;
    }
}

}  // namespace spice_deck_work
