/*
 * Runs the note pad against a scripted console and checks what is on the screen whenever it waits
 * for a key. A test first writes any message file and queues its keys, then calls Run, and only
 * then reads the snapshots. Snapshot 0 is taken before the first key, so snapshot n shows the
 * screen after n keys. Glyphs and colours are compared apart: text as grids of rows, colours as
 * attribute values or as maps with one letter a cell. Run gives the exit code, or nullopt if the
 * keys ran out while the program was still waiting.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/key_decoder.h"
#include "tests/notepad/notepad_rig.h"

namespace pelmorix {
namespace {

// An extended key is a zero character with a scan code after it; Enter and Esc are plain
// characters with no scan code.
constexpr KeyStroke kUp{0, scan::kUp}, kDown{0, scan::kDown}, kF1{0, scan::kF1}, kEnter{13},
    kEsc{27};

// Two notes: an older one and the newest.
std::string TwoNotes() {
  return HeaderRecord(2) +
         NoteRecord("Milk, eggs and bread", "Monday 01/05/04", "Groceries", "09:05:07") +
         NoteRecord("Call the sysop", "Friday 01/09/04", "Board", "17:30:00");
}

TEST(NotepadStartUp, PaintedScreenWithTheMenuWindowThenQuit) {
  NotepadRig rig;
  rig.Keys({kUp, kEnter});  // Up from Read is Quit
  // Quit ends with 1, which tells it apart from the 255 of Ctrl C and from nullopt, where the
  // program never ended.
  EXPECT_EQ(rig.Run(), 1);
  // This is the wait before Up is taken, so the bar is still on Read.
  const ScriptedConsole::Snapshot& first = rig.console.Snapshots().at(0);
  EXPECT_FALSE(first.cursor.visible);
  Lines text = TextGrid(first.page, 1, 1, 80, 25);
  Lines attrs = AttrGrid(first.page, 1, 1, 80, 25);

  // The title starts with a blank that falls under the left border. That is why the rows below are
  // built from substr(1): 78 characters between two border glyphs make the 80 columns.
  ASSERT_EQ(Notepad::kTitleLine.substr(0, 21), " Scriblet Version 1.0");
  const std::string top = "╔" + Glyphs("═", 78) + "╗", bottom = "╚" + Glyphs("═", 78) + "╝";
  EXPECT_EQ(text[0], top);
  EXPECT_EQ(text[1], "║" + std::string(Notepad::kTitleLine.substr(1)) + "║");
  EXPECT_EQ(text[2], bottom);
  EXPECT_EQ(text[21], top);
  EXPECT_EQ(text[22], "║" + std::string(Notepad::kBottomLine.substr(1)) + "║");
  EXPECT_EQ(text[23], bottom);
  EXPECT_EQ(text[24], std::string(80, ' '));
  // Screen rows count from 1 and the grid's rows from 0, hence row - 1. Row 25 lies below the
  // bottom box and keeps the plain 0x07.
  for (int row : {1, 2, 3, 22, 23, 24}) EXPECT_EQ(attrs[row - 1], Attrs(0x1F, 80)) << row;
  EXPECT_EQ(attrs[24], Attrs(0x07, 80));
  for (int row = 4; row <= 21; ++row) {
    // The menu window covers rows 9 to 17 and columns 29 to 51. Beside it only the 28 columns on
    // the left and the 29 on the right are shaded; the rows above and below it are shaded over all
    // 80.
    bool beside_window = row >= 9 && row <= 17;
    EXPECT_EQ(RowText(first.page, row, 1, 28), Glyphs("░", 28)) << row;
    EXPECT_EQ(RowText(first.page, row, 52, 80), Glyphs("░", 29)) << row;
    if (!beside_window) {
      EXPECT_EQ(text[row - 1], Glyphs("░", 80)) << row;
    }
    // An attribute takes two characters of the string, so 28 columns are 56 characters, and column
    // 52 starts at (52 - 1) * 2 = 102.
    EXPECT_EQ(attrs[row - 1].substr(0, 56), Attrs(0x7F, 28)) << row;
    EXPECT_EQ(attrs[row - 1].substr(102), Attrs(0x7F, 29)) << row;
  }

  // The frame adds one cell on every side: 21 inside columns make the 23 from 29 to 51, and seven
  // lines make the nine rows from 9 to 17.
  EXPECT_EQ(
      TextGrid(first.page, 29, 9, 51, 17),
      Framed(21, 1,
             {"   Note Pad Menu", "       ═════", " Read", " Enter", " List", " Delete", " Quit"}));
  // w white and y yellow on blue; W white and Y yellow on the green bar, on Read.
  const AttrLegend menu_legend = {{0x1F, 'w'}, {0x1E, 'y'}, {0x2F, 'W'}, {0x2E, 'Y'}};
  // The fourth row is screen row 12, where Read stands. The bar fills the inside width but leaves
  // the hot letter yellow, one cell in from the bar's left end.
  EXPECT_EQ(AttrMap(first.page, 29, 9, 51, 17, menu_legend), (Lines{
                                                                 "wwwwwwwwwwwwwwwwwwwwwww",
                                                                 "wwwwwwwwwwwwwwwwwwwwwww",
                                                                 "wwwwwwwwwwwwwwwwwwwwwww",
                                                                 "wWYWWWWWWWWWWWWWWWWWWWw",
                                                                 "wwywwwwwwwwwwwwwwwwwwww",
                                                                 "wwywwwwwwwwwwwwwwwwwwww",
                                                                 "wwywwwwwwwwwwwwwwwwwwww",
                                                                 "wwywwwwwwwwwwwwwwwwwwww",
                                                                 "wwwwwwwwwwwwwwwwwwwwwww",
                                                             }));

  // Quit: blank on black, the farewell on the first line, the cursor still off.
  VideoPage left;
  left.Fill(' ', 0x0F);
  // From here on rig.page is used, the screen as the program left it, not a snapshot. The farewell
  // has 25 characters, so 55 blanks fill the row.
  EXPECT_EQ(RowText(rig.page, 1), "Heading back to Pelmorix!" + std::string(55, ' '));
  EXPECT_EQ(TextGrid(rig.page, 1, 2, 80, 25), TextGrid(left, 1, 2, 80, 25));
  EXPECT_EQ(AttrGrid(rig.page, 1, 1, 80, 25), AttrGrid(left, 1, 1, 80, 25));
  EXPECT_FALSE(rig.screen.CursorVisible());
  EXPECT_EQ(rig.runtime.Farewell(), "Heading back to Pelmorix!\n");
  // By the time Run returns, everything taken from the heap has been given back.
  EXPECT_EQ(rig.heap.Used(), 0u);
}

// Ctrl C leaves the menu on the screen and writes over it, where Quit clears the page first. The
// window is 21 columns wide inside, from 30 to 50, so the caret at column 50 pushes the C to the
// next row, and the 25 characters of the farewell break into 21 and 4.
TEST(NotepadExit, CtrlCWritesCaretCTheLineAndTheFarewellWith255) {
  NotepadRig rig;
  // The break is set before Run, with no keys queued, so it is the only input the program gets.
  rig.console.CtrlBreak();
  EXPECT_EQ(rig.Run(), 255);
  EXPECT_EQ(rig.runtime.Farewell(), "^C\nHeading back to Pelmorix!\n");
  // At the cursor, on the last column of the bar's row, wrapping in the menu window.
  EXPECT_EQ(RowText(rig.page, 12, 50, 50), "^");
  EXPECT_EQ(RowText(rig.page, 13, 30, 30), "C");
  EXPECT_EQ(RowText(rig.page, 14, 30, 50), "Heading back to Pelmo");
  EXPECT_EQ(RowText(rig.page, 15, 30, 33), "rix!");
}

struct KeyRow {
  const char* what;
  // Use 0, 2 or 10 here. With 0 no message file is written, 2 writes TwoNotes, and the loop below
  // gives the ten-note file for any other positive number.
  int notes;
  std::vector<KeyStroke> keys;
  // The text that Showing must give for the screen after the last key.
  const char* showing;
};

TEST(NotepadKeys, WhatEachKeyChoosesAndWhereTheBarComesBack) {
  const KeyRow rows[] = {
      {"space bar chooses Read", 0, {{' '}}, "list line 1"},
      {"Esc puts the bar on Read", 0, {kDown, kDown, kEsc}, "menu on Read"},
      {"F1 opens the help window", 0, {kDown, kDown, kF1}, "help"},
      {"after help the bar is on Read", 0, {kDown, kDown, kF1, {'x'}}, "menu on Read"},
      {"Read with no notes: the list bar on line 1", 0, {kEnter}, "list line 1"},
      {"List with no notes: the list bar on line 3", 0, {kDown, kDown, kEnter}, "list line 3"},
      {"List with notes: the list bar on line 1", 2, {kDown, kDown, kEnter}, "list line 1"},
      {"after Read the bar is on Read", 0, {kEnter, kEsc}, "menu on Read"},
      {"after List the bar is on Read", 2, {kDown, kDown, kEnter, kEsc}, "menu on Read"},
      {"Enter opens the new note window", 0, {kDown, kEnter}, "new note"},
      {"after Enter the bar stays on Enter",
       0,
       {kDown, kEnter, {'a'}, kEnter, {'b'}, kEnter},
       "menu on Enter"},
      {"with ten notes Enter does nothing", 10, {kDown, kEnter}, "menu on Enter"},
      {"with no notes Delete does nothing", 0, {kDown, kDown, kDown, kEnter}, "menu on Delete"},
      {"Delete with notes asks", 2, {kDown, kDown, kDown, kEnter}, "delete"},
      {"after Delete the bar stays on Delete",
       2,
       {kDown, kDown, kDown, kEnter, {'n'}},
       "menu on Delete"},
      {"an extended key cancels, its scan code is the next key",
       2,
       {kDown, kDown, kDown, kEnter, kDown},
       "menu on Delete"},
      {"list: Enter shows the note", 2, {kEnter, kEnter}, "note"},
      {"list: the bar stays on the line read", 2, {kEnter, kDown, kEnter, {'x'}}, "list line 2"},
      {"list: a line beyond the notes shows nothing",
       2,
       {kEnter, kDown, kDown, kEnter},
       "list line 3"},
      {"list with no notes: a line shows nothing", 0, {kEnter, kEnter}, "list line 1"},
      {"list: the space bar chooses nothing", 2, {kEnter, {' '}}, "list line 1"},
      {"list: the left brace chooses line 10", 10, {kEnter, {'{'}}, "note"},
      {"list: F1 opens the help window", 2, {kEnter, kDown, kF1}, "help"},
      {"list: after help the bar is on line 1",
       2,
       {kEnter, kDown, kDown, kF1, {'x'}},
       "list line 1"},
  };
  for (const KeyRow& row : rows) {
    // A new rig for every row keeps the notes and the bar of one case out of the next.
    NotepadRig rig;
    if (row.notes > 0) rig.Write("pelmorix.msg", row.notes == 2 ? TwoNotes() : MessageFileOf(10));
    // Keys adds to the script, so one call for each key builds up the whole sequence.
    for (const KeyStroke& key : row.keys) rig.Keys({key});
    // A row whose keys made the program quit would give an exit code here instead of nullopt.
    EXPECT_EQ(rig.Run(), std::nullopt) << row.what;
    // One wait comes before the first key and one after every key. A key that was swallowed, or
    // that caused an extra wait, shows up here even when the last screen is right.
    EXPECT_EQ(rig.console.Snapshots().size(), row.keys.size() + 1) << row.what;
    EXPECT_EQ(Showing(rig.LastWait()), row.showing) << row.what;
  }
  // The hot letters of the main menu are a blank, the rule and left braces: the
  // letters shown in yellow and the left brace choose nothing.
  for (char key : std::string("RrEeLlDdQq{")) {
    NotepadRig rig;
    rig.Keys({{static_cast<uint8_t>(key)}});
    EXPECT_EQ(rig.Run(), std::nullopt) << key;
    // The two snapshots are the waits before and after the key. The assertion stops the test
    // before Wait(1) is asked for a wait that did not happen.
    ASSERT_EQ(rig.console.Snapshots().size(), 2u) << key;
    EXPECT_EQ(Showing(rig.Wait(1)), "menu on Read") << key;
  }
}

TEST(NotepadWindows, TheNoteListWithTopicsCutAndTheNumbersInYellow) {
  NotepadRig rig;
  // The second topic has 28 characters and the list shows the first 13, "A topic longe". With the
  // number and a blank that makes 15 of the 16 inside columns.
  rig.Write("pelmorix.msg",
            HeaderRecord(2) + NoteRecord("x", "Monday 01/05/04", "Groceries", "09:05:07") +
                NoteRecord("y", "Monday 01/05/04", "A topic longer than thirteen", "09:05:07"));
  rig.Keys({kEnter});
  rig.Run();
  // Wait 0 is the main menu; the list appears after Enter, at wait 1.
  const VideoPage& list = rig.Wait(1);
  EXPECT_EQ(TextGrid(list, 9, 7, 26, 19), Framed(16, 1,
                                                 {"1 Groceries", "2 A topic longe", "3", "4", "5",
                                                  "6", "7", "8", "9", "10", ""}));
  // w white and y yellow (the numbers) on blue; W white on the green bar.
  const AttrLegend legend = {{0x1F, 'w'}, {0x1E, 'y'}, {0x2F, 'W'}};
  EXPECT_EQ(AttrMap(list, 9, 7, 26, 19, legend), (Lines{
                                                     "wwwwwwwwwwwwwwwwww",
                                                     "wWWWWWWWWWWWWWWWWw",
                                                     "wwwwwwwwwwwwwwwwww",
                                                     "wywwwwwwwwwwwwwwww",
                                                     "wywwwwwwwwwwwwwwww",
                                                     "wywwwwwwwwwwwwwwww",
                                                     "wywwwwwwwwwwwwwwww",
                                                     "wywwwwwwwwwwwwwwww",
                                                     "wywwwwwwwwwwwwwwww",
                                                     "wywwwwwwwwwwwwwwww",
                                                     "wyywwwwwwwwwwwwwww",
                                                     "wwwwwwwwwwwwwwwwww",
                                                     "wwwwwwwwwwwwwwwwww",
                                                 }));
}

TEST(NotepadWindows, ANoteWithItsLabelYellowOnlyForTheNewest) {
  NotepadRig rig;
  rig.Write("pelmorix.msg", TwoNotes());
  rig.Keys({kEnter, kDown, kEnter, {'x'}, kUp, kEnter});
  rig.Run();
  ASSERT_EQ(rig.console.Snapshots().size(), 7u);
  const VideoPage& newest = rig.Wait(3);
  // The frame is on row 8, so the Msg line is on row 9, the rule on row 12 and the first line of
  // text on row 13. The checks on the older note below use the same rows.
  EXPECT_EQ(TextGrid(newest, 4, 8, 76, 17),
            Framed(71, 2,
                   {" Msg # 2", " Date Written : Friday 01/09/04           Topic : Board",
                    " Time Written : 17:30:00", std::string(16, ' ') + std::string(38, '-'),
                    " Call the sysop", "", "", std::string(24, ' ') + "Press enter to continue"}));
  // On red: F white (the frame and the rule), g light grey, y yellow (the label
  // of the newest), l light green, c light cyan (the text).
  const AttrLegend legend = {{0x4F, 'F'}, {0x47, 'g'}, {0x4E, 'y'}, {0x4A, 'l'}, {0x4B, 'c'}};
  // Yellow covers just the seven characters of "Msg # 2", and cyan the 14 of "Call the sysop"; the
  // rest of those rows is grey up to the frame. The date row and the prompt row are green right up
  // to it.
  EXPECT_EQ(AttrMap(newest, 4, 8, 76, 17, legend),
            (Lines{
                "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
                "FgyyyyyyygggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggF",
                "FgllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllF",
                "FglllllllllllllllllllllllgggggggggggggggggggggggggggggggggggggggggggggggF",
                "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
                "FgccccccccccccccggggggggggggggggggggggggggggggggggggggggggggggggggggggggF",
                "FgggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggF",
                "FgggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggF",
                "FlllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllF",
                "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
            }));
  // A note is shown with the cursor off, whereas the help window and the questions leave it on.
  EXPECT_FALSE(rig.console.Snapshots()[3].cursor.visible);

  const VideoPage& older = rig.Wait(6);
  EXPECT_EQ(RowText(older, 9, 5, 12), " Msg # 1");
  // All 71 inside columns are the same grey, so no cell of the Msg # 1 label is yellow.
  EXPECT_EQ(AttrGrid(older, 5, 9, 75, 9)[0], Attrs(0x47, 71));
  EXPECT_EQ(RowText(older, 13, 5, 26), " Milk, eggs and bread ");
  // Closing the note gives back the list exactly.
  EXPECT_EQ(rig.Wait(4), rig.Wait(2));
}

TEST(NotepadWindows, TheNewNoteWindowAtEachQuestion) {
  NotepadRig rig;
  rig.Keys({kDown, kEnter});
  rig.console.Type("Shopping").Enter();
  rig.Run();
  // Down and Enter, eight letters and the closing Enter are 11 keys, which makes 12 waits.
  // Snapshot 2 is the empty topic question and the last one is the question for the first line.
  ASSERT_EQ(rig.console.Snapshots().size(), 12u);
  const ScriptedConsole::Snapshot& topic = rig.console.Snapshots()[2];
  // Date and time are expected as fixed text, so the program must be running on a set clock and
  // not on the host's.
  EXPECT_EQ(TextGrid(topic.page, 9, 5, 71, 20),
            Framed(61, 2,
                   {std::string(23, ' ') + "Add new message", " Date: Monday 01/05/04",
                    " Time: 09:05:07", " Topic:", "", "", "", "", "", "", "", "", "", ""}));
  // On blue: w white, r light red (the heading), l light green and y yellow (the
  // labels).
  const AttrLegend legend = {{0x1F, 'w'}, {0x1C, 'r'}, {0x1A, 'l'}, {0x1E, 'y'}};
  // The heading's red fills its whole inside row, while the labels are coloured only over their
  // own text; the date and time beside them stay white.
  EXPECT_EQ(AttrMap(topic.page, 9, 5, 71, 20, legend),
            (Lines{
                "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
                "wrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrw",
                "wwllllllwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
                "wwyyyyyywwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
                "wwyyyyyyywwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
                "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
                "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
                "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
                "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
                "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
                "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
                "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
                "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
                "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
                "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
                "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
            }));
  EXPECT_TRUE(topic.cursor.visible);
  // The inside starts at column 10 and " Topic: " takes eight columns, 10 to 17, so the answer
  // begins at 18.
  EXPECT_EQ(topic.cursor.column, 18);
  EXPECT_EQ(topic.cursor.row, 9);

  const ScriptedConsole::Snapshot& line = rig.console.Snapshots().back();
  EXPECT_EQ(RowText(line.page, 9, 10, 25), " Topic: Shopping");
  EXPECT_EQ(RowText(line.page, 11, 10, 18), " Line 1: ");
  EXPECT_EQ(AttrGrid(line.page, 11, 11, 26, 11)[0], Attrs(0x1E, 8) + Attrs(0x1F, 8));
  EXPECT_EQ(line.cursor.column, 19);
  EXPECT_EQ(line.cursor.row, 11);
}

TEST(NotepadWindows, TheDeleteQuestionAndTheBlinkingDeletingLine) {
  NotepadRig rig;
  rig.Write("pelmorix.msg", TwoNotes());
  rig.Keys({kDown, kDown, kDown, kEnter, {'Y'}});
  rig.Run();
  // Four keys lead to the question, so it is snapshot 4; the Y is taken after it.
  const ScriptedConsole::Snapshot& question = rig.console.Snapshots().at(4);
  EXPECT_EQ(TextGrid(question.page, 9, 9, 71, 17),
            Framed(61, 2,
                   {std::string(8, ' ') + "This option is not available in this version",
                    std::string(8, ' ') + "You'll have to delete Pelmorix.msg.",
                    std::string(8, ' ') + "Would you like to do this? <Y/N>", "", "", "", ""}));
  // w white on blue, l the light green question.
  EXPECT_EQ(AttrMap(question.page, 9, 9, 71, 17, {{0x1F, 'w'}, {0x1A, 'l'}}),
            (Lines{
                "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
                "wlllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllw",
                "wlllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllw",
                "wlllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllw",
                "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
                "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
                "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
                "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
                "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
            }));
  EXPECT_TRUE(question.cursor.visible);
  // The text ends at column 49: the inside starts at 10, then come 8 blanks and 32 characters. The
  // cursor at 63 therefore means 13 more blanks were written, which the text grid can't show
  // because an empty cell looks the same.
  EXPECT_EQ(question.cursor.column, 63);  // after the trailing blanks
  EXPECT_EQ(question.cursor.row, 12);

  // No key is awaited while the line blinks, so this screen is found only among the pause
  // snapshots. There must be exactly one pause before the first of them is read.
  ASSERT_EQ(rig.console.Pauses(), std::vector<uint32_t>{1000});
  const VideoPage& deleting = rig.console.PauseSnapshots().at(0).page;
  EXPECT_EQ(RowText(deleting, 14, 10, 70),
            std::string(20, ' ') + "Deleting Pelmorix.msg" + std::string(20, ' '));
  // 0x9F is the window's 0x1F with the blink bit 0x80 added. It covers all 61 inside columns,
  // blanks included.
  EXPECT_EQ(AttrGrid(deleting, 10, 14, 70, 14)[0], Attrs(0x9F, 61));
  EXPECT_EQ(Showing(rig.LastWait()), "menu on Delete");
}

// The break comes during the one pause, before the file is erased, yet the file is gone at the
// end. The program thus carries on through the erase and only then leaves with the usual Ctrl C
// text and code.
TEST(NotepadWindows, CtrlCWhileDeletingIsNoticedOnlyAfterTheEraseAndTheReRead) {
  NotepadRig rig;
  rig.Write("pelmorix.msg", TwoNotes());
  rig.Keys({kDown, kDown, kDown, kEnter, {'Y'}});
  // This has to be set before Run, since the pause happens inside it.
  rig.console.BreakDuringPause();
  EXPECT_EQ(rig.Run(), 255);
  EXPECT_EQ(rig.console.Pauses(), std::vector<uint32_t>{1000});
  EXPECT_FALSE(std::filesystem::exists(rig.work + "/pelmorix.msg"));
  EXPECT_EQ(rig.runtime.Farewell(), "^C\nHeading back to Pelmorix!\n");
}

TEST(NotepadWindows, TheHelpWindow) {
  NotepadRig rig;
  rig.Keys({kF1});
  rig.Run();
  const ScriptedConsole::Snapshot& help = rig.console.Snapshots().at(1);
  // Columns 39 to 76 are 36 inside columns and two of frame; rows 15 to 21 are five lines and two
  // of frame.
  EXPECT_EQ(TextGrid(help.page, 39, 15, 76, 21),
            Framed(36, 2,
                   {"", std::string(14, ' ') + "H E L P",
                    std::string(5, ' ') + "Help is not yet available",
                    std::string(4, ' ') + "Press any key to continue...", ""}));
  // The frame has the same colour as the text here, so one run of 38 cells fits every row.
  for (const std::string& attrs : AttrGrid(help.page, 39, 15, 76, 21))
    EXPECT_EQ(attrs, Attrs(0x47, 38));
  EXPECT_TRUE(help.cursor.visible);
  // The cursor stays right behind the prompt: the inside starts at column 40, and 4 blanks and 28
  // characters lead to 72.
  EXPECT_EQ(help.cursor.column, 72);
  EXPECT_EQ(help.cursor.row, 19);
}

}  // namespace
}  // namespace pelmorix
