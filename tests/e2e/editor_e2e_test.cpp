// The circuit editor and the file dialogs in a real terminal (tmux): a file
// named on the command line, a circuit typed, saved, zapped, loaded again
// and checked; a faulty line that the check reports and the editor then
// opens on; and 100 lines pasted at once, which must arrive whole and in
// order.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "e2e/qz_e2e.h"

namespace {

using namespace qz_e2e;

// qz in a pane in a scratch directory of its own.
class EditorTest : public QzTest {};

// A file with Linux line ends, named without its extension.
TEST_F(EditorTest, FileOnTheCommandLineLoadsAndPassesTheCheck) {
    Write("DIVIDER.CKT", "R1 1 2 1k\nR2 2 0 1k\n");
    Start(" DIVIDER");
    WaitFor(11, 29, "FILE: DIVIDER.CKT");
    Choose("a");
    WaitFor(1, 35, "ANALYSE MODE");
}

// A name on the command line that is a pipe, not a file, is refused at
// once: the open neither waits for a writer nor reads for ever, and the menu
// is there with no file.
TEST_F(EditorTest, PipeOnTheCommandLineIsRefusedAtOnce) {
    const std::string pipe = directory + "/SLOW.CKT";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    Start(" SLOW");
    WaitForAnywhere("File Load Failed:  I/O Error 5");
    Choose("a");  // the key that ends the message is the menu's too
    WaitForAnywhere("You haven't entered a circuit yet");
}

TEST_F(EditorTest, TypedCircuitIsSavedLoadedAgainAndChecked) {
    Start("");
    TypeCircuit({"R1 1 2 1k", "R2 2 0 1k"});

    Choose("s");
    WaitFor(1, 34, "DISC FILE SAVE");
    WaitFor(9, 9, "Please Enter File Name : ");
    TmuxSendText(session, "div");
    TmuxSendKeys(session, "Enter");
    WaitFor(11, 29, "FILE: div.CKT");
    EXPECT_EQ(Read("div.CKT"), "R1 1 2 1k\r\nR2 2 0 1k\r\n");

    Choose("z");
    std::string screen;
    ASSERT_TRUE(TmuxWaitForRows(session, "div.CKT", 0, screen)) << screen;

    Choose("l");
    WaitFor(1, 34, "DISC FILE LOAD");
    WaitFor(13, 9, "div.CKT");  // the directory grid: right-aligned in its 15 columns
    TmuxSendText(session, "DIV");
    TmuxSendKeys(session, "Enter");
    WaitFor(11, 29, "FILE: DIV.CKT");
    Choose("a");
    WaitFor(1, 35, "ANALYSE MODE");
}

TEST_F(EditorTest, FaultyLineIsReportedAndTheEditorOpensOnIt) {
    Write("BAD.CKT", "R1 1 2 1k\r\nC1 2 0\r\n");
    Start(" BAD.CKT");
    WaitFor(11, 29, "FILE: BAD.CKT");
    Choose("a");
    WaitForAnywhere("File Read Failed: ");
    TmuxSendKeys(session, "Escape");
    std::string screen;
    ASSERT_TRUE(TmuxWaitForRows(session, "File Read Failed: ", 0, screen)) << screen;
    Choose("e");
    WaitFor(2, 1, "C1 2 0");
    WaitForCursor("6 1");  // column 7 of line 2, where the value is missing
}

// The keypad's Enter and digits, which tmux sends in the keypad's
// application mode, are Enter and digits: no "M" after the value, and the
// next line begins; at the menu keypad Enter confirms the letter.
TEST_F(EditorTest, KeypadEnterAndDigitsTypeAsTheKeysTheyAre) {
    Start("");
    Choose("e");
    WaitForCursor("0 0");
    Type("R1 1 2 ");
    Keys("KP1 KP0 KPEnter");
    Type("C1 2 0 1n");
    ExpectEditorShows({"R1 1 2 10", "C1 2 0 1n"});
    Keys("Escape");
    WaitForMenu();
    Keys("a KPEnter");
    WaitFor(1, 35, "ANALYSE MODE");
}

// A paste made while the window is too small for the screen is typed when
// the window is large enough again, whole and in order.
TEST_F(EditorTest, PasteIntoATooSmallWindowArrivesWhenItIsBack) {
    Start("");
    Choose("e");
    WaitForCursor("0 0");
    TmuxResize(session, 80, 20);
    WaitForAnywhere("please enlarge the window");
    TmuxRun(session, "set-buffer -b qz " + ShellQuote("R1 1 2 1k\nC1 2 0 1u\n"));
    TmuxRun(session, "paste-buffer -b qz -t qz");
    WaitForAnywhere("(20 keys");  // the request counts them
    TmuxResize(session, 80, 25);
    ExpectEditorShows({"R1 1 2 1k", "C1 2 0 1u"});
    WaitForCursor("0 2");
}

TEST_F(EditorTest, HundredPastedLinesArriveWholeAndInOrder) {
    Start("");
    Choose("e");
    WaitForCursor("0 0");
    std::string pasted;
    std::string saved;
    for (int i = 1; i <= 100; ++i) {
        const std::string line = "R" + std::to_string(i) + " " + std::to_string(i) + " 0 " + std::to_string(i) + "k";
        pasted += line + "\n";  // tmux pastes a line end as Enter
        saved += line + "\r\n";
    }
    TmuxRun(session, "set-buffer -b qz " + ShellQuote(pasted));
    TmuxRun(session, "paste-buffer -b qz -t qz");
    WaitFor(25, 1, "R100 100 0 100k");
    TmuxSendKeys(session, "Escape");
    WaitFor(13, 20, "Please Choose: ");
    Choose("s");
    WaitFor(9, 9, "Please Enter File Name : ");
    TmuxSendText(session, "PASTED");
    TmuxSendKeys(session, "Enter");
    WaitFor(11, 29, "FILE: PASTED.CKT");
    EXPECT_EQ(Read("PASTED.CKT"), saved);
}

}  // namespace
