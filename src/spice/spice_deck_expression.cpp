// The deck reader's expressions, as ngspice's numparam evaluates them: a
// recursive descent over the text of one token, nothing allocated.
//
//   sum      := product { (+ | -) product }
//   product  := unary { (* | /) unary }
//   unary    := (- | +) unary | power
//   power    := primary { (^ | **) exponent }      left to right: 2^3^2 is 64
//   exponent := (- | +) exponent | primary
//   primary  := number | name | name ( sum {, sum} ) | ( sum )
//
// so -2^2 is -4 and 2^-1 is 0.5, as in ngspice; a ^ b is |a| to the power
// b, as numparam has it ((-2)^3 is 8), and pow(a, b) the plain power.  A
// number is read with its suffix and the letters after it (1kohm); log is
// the natural logarithm.  A name is an argument of the .func being
// evaluated, else a parameter seen from the frame, else pi.  Every fault
// (a name no parameter has, a circular definition, a division by zero, a
// function without a value there) stops at its column.
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "spice/spice_deck_work.h"

namespace spice_deck_work {

namespace {
// Parentheses and signs within each other, over all the expressions being
// evaluated within each other (a parameter's within the one that names it),
// which bounds the reader's depth of recursion.
constexpr int32_t MAX_NESTING = 256;
constexpr int32_t MAX_EVALUATION_DEPTH = 128;  // parameters and functions evaluated within each other

// The arguments of the .func whose body is being evaluated.
struct Bindings {
    // Set together with values for the length of one call; argument k of the function has
    // values[k].
    const SpiceFunction* function = nullptr;
    std::array<double, SPICE_MAX_ARGUMENTS> values{};
};

// Reads text from left to right, with at as the next character. The Parse functions move it past
// what they have read, and on a fault report and return false; their value then means nothing.
struct Parser {
    Reader& reader;
    int32_t token = 0;      // the text is this token's
    std::size_t base = 0;   // where the text begins in it
    std::string_view text;  // the expression
    std::size_t at = 0;
    int16_t frame = 0;
    const Bindings* bindings = nullptr;
};

bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
// A dot is not part of a name, so a name stops in front of one.
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }

int32_t LineOf(const Parser& p) { return p.reader.work.tokens[static_cast<std::size_t>(p.token)].line; }
// at counts from the start of the expression, so base is added to get back to a place in the
// token.
int32_t ColumnOf(const Parser& p, std::size_t at) { return ColumnInToken(p.reader, p.token, p.base + at); }

// Returns false in every case, so that a caller can report and give up in one return statement.
bool FailHere(Parser& p, std::size_t at, std::string_view before, std::string_view name = "",
              std::string_view after = "") {
    SpiceText text;
    AssignText(text, before);
    AppendText(text, name);
    AppendText(text, after);
    Fail(p.reader, LineOf(p), ColumnOf(p, at), TextView(text));
    return false;
}

// Enters one level of nesting; false (with the message) beyond the limit.
bool Nest(Parser& p) {
    // The level is counted even when the limit refuses it, so whoever calls Nest must call Unnest
    // afterwards whatever Nest returned. The counter lives in work, and a missed Unnest would use
    // up depth for later expressions.
    if (++p.reader.work.expressionNesting <= MAX_NESTING) return true;
    return FailHere(p, p.at, "the expression nests deeper than qz reads");
}
void Unnest(Parser& p) { --p.reader.work.expressionNesting; }

void SkipBlanks(Parser& p) {
    while (p.at < p.text.size() && (p.text[p.at] == ' ' || p.text[p.at] == '\t')) ++p.at;
}

// Moves past the blanks but not past c; the caller steps over c itself once it has decided to take
// it.
bool Peek(Parser& p, char c) {
    SkipBlanks(p);
    return p.at < p.text.size() && p.text[p.at] == c;
}

// The two stars must touch: in a * * b the first is a product, and the second then fails as a
// missing value.
bool PeekPower(Parser& p) {
    SkipBlanks(p);
    if (Peek(p, '^')) return true;
    return p.at + 1 < p.text.size() && p.text[p.at] == '*' && p.text[p.at + 1] == '*';
}

// Called after an operation, with the column of its operator, so an overflow is reported where it
// arose and does not travel on into the result.
bool Finite(Parser& p, std::size_t at, double value) {
    if (std::isfinite(value)) return true;
    return FailHere(p, at, "the expression has no finite value here");
}

bool ParseSum(Parser& p, double& value);

// Also the last resort of ParsePrimary: a character that starts neither a name nor a parenthesis,
// such as a stray ")" or "*", ends up here and is reported as a missing value.
bool ParseNumber(Parser& p, double& value) {
    const std::size_t start = p.at;
    NumberReading reading;
    if (!ReadNumber(p.text.substr(start), true, reading)) return FailHere(p, start, "a value is missing here");
    const std::string_view number = p.text.substr(start, reading.length);
    if (reading.digitsAfterSuffix) {
        // The message quotes the whole run of letters, digits and dots, so that the reader of the
        // deck sees the word as it was written.
        std::size_t end = start + reading.length;
        while (end < p.text.size() && (IsNameChar(p.text[end]) || p.text[end] == '.')) ++end;
        return FailHere(p, start, "", p.text.substr(start, end - start),
                        ": a number in an expression ends with its suffix's letters");
    }
    WarnOddNumber(p.reader, LineOf(p), ColumnOf(p, start), number, reading, "");
    p.at = start + reading.length;
    value = reading.value;
    return true;
}

// The arguments of a call, the "(" already passed.
bool ParseArguments(Parser& p, std::array<double, SPICE_MAX_ARGUMENTS>& values, int32_t& count) {
    count = 0;
    // An empty list is a call with no arguments. After a comma a sum must follow, so f(1,) is a
    // fault.
    if (Peek(p, ')')) {
        ++p.at;
        return true;
    }
    while (true) {
        // Checked before the sum is parsed, because its result is written straight into the fixed
        // array.
        if (count >= SPICE_MAX_ARGUMENTS) return FailHere(p, p.at, "more arguments than qz reads");
        if (!ParseSum(p, values[static_cast<std::size_t>(count++)])) return false;
        if (Peek(p, ',')) {
            ++p.at;
            continue;
        }
        if (Peek(p, ')')) {
            ++p.at;
            return true;
        }
        return FailHere(p, p.at, "a , or ) is missing here");
    }
}

struct Builtin {
    std::string_view name;
    int32_t arguments;
};
// The order is part of the code: BuiltinValue picks the function by its index in this table, so a
// new entry needs its case at the same number.
constexpr std::array<Builtin, 13> BUILTINS = {{{"sqrt", 1},
                                               {"exp", 1},
                                               {"log", 1},
                                               {"ln", 1},
                                               {"log10", 1},
                                               {"pow", 2},
                                               {"abs", 1},
                                               {"min", 2},
                                               {"max", 2},
                                               {"sin", 1},
                                               {"cos", 1},
                                               {"tan", 1},
                                               {"atan", 1}}};

// NAN marks an argument outside the function's domain, and CallFunction turns it into a message.
// pow keeps the sign of its base: pow(-2, 3) is -8 where (-2)^3 is 8, and pow(-8, 0.5) has no
// value.
double BuiltinValue(std::size_t which, const std::array<double, SPICE_MAX_ARGUMENTS>& a) {
    switch (which) {
        case 0: return a[0] < 0 ? NAN : std::sqrt(a[0]);
        case 1: return std::exp(a[0]);
        case 2:
        case 3: return a[0] <= 0 ? NAN : std::log(a[0]);
        case 4: return a[0] <= 0 ? NAN : std::log10(a[0]);
        case 5: return std::pow(a[0], a[1]);
        case 6: return std::abs(a[0]);
        case 7: return std::min(a[0], a[1]);
        case 8: return std::max(a[0], a[1]);
        case 9: return std::sin(a[0]);
        case 10: return std::cos(a[0]);
        case 11: return std::tan(a[0]);
        default: return std::atan(a[0]);
    }
}

bool EvaluateText(Reader& reader, int32_t token, int16_t frame, const Bindings* bindings, double& value);

bool CallUserFunction(Parser& p, std::size_t at, const SpiceFunction& function,
                      const std::array<double, SPICE_MAX_ARGUMENTS>& values, int32_t count, double& value) {
    SpiceWork& work = p.reader.work;
    // Messages name the function as its definition spells it, at the column of the call.
    const std::string_view name = TokenText(p.reader, function.nameToken);
    if (count != function.argumentCount) {
        std::array<char, 40> digits{};
        std::snprintf(digits.data(), digits.size(), " takes %d argument%s", function.argumentCount,
                      function.argumentCount == 1 ? "" : "s");
        return FailHere(p, at, "", name, digits.data());
    }
    // A function that calls itself has no way to stop, as expressions have no conditional, so this
    // limit ends it. The 128 in the message is written out and must follow the constant.
    if (work.evaluationDepth >= MAX_EVALUATION_DEPTH) {
        return FailHere(p, at, "", name, ": functions call each other deeper than 128 (one that calls itself?)");
    }
    // The body gets fresh bindings, so it sees its own arguments and not those of the function
    // that called it. Other names in it are looked up from the caller's frame.
    Bindings bindings;
    bindings.function = &function;
    bindings.values = values;
    ++work.evaluationDepth;
    const bool good = EvaluateText(p.reader, function.bodyToken, p.frame, &bindings, value);
    // Taken back whether or not the body could be evaluated, so the depth is right again for the
    // next call.
    --work.evaluationDepth;
    return good && Finite(p, at, value);
}

bool CallFunction(Parser& p, std::size_t at, std::string_view name, double& value) {
    ++p.at;  // the "("
    std::array<double, SPICE_MAX_ARGUMENTS> values{};
    int32_t count = 0;
    // The arguments are evaluated before the name is looked up, so a fault inside them is reported
    // ahead of an unknown function.
    if (!ParseArguments(p, values, count)) return false;
    // Functions of the deck are tried first, so a .func with the name of a built-in one takes its
    // place.
    const int32_t user = FindFunction(p.reader, name);
    if (user >= 0) {
        return CallUserFunction(p, at, p.reader.work.functions[static_cast<std::size_t>(user)], values, count, value);
    }
    for (std::size_t k = 0; k < BUILTINS.size(); ++k) {
        if (!SameWord(BUILTINS[k].name, name)) continue;
        if (count != BUILTINS[k].arguments) {
            return FailHere(p, at, "", name, BUILTINS[k].arguments == 1 ? " takes 1 argument" : " takes 2 arguments");
        }
        value = BuiltinValue(k, values);
        if (!std::isfinite(value)) return FailHere(p, at, "", name, "(...) has no value here");
        return true;
    }
    return FailHere(p, at, "no function ", name, " (sqrt exp log log10 ln pow abs min max sin cos tan atan)");
}

// The order of the three lookups decides what hides what: an argument hides a parameter of the
// same name, and a parameter called pi hides the constant.
bool NameValue(Parser& p, std::size_t at, std::string_view name, double& value) {
    if (p.bindings != nullptr) {
        const SpiceFunction& function = *p.bindings->function;
        for (int16_t k = 0; k < function.argumentCount; ++k) {
            if (SameWord(TokenText(p.reader, function.argumentTokens[static_cast<std::size_t>(k)]), name)) {
                value = p.bindings->values[static_cast<std::size_t>(k)];
                return true;
            }
        }
    }
    const int32_t parameter = FindParameter(p.reader, p.frame, name);
    // The place of the use is passed along with the parameter, since the parameter's own text
    // stands elsewhere in the deck.
    if (parameter >= 0) return ValueOfParameter(p.reader, parameter, LineOf(p), ColumnOf(p, at), value);
    if (SameWord(name, "pi")) {
        if (!p.reader.work.notedPi) {
            p.reader.work.notedPi = true;
            WarnAt(p.reader, LineOf(p), ColumnOf(p, at),
                   "note: pi is 3.141592653589793; ngspice 39 has no pi in expressions (.param pi=... gives it one)");
        }
        value = std::numbers::pi;
        return true;
    }
    return FailHere(p, at, "no parameter ", name, " is defined");
}

bool ParsePrimary(Parser& p, double& value) {
    SkipBlanks(p);
    if (p.at >= p.text.size()) return FailHere(p, p.at, "the expression ends where a value should follow");
    const char c = p.text[p.at];
    if (c == '(') {
        // The opening column is kept, so a missing ")" is reported at the "(" that lacks it and
        // not at the end of the text.
        const std::size_t open = p.at++;
        if (!ParseSum(p, value)) return false;
        if (!Peek(p, ')')) return FailHere(p, open, "a ( without its )");
        ++p.at;
        return true;
    }
    if (IsNameStart(c)) {
        const std::size_t start = p.at;
        while (p.at < p.text.size() && IsNameChar(p.text[p.at])) ++p.at;
        const std::string_view name = p.text.substr(start, p.at - start);
        // Peek skips blanks, so sin (x) is a call as well. A name followed by "(" is not tried as
        // a parameter.
        if (Peek(p, '(')) return CallFunction(p, start, name, value);
        return NameValue(p, start, name, value);
    }
    return ParseNumber(p, value);
}

// Reads signs and one primary, and leaves a following ^ to the loop in ParsePower. So 2^-3^2 is
// (2^-3)^2: 0.125, then 0.015625.
bool ParseExponent(Parser& p, double& value) {
    if (Peek(p, '-') || Peek(p, '+')) {
        const bool negative = p.text[p.at++] == '-';
        const bool good = Nest(p) && ParseExponent(p, value);
        Unnest(p);
        value = negative ? -value : value;
        return good;
    }
    return ParsePrimary(p, value);
}

bool ParsePower(Parser& p, double& value) {
    if (!ParsePrimary(p, value)) return false;
    while (PeekPower(p)) {
        const std::size_t at = p.at;
        // Steps over one character for ^ and two for **.
        p.at += p.text[p.at] == '^' ? 1 : 2;
        double exponent = 0;
        if (!ParseExponent(p, exponent)) return false;
        // The magnitude is taken at each step of a chain. A base of 0 with a negative exponent
        // gives infinity, which the next line reports.
        value = std::pow(std::abs(value), exponent);
        if (!Finite(p, at, value)) return false;
    }
    return true;
}

// The sign is applied to the whole power that follows it. Each sign costs a level of nesting,
// because a long run of them recurses just as parentheses do.
bool ParseUnary(Parser& p, double& value) {
    if (Peek(p, '-') || Peek(p, '+')) {
        const bool negative = p.text[p.at++] == '-';
        const bool good = Nest(p) && ParseUnary(p, value);
        Unnest(p);
        value = negative ? -value : value;
        return good;
    }
    return ParsePower(p, value);
}

bool ParseProduct(Parser& p, double& value) {
    if (!ParseUnary(p, value)) return false;
    while ((Peek(p, '*') && !PeekPower(p)) || Peek(p, '/')) {
        const std::size_t at = p.at;
        const bool divide = p.text[p.at++] == '/';
        double right = 0;
        // The right side is a unary, so 2*-3 needs no parentheses. The loop works from the left:
        // 8/4/2 is 2/2, which is 1.
        if (!ParseUnary(p, right)) return false;
        // Tested before dividing, so that the message names the cause and not merely a value that
        // is not finite.
        if (divide && right == 0) return FailHere(p, at, "division by zero");
        value = divide ? value / right : value * right;
        if (!Finite(p, at, value)) return false;
    }
    return true;
}

bool ParseSum(Parser& p, double& value) {
    // This is the level that bounds parentheses and nested calls, since both come back through
    // ParseSum. Faults are carried in good instead of returned at once, so that Unnest at the end
    // is reached on every path.
    bool good = Nest(p) && ParseProduct(p, value);
    while (good && (Peek(p, '+') || Peek(p, '-'))) {
        const std::size_t at = p.at;
        const bool minus = p.text[p.at++] == '-';
        double right = 0;
        good = ParseProduct(p, right);
        // Worked from the left: 1-2-3 is -1, then -4. After a failed right side the result is
        // computed but not used, as good is already false.
        value = minus ? value - right : value + right;
        good = good && Finite(p, at, value);
    }
    Unnest(p);
    return good;
}

bool EvaluateText(Reader& reader, int32_t token, int16_t frame, const Bindings* bindings, double& value) {
    const std::string_view whole = TokenText(reader, token);
    // An expression token loses its first and last character, the delimiters: from 5 characters, 3
    // are left starting at 1. Another token is read whole, with base 0.
    const std::size_t base = IsExpressionToken(whole) ? 1 : 0;
    Parser p{reader, token, base, whole.substr(base, whole.size() - 2 * base), 0, frame, bindings};
    if (!ParseSum(p, value)) return false;
    SkipBlanks(p);
    // ParseSum stops at the first thing it cannot continue with. Without this check the rest of a
    // text such as (1) 2 would be dropped in silence.
    if (p.at < p.text.size()) return FailHere(p, p.at, "the expression cannot be read from here");
    return true;
}

}  // namespace

// The entry for the rest of the reader. It starts without bindings, so names are parameters seen
// from frame, or pi; arguments come into play once a .func is called from within.
bool EvaluateToken(Reader& reader, int16_t frame, int32_t token, double& value) {
    return EvaluateText(reader, token, frame, nullptr, value);
}

}  // namespace spice_deck_work
