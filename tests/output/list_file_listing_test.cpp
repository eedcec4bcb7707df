// A listing to a list file on a disc that fills part way: the sweep stops at
// the row that met the failure, the file keeps what was written, and the
// failure is told when the listing ends.
#include <gtest/gtest.h>

#include <string>

#include "output/listing.h"
#include "platform/console/recorded_messages.h"
#include "platform/host/file_size_limit.h"
#include "platform/host/scratch_directory.h"

namespace {

constexpr int16_t POINTS = 541;
constexpr int16_t FULL_AT_ROW = 100;

ResponsePoint PointAt(int16_t r) { return {1000.0 * r, 0.5, -6.0206, -45.0, 1.5E-6}; }

TEST(ListFileListing, DiscFullPartWayIsToldAtTheEnd) {
    ScratchDirectory scratch;
    scratch.Enter();
    Console console;
    ConsoleInitMemory(console);
    ConsoleFeedText(console, "\r");  // the offered name
    OutputStream stream;
    StreamInit(stream);
    Listing listing;
    listing.destination = ListDestination::File;
    listing.name = "SWEEP.CKT";
    KeyCode lastKey = KEY_NONE;
    ASSERT_TRUE(BeginListing(console, stream, listing, POINTS, lastKey));

    const std::size_t header = ListingHeader(HostGetDateTime(), "SWEEP.TXT").size();
    const std::size_t row = ListingRow(PointAt(1), true, "\r\n").size();
    const std::size_t room = header + (FULL_AT_ROW - 1) * row;
    int16_t stoppedAt = 0;
    FileResult ended;
    {
        const FileSizeLimit limit(room);
        for (int16_t r = 1; r <= POINTS && !listing.ioError; ++r) {
            ListPoint(console, stream, listing, r, PointAt(r), true, lastKey);
            stoppedAt = r;
        }
        ended = EndListing(console, stream, listing, lastKey);
    }
    // Rows are buffered, so the failure shows at the row whose write found
    // the buffer full: from the 100th on, within one buffer's worth.
    EXPECT_GE(stoppedAt, FULL_AT_ROW);
    EXPECT_LT(stoppedAt, POINTS);
    EXPECT_LE(static_cast<std::size_t>(stoppedAt - FULL_AT_ROW) * row, std::size_t{BUFSIZ} + row);
    EXPECT_EQ(ended.outcome, FileOutcome::WriteFailed);
    EXPECT_EQ(ended.text, "Error Closing File:  Disk write error (Disk Full)");
    EXPECT_EQ(RecordedErrors(console), "") << "the run shows it";
    EXPECT_EQ(lastKey, KEY_ESCAPE);
    EXPECT_EQ(console.keyCount, 0);
    EXPECT_EQ(stream.target, StreamTarget::Console);
    EXPECT_EQ(scratch.Read("SWEEP.TXT").size(), room) << "the file keeps what was written";
}

}  // namespace
