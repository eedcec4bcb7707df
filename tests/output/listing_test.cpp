// The bytes of the listing's header and rows, and the list-file names it
// proposes.  Expected texts are written out by hand from the column layout.
#include <gtest/gtest.h>

#include <string>

#include "output/listing.h"

namespace {

// Both the header and each row end with these nine blanks, so the next row starts already indented
// and the row text itself leaves them out.
const std::string INDENT(9, ' ');
// Each heading line brings its own CR LF, so nothing needs adding between this text and the
// indentation that follows it. It starts at column 12, three past the rows' indentation.
const std::string HEADING_LINES = std::string(12, ' ') + "FREQ.         AMPL.       20LOG       PHASE       DELAY\r\n" +
                                  std::string(12, ' ') + "-----         -----       -----       -----       -----\r\n";

struct HeaderCase {
    const char* label;
    // Filled as year, month, day, hour, minute, but printed day first: {1994, 3, 5, 14, 5} gives "
    // 5/ 3/1994" and "14: 5", one-digit fields being padded with a blank, not a zero.
    HostDateTime when;
    std::string name;
    // Held without its line end, which the test adds. With an empty name the blank after "FILE:"
    // still counts.
    std::string firstLine;
};

TEST(ListingHeader, DateTimeAndNameInTheirColumns) {
    const HeaderCase cases[] = {
        {"single-digit day, month and minute",
         {1994, 3, 5, 14, 5},
         "FILTER.TXT",
         "            DATE:  5/ 3/1994    TIME: 14: 5       FILE: FILTER.TXT"},
        {"two-digit fields",
         {2023, 12, 25, 9, 30},
         "C:AMP.TXT",
         "            DATE: 25/12/2023    TIME:  9:30       FILE: C:AMP.TXT"},
        {"midnight, no circuit name",
         {2000, 1, 31, 0, 0},
         "",
         "            DATE: 31/ 1/2000    TIME:  0: 0       FILE: "},
    };
    for (const HeaderCase& c : cases) {
        // The first CR LF ends the date line and the second leaves an empty line above the
        // headings.
        const std::string expected = c.firstLine + "\r\n\r\n" + HEADING_LINES + INDENT;
        EXPECT_EQ(ListingHeader(c.when, c.name), expected) << c.label;
    }
}

struct RowCase {
    const char* label;
    ResponsePoint point;
    // When false, the line stops after the phase with no trailing blanks, even if the point
    // carries a delay, as the second case does with 1E-6.
    bool hasDelay;
    std::string line;  // as printed: the indentation, then the fields
};

// Values with a prefix keep four significant digits, so 159.15494 becomes "159.2 " with a blank
// where the prefix would stand. Level and phase keep two decimals, so 179.996 becomes 180.00.
TEST(ListingRow, FieldsRightAlignedInTheirWidths) {
    const RowCase cases[] = {
        {"1 kHz, half amplitude, 1 us",
         {1000, 0.5, -6.0206, 0, 1E-6},
         true,
         "          1.000kHz       500.0m       -6.02        0.00      1.000uS"},
        {"first or last point has no delay",
         {1000, 0.5, -6.0206, 0, 1E-6},
         false,
         "          1.000kHz       500.0m       -6.02        0.00"},
        {"corner of an RC low-pass",
         {159.15494, 0.70710678, -3.0103, -45.0, 7.9577E-4},
         true,
         "          159.2 Hz       707.1m       -3.01      -45.00      795.8uS"},
        {"rounding to two decimals",
         {2.5E6, 1.2346E-3, -58.1694, 179.996, 4.7E-9},
         true,
         "          2.500MHz       1.235m      -58.17      180.00      4.700nS"},
        {"negative zero phase shows no sign",
         {10, 1, 0, -0.0, 0},
         true,
         "          10.00 Hz       1.000         0.00        0.00      0.000 S"},
        {"vanishing output cofactor",
         {47E3, 0, -999.99, 0, 0},
         true,
         "          47.00kHz       0.000      -999.99        0.00      0.000 S"},
        {"vanishing input cofactor",
         {47E3, 9.999E10, 999.99, 0, 0},
         true,
         "          47.00kHz       100.0G      999.99        0.00      0.000 S"},
        {"amplitude and delay beyond the formatter",
         {1E6, 3.3E15, 310.37, -90, 2E15},
         true,
         "          1.000MHz       Error       310.37      -90.00      Error S"},
        {"frequency beyond the formatter",
         {2E15, 0.25, -12.04, 12.5, 0},
         false,
         "          Error Hz       250.0m      -12.04       12.50"},
    };
    for (const RowCase& c : cases) {
        // The row's own indentation is written before it, by the header or
        // by the row before; the row ends with the next one's.
        EXPECT_EQ(INDENT + ListingRow(c.point, c.hasDelay, "\r\n"), c.line + "\r\n" + INDENT) << c.label;
    }
}

TEST(ListingRow, LineEndIsTheCallers) {
    const ResponsePoint point{1000, 0.5, -6.0206, 0, 0};
    // Only the line's own end changes; the next row's indentation still follows it. The leading
    // blank belongs to the frequency, which is right-aligned in nine columns.
    EXPECT_EQ(ListingRow(point, false, "\n"), " 1.000kHz       500.0m       -6.02        0.00\n" + INDENT);
}

// "A.B.CKT" gives "A.TXT", not "A.B.TXT". A name without a dot is kept whole, letter case is
// preserved, and an empty stem still yields ".TXT".
TEST(ProposedListFileName, CutBeforeTheFirstDot) {
    const struct {
        const char* listingName;
        const char* proposed;
    } cases[] = {
        {"FILTER.CKT", "FILTER.TXT"}, {"A.B.CKT", "A.TXT"}, {"", ".TXT"},
        {"NONAME", "NONAME.TXT"},     {".CKT", ".TXT"},     {"amp.", "amp.TXT"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProposedListFileName(c.listingName), c.proposed) << c.listingName;
    }
}

}  // namespace
