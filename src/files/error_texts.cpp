// The DOS and I/O code texts.  The device errors 150 to 162 have the same
// words in both tables, so the I/O table borrows them from the DOS table.
#include "files/error_texts.h"

#include <string_view>

namespace {

// Turns numeric DOS and I/O codes into message text by searching two constant tables. A code
// missing from its table still gives a text with its number in it, so an unlisted failure is never
// blank; only code 0 gives an empty text.
struct CodeText {
    int16_t code;
    std::string_view text;
};

constexpr CodeText DOS_TEXTS[] = {
    {2, "File not found"},
    {3, "Path not found"},
    {4, "Too many files"},
    {5, "Access denied"},
    {6, "Invalid handle"},
    {8, "Not enough memory"},
    {10, "Invalid environment"},
    {11, "Invalid format"},
    {12, "Invalid access code"},
    {15, "Invalid drive"},
    {16, "Cannot Remove"},
    {17, "Cannot Rename"},
    {18, "No more files"},
    {150, "Disk is write-protected"},
    {151, "Unknown unit"},
    {152, "Drive not ready"},
    {153, "Unknown command"},
    {154, "CRC error in data"},
    {155, "Bad drive request structure length"},
    {156, "Disk seek error"},
    {157, "Unknown media type"},
    {158, "Sector not found"},
    {159, "Printer out of paper"},
    {160, "Device write fault"},
    {161, "Device read fault"},
    {162, "Hardware failure"},
};

constexpr CodeText IO_TEXTS[] = {
    {100, "Disk read error"},        {101, "Disk write error (Disk Full)"}, {102, "File not assigned"},
    {103, "File not open"},          {104, "File not open for input"},      {105, "File not open for output"},
    {106, "Invalid numeric format"},
};

// Each code in this range needs an entry in DOS_TEXTS, or an I/O failure would be worded as a "DOS
// Error".
constexpr int16_t FIRST_DEVICE_CODE = 150;
constexpr int16_t LAST_DEVICE_CODE = 162;

// Leaves text untouched on a miss, so the callers' empty string stays empty. The entries need no
// order, but the first of two equal codes would win.
template <std::size_t N>
bool FindText(const CodeText (&table)[N], int16_t code, std::string& text) {
    for (const CodeText& entry : table) {
        if (entry.code == code) {
            text = std::string(entry.text);
            return true;
        }
    }
    return false;
}

std::string Fallback(std::string_view prefix, int16_t code) {
    std::string text(prefix);
    text += std::to_string(code);
    text += ' ';
    return text;
}

}  // namespace

std::string DosErrorText(int16_t code) {
    std::string text;
    if (code == 0 || FindText(DOS_TEXTS, code, text)) return text;
    return Fallback("DOS Error ", code);
}

std::string IoErrorText(int16_t code) {
    std::string text;
    // The zero test comes first, so success skips the search and returns the still empty text.
    if (code == 0 || FindText(IO_TEXTS, code, text)) return text;
    // Code 152 is not in IO_TEXTS and gives "Drive not ready" from here, while 2 lies outside the
    // range and becomes "I/O Error 2 ".
    if (code >= FIRST_DEVICE_CODE && code <= LAST_DEVICE_CODE) return DosErrorText(code);
    return Fallback("I/O Error ", code);
}

std::string DiscFailureText(std::string_view prefix, int16_t dosCode, int16_t ioCode) {
    return std::string(prefix) + DosErrorText(dosCode) + " " + IoErrorText(ioCode);
}
