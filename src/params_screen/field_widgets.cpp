// The field widgets.  Every field remembers where it starts, so that it can
// blank itself and write the stored value back there; what it writes is
// always within its width, so a row's other cells are never touched.
#include "params_screen/field_widgets.h"

#include <algorithm>
#include <array>
#include <string>

#include "circuit/engineering_value.h"
#include "params/engineering_format.h"

namespace {

constexpr int16_t ENGINEERING_WIDTH = 7;

struct FieldStart {
    int16_t column;
    int16_t row;
};

FieldStart HereStarts(const Console& console) { return {ConsoleWhereX(console), ConsoleWhereY(console)}; }

void GoToStart(Console& console, FieldStart start) { ConsoleGotoXY(console, start.column, start.row); }

bool IsPrintable(KeyCode key) { return key == KEY_NONE; }

// Leading blanks, an optional sign, then decimal digits and nothing else.
// The widest field holds six characters, so 32 bits cannot overflow.
bool ConvertWholeNumber(std::string_view text, int32_t& number) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size()) return false;
    int32_t magnitude = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        magnitude = magnitude * 10 + (text[i] - '0');
    }
    number = negative ? -magnitude : magnitude;
    return true;
}

// Shows the stored value again after Escape: the field blanked, the value
// written from its first cell.
void RestoreShown(Console& console, FieldStart start, int16_t width, std::string_view shown) {
    GoToStart(console, start);
    BlankAhead(console, width);
    ConsoleWrite(console, shown);
}

// The loop the two number fields share: entries are taken until one is
// acceptable, or until a key other than Return ends an entry while no entry
// has been refused.  After a refusal an arrow or Return as first key is
// swallowed and entry starts again; Escape always leaves.
template <typename Accept>
void NumberEntry(Console& console, int16_t width, KeyCode& key, Accept accept) {
    FieldText text;
    bool refused = false;
    bool accepted = false;
    do {
        EnterText(console, text, width, key);
        if (key == KEY_ESCAPE) refused = false;
        accepted = accept(TextView(text));
        if (key == KEY_NONE && !accepted) {
            EraseBack(console, text.length, width);
            text.length = 0;
            refused = true;
        }
    } while (!accepted && (key == KEY_NONE || refused));
}

// The two choice fields: space shows the next text, Return stores it.
void ChoiceField(Console& console, int16_t& choice, const std::string_view* texts, int16_t count, KeyCode& key) {
    int16_t width = 0;
    for (int16_t i = 0; i < count; ++i) width = std::max(width, static_cast<int16_t>(texts[i].size()));
    auto show = [&](int16_t shownChoice) {
        const std::string_view text = texts[shownChoice];
        BlankAhead(console, width);
        ConsoleWrite(console, text);
        CursorBack(console, static_cast<int16_t>(text.size()));
    };

    int16_t shown = choice;
    char ch = ' ';
    ReadKeyChar(console, ch, key);
    if (!IsPrintable(key)) return;
    while (key != KEY_ENTER && key != KEY_ESCAPE) {
        if (IsPrintable(key) && ch == ' ') {
            shown = static_cast<int16_t>((shown + 1) % count);
            show(shown);
        }
        ReadKeyChar(console, ch, key);
    }
    if (key == KEY_ESCAPE) {
        show(choice);
        return;
    }
    choice = shown;
    key = KEY_NONE;
}

}  // namespace

void EnterText(Console& console, FieldText& text, int16_t width, KeyCode& key) {
    width = std::clamp<int16_t>(width, 1, ROW_TEXT_CAPACITY);
    FieldText collected;
    char ch = ' ';
    ReadKeyChar(console, ch, key);
    if (!IsPrintable(key)) return;
    BlankAhead(console, width);
    while (key != KEY_ENTER && key != KEY_ESCAPE) {
        if (IsPrintable(key)) {
            if (collected.length < width) {
                AppendText(collected, std::string_view(&ch, 1));
                ConsoleWriteChar(console, static_cast<uint8_t>(ch));
            }
        } else if (key == KEY_BACKSPACE && collected.length > 0) {
            --collected.length;
            EraseBack(console, 1, static_cast<int16_t>(width - collected.length));
        }
        ReadKeyChar(console, ch, key);
    }
    if (key == KEY_ESCAPE) {
        EraseBack(console, collected.length, width);
        return;
    }
    text = collected;
    key = KEY_NONE;
}

int16_t IntegerFieldWidth(int16_t lower, int16_t upper) {
    return static_cast<int16_t>(std::max(std::to_string(lower).size(), std::to_string(upper).size()));
}

void IntegerField(Console& console, int16_t& value, int16_t lower, int16_t upper, KeyCode& key) {
    const FieldStart start = HereStarts(console);
    const int16_t width = IntegerFieldWidth(lower, upper);
    int32_t number = 0;
    NumberEntry(console, width, key, [&](std::string_view text) {
        return ConvertWholeNumber(text, number) && number >= lower && number <= upper;
    });
    if (key == KEY_NONE) value = static_cast<int16_t>(number);
    if (key == KEY_ESCAPE) RestoreShown(console, start, width, std::to_string(value));
}

void EngineeringField(Console& console, double& value, double lower, double upper, KeyCode& key) {
    const FieldStart start = HereStarts(console);
    double number = 0;
    NumberEntry(console, ENGINEERING_WIDTH, key, [&](std::string_view text) {
        const EngineeringValue read = ReadEngineeringValue(text);
        number = read.value;
        return read.code == ValueCode::Ok && number >= lower && number <= upper;
    });
    if (key == KEY_NONE) value = number;
    // A confirmed entry is shown in its normalised form (1000 as 1.000k).
    if (key == KEY_NONE || key == KEY_ESCAPE) {
        RestoreShown(console, start, ENGINEERING_WIDTH, TextView(FormatEngineering(value)));
    }
}

void ToggleField(Console& console, bool& value, std::string_view trueText, std::string_view falseText, KeyCode& key) {
    // Choice 0 is true, so that a flip is the next choice of two.
    const std::array<std::string_view, 2> texts = {trueText, falseText};
    int16_t choice = value ? 0 : 1;
    ChoiceField(console, choice, texts.data(), 2, key);
    value = choice == 0;
}

// A stored choice outside 1 to 3 is shown, and advanced, as choice 1.
void CycleField(Console& console, uint8_t& choice, std::string_view text1, std::string_view text2,
                std::string_view text3, KeyCode& key) {
    const std::array<std::string_view, 3> texts = {text1, text2, text3};
    int16_t index = (choice >= 1 && choice <= 3) ? static_cast<int16_t>(choice - 1) : int16_t{0};
    ChoiceField(console, index, texts.data(), 3, key);
    if (key == KEY_NONE) choice = static_cast<uint8_t>(index + 1);
}
