// The one-letter answers of the menus.  A letter is echoed where the cursor
// stands and only counts once Enter confirms it, so a slip can be taken back
// with Backspace or Escape; the answer is never longer than one character.
#include "ui/menu_answer.h"

namespace {

bool IsFunctionKey(KeyCode code) { return code >= KEY_F1 && code <= KEY_F10; }

bool EndsAnswer(KeyCode code) { return code == KEY_ENTER || code == KEY_ESCAPE || IsFunctionKey(code); }

// Only the plain letters change; characters above 127 are code page 437
// glyphs that must not go through the host's locale.
char UpperLetter(char ch) {
    if (ch >= 'a' && ch <= 'z') return static_cast<char>(ch - 'a' + 'A');
    return ch;
}

// One echoed single-character answer ended by Enter, Escape or a function key.
void ReadAnswerLetter(Console& console, char& ch, KeyCode& code) {
    char typed = ' ';
    KeyCode key = KEY_NONE;
    ReadKeyChar(console, typed, key);
    // Enter, Escape, Backspace and the like before any letter go straight
    // back to the caller, which ignores them.
    if (key != KEY_NONE) {
        code = key;
        return;
    }
    int16_t count = 0;
    char answer = ' ';
    do {
        if (key == KEY_NONE && count == 0) {
            answer = typed;
            ConsoleWriteChar(console, static_cast<uint8_t>(typed));
            count = 1;
        } else if (key == KEY_BACKSPACE && count == 1) {
            count = 0;
            answer = ' ';
            EraseBack(console, 1, 1);
        }
        ReadKeyChar(console, typed, key);
    } while (!EndsAnswer(key));

    if (key == KEY_ESCAPE) {
        EraseBack(console, count, 1);
        code = KEY_ESCAPE;
    } else if (key == KEY_ENTER) {
        ch = answer;
        code = KEY_NONE;
    } else {
        code = key;
    }
}

// Repeats ReadAnswerLetter until it returns 0 (a confirmed letter) or F1..F10.
void ReadAnswer(Console& console, char& ch, KeyCode& code) {
    do {
        ReadAnswerLetter(console, ch, code);
    } while (code != KEY_NONE && !IsFunctionKey(code));
}

}  // namespace

void ChooseLetter(Console& console, std::string_view allowed, char& letter, KeyCode& code) {
    const int16_t answerColumn = ConsoleWhereX(console);
    char ch = ' ';
    bool isAllowed = false;
    do {
        ReadAnswer(console, ch, code);
        isAllowed = code == KEY_NONE && allowed.find(UpperLetter(ch)) != std::string_view::npos;
        // A refused answer is taken off the screen.  A function key leaves
        // the echoed letter unconfirmed; it goes too, so that the next answer
        // is again echoed at the answer column.
        if (!isAllowed && ConsoleWhereX(console) > answerColumn) EraseBack(console, 1, 1);
    } while (!isAllowed);
    letter = UpperLetter(ch);
    code = KEY_NONE;
}
