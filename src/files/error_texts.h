// The words for DOS codes (directory search) and I/O codes (files and
// devices), from which every disc and printer message is composed.
#pragma once

#include <cstdint>
#include <string>

std::string DosErrorText(int16_t code);  // "" for 0; "DOS Error N " for unlisted codes
std::string IoErrorText(int16_t code);   // "" for 0; "I/O Error N " for unlisted codes
