// M on the finished plot in a real terminal under tmux: the envelope of the
// file's tolerances, the readouts' spreads, M again, a circuit without
// tolerances told the format, and the command line's --tolerance-all.
#include <gtest/gtest.h>

#include <string>

#include "e2e/qz_e2e.h"

namespace {

using namespace qz_e2e;

class ToleranceTest : public QzTest {};

TEST_F(ToleranceTest, MShowsTheRunsAndTheReadoutsTheirSpread) {
    // A series resonance at 5 kHz, its parts at 5 %.
    Write("BP.CKT", "R1 1 2 50\r\nL1 2 3 10m 5\r\nC1 3 4 100n 5\r\nR2 4 0 50\r\n");
    Start(" BP.CKT", 100, 30);
    OpenParameterScreen();
    Keys("Enter");
    WaitForAnywhere("FILE: BP.CKT   Escape to End");
    WaitForSteadyScreen();
    Keys("m");
    WaitForAnywhere("Tolerances: 200 runs, uniform, seed 1");
    WaitForAnywhere("tol");
    Keys("Right");
    WaitForAnywhere("dB \u00B1");
    Keys("b");
    WaitForAnywhere("-3dB: ");
    WaitForAnywhere("Hz\u00B1");
    Keys("m");
    WaitForAnywhere("-3dB: ");
    WaitGone("\u00B1");
    WaitGone("tol");
    Keys("Escape");
    WaitForMenu();
    Choose("x");
}

TEST_F(ToleranceTest, ACircuitWithoutTolerancesIsToldTheFormatOrTakesTheCommandLines) {
    Write("RC.CKT", "R1 1 2 1k\r\nC1 2 0 159.155n\r\n");
    Start(" RC.CKT");
    OpenParameterScreen();
    Keys("Enter");
    WaitForAnywhere("FILE: RC.CKT   Escape to End");
    WaitForSteadyScreen();
    Keys("m");
    WaitForAnywhere("No tolerances: write one after a value, R1 1 2 1k 5 is 1 kohm \u00B15 %");
    Keys("Escape");
    WaitForMenu();
    Choose("x");

    Start(" --tolerance-all 2 --runs 50 --seed 7 --dist normal RC.CKT");
    OpenParameterScreen();
    Keys("Enter");
    WaitForAnywhere("FILE: RC.CKT   Escape to End");
    WaitForSteadyScreen();
    Keys("m");
    WaitForAnywhere("Tolerances: 50 runs, normal, seed 7");
    Keys("Escape");
    WaitForMenu();
    Choose("x");
}

}  // namespace
