/*
 * Drives a text screen on an in-memory video page and a console whose keys, breaks and clock are
 * scripted. A test queues the keys first, then calls the screen, and reads the result back from
 * the page cells, the attributes and the cursor. The runtime they share holds what can stop a
 * call: an error pending there mutes output, and a termination raised there ends a pause before it
 * starts.
 */
#include "platform/video/text_screen.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include "platform/doubles/page_text.h"
#include "platform/doubles/scripted_console.h"
#include "tests/support/exit_code_of.h"

namespace pelmorix {
namespace {

// Members are built in the order written, and the console and the screen take ones above them, so
// the runtime and the page must stay first.
struct ScreenFixture : ::testing::Test {
  Runtime runtime;
  VideoPage page;
  ScriptedConsole console{runtime};
  TextScreen screen{page, console, runtime};
};

using TextScreenTest = ScreenFixture;

TEST_F(TextScreenTest, StartsWithTheAttributeUnderTheCursorAndTheWholeScreen) {
  EXPECT_EQ(screen.CurrentAttr(), 0x07);
  EXPECT_EQ(screen.Area(), (TextArea{1, 1, 80, 25}));
}

TEST_F(TextScreenTest, ColoursFollowThePcRules) {
  struct Row {
    int foreground, background;
    uint8_t attr;
  } rows[] = {{15, 1, 0x1F}, {143, 1, 0x9F}, {16, 7, 0xF0}, {14, 10, 0x2E}, {4, 7, 0x74}};
  // A foreground above 15 gives the blink bit plus its low four bits: 16 on 7 is 0x80 + 0x70 + 0 =
  // 0xF0. A background keeps its low three bits, so 10 becomes 2. The rows share one screen, so 14
  // after 16 also shows blink going off again.
  for (const Row& row : rows) {
    screen.SetForeground(row.foreground);
    screen.SetBackground(row.background);
    EXPECT_EQ(screen.CurrentAttr(), row.attr) << row.foreground << " on " << row.background;
  }
}

TEST_F(TextScreenTest, WritingWrapsAtTheAreaEdgeAndScrollsAtItsBottom) {
  screen.SetArea(10, 5, 14, 6);
  // The area is five columns by two rows: abcde fills the first, fghij the second, and the wrap
  // after j scrolls at once, so abcde is gone.
  screen.WriteText("abcdefghij");
  EXPECT_EQ(TextGrid(page, 10, 5, 14, 6), (std::vector<std::string>{"fghij", "     "}));
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_EQ(screen.CursorRow(), 2);
  EXPECT_EQ(RowText(page, 5, 9, 9), " ");  // outside the area nothing moved
}

TEST_F(TextScreenTest, MovesOutsideTheAreaAreIgnored) {
  screen.SetArea(20, 13, 60, 19);
  screen.MoveCursor(5, 3);
  // Positions count from the area's corner. The area is 41 columns by 7 rows, so column 21 fits
  // but row 9 does not, and the whole move is dropped.
  screen.MoveCursor(21, 9);
  EXPECT_EQ(screen.CursorColumn(), 5);
  EXPECT_EQ(screen.CursorRow(), 3);
}

TEST_F(TextScreenTest, ClearToLineEndLeavesTheCursor) {
  screen.WriteText("xxxxx");
  screen.MoveCursor(3, 1);
  screen.SetBackground(1);
  screen.ClearToLineEnd();
  EXPECT_EQ(RowText(page, 1, 1, 6), "xx    ");
  EXPECT_EQ(page.Attr(80, 1), 0x17);
  EXPECT_EQ(screen.CursorColumn(), 3);
}

TEST_F(TextScreenTest, LineInputEditingKeys) {
  struct Row {
    // The Esc literal is split before "de" because a hex escape would swallow those letters as
    // further digits.
    std::string keys;
    std::string expected;
  } rows[] = {
      {"abc\r", "abc"},
      {"abc\bd\r", "abd"},
      {"abc\x13\x13\r", "a"},  // Ctrl-S
      {"abc\x1b"
       "de\r",
       "de"},                 // Esc
      {"abc\x01xy\r", "xy"},  // Ctrl-A
      {"a\tb\x02\r", "ab"},   // other control characters are ignored
      {"\r", ""},
  };
  for (const Row& row : rows) {
    console.Type(row.keys);
    EXPECT_EQ(screen.ReadLine(), row.expected) << "keys: " << row.keys;
  }
}

TEST_F(TextScreenTest, CtrlDAndCtrlFBringBackTheLineTypedBefore) {
  // Ctrl-D brings back one character, the one at the cursor's place in the previous line: he plus
  // l. Ctrl-F brings back all the rest, and by then the previous line is hel, not hello.
  console.Type("hello\r").Type("he\x04\r").Type("h\x06\r");
  EXPECT_EQ(screen.ReadLine(), "hello");
  EXPECT_EQ(screen.ReadLine(), "hel");
  EXPECT_EQ(screen.ReadLine(), "hel");
}

TEST_F(TextScreenTest, LineInputTakesAtMost126CharactersAndFieldsTheirCapacity) {
  // The surplus keys are read and dropped, or the field below would start with the last four x.
  console.Type(std::string(130, 'x') + "\r").Type("abcdefghijklmnop\r");
  EXPECT_EQ(screen.ReadLine(), std::string(126, 'x'));
  EXPECT_EQ(screen.ReadField(12), "abcdefghijkl");
}

TEST_F(TextScreenTest, LineInputEchoesAndEndsTheLine) {
  screen.SetArea(30, 14, 65, 15);
  screen.SetForeground(10);
  screen.SetBackground(1);
  console.Type("ab\bc\r");
  screen.ReadLine();
  EXPECT_EQ(RowText(page, 14, 30, 32), "ac ");
  EXPECT_EQ(page.Attr(30, 14), 0x1A);
  EXPECT_EQ(screen.CursorRow(), 2);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

TEST_F(TextScreenTest, AnswersAreTheFirstCharacterInUpperCase) {
  console.Type("yes\r").Type("\r").Type("No\r");
  EXPECT_EQ(screen.ReadAnswer(), 'Y');
  EXPECT_EQ(screen.ReadAnswer(), 13);
  EXPECT_EQ(screen.ReadAnswer(), 'N');
}

TEST_F(TextScreenTest, NumbersSkipBlanksAndEmptyLinesAndReportInputErrors) {
  struct Row {
    std::string keys;
    std::optional<int> expected;
  } rows[] = {
      {"3\r", 3},
      {"  42 rest\r", 42},
      {"\r\r7\r", 7},
      {"-5\r", -5},
      {"word\r", std::nullopt},
      {"12x\r", std::nullopt},
      {"99999\r", std::nullopt},
      {"+8\r", 8},
      {"-\r", std::nullopt},
      {"+-5\r", std::nullopt},
  };
  for (const Row& row : rows) {
    // A read uses up its whole line, even after an error: 99999 is refused, yet the next row still
    // reads 8.
    console.Type(row.keys);
    EXPECT_EQ(screen.ReadNumber(), row.expected) << "keys: " << row.keys;
  }
}

TEST_F(TextScreenTest, ExtendedKeysArriveAsZeroThenScanCode) {
  console.Extended(59).Key('a');
  EXPECT_EQ(screen.ReadKeyboard(), 0);
  EXPECT_EQ(screen.ReadKeyboard(), 59);
  EXPECT_EQ(screen.ReadKeyboard(), 'a');
}

TEST_F(TextScreenTest, PendingErrorSkipsOutput) {
  runtime.SetPendingError(DosError::kFileNotFound);
  screen.WriteText("hidden");
  EXPECT_EQ(RowText(page, 1, 1, 6), "      ");
  runtime.TakePendingError();
  screen.WriteText("shown");
  EXPECT_EQ(RowText(page, 1, 1, 5), "shown");
}

TEST_F(TextScreenTest, CtrlBreakWritesCaretCAndEndsWith255ThroughTheHandlers) {
  bool handler_ran = false;
  runtime.SetExitProc([&] { handler_ran = true; });
  console.Key('a').CtrlBreak().Key('b');
  EXPECT_EQ(screen.ReadKeyboard(), 'a');
  EXPECT_EQ(ExitCodeOf([&] { screen.ReadKeyboard(); }), 255) << "the break was not noticed";
  EXPECT_TRUE(handler_ran);
  EXPECT_EQ(RowText(page, 1, 1, 3), "^C ");
  EXPECT_EQ(console.KeysLeft(), 0u);  // the keyboard buffer was emptied
  EXPECT_EQ(runtime.Farewell(), "^C\n");
}

TEST_F(TextScreenTest, PausesAreMeasuredOnTheVirtualClock) {
  screen.Pause(4000);
  screen.Pause(1500);
  EXPECT_EQ(console.Pauses(), (std::vector<uint32_t>{4000, 1500}));
  EXPECT_EQ(console.NowMs(), 5500u);
}

TEST_F(TextScreenTest, APauseOnlyWaitsAndCtrlBreakIsNoticedAtTheNextReadOrWrite) {
  struct Row {
    const char* next;
    std::function<void(TextScreen&)> act;
  };
  const Row rows[] = {
      {"screen write", [](TextScreen& s) { s.WriteText("x"); }},
      {"key read", [](TextScreen& s) { s.ReadKeyboard(); }},
  };
  for (const Row& row : rows) {
    // These hide the fixture's members. A fresh set for each row keeps one row's break and clock
    // out of the next, so NowMs is 3000 + 1000 each time.
    Runtime runtime;
    VideoPage page;
    ScriptedConsole console{runtime};
    TextScreen screen{page, console, runtime};
    console.BreakDuringPause().Key('k');
    screen.Pause(3000);
    screen.Pause(1000);
    EXPECT_EQ(console.NowMs(), 4000u) << row.next;
    EXPECT_EQ(ExitCodeOf([&] { row.act(screen); }), 255)
        << "the break was not noticed at the " << row.next;
    EXPECT_EQ(RowText(page, 1, 1, 3), "^C ") << row.next;
  }
}

TEST_F(TextScreenTest, TerminationEndsAPauseAtOnce) {
  runtime.RaiseTermination(SIGTERM);  // the signal arrives before the pause
  EXPECT_EQ(ExitCodeOf([&] { screen.Pause(3000); }), 128 + SIGTERM) << "the pause went on";
  EXPECT_TRUE(console.Pauses().empty());
}

TEST_F(TextScreenTest, CursorShapeBitFiveHidesTheCursor) {
  screen.SetCursorShape(screen.CursorStartLine() | 0x20, screen.CursorEndLine());
  EXPECT_FALSE(screen.CursorVisible());
  screen.SetCursorShape(screen.CursorStartLine() & 0x1F, screen.CursorEndLine());
  EXPECT_TRUE(screen.CursorVisible());
}

}  // namespace
}  // namespace pelmorix
