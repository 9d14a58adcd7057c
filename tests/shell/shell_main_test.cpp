/*
 * Runs the whole shell on scripted keys and checks start-up, the menu bar, the quit question, the
 * help window and the ways the program ends. Keys are queued first, then Run drives the shell
 * until it ends and returns the exit code, or -1 if the script runs dry. The console keeps a
 * snapshot at each wait for a key, so snapshot n shows the screen just before key n, counted from
 * 0, is read. Most scripts therefore close with Q, which ends the run from the bar.
 */
#include <gtest/gtest.h>

#include "platform/terminal/key_decoder.h"
#include "tests/shell/shell_rig.h"

namespace pelmorix {
namespace {

using Lines = std::vector<std::string>;

// The bar item shown highlighted, or -1.
int HighlightedItem(const VideoPage& page) {
  int found = -1;
  // Items stand 14 columns apart with their initials at columns 7, 21, 35, 49 and 63. The cell
  // after the initial is looked at because the initial has its own yellow, 0x7E when highlighted,
  // and would not match 0x7F.
  for (int item = 0; item <= 4; ++item)
    if (page.Attr(8 + 14 * item, 1) == 0x7F) found = item;
  return found;
}

TEST(ShellStartUp, TitleWindowForFourSecondsOverThePaintedBackground) {
  ShellRig rig;
  // Queued before the run, but read only once the title has closed.
  rig.console.Key('Q');
  EXPECT_EQ(rig.Run(), 0);
  ASSERT_EQ(rig.console.Pauses(), (std::vector<uint32_t>{4000}));
  const VideoPage& title = rig.console.PauseSnapshots().at(0).page;
  // The name has 13 characters, and 29 blanks on either side centre it in the 71 columns inside
  // the frame.
  std::string name = std::string(29, ' ') + "Pelmorix v2.0";
  EXPECT_EQ(TextGrid(title, 4, 8, 76, 17), Framed(71, 2, {name, "", "", "", "", name, "", ""}));
  // f the light green frame on blue, w white on blue inside.
  EXPECT_EQ(AttrMap(title, 4, 8, 76, 17, {{0x1A, 'f'}, {0x1F, 'w'}}),
            (Lines{
                "fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
                "fwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwf",
                "fwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwf",
                "fwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwf",
                "fwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwf",
                "fwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwf",
                "fwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwf",
                "fwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwf",
                "fwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwf",
                "fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
            }));
  // Around it the light shades, white on the start-up background; row 25 untouched.
  const VideoPage desktop = Desktop();
  EXPECT_EQ(TextGrid(title, 1, 1, 80, 7), TextGrid(desktop, 1, 1, 80, 7));
  EXPECT_EQ(AttrGrid(title, 1, 1, 80, 7), AttrGrid(desktop, 1, 1, 80, 7));
  // Reaches down to row 25, which Desktop leaves as a new page has it, so this also shows that the
  // status line is not yet drawn.
  EXPECT_EQ(AttrGrid(title, 1, 18, 80, 25), AttrGrid(desktop, 1, 18, 80, 25));
  EXPECT_EQ(TextGrid(title, 1, 8, 3, 17), TextGrid(desktop, 1, 8, 3, 17));
  EXPECT_FALSE(rig.console.PauseSnapshots().at(0).cursor.visible);
}

TEST(ShellStartUp, BarWithWcUtilsHighlightedAndTheStatusLine) {
  ShellRig rig;
  rig.console.Key('Q');
  rig.Run();
  // One wait in all: Q on the bar leaves without a question.
  ASSERT_EQ(rig.console.Snapshots().size(), 1u);
  const ScriptedConsole::Snapshot& first = rig.console.Snapshots()[0];
  EXPECT_EQ(first.at_ms, 4000u);  // no key is read while the title shows
  EXPECT_FALSE(first.cursor.visible);
  const VideoPage& bar = first.page;
  EXPECT_EQ(RowText(bar, 1),
            "      Wc-Utils      UserMenu      Editor        System        Quit"
            "              ");
  // w white and y yellow on blue; W white and Y yellow on the light grey highlight.
  const AttrLegend bar_legend = {{0x1F, 'w'}, {0x1E, 'y'}, {0x7F, 'W'}, {0x7E, 'Y'}};
  // The highlight covers exactly the eight cells of "Wc-Utils", columns 7 to 14. The blanks
  // between the items stay blue.
  EXPECT_EQ(AttrMap(bar, 1, 1, 80, 1, bar_legend)[0],
            "wwwwwwYWWWWWWWwwwwwwywwwwwwwwwwwwwywwwwwwwwwwwwwywwwwwwwwwwwwwywwwwwwwwwwwwwwwww");
  // The title window left the background as it was painted.
  const VideoPage desktop = Desktop();
  EXPECT_EQ(TextGrid(bar, 1, 2, 80, 24), TextGrid(desktop, 1, 2, 80, 24));
  EXPECT_EQ(AttrGrid(bar, 1, 2, 80, 24), AttrGrid(desktop, 1, 2, 80, 24));
  // The widths add up to the full row: 1 + 13 + 52 + 13 + 1 = 80. The single blanks at the ends
  // are kept apart because they have the colours of the black screen and not of the line.
  EXPECT_EQ(RowText(bar, 25),
            " "
            " F1 = Help ║ " +
                std::string(52, ' ') +
                "║ Esc = exit "
                " ");
  // . light grey on black at both ends; on light grey, r red (the keys) and k black.
  EXPECT_EQ(AttrMap(bar, 1, 25, 80, 25, {{0x07, '.'}, {0x74, 'r'}, {0x70, 'k'}})[0],
            ".rrrkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkrrrkkkkkkkk.");
}

TEST(ShellQuit, WaysOutEndWithCodeZeroOnAClearedScreen) {
  struct Row {
    const char* what;
    // A stroke with character 0 is an extended key, told by its scan code.
    std::vector<KeyStroke> keys;
  } rows[] = {
      {"Esc then y", {{27}, {'y'}}},
      {"Esc then Y", {{27}, {'Y'}}},
      {"Q at once", {{'Q'}}},
      {"q at once", {{'q'}}},
      {"Enter on Quit", {{0, scan::kEnd}, {13}}},
      {"PgDn at the question goes on to choose Quit", {{27}, {0, scan::kPgDn}}},
      {"no, then Q", {{27}, {'n'}, {'Q'}}},
  };
  for (const Row& row : rows) {
    ShellRig rig;
    for (const KeyStroke& key : row.keys)
      if (key.ch == 0)
        rig.console.Extended(key.scan);
      else
        rig.console.Key(key.ch);
    // A way out that needs more keys than the row gives would return -1 here and not 0.
    EXPECT_EQ(rig.Run(), 0) << row.what;
    // Together with the code this shows that the program ended at the last key and not at an
    // earlier one.
    EXPECT_EQ(rig.console.KeysLeft(), 0u) << row.what;
    EXPECT_EQ(rig.page, VideoPage()) << row.what;  // blanks, light grey on black
    // The bar runs with the cursor hidden, so leaving has to show it again.
    EXPECT_TRUE(rig.screen.CursorVisible()) << row.what;
    EXPECT_EQ(rig.runtime.Farewell(), "") << row.what;
  }
}

TEST(ShellQuit, TheQuestionAndTheBarOnItemZeroAfterNo) {
  ShellRig rig;
  // Two steps right put the bar on item 2, and Enter answers the question with no. The waits are
  // then 0 to 2 on the bar, 3 at the question and 4 on the bar again.
  rig.console.Extended(scan::kRight).Extended(scan::kRight).Esc().Key(13).Key('Q');
  EXPECT_EQ(rig.Run(), 0);
  ASSERT_EQ(rig.console.Snapshots().size(), 5u);
  const ScriptedConsole::Snapshot& question = rig.console.Snapshots()[3];
  EXPECT_EQ(RowText(question.page, 10, 19, 61), "░ Are you sure you want to quit? (Y/N)    ░");
  // d the desktop's white on black, k the question's black on light grey.
  EXPECT_EQ(AttrMap(question.page, 19, 10, 61, 10, {{0x0F, 'd'}, {0x70, 'k'}})[0],
            "dkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkd");
  EXPECT_TRUE(question.cursor.visible);
  // The question starts at column 21 and its closing bracket is at column 56. One blank follows,
  // and the answer is awaited at 58.
  EXPECT_EQ(question.cursor.column, 58);
  EXPECT_EQ(question.cursor.row, 10);
  EXPECT_EQ(HighlightedItem(rig.Wait(2)), 2);
  // The bar starts over at item 0 instead of going back to item 2, where Esc was pressed.
  EXPECT_EQ(HighlightedItem(rig.Wait(4)), 0);
  EXPECT_FALSE(rig.console.Snapshots()[4].cursor.visible);
  // Row 10 is background from edge to edge again, so the question has left nothing behind.
  EXPECT_EQ(RowText(rig.Wait(4), 10), Glyphs("░", 80));
}

TEST(ShellHelp, F1OnTheBarShowsTheHelpWindowAndTheBarComesBackOnItemZero) {
  ShellRig rig;
  // The x closes the help window and is used up by it, so the Q after it reaches the bar.
  rig.console.Extended(scan::kRight).Extended(scan::kRight).Extended(scan::kF1).Key('x').Key('Q');
  EXPECT_EQ(rig.Run(), 0);
  ASSERT_EQ(rig.console.Snapshots().size(), 5u);
  const ScriptedConsole::Snapshot& help = rig.console.Snapshots()[3];
  EXPECT_EQ(TextGrid(help.page, 29, 15, 76, 21),
            Framed(46, 2,
                   {std::string(19, ' ') + "H E L P", std::string(19, ' ') + "═══════",
                    "Use cursor keys and enter or select by initial",
                    std::string(14, ' ') + "Use the Help Index",
                    std::string(9, ' ') + "Press any key to continue..."}));
  // Frame and text share one colour, so all 48 cells of a row are compared at once.
  for (const std::string& attrs : AttrGrid(help.page, 29, 15, 76, 21))
    EXPECT_EQ(attrs, Attrs(0x47, 48));
  EXPECT_TRUE(help.cursor.visible);
  // The last line is 9 blanks and 28 characters from column 30 on, so it ends at column 66 and the
  // cursor waits right behind it.
  EXPECT_EQ(help.cursor.column, 67);
  EXPECT_EQ(help.cursor.row, 20);
  EXPECT_EQ(HighlightedItem(rig.Wait(4)), 0);
  EXPECT_FALSE(rig.console.Snapshots()[4].cursor.visible);
  const VideoPage desktop = Desktop();
  EXPECT_EQ(AttrGrid(rig.Wait(4), 1, 2, 80, 24), AttrGrid(desktop, 1, 2, 80, 24));
}

TEST(ShellExit, CtrlCWritesCaretCAndEndsWith255) {
  ShellRig rig;
  // Q follows the break in the script. It is gone at the end, yet the code is 255 and not 0, so
  // the break dropped the waiting key without acting on it.
  rig.console.Extended(scan::kRight).CtrlBreak().Key('Q');
  EXPECT_EQ(rig.Run(), 255);
  EXPECT_EQ(rig.runtime.Farewell(), "^C\nProgram Halted!\nExit Code = 255\n");
  EXPECT_EQ(rig.console.KeysLeft(), 0u);
}

TEST(ShellExit, CtrlCDuringTheTitleEndsTheProgramOnlyOnceTheTitleHasClosed) {
  ShellRig rig;
  rig.console.BreakDuringPause().Key('Q');
  EXPECT_EQ(rig.Run(), 255);
  // The break does not cut the pause short: it is the one pause of the run and has its full
  // length.
  EXPECT_EQ(rig.console.Pauses(), (std::vector<uint32_t>{4000}));
  EXPECT_EQ(rig.runtime.Farewell(), "^C\nProgram Halted!\nExit Code = 255\n");
  // Noticed at the status line's first write, before any key read, with the title
  // window closed.
  EXPECT_TRUE(rig.console.Snapshots().empty());
  for (int row = 1; row <= 25; ++row)
    EXPECT_EQ(RowText(rig.page, row).find("Pelmorix v2.0"), std::string::npos) << row;
  EXPECT_EQ(rig.console.KeysLeft(), 0u);
}

// Stops the program from inside a menu action, once by a halt and once by a run-time error, and
// looks at what had been written when the handler installed before the shell's got its turn.
TEST(ShellExit, ANonZeroCodeIsReportedBeforeTheEarlierHandlerRuns) {
  struct Row {
    const char* what;
    std::function<void(Runtime&)> stop;
    int exit_code;
    std::string farewell;
  } rows[] = {
      {"halt with code 1", [](Runtime& runtime) { runtime.Halt(1); }, 1,
       "Program Halted!\nExit Code = 1\n"},
      {"run-time stop", [](Runtime& runtime) { runtime.RunError(DosError::kDiskWrite, "write x"); },
       101, "Runtime error 101 at write x\n"},
  };
  for (const Row& row : rows) {
    ShellRig rig;
    std::string farewell_when_engine_ran;
    // Installed before Run, so the shell's own handler goes on top of it and runs first. The bar
    // sign tells an empty farewell from a handler that did not run.
    rig.runtime.SetExitProc([&] { farewell_when_engine_ran = rig.runtime.Farewell() + "|"; });
    rig.actions.on_call = [&](const std::string&) { row.stop(rig.runtime); };
    // W opens the first menu and Enter takes its first line, which reaches the recording action
    // and through it the stop.
    rig.console.Key('W').Key(13);
    EXPECT_EQ(rig.Run(), row.exit_code) << row.what;
    EXPECT_EQ(rig.runtime.Farewell(), row.farewell) << row.what;
    // The handler found at start-up ran after the shell's, and only once.
    std::string shell_part = row.exit_code == 1 ? row.farewell : "";
    EXPECT_EQ(farewell_when_engine_ran, shell_part + "|") << row.what;
  }
}

TEST(ShellExit, TheLinesAreWrittenAtTheCursor) {
  ShellRig rig;
  rig.actions.on_call = [&](const std::string&) {
    // The full-screen area comes first so that column 1, row 20 is meant on the whole page and not
    // within a window.
    rig.screen.SetArea(1, 1, 80, 25);
    rig.screen.MoveCursor(1, 20);
    rig.runtime.Halt(1);
  };
  rig.console.Key('W').Key(13);
  EXPECT_EQ(rig.Run(), 1);
  // The shade after the text shows that the lines overwrite just their own cells and do not clear
  // the rest of the row.
  EXPECT_EQ(RowText(rig.page, 20, 1, 16), "Program Halted!░");
  EXPECT_EQ(RowText(rig.page, 21, 1, 14), "Exit Code = 1░");
}

TEST(ShellBar, UserMenuRunsItsHandlerAndTheBarResumesOnIt) {
  ShellRig rig;
  rig.console.Key('u').Key('Q');
  EXPECT_EQ(rig.Run(), 0);
  ASSERT_EQ(rig.actions.calls.size(), 1u);
  EXPECT_EQ(rig.actions.calls[0].what, "user menu");
  // The page was copied at the moment of the call, so this is the bar as the handler saw it.
  EXPECT_EQ(HighlightedItem(rig.actions.calls[0].page), 1);  // highlighted while it runs
  // Unlike help and the quit question, this handler returns to its own item and not to item 0.
  EXPECT_EQ(HighlightedItem(rig.Wait(1)), 1);
}

}  // namespace
}  // namespace pelmorix
