// The one-letter answers of the menus: an echoed letter confirmed with Enter.
#pragma once

#include <string_view>

#include "ui/console_helpers.h"

// Reads answers until one of the allowed letters (compared in upper case) is
// confirmed; letter is returned in upper case and code ends as 0.
void ChooseLetter(Console& console, std::string_view allowed, char& letter, KeyCode& code);
