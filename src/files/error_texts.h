// The words for DOS codes (directory search) and I/O codes (files and
// devices), from which every disc and printer message is composed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

std::string DosErrorText(int16_t code);  // "" for 0; "DOS Error N " for unlisted codes
std::string IoErrorText(int16_t code);   // "" for 0; "I/O Error N " for unlisted codes

// A disc failure as the file screens word it: prefix, the DOS text, a blank
// and the I/O text ("File Load Failed: File not found ").  Either code may
// be 0, whose text is empty.
std::string DiscFailureText(std::string_view prefix, int16_t dosCode, int16_t ioCode);
