// File names between the host (UTF-8) and the screen (code page 437).  The
// code page's upper half comes from the console's converter, so a name shows
// with the same glyphs as any other text.
#include <cstdint>
#include <string>

#include "platform/console/cp437.h"
#include "platform/host/names.h"

namespace {

constexpr char UNSHOWN = '?';

// One UTF-8 sequence from `at`; false for a malformed one (which then counts
// as one byte).  An overlong form, a UTF-16 surrogate and anything beyond
// U+10FFFF are malformed: shown as the character they spell, they would pass
// for the name of another file.
bool DecodeUtf8(std::string_view text, std::size_t& at, char32_t& glyph) {
    const auto lead = static_cast<unsigned char>(text[at]);
    int extra = 0;
    if (lead < 0x80) {
        glyph = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        glyph = lead & 0x1F;
        extra = 1;
    } else if ((lead & 0xF0) == 0xE0) {
        glyph = lead & 0x0F;
        extra = 2;
    } else if ((lead & 0xF8) == 0xF0) {
        glyph = lead & 0x07;
        extra = 3;
    } else {
        ++at;
        return false;
    }
    if (at + static_cast<std::size_t>(extra) >= text.size()) {
        ++at;
        return false;
    }
    for (int i = 1; i <= extra; ++i) {
        const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]);
        if ((next & 0xC0) != 0x80) {
            ++at;
            return false;
        }
        glyph = (glyph << 6) | (next & 0x3F);
    }
    constexpr char32_t SHORTEST[] = {0, 0x80, 0x800, 0x10000};
    if (glyph < SHORTEST[extra] || glyph > 0x10FFFF || (glyph >= 0xD800 && glyph <= 0xDFFF)) {
        ++at;
        return false;
    }
    at += static_cast<std::size_t>(extra) + 1;
    return true;
}

void EncodeUtf8(char32_t glyph, std::string& out) {
    if (glyph < 0x80) {
        out.push_back(static_cast<char>(glyph));
    } else if (glyph < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (glyph >> 6)));
        out.push_back(static_cast<char>(0x80 | (glyph & 0x3F)));
    } else if (glyph < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (glyph >> 12)));
        out.push_back(static_cast<char>(0x80 | ((glyph >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (glyph & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (glyph >> 18)));
        out.push_back(static_cast<char>(0x80 | ((glyph >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((glyph >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (glyph & 0x3F)));
    }
}

}  // namespace

std::string HostNameToScreen(std::string_view hostName, bool& exact) {
    exact = true;
    std::string shown;
    std::size_t at = 0;
    while (at < hostName.size()) {
        char32_t glyph = 0;
        uint8_t code = 0;
        // Control characters have no glyph of their own on the screen: the
        // pictures of codes 1 to 31 would pass for the characters they show.
        const bool decoded = DecodeUtf8(hostName, at, glyph);
        if (decoded && glyph >= 0x20 && glyph != 0x7F && UnicodeToCp437(glyph, code)) {
            shown.push_back(static_cast<char>(code));
        } else {
            shown.push_back(UNSHOWN);
            exact = false;
        }
    }
    return shown;
}

std::string HostNameToScreen(std::string_view hostName) {
    bool exact = true;
    return HostNameToScreen(hostName, exact);
}

std::string HostNameFromScreen(std::string_view screenName) {
    std::string host;
    for (const char c : screenName) EncodeUtf8(Cp437ToUnicode(static_cast<uint8_t>(c)), host);
    return host;
}
