// "What if" on the screen, in a real terminal under tmux: the command line's
// sweep options and a circuit file's settings comment stand on the
// parameter screen; T on the finished plot tunes a value (Tab through the
// names, Up, Shift-Up, PgDn), the cursor reads the new curve, Escape puts
// the old value back, Enter writes the new one into the circuit, where the
// editor shows it and the rescue of a hang-up keeps it.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/qz_e2e.h"

namespace {

using namespace qz_e2e;

class WhatIfTest : public QzTest {};

const std::string RC_FILE = "' RC low-pass\r\nR1 1 2 1k\r\nC1 2 0 159.155n\r\n";

TEST_F(WhatIfTest, CommandLineAndSettingsCommentStandOnTheParameterScreen) {
    Write("C.CKT", "' sweep: --start 1k --stop 2M --points 51 --out 2\r\nR1 1 2 1k\r\nR2 2 3 1k\r\nC1 3 0 1n\r\n");
    Start(" --points 201 --linear --level-range 60 C.CKT");
    OpenParameterScreen();
    WaitForTexts(
        {{7, 40, "2 "}, {11, 40, "60  "}, {17, 40, "Lin."}, {19, 40, " 1.000k"}, {21, 40, " 2.000M"}, {23, 40, "201 "}},
        "the starting values");
    Keys("Escape");
    WaitForMenu();
    Choose("x");
}

TEST_F(WhatIfTest, TuningStepsAndIsKeptOrPutBack) {
    Write("RC.CKT", RC_FILE);
    const std::string inner = "echo $$ > pid; exec " + ShellQuote(QZ) + " RC.CKT 2> err";
    StartCommand(ThenExitStatus("sh -c " + ShellQuote(inner)), 100, 30);
    WaitForMenu();
    OpenParameterScreen();
    Keys("Enter");
    WaitForAnywhere("FILE: RC.CKT   Escape to End");
    WaitForSteadyScreen();

    // Tab picks the names in the order of the circuit.
    Keys("t");
    WaitForAnywhere("Tune: _");
    Keys("Tab");
    WaitForAnywhere("Tune: R1_");
    Keys("Tab");
    WaitForAnywhere("Tune: C1_");
    Keys("Enter");
    WaitForAnywhere("Tuning C1 = 159.2n");
    Keys("Up");
    WaitForAnywhere("Tuning C1 = 160.0n");
    WaitForAnywhere("ref");
    Keys("S-Up");
    WaitForAnywhere("Tuning C1 = 1.600u");
    Keys("PageDown");
    WaitForAnywhere("Tuning C1 = 160.0n");
    // The cursor reads the new curve, against the one from before.
    Keys("Right");
    WaitForAnywhere("Tuning C1 = 160.0n  31.62kHz  31.44m  -30.05dB  -88.20  158.2nS  d -0.05dB");
    EscapeUntilGone("Tuning C1");
    WaitForAnywhere("31.62kHz  31.61m  -30.00dB  -88.19  159.0nS");
    WaitGone("ref");

    Keys("t");
    WaitForAnywhere("Tune: _");
    Type("C1");
    Keys("Enter");
    WaitForAnywhere("Tuning C1 = 159.2n");
    Keys("Down");
    WaitForAnywhere("Tuning C1 = 150.0n");
    Keys("Enter");
    WaitForAnywhere("C1 = 150n kept in the circuit");
    EscapeUntilGone("kept in the circuit");
    WaitForMenu();
    Choose("e");
    ExpectEditorShows({"' RC low-pass", "R1 1 2 1k", "C1 2 0 150n"});
    Keys("Escape");
    WaitForMenu();

    // A hang-up rescues the changed circuit; the file is as it was.
    const int pid = std::atoi(Read("pid").c_str());
    ASSERT_GT(pid, 1);
    ASSERT_EQ(kill(pid, SIGHUP), 0);
    std::string failure;
    ASSERT_TRUE(TmuxWaitForRestored(session, std::to_string(128 + SIGHUP), failure)) << failure;
    EXPECT_EQ(Read("RC.CKT"), RC_FILE);
    EXPECT_EQ(Read("RC.CKT.save"), "' RC low-pass\r\nR1 1 2 1k\r\nC1 2 0 150n\r\n");
    EXPECT_EQ(Read("err"), "qz: the circuit's unsaved changes are in RC.CKT.save\n");
}

// While a value is tuned, the band and the mark measure the new curve at
// each step, their readout behind the tuning's note on the footer row (its
// short form when both would not fit the 80 columns); Escape reads them out
// again on the old curve.
TEST_F(WhatIfTest, TuningReadsTheBandAndTheMarkOnTheNewCurve) {
    Write("RC.CKT", RC_FILE);
    Start(" RC.CKT", 80, 30);
    OpenParameterScreen();
    Keys("Enter");
    WaitForAnywhere("FILE: RC.CKT   Escape to End");
    WaitForSteadyScreen();
    Keys("b");
    WaitForAnywhere("upper -3dB: 997.6 Hz");
    Keys("t");
    WaitForAnywhere("Tune: _");
    Type("C1");
    Keys("Enter");
    WaitForAnywhere("Tuning C1 = 159.2n  upper -3dB: 997.6 Hz");
    Keys("Up");
    WaitForAnywhere("Tuning C1 = 160.0n  upper -3dB: 992.4 Hz");
    Keys("Escape");
    WaitForAnywhere("upper -3dB: 997.6 Hz");
    WaitGone("Tuning");

    // The mark where B left the cursor, the cursor at the end: the
    // difference and the short note leave no room for the slope.
    Keys("Space End");
    WaitForAnywhere("1.000kHz>1.000GHz  \u03B4f 1.000GHz  \u03B4dB -116.99  \u03B4deg -45.0  slope -19.5dB/dec");
    Keys("t");
    WaitForAnywhere("Tune: _");
    Type("C1");
    Keys("Enter Up");
    WaitForAnywhere("C1=160.0n  1.000kHz>1.000GHz  \u03B4f 1.000GHz  \u03B4dB ");
    WaitGone("dB/dec");
    Keys("Escape");
    WaitForAnywhere("slope -19.5dB/dec");
    WaitGone("C1=");
    Keys("Escape");
    WaitForMenu();
    Choose("x");
}

}  // namespace
