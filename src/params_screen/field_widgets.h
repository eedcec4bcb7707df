// The fields of the parameter screen: a whole number, an engineering value,
// a choice of two texts and a choice of three, each edited in place at the
// cursor in a fixed width.
//
// All share one key protocol, so that the screen can hand the cursor from
// row to row.  The key handed back says what happened:
//   0            the entry was confirmed with Return; the new value is stored
//   27           Escape; the value is unchanged and its text shown again
//   other codes  the first key was not a character (an arrow, Home, Return,
//                Tab, Backspace, a function key); value and field untouched
// Typing always replaces the old value; there is no editing of the shown
// text.  The fields write in the colours the caller set.
#pragma once

#include <cstdint>
#include <string_view>

#include "circuit/fixed_text.h"
#include "ui/console_helpers.h"

// No field is wider than the screen row it stands on.
using FieldText = FixedText<ROW_TEXT_CAPACITY>;

// The shared text entry: collects up to `width` printable characters, with
// Backspace.  Return hands the collected text (perhaps empty) back in `text`
// with key 0; Escape blanks the field, leaves `text` alone and gives 27.
void EnterText(Console& console, FieldText& text, int16_t width, KeyCode& key);

// A decimal whole number between the limits, in the width of the longer
// limit's text.  A refused entry empties the field and asks again; from then
// on only an acceptable value or Escape leaves it.
void IntegerField(Console& console, int16_t& value, int16_t lower, int16_t upper, KeyCode& key);

// An engineering value (1p, 4.7k) between the limits, both included, in 7
// columns; the stored value is shown again through FormatEngineering after
// Return and after Escape.
void EngineeringField(Console& console, double& value, double lower, double upper, KeyCode& key);

// Space flips between the two texts (for true and for false).
void ToggleField(Console& console, bool& value, std::string_view trueText, std::string_view falseText, KeyCode& key);

// Space advances through the three texts (for choices 1, 2 and 3), from 3
// back to 1.
void CycleField(Console& console, uint8_t& choice, std::string_view text1, std::string_view text2,
                std::string_view text3, KeyCode& key);

// The width of an integer field: the longer of the decimal texts of its
// limits, a minus sign counted.
int16_t IntegerFieldWidth(int16_t lower, int16_t upper);
