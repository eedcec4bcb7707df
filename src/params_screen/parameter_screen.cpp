// The parameter screen: eleven input rows on the odd screen rows 3 to 23,
// prompts at column 4 in white on black, values at column 40 in yellow on
// blue, and the help line on row 25.  Rows 5 to 7 depend on the mode: the
// level and delay scales for a plot, the list destination and two empty rows
// for a listing.
//
// While the screen is open, levelReference holds the maximum level of the
// axis, which is what the user sees and edits; it is converted on the way in
// and back on the way out.
#include "params_screen/parameter_screen.h"

#include <array>
#include <string>
#include <string_view>

#include "params/engineering_format.h"
#include "params_screen/field_widgets.h"

namespace {

// The input rows.  Row 5 is the level range in plot mode and the list
// destination in list mode; rows 6 and 7 are empty in list mode.
constexpr int16_t ACCEPT_ROW = 1;
constexpr int16_t INPUT_NODE_ROW = 2;
constexpr int16_t OUTPUT_NODE_ROW = 3;
constexpr int16_t MODE_ROW = 4;
constexpr int16_t LEVEL_RANGE_ROW = 5;
constexpr int16_t MAX_LEVEL_ROW = 6;
constexpr int16_t DELAY_RANGE_ROW = 7;
constexpr int16_t AXIS_ROW = 8;
constexpr int16_t START_ROW = 9;
constexpr int16_t STOP_ROW = 10;
constexpr int16_t POINTS_ROW = 11;

constexpr int16_t PROMPT_COLUMN = 4;
constexpr int16_t VALUE_COLUMN = 40;
constexpr int16_t HELP_ROW = 25;
constexpr int16_t PROMPT_WIDTH = 30;
constexpr int16_t EMPTY_VALUE_WIDTH = 29;  // an empty row's value cells in list mode

constexpr std::string_view TITLE = "ANALYSE MODE";
constexpr std::string_view HELP_TEXT = "Use Cursor Up/Down, Home to Top, End to Bottom, Escape to Abort an Entry";

// "\xF1" is the plus-minus sign of the PC's character set.
constexpr std::array<std::string_view, POINTS_ROW + 1> PLOT_PROMPTS = {
    "",
    "RETURN to Accept, or ESCAPE  :",
    "",  // the node prompts carry the node count
    "",
    "Graphics PLOT / Values LIST  :",
    "Y - Axis LEVEL RANGE \xF1"
    "1-200dB:",
    "Max. Level REFERENCE \xF1"
    "0-200dB:",
    "Y - Axis DELAY RANGE 1pS-200S:",
    "X - Axis LOGARITHMIC / LINEAR:",
    "START Frequency, 1mHz to 1THz:",
    "STOP  Frequency, 1mHz to 1THz:",
    "Number of Data POINTS (3-541):",
};
constexpr std::string_view LIST_DESTINATION_PROMPT = "List to SCREEN/PRINTER/FILE  :";

// The destination's text as the screen shows it (7 characters each) and as
// the cycle field writes it.
constexpr std::array<std::string_view, 3> DESTINATION_SHOWN = {"Screen ", "Printer", "File   "};
constexpr std::array<std::string_view, 3> DESTINATION_CHOICES = {"Screen", "Printer", "File"};

int16_t ScreenRow(int16_t inputRow) { return static_cast<int16_t>(2 * inputRow + 1); }

void UsePromptColours(Console& console) {
    ConsoleSetForeground(console, COLOUR_WHITE);
    ConsoleSetBackground(console, COLOUR_BLACK);
}

void UseValueColours(Console& console) {
    ConsoleSetForeground(console, COLOUR_YELLOW);
    ConsoleSetBackground(console, COLOUR_BLUE);
}

void GoToValue(Console& console, int16_t inputRow) { ConsoleGotoXY(console, VALUE_COLUMN, ScreenRow(inputRow)); }

// The count right-aligned in two characters: 5 shows as " 5".
std::string NodePrompt(std::string_view head, int16_t n) {
    std::string count = std::to_string(n);
    if (count.size() < 2) count.insert(0, 2 - count.size(), ' ');
    return std::string(head) + count + ")  :";
}

void WritePrompts(Console& console, const AnalysisParameters& parameters, int16_t n) {
    UsePromptColours(console);
    for (int16_t row = ACCEPT_ROW; row <= POINTS_ROW; ++row) {
        std::string prompt(PLOT_PROMPTS[static_cast<std::size_t>(row)]);
        if (row == INPUT_NODE_ROW) prompt = NodePrompt("INPUT  Node (1-", n);
        if (row == OUTPUT_NODE_ROW) prompt = NodePrompt("OUTPUT Node (1-", n);
        if (!parameters.plotMode && row == LEVEL_RANGE_ROW) prompt = LIST_DESTINATION_PROMPT;
        if (!parameters.plotMode && (row == MAX_LEVEL_ROW || row == DELAY_RANGE_ROW)) {
            prompt.assign(static_cast<std::size_t>(PROMPT_WIDTH), ' ');
        }
        ConsoleGotoXY(console, PROMPT_COLUMN, ScreenRow(row));
        ConsoleWrite(console, prompt);
    }
    ConsoleSetForeground(console, COLOUR_YELLOW);
    ConsoleGotoXY(console, PROMPT_COLUMN, HELP_ROW);
    ConsoleWrite(console, HELP_TEXT);
    ConsoleSetForeground(console, COLOUR_WHITE);
}

// Blanked first over `blank` cells, so that a shorter value never leaves
// characters of a longer one behind.
void WriteValue(Console& console, int16_t inputRow, int16_t blank, std::string_view text) {
    GoToValue(console, inputRow);
    BlankAhead(console, blank);
    ConsoleWrite(console, text);
}

std::string_view DestinationShown(ListDestination destination) {
    const auto index = static_cast<std::size_t>(destination) - 1;
    return index < DESTINATION_SHOWN.size() ? DESTINATION_SHOWN[index] : DESTINATION_SHOWN[0];
}

void WriteValues(Console& console, const AnalysisParameters& parameters) {
    UseValueColours(console);
    WriteValue(console, ACCEPT_ROW, 7, "ACCEPT");
    WriteValue(console, INPUT_NODE_ROW, 2, std::to_string(parameters.inputNode));
    WriteValue(console, OUTPUT_NODE_ROW, 2, std::to_string(parameters.outputNode));
    WriteValue(console, MODE_ROW, 4, parameters.plotMode ? "Plot" : "List");
    if (parameters.plotMode) {
        // The black blanking wipes a longer list destination ("Printer").
        UsePromptColours(console);
        GoToValue(console, LEVEL_RANGE_ROW);
        BlankAhead(console, 7);
        UseValueColours(console);
        WriteValue(console, LEVEL_RANGE_ROW, 4, std::to_string(parameters.levelRange));
        WriteValue(console, MAX_LEVEL_ROW, 4, std::to_string(parameters.levelReference));
        WriteValue(console, DELAY_RANGE_ROW, 7, TextView(FormatEngineering(parameters.delayRange)));
    } else {
        WriteValue(console, LEVEL_RANGE_ROW, 7, DestinationShown(parameters.listDestination));
        UsePromptColours(console);
        const std::string empty(static_cast<std::size_t>(EMPTY_VALUE_WIDTH), ' ');
        for (const int16_t row : {MAX_LEVEL_ROW, DELAY_RANGE_ROW}) {
            GoToValue(console, row);
            ConsoleWrite(console, empty);
        }
        UseValueColours(console);
    }
    WriteValue(console, AXIS_ROW, 4, parameters.linearAxis ? "Lin." : "Log.");
    WriteValue(console, START_ROW, 7, TextView(FormatEngineering(parameters.startFrequency)));
    WriteValue(console, STOP_ROW, 7, TextView(FormatEngineering(parameters.stopFrequency)));
    WriteValue(console, POINTS_ROW, 4, std::to_string(parameters.pointCount));
}

void DrawScreen(Console& console, const AnalysisParameters& parameters, int16_t n) {
    WritePrompts(console, parameters, n);
    WriteValues(console, parameters);
}

// The field's limits admit 0, which is no range: an entry of 0 empties the
// field and asks again (an arrow then does not leave the row), and Escape
// restores the range the row had before it was entered.
void LevelRangeEntry(Console& console, int16_t& levelRange, KeyCode& key) {
    const int16_t remembered = levelRange;
    do {
        IntegerField(console, levelRange, -MAX_LEVEL_MAGNITUDE, MAX_LEVEL_MAGNITUDE, key);
        if (levelRange == 0) {
            GoToValue(console, LEVEL_RANGE_ROW);
            BlankAhead(console, IntegerFieldWidth(-MAX_LEVEL_MAGNITUDE, MAX_LEVEL_MAGNITUDE));
            if (key == KEY_ESCAPE) {
                levelRange = remembered;
                ConsoleWrite(console, std::to_string(levelRange));
            }
        }
    } while (levelRange == 0 && key != KEY_ESCAPE);
}

void ListDestinationEntry(Console& console, ListDestination& destination, KeyCode& key) {
    auto choice = static_cast<uint8_t>(destination);
    CycleField(console, choice, DESTINATION_CHOICES[0], DESTINATION_CHOICES[1], DESTINATION_CHOICES[2], key);
    if (key == KEY_NONE) destination = static_cast<ListDestination>(choice);
}

// The row's action, with the cursor at its value; it yields the key that
// decides where the cursor goes next.  The empty rows of list mode and the
// top row just wait for a key.
KeyCode RunRow(Console& console, AnalysisParameters& parameters, int16_t n, int16_t row) {
    GoToValue(console, row);
    UseValueColours(console);
    KeyCode key = KEY_NONE;
    const bool plot = parameters.plotMode;
    switch (row) {
        case INPUT_NODE_ROW: IntegerField(console, parameters.inputNode, 1, n, key); break;
        case OUTPUT_NODE_ROW: IntegerField(console, parameters.outputNode, 1, n, key); break;
        case MODE_ROW: ToggleField(console, parameters.plotMode, "Plot", "List", key); break;
        case LEVEL_RANGE_ROW:
            if (plot) {
                LevelRangeEntry(console, parameters.levelRange, key);
            } else {
                ListDestinationEntry(console, parameters.listDestination, key);
            }
            break;
        case MAX_LEVEL_ROW:
            if (plot) {
                IntegerField(console, parameters.levelReference, -MAX_LEVEL_MAGNITUDE, MAX_LEVEL_MAGNITUDE, key);
            } else {
                ReadKeyCode(console, key);
            }
            break;
        case DELAY_RANGE_ROW:
            if (plot) {
                EngineeringField(console, parameters.delayRange, MIN_DELAY_RANGE, MAX_DELAY_RANGE, key);
            } else {
                ReadKeyCode(console, key);
            }
            break;
        case AXIS_ROW: ToggleField(console, parameters.linearAxis, "Lin", "Log", key); break;
        case START_ROW: EngineeringField(console, parameters.startFrequency, MIN_FREQUENCY, MAX_FREQUENCY, key); break;
        case STOP_ROW: EngineeringField(console, parameters.stopFrequency, MIN_FREQUENCY, MAX_FREQUENCY, key); break;
        case POINTS_ROW: IntegerField(console, parameters.pointCount, MIN_POINTS, MAX_POINTS, key); break;
        default: ReadKeyCode(console, key); break;
    }
    return key;
}

// A confirmed entry (0) and a character key on a waiting row (also 0) move
// down like Down and Return; keys without a move, Escape after an abandoned
// entry among them, stay on the row.
int16_t NextRow(int16_t row, KeyCode key) {
    switch (key) {
        case KEY_UP: return row > ACCEPT_ROW ? static_cast<int16_t>(row - 1) : row;
        case KEY_DOWN:
        case KEY_ENTER:
        case KEY_NONE: return row < POINTS_ROW ? static_cast<int16_t>(row + 1) : row;
        case KEY_HOME: return ACCEPT_ROW;
        case KEY_END: return POINTS_ROW;
        default: return row;
    }
}

}  // namespace

KeyCode EditAnalysisParameters(Console& console, AnalysisParameters& parameters, int16_t n) {
    parameters.listDestination = ListDestination::Screen;
    parameters.levelReference = MaxLevel(parameters);
    SetCursorShape(console, false);
    UsePromptColours(console);
    ShowTitle(console, TITLE);
    DrawScreen(console, parameters, n);

    int16_t row = ACCEPT_ROW;
    KeyCode key = KEY_NONE;
    bool done = false;
    do {
        const int16_t entered = row;
        key = RunRow(console, parameters, n, row);
        if (key == KEY_NONE && entered == MODE_ROW) DrawScreen(console, parameters, n);
        row = NextRow(row, key);
        // Only the top row leaves the screen: Return there accepts, Escape
        // there abandons.
        done = entered == ACCEPT_ROW && (key == KEY_ENTER || key == KEY_ESCAPE);
    } while (!done);

    UsePromptColours(console);
    SetMaxLevel(parameters, parameters.levelReference);
    return key;
}
