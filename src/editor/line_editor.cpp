// The one-line field editor.  It works on a copy and hands the copy back on
// every exit, Escape included: undoing an edit is the caller's business.
//
// A circuit line may grow by insertion past the right edge of the screen;
// what does not fit on the row is not drawn (the screen would wrap it onto
// the row below), and the cursor then waits at the last column.  A file
// name keeps to its field's cells (a view) and scrolls within them.
#include "editor/line_editor.h"

#include <algorithm>

namespace {

constexpr int16_t TAB_STOP_WIDTH = 8;

int16_t Length(const LineField& field) { return static_cast<int16_t>(field.text.size()); }

int16_t WindowWidth(const Console& console) {
    return static_cast<int16_t>(console.windowRight - console.windowLeft + 1);
}

// The index of the first character a view shows.
std::size_t FirstShown(const FieldView& view, int16_t position) {
    return static_cast<std::size_t>(std::max(0, position - view.width - 1));
}

void PlaceCursor(Console& console, const LineField& field, int16_t position) {
    if (field.view.width > 0) {
        const auto shift = static_cast<int16_t>(FirstShown(field.view, position));
        ConsoleGotoXY(console, static_cast<int16_t>(field.view.column + position - shift - 1), field.view.row);
        return;
    }
    const int16_t column = std::clamp(static_cast<int16_t>(field.origin + position), int16_t{1}, WindowWidth(console));
    ConsoleGotoXY(console, column, field.row);
}

// Draws the text from position on, then `blanks` blanks, as far as the row
// reaches.
void Redraw(Console& console, const LineField& field, int16_t position, int16_t blanks) {
    if (field.view.width > 0) return;  // the view is drawn whole after every key
    const int16_t column = static_cast<int16_t>(field.origin + position);
    const int16_t room = static_cast<int16_t>(WindowWidth(console) - column + 1);
    if (column < 1 || room <= 0) return;
    std::string shown = field.text.substr(static_cast<std::size_t>(position - 1));
    shown.append(static_cast<std::size_t>(blanks), ' ');
    if (shown.size() > static_cast<std::size_t>(room)) shown.resize(static_cast<std::size_t>(room));
    ConsoleGotoXY(console, column, field.row);
    ConsoleWrite(console, shown);
}

void CutToCapacity(LineField& field) {
    if (field.text.size() > field.capacity) field.text.resize(field.capacity);
}

void TypeCharacter(Console& console, LineField& field, char ch, int16_t maxLength, int16_t& position, bool insertMode) {
    if (position > maxLength) return;
    const auto at = static_cast<std::size_t>(position - 1);
    if (insertMode) {
        field.text.insert(at, 1, ch);
        CutToCapacity(field);
        Redraw(console, field, position, 0);
    } else {
        if (at < field.text.size()) {
            field.text[at] = ch;
        } else if (field.text.size() < field.capacity) {
            field.text.push_back(ch);
        }
        Redraw(console, field, position, 0);
    }
    ++position;
}

// Stops at positions 9, 17, 25, ...
void MoveToTabStop(Console& console, LineField& field, int16_t maxLength, int16_t& position, bool insertMode) {
    if (position > maxLength - TAB_STOP_WIDTH) return;
    const int16_t stop = static_cast<int16_t>(((position - 1) / TAB_STOP_WIDTH + 1) * TAB_STOP_WIDTH + 1);
    if (insertMode) {
        if (stop >= maxLength) return;
        field.text.insert(static_cast<std::size_t>(position - 1), static_cast<std::size_t>(stop - position), ' ');
        CutToCapacity(field);
        Redraw(console, field, position, 0);
        position = stop;
    } else if (stop <= Length(field) + 1) {
        position = stop;
    }
}

void DeleteAt(Console& console, LineField& field, int16_t position) {
    field.text.erase(static_cast<std::size_t>(position - 1), 1);
    Redraw(console, field, position, 1);
}

bool IsExitKey(KeyCode key) {
    switch (key) {
        case KEY_ENTER:
        case KEY_ESCAPE:
        case KEY_CTRL_Y:
        case KEY_UP:
        case KEY_DOWN:
        case KEY_PGUP:
        case KEY_PGDN:
        case KEY_CTRL_PGUP:
        case KEY_CTRL_PGDN:
        case KEY_CTRL_HOME:
        case KEY_CTRL_END:
        case KEY_LEFT:
        case KEY_RIGHT:
        case KEY_BACKSPACE:
        case KEY_DEL:
        case KEY_CTRL_G: return true;
        default: return false;
    }
}

// Carries out one key.  Left, Right, Backspace, Del and Ctrl-G become 0 when
// they could be done within the line; when they could not, they stay and
// end the call.
void ApplyKey(Console& console, LineField& field, char ch, KeyCode& key, int16_t maxLength, int16_t& position,
              bool& insertMode) {
    switch (key) {
        case KEY_NONE: TypeCharacter(console, field, ch, maxLength, position, insertMode); break;
        case KEY_TAB: MoveToTabStop(console, field, maxLength, position, insertMode); break;
        case KEY_BACKSPACE:
            if (position > 1) {
                --position;
                DeleteAt(console, field, position);
                key = KEY_NONE;
            }
            break;
        case KEY_DEL:
        case KEY_CTRL_G:
            if (position <= Length(field)) {
                DeleteAt(console, field, position);
                key = KEY_NONE;
            }
            break;
        case KEY_LEFT:
            if (position > 1) {
                --position;
                key = KEY_NONE;
            }
            break;
        case KEY_RIGHT:
            if (position < Length(field) + 1) {
                ++position;
                key = KEY_NONE;
            }
            break;
        case KEY_HOME: position = 1; break;
        case KEY_END: position = static_cast<int16_t>(Length(field) + 1); break;
        case KEY_INS: insertMode = !insertMode; break;
        default: break;
    }
}

}  // namespace

void LineFieldBegin(Console& console, LineField& field, std::string_view text, int16_t maxLength, int16_t& position) {
    // A longer text (a file name from the command line) is kept whole: cut,
    // it would name another file.  It never grows beyond what it was.
    field.text = text;
    field.capacity = std::max(field.text.size(), static_cast<std::size_t>(ROW_TEXT_CAPACITY));
    field.origin = static_cast<int16_t>(ConsoleWhereX(console) - position);
    field.row = ConsoleWhereY(console);
    position = std::clamp(position, int16_t{1}, static_cast<int16_t>(Length(field) + 1));
    // No field takes more positions than the text holds: beyond it a typed
    // character would fall off at once and leave the position past the end.
    field.maxLength = std::min(maxLength, ROW_TEXT_CAPACITY);
}

bool LineFieldStep(Console& console, LineField& field, int16_t& position, KeyCode& key, bool& insertMode) {
    PlaceCursor(console, field, position);
    SetCursorShape(console, insertMode);
    char ch = 0;
    ReadKeyChar(console, ch, key);
    ApplyKey(console, field, ch, key, field.maxLength, position, insertMode);
    if (field.view.width > 0) DrawFieldView(console, field.text, field.view, position);
    return !IsExitKey(key);
}

void DrawFieldView(Console& console, std::string_view text, const FieldView& view, int16_t position) {
    const std::size_t first = std::min(FirstShown(view, position), text.size());
    std::string shown(text.substr(first, static_cast<std::size_t>(view.width)));
    shown.resize(static_cast<std::size_t>(view.width), ' ');
    ConsoleGotoXY(console, view.column, view.row);
    ConsoleWrite(console, shown);
    ConsoleGotoXY(console, static_cast<int16_t>(view.column + position - static_cast<int16_t>(first) - 1), view.row);
}

void EditFieldInView(Console& console, std::string& text, const FieldView& view, int16_t maxLength, int16_t& position,
                     KeyCode& key, bool& insertMode) {
    LineField field;
    LineFieldBegin(console, field, text, maxLength, position);
    field.view = view;
    while (LineFieldStep(console, field, position, key, insertMode)) {}
    text = field.text;
}

void EditField(Console& console, std::string& text, int16_t maxLength, int16_t& position, KeyCode& key,
               bool& insertMode) {
    LineField field;
    LineFieldBegin(console, field, text, maxLength, position);
    while (LineFieldStep(console, field, position, key, insertMode)) {}
    text = field.text;
}
