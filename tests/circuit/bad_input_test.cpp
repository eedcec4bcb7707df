// The check on texts nobody would type: it must end, never read or write
// outside its tables, and leave either a valid model or a message with a
// cursor on an existing line.  The texts come from a seeded generator, so
// every run checks the same ones.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "circuit/engineering_value.h"
#include "circuit_fixture.h"

namespace {

// Pieces from which plausible but faulty lines are built, biased towards
// the grammar so that the deep paths (pairs, tolerances, node limits) run.
constexpr std::string_view TYPES[] = {"R1", "L2", "C3", "V4", "I5", "T6", "O7", "S8", "Rout", "r", "X", "12", "'", ""};
// The entries sit on both sides of the limits: 32 is the highest node and 33 is beyond it, $20 and
// $21 are the same two in hexadecimal, and the long numbers straddle the ends of the 32-bit range.
constexpr std::string_view NODES[] = {"0",   "1", "2",  "3",          "31",         "32",          "33",  "-1", "$20",
                                      "$21", "$", "+0", "2147483647", "2147483648", "-2147483648", "1.5", "",   "x"};
// The magnitudes 1E-18 and 1E18 are the accepted limits, with neighbours just outside. 1E400 is
// too large for a double as written, while 1E300t overflows only when its suffix is applied.
constexpr std::string_view VALUES[] = {"1k", "4k7", "1E-18", "1E18",  "-1E18", "1.1E18", "1E-19",
                                       "0",  ".k",  "1E400", "1E",    "2e+",   "1E300t", "10.",
                                       ".",  "-",   "m",     "2.2uF", "10Ohm", "5 k",    ""};
// What may follow a value: nothing, a tolerance, a parameter letter with or without its numbers, a
// comment, or text that fits none of these.
constexpr std::string_view EXTRAS[] = {"", "5", "5%", "R", "L 3n", "Q 10 2.5", "r 5", "'", ",,", "1E400", "xyz"};
// The apostrophe opens a comment, so drawing it hides the rest of the line and yields a line that
// stops after an arbitrary field.
constexpr std::string_view SEPARATORS[] = {" ", ",", " , ", "\t", ",,", "  \t", "'"};

// Takes the table by reference so that its length N is deduced; a table can gain entries without a
// change here.
template <std::size_t N>
std::string_view Pick(std::mt19937& random, const std::string_view (&table)[N]) {
    // Both bounds of the distribution are inclusive, hence N - 1.
    return table[std::uniform_int_distribution<std::size_t>(0, N - 1)(random)];
}

// Joins five fields with four separators, each drawn on its own, for example "R1 1 2 1k,5". An
// empty field leaves two separators side by side, so a later field can slide into the place of the
// one left out.
std::string GrammarLine(std::mt19937& random) {
    std::string line;
    line += Pick(random, TYPES);
    line += Pick(random, SEPARATORS);
    line += Pick(random, NODES);
    line += Pick(random, SEPARATORS);
    line += Pick(random, NODES);
    line += Pick(random, SEPARATORS);
    line += Pick(random, VALUES);
    line += Pick(random, SEPARATORS);
    line += Pick(random, EXTRAS);
    return line;
}

// Any byte at all, control characters and bytes above 127 included.
std::string NoiseLine(std::mt19937& random, std::size_t length) {
    std::string line;
    // The distribution is over int because the standard does not allow character types for it; the
    // cast below turns the number into a byte.
    std::uniform_int_distribution<int> byte(0, 255);
    for (std::size_t k = 0; k < length; ++k) {
        line += static_cast<char>(byte(random));
    }
    return line;
}

// Builds lines without a single field: blanks, tabs, commas and comment marks. A length of 0 gives
// an empty line.
std::string SeparatorLine(std::mt19937& random, std::size_t length) {
    constexpr std::string_view CHARS = " \t,'";
    std::string line;
    std::uniform_int_distribution<std::size_t> pick(0, CHARS.size() - 1);
    for (std::size_t k = 0; k < length; ++k) {
        line += CHARS[pick(random)];
    }
    return line;
}

// A valid ladder of R, L, C, sources and lines with one byte changed (or
// none): these texts reach the stamps and the node numbering check.
std::string LadderLine(std::mt19937& random, int16_t k) {
    const std::string here = std::to_string((k - 1) % MAX_NODES + 1);
    const std::string next = std::to_string(k % MAX_NODES + 1);
    // Four of the five outcomes are parts and the fifth is a comment. The parts differ on purpose
    // in separators, tolerance, sign and parameter letter; the comment can leave a node of the
    // ladder unused.
    switch (std::uniform_int_distribution<int>(0, 4)(random)) {
        case 0: return "R" + here + " " + here + " " + next + " 1k";
        case 1: return "C" + here + "," + here + ",0,4.7n, 5";
        case 2: return "L" + here + " " + next + " " + here + " -10u Q 3";
        case 3: return "R" + here + " " + here + " 0 50";
        default: return "' " + here;
    }
}

// Overwrites one character of one line in place, keeping the line's length. A third of the texts
// stay as they were, and so does a text whose chosen line is empty.
void MutateOneByte(std::mt19937& random, CircuitText& text) {
    // The empty text is tested first, because a distribution from 1 to 0 would break the library's
    // precondition.
    if (text.lineCount == 0 || std::uniform_int_distribution<int>(0, 2)(random) == 0) {
        return;
    }
    CircuitLine& line = text.lines[std::uniform_int_distribution<int>(1, text.lineCount)(random)];
    // For the same reason an empty line must return here, before a position from 0 to -1 is asked
    // for.
    if (line.length == 0) {
        return;
    }
    line.chars[std::uniform_int_distribution<int>(0, line.length - 1)(random)] =
        static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
}

// Replaces the whole text. The kind is drawn once per text, since a ladder makes sense only if its
// lines belong together; kind 4 mixes short noise into grammar lines, about one in five.
void FillRandomText(std::mt19937& random, CircuitText& text) {
    ClearCircuitText(text);
    const int kind = std::uniform_int_distribution<int>(0, 4)(random);
    // Zero lines is a legal draw, so the empty text is checked as well.
    const int16_t lines = static_cast<int16_t>(std::uniform_int_distribution<int>(0, MAX_LINES)(random));
    for (int16_t k = 1; k <= lines; ++k) {
        std::string line;
        switch (kind) {
            case 0: line = NoiseLine(random, MAX_LINE_LENGTH); break;
            case 1: line = SeparatorLine(random, std::uniform_int_distribution<std::size_t>(0, 79)(random)); break;
            case 2: line = GrammarLine(random); break;
            case 3: line = LadderLine(random, k); break;
            default:
                line =
                    std::uniform_int_distribution<int>(0, 4)(random) == 0 ? NoiseLine(random, 20) : GrammarLine(random);
                break;
        }
        AssignText(text.lines[k], line);
    }
    // Must precede the mutation, which picks its line from this count.
    text.lineCount = lines;
    if (kind == 3) {
        MutateOneByte(random, text);
    }
}

// Holds the outcome against what callers rely on. An ASSERT here leaves this helper alone, not the
// test, so the loop goes on to the next text; the number in the message tells which one failed.
void ExpectSaneOutcome(const CheckRun& run, int textNumber) {
    const NetworkModel& model = *run.model;
    // The count is bounded before the loop uses it as an index. This part applies to failed checks
    // too, since records made before the fault stay in the model.
    ASSERT_GE(model.lineRecordCount, 0) << "text " << textNumber;
    ASSERT_LE(model.lineRecordCount, MAX_LINE_RECORDS) << "text " << textNumber;
    for (int16_t k = 1; k <= model.lineRecordCount; ++k) {
        const LineRecord& record = model.lineRecords[k];
        for (const int16_t node : {record.inCentre, record.inShield, record.outCentre, record.outShield}) {
            ASSERT_GE(node, 0) << "text " << textNumber;
            ASSERT_LE(node, MAX_NODES) << "text " << textNumber;
        }
    }
    if (run.Failed()) {
        ASSERT_GT(run.result.message.length, 0) << "text " << textNumber;
        ASSERT_GE(run.text->cursorLine, 1) << "text " << textNumber;
        ASSERT_LE(run.text->cursorLine, run.text->lineCount) << "text " << textNumber;
        ASSERT_GE(run.text->cursorColumn, 1) << "text " << textNumber;
        // The cursor may stand one place past a full line, where it ends up after reading the last
        // field.
        ASSERT_LE(run.text->cursorColumn, MAX_LINE_LENGTH + 1) << "text " << textNumber;
        return;
    }
    // An accepted circuit has no gaps in its node numbers from 1 to the highest.
    for (int16_t node = 1; node <= model.highestNode; ++node) {
        ASSERT_TRUE(model.nodeUsed[node]) << "text " << textNumber << " node " << node;
    }
    // With no usable node, as in an empty text, there is no choice of input and output to check.
    const int16_t n = UsableNodeCount(model.highestNode, model.groundIsZero);
    if (n >= 1) {
        ASSERT_GE(run.parameters.inputNode, 1) << "text " << textNumber;
        ASSERT_GE(run.parameters.outputNode, 1) << "text " << textNumber;
        ASSERT_LE(run.parameters.outputNode, n) << "text " << textNumber;
    }
}

TEST(BadInputTest, SeededTextsNeverBreakTheCheck) {
    constexpr int TEXT_COUNT = 3000;
    // The engine's number sequence is fixed by the standard, but the distributions are not, so a
    // text number means the same text only with the same standard library.
    std::mt19937 random(20240611);
    // One run serves for all texts: filling clears the text and RunCheck clears the model.
    CheckRun run;
    int passed = 0;
    for (int k = 0; k < TEXT_COUNT; ++k) {
        FillRandomText(random, *run.text);
        // Needed for each text, because the node defaults otherwise start from the nodes chosen
        // for the previous one.
        InitAnalysisParameters(run.parameters);
        RunCheck(run);
        ExpectSaneOutcome(run, k);
        // Texts of nothing but comments or blanks pass too, so a pass counts only with two nodes
        // or more. More than 60 of the 3000 texts must manage it.
        passed += (!run.Failed() && run.model->highestNode >= 2) ? 1 : 0;
    }
    // Some texts must get through, or the generator tests only the first fields.
    EXPECT_GT(passed, TEXT_COUNT / 50);
}

TEST(BadInputTest, ReaderSurvivesEveryShortText) {
    // Every text of up to three characters drawn from the characters that
    // matter to the number syntax, plus a few bytes outside it.
    constexpr std::string_view CHARS = "0.9eE+-kmM $x\xff\t";
    std::string text;
    for (const char a : CHARS) {
        for (const char b : CHARS) {
            for (const char c : CHARS) {
                text = {a, b, c};
                // Prefixes of the three characters supply the shorter texts, the empty one
                // included. The 15 characters give 3375 combinations and 13500 readings, many of
                // the short ones repeated.
                for (std::size_t length = 0; length <= 3; ++length) {
                    const ValueCode code = ReadEngineeringValue(std::string_view(text).substr(0, length)).code;
                    double value = 0;
                    EXPECT_TRUE(code == ValueCode::Ok || code == ValueCode::NoNumber || code == ValueCode::BadSuffix)
                        << "text \"" << text.substr(0, length) << "\"";
                    // The returned position is bounded by one past the text, so 0 to 4 for three
                    // characters. The converted number itself is not examined.
                    const int16_t stop = ConvertPlainNumber(std::string_view(text).substr(0, length), value);
                    EXPECT_GE(stop, 0) << "text \"" << text.substr(0, length) << "\"";
                    EXPECT_LE(stop, static_cast<int16_t>(length + 1)) << "text \"" << text.substr(0, length) << "\"";
                }
            }
        }
    }
}

}  // namespace
