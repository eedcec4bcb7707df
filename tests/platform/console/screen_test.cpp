// The text-screen semantics every screen relies on: window-relative cursor,
// wrapping and scrolling confined to the window, row insert and delete, and
// the key queue of the in-memory back end and its record of messages and
// waits.
#include <gtest/gtest.h>

#include <string>

#include "platform/console/screen.h"

namespace {

std::string Trimmed(const Console& console, int16_t row) {
    std::string text = ConsoleRowText(console, row);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override { ConsoleInitMemory(console); }
    Console console;
};

TEST_F(ScreenTest, WritingAtTheRightEdgeWrapsToTheNextRow) {
    ConsoleGotoXY(console, 79, 3);
    ConsoleWrite(console, "abc");
    EXPECT_EQ(ConsoleCellAt(console, 79, 3).ch, 'a');
    EXPECT_EQ(ConsoleCellAt(console, 80, 3).ch, 'b');
    EXPECT_EQ(ConsoleCellAt(console, 1, 4).ch, 'c');
    EXPECT_EQ(ConsoleWhereX(console), 2);
    EXPECT_EQ(ConsoleWhereY(console), 4);
}

TEST_F(ScreenTest, ControlBytesAreStoredAsGlyphsAndDoNotMoveTheCursor) {
    ConsoleGotoXY(console, 1, 1);
    ConsoleWrite(console, std::string("\x1b[2J\b\r\n", 7));
    EXPECT_EQ(ConsoleCellAt(console, 1, 1).ch, 0x1b);
    EXPECT_EQ(ConsoleCellAt(console, 5, 1).ch, '\b');
    EXPECT_EQ(ConsoleWhereX(console), 8);
    EXPECT_EQ(ConsoleWhereY(console), 1);
}

TEST_F(ScreenTest, WindowConfinesCoordinatesClearingAndScrolling) {
    ConsoleGotoXY(console, 1, 1);
    ConsoleWrite(console, "title");
    ConsoleGotoXY(console, 1, 25);
    ConsoleWrite(console, "note");
    ConsoleSetWindow(console, 1, 3, 80, 24);
    EXPECT_EQ(console.cursorRow, 3);
    for (int i = 1; i <= 23; ++i) {  // one line more than the window holds
        ConsoleWrite(console, "row " + std::to_string(i));
        ConsoleNewLine(console);
    }
    EXPECT_EQ(Trimmed(console, 1), "title");
    EXPECT_EQ(Trimmed(console, 25), "note");
    EXPECT_EQ(Trimmed(console, 3), "row 3");  // rows 1 and 2 scrolled out of the window
    EXPECT_EQ(Trimmed(console, 23), "row 23");
    EXPECT_EQ(Trimmed(console, 24), "");
    EXPECT_EQ(ConsoleWhereY(console), 22);
    ConsoleClearScreen(console);
    EXPECT_EQ(Trimmed(console, 1), "title");
    EXPECT_EQ(Trimmed(console, 3), "");
    EXPECT_EQ(Trimmed(console, 25), "note");
}

TEST_F(ScreenTest, InsertAndDeleteLineShiftTheRowsBelowTheCursor) {
    for (int16_t r = 1; r <= 25; ++r) {
        ConsoleGotoXY(console, 1, r);
        ConsoleWrite(console, std::string(1, static_cast<char>('a' + r - 1)));
    }
    ConsoleGotoXY(console, 5, 3);
    ConsoleInsertLine(console);
    EXPECT_EQ(Trimmed(console, 3), "");
    EXPECT_EQ(Trimmed(console, 4), "c");
    EXPECT_EQ(Trimmed(console, 25), "x");  // "y" fell off the bottom
    ConsoleDeleteLine(console);
    ConsoleDeleteLine(console);
    EXPECT_EQ(Trimmed(console, 3), "d");
    EXPECT_EQ(Trimmed(console, 24), "");
    EXPECT_EQ(ConsoleWhereX(console), 5);
}

TEST_F(ScreenTest, ClearingUsesTheCurrentColoursAndStopsAtTheWindowEdge) {
    ConsoleSetWindow(console, 10, 5, 20, 6);
    ConsoleSetForeground(console, 14);
    ConsoleSetBackground(console, 1);
    ConsoleGotoXY(console, 3, 1);
    ConsoleClearEol(console);
    EXPECT_EQ(ConsoleCellAt(console, 12, 5).attr, 0x1E);
    EXPECT_EQ(ConsoleCellAt(console, 20, 5).attr, 0x1E);
    EXPECT_EQ(ConsoleCellAt(console, 21, 5).attr, 0x0F);
    EXPECT_EQ(ConsoleCellAt(console, 11, 5).attr, 0x0F);
}

TEST_F(ScreenTest, BackspaceStopsAtTheWindowsLeftEdge) {
    ConsoleGotoXY(console, 2, 4);
    ConsoleBackspace(console);
    ConsoleBackspace(console);
    EXPECT_EQ(ConsoleWhereX(console), 1);
    EXPECT_EQ(ConsoleWhereY(console), 4);
}

TEST_F(ScreenTest, ScriptedKeysComeInOrderAndWaitingDoesNotTakeThem) {
    ConsoleFeedText(console, "a");
    ConsoleFeedExtended(console, 72);
    EXPECT_TRUE(ConsoleKeyPressed(console));
    ConsoleWaitKey(console);
    RawKey first = ConsoleReadKey(console);
    RawKey second = ConsoleReadKey(console);
    EXPECT_EQ(first.ch, 'a');
    EXPECT_EQ(second.ch, 0);
    EXPECT_EQ(second.scan, 72);
    EXPECT_FALSE(ConsoleKeyPressed(console));
    // Once the script has run out a read answers Escape, so a screen under
    // test unwinds instead of hanging.
    EXPECT_EQ(ConsoleReadKey(console).ch, 27);
}

// Each wait keeps the screen as it stood before the key it waited for was
// taken; after the script runs out, one wait more is kept and the unwinding
// reads behind it are not.
TEST_F(ScreenTest, RecordKeepsTheScreenOfEachWaitUntilTheScriptRunsOut) {
    ConsoleFeedText(console, "ab");
    ConsoleWrite(console, "1");
    ConsoleWaitKey(console);
    ConsoleReadKey(console);  // a
    ConsoleWrite(console, "2");
    ConsoleReadKey(console);  // b
    ConsoleWrite(console, "3");
    EXPECT_EQ(ConsoleReadKey(console).ch, 27);
    ConsoleWrite(console, "4");
    ConsoleReadKey(console);
    EXPECT_EQ(console.record->waitCount, 4);
    const RecordedWait* beforeA = ConsoleWaitBefore(console, 0);
    const RecordedWait* beforeB = ConsoleWaitBefore(console, 1);
    const RecordedWait* after = ConsoleWaitAfterScript(console);
    ASSERT_NE(beforeA, nullptr);
    ASSERT_NE(beforeB, nullptr);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(RecordedRowText(*beforeA, 1).substr(0, 4), "1   ");
    EXPECT_FALSE(beforeA->scriptEmpty);
    EXPECT_EQ(RecordedRowText(*beforeB, 1).substr(0, 4), "12  ");
    EXPECT_EQ(beforeB->cursorColumn, 3);
    EXPECT_EQ(RecordedRowText(*after, 1).substr(0, 4), "123 ");
    EXPECT_EQ(after->keysTaken, 2);
    EXPECT_EQ(ConsoleWaitBefore(console, 3), nullptr);
}

// The record is a ring of fixed size: a long run keeps its latest entries.
TEST_F(ScreenTest, RecordHoldsTheLatestMessagesAndWaitsOnly) {
    const int extra = 5;
    for (int i = 0; i < RECORDED_MESSAGE_CAPACITY + extra; ++i) {
        ConsoleReportMessage(console, i % 2 == 0 ? MessageKind::Note : MessageKind::Error, std::to_string(i));
    }
    EXPECT_EQ(console.record->messageCount, RECORDED_MESSAGE_CAPACITY + extra);
    ASSERT_EQ(ConsoleRecordedMessageCount(console), RECORDED_MESSAGE_CAPACITY);
    MessageKind kind = MessageKind::Note;
    EXPECT_EQ(ConsoleRecordedMessage(console, 0, &kind), std::to_string(extra));
    EXPECT_EQ(kind, MessageKind::Error);
    EXPECT_EQ(ConsoleRecordedMessage(console, RECORDED_MESSAGE_CAPACITY - 1),
              std::to_string(RECORDED_MESSAGE_CAPACITY + extra - 1));
    EXPECT_EQ(ConsoleRecordedMessage(console, RECORDED_MESSAGE_CAPACITY), "");

    for (int i = 0; i < RECORDED_WAIT_CAPACITY + extra; ++i) ConsoleFeedText(console, "k");
    for (int i = 0; i < RECORDED_WAIT_CAPACITY + extra; ++i) ConsoleReadKey(console);
    EXPECT_EQ(ConsoleWaitBefore(console, extra - 1), nullptr);
    ASSERT_NE(ConsoleWaitBefore(console, extra), nullptr);
    ASSERT_NE(ConsoleWaitBefore(console, RECORDED_WAIT_CAPACITY + extra - 1), nullptr);

    ConsoleClearRecord(console);
    EXPECT_EQ(ConsoleRecordedMessageCount(console), 0);
    EXPECT_EQ(ConsoleWaitBefore(console, extra), nullptr);
}

}  // namespace
