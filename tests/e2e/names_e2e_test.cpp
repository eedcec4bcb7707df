// The file dialogs' names in build/qz, in a real terminal (tmux): a name of
// blanks or a directory with no name after its "/" is refused as the empty
// name is, a long path keeps to its field of 30 cells, and W on a full disc
// leaves no picture cut short.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/qz_e2e.h"

namespace {

using namespace qz_e2e;

const std::string PROMPT = "Please Enter File Name : ";

class NamesTest : public QzTest {
protected:
    // The save dialog on the circuit in memory, its name field emptied.
    void OpenSaveDialogEmptied() {
        Choose("s");
        WaitFor(1, 34, "DISC FILE SAVE");
        WaitFor(9, 9, PROMPT);
        Keys("-N 80 BSpace");
        WaitForCursor("33 8");
    }
};

// Return on such a name does nothing: the dialog stays with the name as
// typed, nothing is written, and Escape leaves it.
TEST_F(NamesTest, ABlankNameOrADirectoryAloneIsRefusedAsTheEmptyNameIs) {
    Start();
    TypeCircuit(LOW_PASS);
    for (const std::string& name : {std::string("   "), std::string("./"), std::string("sub/"), std::string("./  ")}) {
        SCOPED_TRACE("\"" + name + "\"");
        OpenSaveDialogEmptied();
        Type(name);
        Keys("Enter");
        Type("x");  // typed on into the field, still open after the Return
        WaitFor(9, 9, PROMPT + name + "x");
        Keys("BSpace");
        WaitFor(9, 9, PROMPT + name + "       ");
        EscapeUntilGone("DISC FILE SAVE");
        WaitForMenu();
    }
    EXPECT_EQ(OtherNames({}), std::vector<std::string>{});
}

// A path of 65 characters from the command line: the save dialog offers it
// with its end in the field's 30 cells and nothing past them, the cursor
// right after it; Home shows its start.
TEST_F(NamesTest, ALongPathKeepsToItsField) {
    const std::string folders = std::string(20, 'a') + "/" + std::string(20, 'b');
    const std::string name = folders + "/" + std::string(19, 'C') + ".CKT";
    ASSERT_EQ(name.size(), 65u);
    std::filesystem::create_directories(Path(folders));
    Write(name, Joined(LOW_PASS, "\r\n"));
    Start(" " + name);
    Choose("s");
    WaitFor(1, 34, "DISC FILE SAVE");
    WaitFor(9, 9, PROMPT + name.substr(35) + std::string(17, ' '));
    WaitForCursor("63 8");
    Keys("Home");
    WaitFor(9, 9, PROMPT + name.substr(0, 30) + std::string(17, ' '));
    WaitForCursor("33 8");
    Keys("End");
    WaitFor(9, 9, PROMPT + name.substr(35) + std::string(17, ' '));
    EscapeUntilGone("DISC FILE SAVE");
    WaitForMenu();
}

// W to a new name on a full disc: the failure is said, and no file is left
// under the name, so the next W does not ask to replace one.
TEST_F(NamesTest, PictureToANewNameOnAFullDiscLeavesNoFile) {
    if (!MountSmallDisc("FULL", 64)) {
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    }
    FillDisc("FULL", 0);
    std::filesystem::copy_file(std::filesystem::path(QZ_EXAMPLES) / "RCLOWP.CKT", Path("RCLOWP.CKT"));
    StartCommand(ShellQuote(QZ) + " RCLOWP", 100, 30);
    WaitForAnywhere("FILE: RCLOWP.CKT");
    Keys("a Enter");
    WaitForAnywhere("ANALYSE MODE");
    Keys("Enter");
    WaitForAnywhere("Escape to End");
    WaitForSteadyScreen();
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE("W number " + std::to_string(attempt));
        Keys("w");
        WaitForAnywhere("SAVE PLOT TO DISC FILE");
        WaitForAnywhere(PROMPT + "RCLOWP.PNG");
        Keys("-N 20 BSpace");
        Type("FULL/PLOT");
        Keys("Enter");
        WaitForAnywhere("File Save Failed");
        EXPECT_FALSE(Exists("FULL/PLOT.PNG")) << "a picture cut short";
        Keys("Escape");  // clears the message, and leaves the dialog
        WaitGone("SAVE PLOT TO DISC FILE");
    }
    Keys("Escape");
    WaitForMenu();
    EXPECT_FALSE(Exists("FULL/PLOT.PNG"));
}

}  // namespace
