/*
 * Runs the utility menu's action directly, without opening the menu, and checks which program it
 * starts, with what command tail, and what the screen shows on the way. The keys are scripted
 * before the call, because the call runs through its prompt or warning to the launch without
 * returning. Results are then read from the recording launcher, from the page afterwards, and from
 * the snapshots the console took at its key waits.
 */
#include <gtest/gtest.h>

#include "platform/terminal/key_decoder.h"
#include "tests/shell/actions_rig.h"

namespace pelmorix {
namespace {

using Lines = std::vector<std::string>;

// One launch to try: the keys in typed answer whatever window the index opens, and program and
// tail must match the recorded launch exactly.
struct UtilityRow {
  int16_t index;
  const char* typed;  // keys for the prompt or the warning; "" for none
  const char* program;
  const char* tail;
};

// Indices 0 to 9 all occur. Those with a prompt, 4 and 9, also get an empty line and one of twenty
// characters, of which the first twelve reach the tail. In the last row a is typed, Ctrl-G
// ignored, b added, Ctrl-A empties the line, and cd remains. Its literal is split because \x07b
// would be read as one hex escape.
const UtilityRow kUtilities[] = {
    {0, "", "makewild.exe", ""},
    {1, "", "makewild.exe", "/Ro"},
    {2, "", "wcfile.exe", ""},
    {3, "", "wcmodem.exe", ""},
    {4, "-n3 -x\r", "wcpro.exe", "-n3 -x"},
    {4, "\r", "wcpro.exe", ""},
    {4, "ABCDEFGHIJKLMNOPQRST\r", "wcpro.exe", "ABCDEFGHIJKL"},
    {4, "a;b|c&$`d\"e\r", "wcpro.exe", "a;b|c&$`d\"e"},
    {5, "", "mkwctext.exe", ""},
    {6, "", "makeques.exe", ""},
    {7, "x", "wildcat.exe", "/b /local"},
    {7, " ", "wildcat.exe", "/b /local"},
    {8, "", "wcrepair.exe", ""},
    {9, "12 34\r", "wcrenum.exe", "12 34"},
    {9, "\r", "wcrenum.exe", ""},
    {9, "12345678901234567890\r", "wcrenum.exe", "123456789012"},
    // Control characters take no part in a line; Ctrl-A drops what was typed.
    {9,
     "a\x07"
     "b\x01"
     "cd\r",
     "wcrenum.exe", "cd"},
};

TEST(UtilityMenuAction, EachLineLaunchesItsProgramWithItsTailAndLeavesTheScreen) {
  for (const UtilityRow& row : kUtilities) {
    SCOPED_TRACE(std::string("index ") + std::to_string(row.index) + " typed \"" + row.typed +
                 "\"");
    // A new rig for each row, so that launches, unread keys and screen contents cannot carry over
    // from the row before.
    ActionsRig rig;
    rig.PaintDesktop();
    VideoPage before = rig.page;
    // The prompts turn the cursor on, so starting with it hidden lets the check at the launch show
    // that it was turned off again.
    rig.toolkit.HideCursor();
    rig.console.Type(row.typed);
    // The result is -1 for unknown indices too, so only the launch record tells whether a program
    // was started.
    EXPECT_EQ(rig.Do([&] { rig.actions.UtilityMenuAction(rig.shell, row.index); }), -1);
    ASSERT_EQ(rig.launcher.launches.size(), 1u);
    const RecordingLauncher::Launch& launch = rig.launcher.launches[0];
    EXPECT_EQ(launch.kind, "utility");
    EXPECT_EQ(launch.program, row.program);
    EXPECT_EQ(launch.tail, row.tail);
    // Prompt windows are closed before the launch, and the cursor is hidden.
    EXPECT_EQ(launch.open_windows, 0);
    EXPECT_FALSE(launch.cursor_visible);
    // Nothing may stay queued: the characters beyond the twelfth are read and dropped, and the key
    // that dismisses the warning is used up.
    EXPECT_EQ(rig.console.KeysLeft(), 0u);
    EXPECT_EQ(WholeText(rig.page), WholeText(before));
    EXPECT_EQ(WholeAttrs(rig.page), WholeAttrs(before));
  }
}

TEST(UtilityMenuAction, OtherIndicesDoNothing) {
  // The values -1 and 10 lie just outside the valid range 0 to 9. The braces give the list
  // elements one type, which the loop needs to deduce the list.
  for (int16_t index : {int16_t{-1}, int16_t{10}, int16_t{187}}) {
    ActionsRig rig;
    rig.PaintDesktop();
    VideoPage before = rig.page;
    EXPECT_EQ(rig.Do([&] { rig.actions.UtilityMenuAction(rig.shell, index); }), -1) << index;
    EXPECT_TRUE(rig.launcher.launches.empty()) << index;
    EXPECT_EQ(WholeText(rig.page), WholeText(before)) << index;
  }
}

TEST(UtilityMenuAction, AnExtendedKeyDismissesTheLocalWarningWhole) {
  // Left pending, Right's 77 and Down's 80 would be read in the utilities submenu
  // as the hot letters M and P and start a utility nobody chose.
  for (uint8_t code : {scan::kRight, scan::kDown}) {
    ActionsRig rig;
    // Esc is queued behind the extended key as a marker for what the action leaves unread.
    rig.console.Extended(code).Esc();
    rig.Do([&] { rig.actions.UtilityMenuAction(rig.shell, 7); });
    ASSERT_EQ(rig.launcher.launches.size(), 1u) << int(code);
    // Reading 27 proves that both parts of the extended key were taken; with the second part left
    // behind, this would give 77 or 80.
    EXPECT_EQ(rig.screen.ReadKeyboard(), 27) << int(code);
  }
}

// The warning window's inner rows as they were typed: 51 columns each.
Lines WarningRows(const Lines& first_nine, const std::string& row10, const std::string& row11) {
  Lines rows = first_nine;
  rows.push_back(row10);
  rows.push_back(row11);
  // The blank row brings the inner rows to twelve, which with the two borders fill screen rows 10
  // to 23.
  rows.push_back("");
  return rows;
}

// Order matters, since the local warning's test replaces rows by position. Rows shorter than 51
// columns are padded by Framed.
const Lines kWcProRows = {
    " Make sure you have used a batch file to start     ",
    " PELMORIX, if you have any nodes up.  Failure to do",
    " so may cause database damage!!!. Use the Wildcat  ",
    " environment variables such as:  Set Wcnodeid=4    ",
    " where 4 is a dummy node. Same holds true for WC in",
    " Local mode. Example bat:                          ",
    std::string(17, ' ') + " Set Wcnodeid=4 ",
    std::string(17, ' ') + " Set Wcportid=0 ",
    std::string(20, ' ') + " Pelmorix ",
};

// The colours of the utilities' windows: w white, l light green, y yellow and k
// black, all on blue.
const AttrLegend kWarningLegend = {{0x1F, 'w'}, {0x1A, 'l'}, {0x1E, 'y'}, {0x10, 'k'}};

TEST(UtilityMenuAction, WcProWarningAndPromptCellByCell) {
  ActionsRig rig;
  rig.console.Type("ab\r");
  rig.Do([&] { rig.actions.UtilityMenuAction(rig.shell, 4); });
  ASSERT_EQ(rig.console.Snapshots().size(), 3u);
  // The waits come before a, before b and before Enter, so the third snapshot is the one with ab
  // on screen.
  const ScriptedConsole::Snapshot& shown = rig.console.Snapshots()[2];
  EXPECT_EQ(TextGrid(shown.page, 27, 10, 79, 23),
            Framed(51, 2,
                   WarningRows(kWcProRows, std::string(17, ' ') + "<Enter for none>",
                               std::string(18, ' ') + "Parameter ===>ab")));
  // On blue: w white (the frame), l light green, y yellow, k black: the typed
  // parameter echoes black behind the yellow prompt.
  EXPECT_EQ(AttrMap(shown.page, 27, 10, 79, 23, kWarningLegend),
            (Lines{
                "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
                "wlllllllllllllllllllllllllllllllllllllllllllllllllllw",
                "wlllllllllllllllllllllllllllllllllllllllllllllllllllw",
                "wlllllllllllllllllllllllllllllllllllllllllllllllllllw",
                "wlllllllllllllllllllllllllllllllllllllllllllllllllllw",
                "wlllllllllllllllllllllllllllllllllllllllllllllllllllw",
                "wlllllllllllllllllllllllllllllllllllllllllllllllllllw",
                "wlllllllllllllllllllllllllllllllllllllllllllllllllllw",
                "wlllllllllllllllllllllllllllllllllllllllllllllllllllw",
                "wlllllllllllllllllllllllllllllllllllllllllllllllllllw",
                "wyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyw",
                "wyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyykkyyyyyyyyyyyyyyyyyw",
                "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
                "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
            }));
  EXPECT_TRUE(shown.cursor.visible);
  // Inner cells start at column 28; 18 spaces, 14 prompt characters and 2 typed ones put the
  // cursor at column 62.
  EXPECT_EQ(shown.cursor.column, 28 + 34);
  EXPECT_EQ(shown.cursor.row, 21);
}

TEST(UtilityMenuAction, WildcatLocalWarningCellByCell) {
  ActionsRig rig;
  rig.console.Key('q');
  rig.Do([&] { rig.actions.UtilityMenuAction(rig.shell, 7); });
  ASSERT_EQ(rig.console.Snapshots().size(), 1u);
  const ScriptedConsole::Snapshot& shown = rig.console.Snapshots()[0];
  // The wording is shared, but three rows break at other places, so a copy is changed.
  Lines rows = kWcProRows;
  rows[1] = " PELMORIX, if you have any nodes up. Failure to do ";
  rows[4] = " where 4 is a dummy node. Same holds true for WC   ";
  rows[5] = " in Local mode. Example bat:                       ";
  EXPECT_EQ(
      TextGrid(shown.page, 27, 10, 79, 23),
      Framed(51, 2, WarningRows(rows, "", std::string(13, ' ') + "Press any key to continue")));
  // Unlike in the parameter window, the three example lines are white here, and so is the empty
  // tenth row.
  EXPECT_EQ(AttrMap(shown.page, 27, 10, 79, 23, kWarningLegend),
            (Lines{
                "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
                "wlllllllllllllllllllllllllllllllllllllllllllllllllllw",
                "wlllllllllllllllllllllllllllllllllllllllllllllllllllw",
                "wlllllllllllllllllllllllllllllllllllllllllllllllllllw",
                "wlllllllllllllllllllllllllllllllllllllllllllllllllllw",
                "wlllllllllllllllllllllllllllllllllllllllllllllllllllw",
                "wlllllllllllllllllllllllllllllllllllllllllllllllllllw",
                "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
                "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
                "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
                "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
                "wlllllllllllllllllllllllllllllllllllllllllllllllllllw",
                "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
                "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
            }));
  // This window waits for a key and takes no text, so no cursor shows.
  EXPECT_FALSE(shown.cursor.visible);
}

TEST(UtilityMenuAction, WcreNumPromptCellByCell) {
  ActionsRig rig;
  rig.console.Type("7\r");
  rig.Do([&] { rig.actions.UtilityMenuAction(rig.shell, 9); });
  ASSERT_EQ(rig.console.Snapshots().size(), 2u);
  // The second wait is the one for Enter, with the 7 already echoed.
  const ScriptedConsole::Snapshot& shown = rig.console.Snapshots()[1];
  EXPECT_EQ(TextGrid(shown.page, 29, 13, 66, 16),
            Framed(36, 2, {std::string(11, ' ') + "Parameter ===>7", ""}));
  // The typed parameter in light green behind the white prompt.
  EXPECT_EQ(AttrMap(shown.page, 29, 13, 66, 16, kWarningLegend),
            (Lines{
                "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
                "wwwwwwwwwwwwwwwwwwwwwwwwwwlwwwwwwwwwww",
                "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
                "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
            }));
  EXPECT_TRUE(shown.cursor.visible);
}

}  // namespace
}  // namespace pelmorix
