// The words of every DOS and I/O code, the numbered fallbacks, and the
// shared device texts.
#include <gtest/gtest.h>

#include <string>

#include "files/error_texts.h"

namespace {

// Runs a table of codes through DosErrorText and IoErrorText and compares both answers with the
// words written beside each code. The two functions are asked about the same code, so a row also
// shows where their words part: code 2 has words only for DOS, code 100 only for I/O, and 150 to
// 162 read alike in both.
TEST(ErrorTexts, EveryCodeHasItsWords) {
    // Rows stand on both sides of each run of worded codes: 19 and 100, 106 and 107, 149 and 150,
    // 162 and 163. Code 7 is a gap within the DOS run, and 0 gives an empty text in both.
    const struct {
        // The last rows use both ends of the 16-bit range, so the sign and all five digits must
        // come through.
        int16_t code;
        const char* dos;
        // A numbered fallback ends in a space, as in "I/O Error 2 ", and that space is part of the
        // comparison.
        const char* io;
    } cases[] = {
        {0, "", ""},
        {2, "File not found", "I/O Error 2 "},
        {3, "Path not found", "I/O Error 3 "},
        {4, "Too many files", "I/O Error 4 "},
        {5, "Access denied", "I/O Error 5 "},
        {6, "Invalid handle", "I/O Error 6 "},
        {7, "DOS Error 7 ", "I/O Error 7 "},
        {8, "Not enough memory", "I/O Error 8 "},
        {10, "Invalid environment", "I/O Error 10 "},
        {11, "Invalid format", "I/O Error 11 "},
        {12, "Invalid access code", "I/O Error 12 "},
        {15, "Invalid drive", "I/O Error 15 "},
        {16, "Cannot Remove", "I/O Error 16 "},
        {17, "Cannot Rename", "I/O Error 17 "},
        {18, "No more files", "I/O Error 18 "},
        {19, "DOS Error 19 ", "I/O Error 19 "},
        {100, "DOS Error 100 ", "Disk read error"},
        {101, "DOS Error 101 ", "Disk write error (Disk Full)"},
        {102, "DOS Error 102 ", "File not assigned"},
        {103, "DOS Error 103 ", "File not open"},
        {104, "DOS Error 104 ", "File not open for input"},
        {105, "DOS Error 105 ", "File not open for output"},
        {106, "DOS Error 106 ", "Invalid numeric format"},
        {107, "DOS Error 107 ", "I/O Error 107 "},
        {149, "DOS Error 149 ", "I/O Error 149 "},
        {150, "Disk is write-protected", "Disk is write-protected"},
        {151, "Unknown unit", "Unknown unit"},
        {152, "Drive not ready", "Drive not ready"},
        {153, "Unknown command", "Unknown command"},
        {154, "CRC error in data", "CRC error in data"},
        {155, "Bad drive request structure length", "Bad drive request structure length"},
        {156, "Disk seek error", "Disk seek error"},
        {157, "Unknown media type", "Unknown media type"},
        {158, "Sector not found", "Sector not found"},
        {159, "Printer out of paper", "Printer out of paper"},
        {160, "Device write fault", "Device write fault"},
        {161, "Device read fault", "Device read fault"},
        {162, "Hardware failure", "Hardware failure"},
        {163, "DOS Error 163 ", "I/O Error 163 "},
        {-1, "DOS Error -1 ", "I/O Error -1 "},
        {-32768, "DOS Error -32768 ", "I/O Error -32768 "},
        {32767, "DOS Error 32767 ", "I/O Error 32767 "},
    };
    for (const auto& c : cases) {
        // EXPECT lets the loop go on after a mismatch, so one run reports every wrong text with
        // its code.
        EXPECT_EQ(DosErrorText(c.code), c.dos) << "DOS code " << c.code;
        EXPECT_EQ(IoErrorText(c.code), c.io) << "I/O code " << c.code;
    }
}

}  // namespace
