// The rescue's decisions, away from any signal: when a text holds a change,
// where a rescue may go, and that it goes to the first place that takes it,
// never over a file, with the owner's permission only in the temporary
// directory.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "shell/rescue.h"

namespace {

// Lines are stored from index 1: lineCount is raised before each store, which relies on the clear
// leaving it at 0. TextOf({}) therefore has no lines, while TextOf({"", ""}) has two empty ones, a
// difference the tests rely on.
CircuitText TextOf(const std::vector<std::string>& lines) {
    CircuitText text;
    ClearCircuitText(text);
    for (const std::string& line : lines) AssignText(text.lines[static_cast<std::size_t>(++text.lineCount)], line);
    return text;
}

TEST(Rescue, AChangeIsOtherLinesNotEmptyLinesAtTheEnd) {
    // The filed text itself ends with an empty line, so the cases can have fewer empty lines at
    // the end than it has, or more.
    const CircuitText filed = TextOf({"R1 1 2 1k", "C1 2 0 1n", ""});
    const struct {
        const char* label;
        CircuitText text;
        bool due;
    } cases[] = {
        {"the same", TextOf({"R1 1 2 1k", "C1 2 0 1n", ""}), false},
        {"the empty last line dropped", TextOf({"R1 1 2 1k", "C1 2 0 1n"}), false},
        {"two more empty lines", TextOf({"R1 1 2 1k", "C1 2 0 1n", "", "", ""}), false},
        {"a character more", TextOf({"R1 1 2 1k", "C1 2 0 1nZ", ""}), true},
        {"a blank more", TextOf({"R1 1 2 1k ", "C1 2 0 1n"}), true},
        {"an empty line within", TextOf({"R1 1 2 1k", "", "C1 2 0 1n"}), true},
        {"a line fewer", TextOf({"R1 1 2 1k"}), true},
        {"empty", TextOf({}), true},
    };
    for (const auto& c : cases) EXPECT_EQ(RescueDue(c.text, filed), c.due) << c.label;
    // Both sides come down to no lines at all: two empty lines against a lineCount of 0.
    EXPECT_FALSE(RescueDue(TextOf({"", ""}), TextOf({}))) << "nothing but empty lines is nothing";
}

TEST(Rescue, PlacesAreBesideTheFileThenHomeThenTheTemporaryDirectory) {
    RescuePlaces places;
    RescueSetPlaces(places, "sub/AMP.CKT", "/home/u", "/var/tmp/x");
    EXPECT_STREQ(places.beside.data(), "sub/AMP.CKT.save");
    EXPECT_STREQ(places.home.data(), "/home/u/QZ.CKT.save");
    EXPECT_STREQ(places.temporary.data(), "/var/tmp/x/QZ.CKT.save");
    // An empty file name leaves a bare name, relative to the current directory, and a home of "/"
    // must not give a doubled slash.
    RescueSetPlaces(places, "", "/", "relative");
    EXPECT_STREQ(places.beside.data(), "QZ.CKT.save");
    EXPECT_STREQ(places.home.data(), "/QZ.CKT.save");
    EXPECT_STREQ(places.temporary.data(), "/tmp/QZ.CKT.save") << "a temporary directory that is not absolute";
    // A null home leaves its place empty, but a null temporary directory still falls back to /tmp.
    RescueSetPlaces(places, "A.CKT", nullptr, nullptr);
    EXPECT_STREQ(places.home.data(), "");
    EXPECT_STREQ(places.temporary.data(), "/tmp/QZ.CKT.save");
    // The name alone already has RESCUE_NAME_CAPACITY characters before ".save" is added. A
    // shortened path would name some other file, so the place is left empty.
    RescueSetPlaces(places, std::string(RESCUE_NAME_CAPACITY, 'n'), "", "");
    EXPECT_STREQ(places.beside.data(), "") << "no rescue to a name cut short";
}

// Binary mode keeps each "\r\n" as written. A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class RescueFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = (std::filesystem::temp_directory_path() / "qz-rescue-XXXXXX").string();
        // mkdtemp writes the directory's final name over the X's in place, so root may be taken
        // from name only after the call. A fatal failure here keeps the test's body from running.
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        root = name;
        // Only "home" and "tmp" are made. The tests use root / "missing", which is never created,
        // as a directory that refuses a file.
        std::filesystem::create_directories(root / "home");
        std::filesystem::create_directories(root / "tmp");
        // The record points at the fixture's own texts, so a test that assigns to filed changes
        // what the next rescue compares.
        record.text = &text;
        record.filed = &filed;
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    void Places(const std::string& beside, const std::string& home) {
        RescueSetPlaces(record.places, beside, home.c_str(), (root / "tmp").c_str());
    }

    std::filesystem::path root;
    // The R9 line makes this text differ from filed, so a rescue is due unless a test makes the
    // two equal. The empty last line adds no bytes to the expected file, which ends with R9's line
    // end.
    CircuitText text = TextOf({"R1 1 2 1k", "C1 2 0 1n", "R9 2 0 10k", ""});
    CircuitText filed = TextOf({"R1 1 2 1k", "C1 2 0 1n"});
    RescueRecord record;
};

TEST_F(RescueFiles, TheTextGoesBesideItsFileNeverOverOne) {
    Places((root / "A.CKT").string(), (root / "home").string());
    // The temporary stream closes at the end of the statement, so the file is there before the
    // rescue looks. With A.CKT.save taken, the next name is A.CKT.save.1.
    std::ofstream(root / "A.CKT.save") << "OLD";
    ASSERT_TRUE(RescueCircuit(record));
    EXPECT_EQ(std::string(record.written.data()), (root / "A.CKT.save.1").string());
    EXPECT_EQ(ReadFile(root / "A.CKT.save.1"), "R1 1 2 1k\r\nC1 2 0 1n\r\nR9 2 0 10k\r\n");
    EXPECT_EQ(ReadFile(root / "A.CKT.save"), "OLD");
    EXPECT_FALSE(record.failed);
}

TEST_F(RescueFiles, WhereItsDirectoryRefusesItGoesHomeThenToTheTemporaryDirectory) {
    Places((root / "missing/A.CKT").string(), (root / "home").string());
    ASSERT_TRUE(RescueCircuit(record));
    EXPECT_EQ(std::string(record.written.data()), (root / "home/QZ.CKT.save").string());
    // The same record is used again with home refusing too, so written must now name the third
    // place and not the one from the first rescue.
    Places((root / "missing/A.CKT").string(), (root / "missing").string());
    ASSERT_TRUE(RescueCircuit(record));
    EXPECT_EQ(std::string(record.written.data()), (root / "tmp/QZ.CKT.save").string());
    struct stat info {};
    ASSERT_EQ(stat(record.written.data(), &info), 0);
    // The mask drops the file type bits, leaving the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(ReadFile(root / "tmp/QZ.CKT.save"), "R1 1 2 1k\r\nC1 2 0 1n\r\nR9 2 0 10k\r\n");
}

TEST_F(RescueFiles, NoPlaceTakingItFailsAndNoChangeWritesNothing) {
    // The temporary directory is missing but absolute, so it is not replaced by /tmp as a relative
    // one would be. Home is empty, and all three places fail.
    RescueSetPlaces(record.places, (root / "missing/A.CKT").string(), "", (root / "missing").c_str());
    EXPECT_FALSE(RescueCircuit(record));
    EXPECT_TRUE(record.failed);
    EXPECT_STREQ(record.written.data(), "");
    // With the texts equal no rescue is due. That counts as success, clears the failure left by
    // the call before, and leaves written empty.
    filed = text;
    Places((root / "A.CKT").string(), "");
    EXPECT_TRUE(RescueCircuit(record));
    EXPECT_FALSE(record.failed);
    EXPECT_STREQ(record.written.data(), "");
    EXPECT_FALSE(std::filesystem::exists(root / "A.CKT.save"));
}

}  // namespace
