// The value listing: one row per sweep point (frequency, amplitude, level,
// phase, group delay) on the screen, the printer or a list file.  All three
// go through the output stream; the row and header texts are also used by
// the batch listing, so there is one formatter.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "analysis/response.h"
#include "files/file_result.h"
#include "params/analysis_parameters.h"
#include "platform/console/screen.h"
#include "platform/host/date_time.h"
#include "platform/host/output_stream.h"
#include "ui/console_helpers.h"

constexpr int16_t LISTING_PAGE_ROWS = 21;

// A name as it may be sent to a terminal or a printer: every control byte
// becomes '?', so that a name from the command line cannot drive either.
std::string PrintableName(std::string_view name);

// The header for the printer and the file, with its CR LF line ends and the
// 9 spaces that indent the first row.
std::string ListingHeader(const HostDateTime& when, std::string_view name);

// One row: the fields, the line end (CR LF), and the 9 spaces of the next
// row's indentation.  The delay field only when hasDelay.
std::string ListingRow(const ResponsePoint& point, bool hasDelay, std::string_view lineEnd);

// The list-file name proposed for a listing name: cut before its first ".",
// then ".TXT".
std::string ProposedListFileName(std::string_view listingName);

struct Listing {
    ListDestination destination = ListDestination::Screen;
    std::string name;  // the listing name: the circuit file, or the list file
    bool ioError = false;
    int16_t ioCode = 0;
};

// False when the listing must not start (lastKey 27 or an I/O error).
bool BeginListing(Console& console, OutputStream& stream, Listing& listing, int16_t pointCount, KeyCode& lastKey);
void ListPoint(Console& console, OutputStream& stream, Listing& listing, int16_t r, const ResponsePoint& point,
               bool hasDelay, KeyCode& lastKey);

// Ends the listing with the stream back on the console; lastKey 27 after
// the printer or a list file.  The result is what the printer or the list
// file met, from the first row that failed to the close: "Printer Error: "
// or "Error Closing File: " with its I/O text, for the caller to show until
// Escape.  A wait for the spooler to exit that an Escape cut short has taken
// that Escape (and the keys before it), so that the message waits for a new
// one.
FileResult EndListing(Console& console, OutputStream& stream, Listing& listing, KeyCode& lastKey);
