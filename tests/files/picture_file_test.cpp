// The plot picture's dialog on the in-memory console: the name it offers,
// and a name that can be no picture refused before anything is asked.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <string_view>

#include "files/expected_files.h"
#include "files/picture_file.h"
#include "platform/console/recorded_messages.h"
#include "platform/host/scratch_directory.h"

namespace {

TEST(PictureFile, OfferedNameIsTheCircuitsWithPng) {
    const struct {
        std::string_view circuit;
        std::string_view offered;
    } cases[] = {
        {"RCLOWP.CKT", "RCLOWP.PNG"}, {"AMP", "AMP.PNG"},
        {"AMP.V2.CKT", "AMP.PNG"},    {"", "QZ.PNG"},  // not the hidden file .PNG
        {".CKT", "QZ.PNG"},           {"v1.0/RC.CKT", "v1.0/RC.PNG"},
        {"work/", "work/QZ.PNG"},
    };
    for (const auto& c : cases) EXPECT_EQ(ProposedPictureName(c.circuit), c.offered) << c.circuit;
}

// A FIFO is said to be no file it writes before the question whether to
// replace it, and the name is edited again; nothing waits on it.
TEST(PictureFile, FifoIsRefusedBeforeTheReplaceQuestion) {
    ScratchDirectory scratch;
    ASSERT_EQ(mkfifo(scratch.Path("PIPE.PNG").c_str(), 0600), 0);
    scratch.Enter();
    Console console;
    ConsoleInitMemory(console);
    // The refusal's key (Backspace) is the field's first: the name is then
    // edited to another one.
    ConsoleFeedText(console, "\r\b\b\b\b\b\b\b\bOTHER\r");
    std::string name = "PIPE.PNG";
    EXPECT_EQ(SavePictureDialog(console, name, "picture bytes"), DialogOutcome::Done);
    EXPECT_EQ(RecordedErrors(console), "Error Opening File:  I/O Error 5 \n");
    EXPECT_EQ(name, "OTHER.PNG");
    EXPECT_EQ(console.keyCount, 0) << "every key was the dialog's";
    for (int32_t i = 0; i < console.record->waitCount && i < RECORDED_WAIT_CAPACITY; ++i) {
        const RecordedWait& wait = console.record->waits[static_cast<std::size_t>(i)];
        for (const auto& row : wait.cells) {
            std::string text;
            for (const ScreenCell& cell : row) text.push_back(static_cast<char>(cell.ch));
            EXPECT_EQ(text.find("Replace"), std::string::npos) << text;
        }
    }
    ExpectFiles(scratch, {{"OTHER.PNG", "picture bytes"}}, "the other name");
}

}  // namespace
