// Files with I/O result codes: bytes go out and come back unchanged, the
// host's failures arrive as the codes the error texts know, and the clock
// is the local one.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "platform/dos/date_time.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/scratch_directory.h"

namespace {

// Reads to the end of the file or to the first failure and returns the bytes gathered so far. The
// end of the file leaves IO_OK in code, so a caller must check code to tell a whole file from one
// cut short.
std::string ReadAll(DosFile& file, int16_t& code) {
    std::string bytes;
    int byte = 0;
    // A byte arrives as 0 to 255 and the end as -1, both with IO_OK; that is why byte is an int,
    // and why 0xFF in the data does not end the loop.
    for (code = DosReadByte(file, byte); code == IO_OK && byte >= 0; code = DosReadByte(file, byte)) {
        bytes.push_back(static_cast<char>(byte));
    }
    return bytes;
}

TEST(DosFiles, BytesWrittenAreReadBackUnchanged) {
    ScratchDirectory scratch;
    const std::string path = scratch.Prefix() + "BYTES.CKT";
    // The explicit length 16 covers the literal up to 0xFF. The zero byte is added apart, and
    // "end" after it shows that neither it nor 0x1A, the old DOS end-of-text mark, cuts the file:
    // 16 + 1 + 3 = 20 bytes.
    const std::string bytes = std::string("R1 1 2 1k\r\n\x1a\n\t\xb3\xff", 16) + std::string(1, '\0') + "end";
    DosFile file;
    ASSERT_EQ(DosCreate(file, path), IO_OK);
    ASSERT_EQ(DosWrite(file, bytes.substr(0, 5)), IO_OK);
    ASSERT_EQ(DosWrite(file, bytes.substr(5)), IO_OK);
    ASSERT_EQ(DosClose(file), IO_OK);
    EXPECT_EQ(scratch.Read("BYTES.CKT"), bytes);

    ASSERT_EQ(DosOpenRead(file, path), IO_OK);
    int16_t code = -1;
    EXPECT_EQ(ReadAll(file, code), bytes);
    EXPECT_EQ(code, IO_OK);
    // Starts at 0 so that the -1 expected below must come from the call.
    int byte = 0;
    EXPECT_EQ(DosReadByte(file, byte), IO_OK) << "the end of the file stays the end";
    EXPECT_EQ(byte, -1);
    EXPECT_EQ(DosClose(file), IO_OK);
    EXPECT_EQ(DosClose(file), IO_OK) << "closing a closed file is harmless";

    // Creating again truncates.
    ASSERT_EQ(DosCreate(file, path), IO_OK);
    ASSERT_EQ(DosClose(file), IO_OK);
    EXPECT_EQ(scratch.Read("BYTES.CKT"), "");
}

TEST(DosFiles, HostFailuresGiveTheirCodes) {
    ScratchDirectory scratch;
    scratch.Write("plain.txt", "x");
    scratch.MakeDirectory("folder");
    // Longer than the 255 bytes that common file systems allow for one name, so the host refuses
    // it.
    const std::string longName(300, 'n');
    enum class Operation { Open, Create };
    const struct {
        const char* label;
        Operation operation;
        std::string name;
        int16_t code;
    } cases[] = {
        {"open a missing file", Operation::Open, "missing.ckt", DOS_FILE_NOT_FOUND},
        {"open in a missing directory", Operation::Open, "nodir/A.CKT", DOS_PATH_NOT_FOUND},
        {"open below a file", Operation::Open, "plain.txt/A.CKT", DOS_PATH_NOT_FOUND},
        {"open a name too long", Operation::Open, longName, DOS_PATH_NOT_FOUND},
        {"open a directory", Operation::Open, "folder", DOS_ACCESS_DENIED},
        {"create in a missing directory", Operation::Create, "nodir/X.TXT", DOS_PATH_NOT_FOUND},
        {"create below a file", Operation::Create, "plain.txt/X.TXT", DOS_PATH_NOT_FOUND},
        {"create over a directory", Operation::Create, "folder", DOS_ACCESS_DENIED},
    };
    for (const auto& c : cases) {
        // A new file for each case, so no handle can be left over from the case before.
        DosFile file;
        const std::string path = scratch.Prefix() + c.name;
        const int16_t code = c.operation == Operation::Open ? DosOpenRead(file, path) : DosCreate(file, path);
        EXPECT_EQ(code, c.code) << c.label;
        EXPECT_EQ(file.handle, nullptr) << c.label;
    }
}

TEST(DosFiles, MisusedFilesGiveFileLayerCodes) {
    ScratchDirectory scratch;
    scratch.Write("in.txt", "abc");
    // Never opened, so it counts as closed for reading and writing alike.
    DosFile closed;
    int byte = 0;
    EXPECT_EQ(DosReadByte(closed, byte), IO_FILE_NOT_OPEN);
    EXPECT_EQ(DosWrite(closed, "x"), IO_FILE_NOT_OPEN);

    DosFile reading;
    ASSERT_EQ(DosOpenRead(reading, scratch.Prefix() + "in.txt"), IO_OK);
    EXPECT_EQ(DosWrite(reading, "x"), IO_NOT_OPEN_FOR_OUTPUT);
    // The refused write leaves the file open and is not held against it: the close still succeeds.
    EXPECT_EQ(DosClose(reading), IO_OK);

    DosFile writing;
    ASSERT_EQ(DosCreate(writing, scratch.Prefix() + "out.txt"), IO_OK);
    EXPECT_EQ(DosReadByte(writing, byte), IO_NOT_OPEN_FOR_INPUT);
    EXPECT_EQ(DosClose(writing), IO_OK);
    EXPECT_EQ(scratch.Read("in.txt"), "abc");
}

// /dev/full takes the create and fails every write with ENOSPC: a short
// write shows when the buffer goes out at the close, a long one at once.
TEST(DosFiles, FullDiscGivesDiskWriteError) {
    DosFile file;
    ASSERT_EQ(DosCreate(file, "/dev/full"), IO_OK);
    EXPECT_EQ(DosWrite(file, "R1 1 2 1k\r\n"), IO_OK) << "still in the buffer";
    EXPECT_EQ(DosClose(file), IO_DISK_WRITE_ERROR);
    EXPECT_EQ(file.handle, nullptr);

    // Another part of the program flushing every stream meets the failure
    // first; the close must still report it.
    ASSERT_EQ(DosCreate(file, "/dev/full"), IO_OK);
    EXPECT_EQ(DosWrite(file, "R1 1 2 1k\r\n"), IO_OK);
    // The result is ignored here; the stream's error indicator is what still carries the failure
    // to the close.
    std::fflush(nullptr);
    EXPECT_EQ(DosClose(file), IO_DISK_WRITE_ERROR);

    ASSERT_EQ(DosCreate(file, "/dev/full"), IO_OK);
    // 1 << 17 is 131072 bytes, too many to wait in the buffer, so the write itself meets the full
    // disc.
    EXPECT_EQ(DosWrite(file, std::string(1 << 17, 'x')), IO_DISK_WRITE_ERROR);
    // The write has already reported the failure, so the test leaves this code open and checks
    // only that the handle is gone.
    DosClose(file);
    EXPECT_EQ(file.handle, nullptr);
}

// In a zone 5 h 45 min east of Greenwich the clock must read UTC + 5:45,
// which a clock taken in UTC would not.
TEST(DosFiles, DateAndTimeAreLocal) {
    const char* savedZone = std::getenv("TZ");
    // Copied because setenv may invalidate the pointer getenv gave. Afterwards savedZone is only
    // compared with null, to tell an unset TZ from an empty one.
    const std::string saved = savedZone != nullptr ? savedZone : "";
    // POSIX zone strings count westward, so the minus sign means east of Greenwich.
    setenv("TZ", "QZT-5:45", 1);
    tzset();
    constexpr std::time_t OFFSET = 5 * 3600 + 45 * 60;
    // Sampled on both sides of the call, since the minute may turn in between: if the clock passes
    // from 10:59:59 to 11:00:00, one of the two still matches.
    const std::time_t before = std::time(nullptr) + OFFSET;
    const DosDateTime now = DosGetDateTime();
    const std::time_t after = std::time(nullptr) + OFFSET;
    // The zone is put back before anything is checked, so later tests in this process see the old
    // one.
    if (savedZone != nullptr) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();

    bool matched = false;
    for (const std::time_t t : {before, after}) {
        std::tm expected{};
        // The offset, 20700 seconds, is already added, so the UTC conversion yields the local
        // fields without relying on the zone setting under test.
        gmtime_r(&t, &expected);
        matched =
            matched || (now.year == expected.tm_year + 1900 && now.month == expected.tm_mon + 1 &&
                        now.day == expected.tm_mday && now.hour == expected.tm_hour && now.minute == expected.tm_min);
    }
    EXPECT_TRUE(matched) << now.year << "-" << now.month << "-" << now.day << " " << now.hour << ":" << now.minute;
}

}  // namespace
