/*
 * Drives the editor menu action through its two choices, defining an external editor and using it.
 * The definition is kept in pelmorix.edt as two lines, the editor's directory and its program
 * name. Using it reads that file, changes to the directory, asks for a parameter, launches the
 * program and returns to where it was; without a usable definition a notice is shown and nothing
 * is launched. Keys come from a script, and the recording launcher notes the directory and open
 * windows at the moment of the launch.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/shell/actions_rig.h"

namespace pelmorix {

namespace {

// The choices as EditorMenuAction takes them: 3 asks for a definition and stores it, 4 runs the
// defined editor.
constexpr int16_t kDefine = 3, kUse = 4;

// The two notices differ only by one leading blank, which tells the causes apart: ten for no
// definition, nine for a directory that cannot be entered.
const std::string kTenBlanks = "          Use Define Editor Option";
const std::string kNineBlanks = "         Use Define Editor Option";

// The editor notice line as the pause shows it: row 10, columns 19 to 61.
void ExpectNotice(ActionsRig& rig, const std::string& text) {
  // Exactly one pause is required, and a failure leaves the helper here, before the first snapshot
  // is read from a list that may be empty.
  ASSERT_EQ(rig.console.Pauses(), std::vector<uint32_t>{1500});
  const VideoPage& shown = rig.console.PauseSnapshots()[0].page;
  // The line is 43 cells wide. The ten-blank text takes 34 of them, so 9 blanks must follow it.
  EXPECT_EQ(RowText(shown, 10, 19, 61), text + std::string(43 - text.size(), ' '));
  // d the desktop's white on black, k the notice's black on light grey.
  EXPECT_EQ(AttrMap(shown, 18, 10, 62, 10, {{0x0F, 'd'}, {0x70, 'k'}})[0],
            "dkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkd");
  EXPECT_TRUE(rig.launcher.launches.empty());
  EXPECT_TRUE(rig.console.Snapshots().empty());  // no parameter asked for
  EXPECT_EQ(rig.toolkit.Windows().Count, 0);
}

TEST(UseEditor, NoDefinitionShowsTheTenBlankNotice) {
  ActionsRig rig;
  rig.PaintDesktop();
  rig.Do([&] { rig.actions.EditorMenuAction(rig.shell, kUse); });
  ExpectNotice(rig, kTenBlanks);
}

TEST(UseEditor, AReadOnlyEditorFileCountsAsNoDefinition) {
  ActionsRig rig;
  rig.dir.Write("pelmorix.edt", DosName(rig.dir.Path()) + "\r\ned.exe\r\n");
  // The content would be a valid definition, so the missing write permission alone brings up the
  // notice.
  chmod((rig.dir / "pelmorix.edt").c_str(), 0444);
  rig.PaintDesktop();
  rig.Do([&] { rig.actions.EditorMenuAction(rig.shell, kUse); });
  ExpectNotice(rig, kTenBlanks);
}

TEST(UseEditor, AMissingDirectoryShowsTheNineBlankNoticeAndAsksNothing) {
  // A missing directory on the current drive, a drive that does not exist, and a missing directory
  // on a drive that does. In the last case the current drive must still be C: afterwards, which is
  // number 2 here, counted from A = 0.
  for (std::string path :
       {std::string("C:\\no\\such\\place"), std::string("Q:\\ed"), std::string("D:\\missing")}) {
    SCOPED_TRACE(path);
    ActionsRig rig;
    rig.dir.Write("pelmorix.edt", path + "\r\ned.exe\r\n");
    std::string before = rig.Cwd();
    rig.PaintDesktop();
    rig.Do([&] { rig.actions.EditorMenuAction(rig.shell, kUse); });
    ExpectNotice(rig, kNineBlanks);
    EXPECT_EQ(rig.Cwd(), before);
    EXPECT_EQ(rig.drives.CurrentDrive(), 2);
  }
}

// The parameter holds 12 characters, so of twenty typed letters only "abcdefghijkl" reaches the
// program. An empty path launches the editor in the directory that was already current.
TEST(UseEditor, RunsInItsDirectoryWithTheTypedParameterAndComesBack) {
  struct Row {
    const char* name;
    std::string path;  // relative to the test directory, "D:" for drive D:
    const char* typed;
    const char* tail;
    const char* directory;  // below the test directory
  };
  const Row rows[] = {
      {"a directory on C:", "C:ed", "notes.txt\r", "notes.txt", "/ed"},
      {"twenty characters", "C:ed", "abcdefghijklmnopqrst\r", "abcdefghijkl", "/ed"},
      {"Enter alone", "C:ed", "\r", "", "/ed"},
      {"shell characters stay text", "C:ed", "a;b|c&$`d\r", "a;b|c&$`d", "/ed"},
      {"another drive", "D:\\edit", "f\r", "f", "/d/edit"},
      {"an empty path", "", "\r", "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ActionsRig rig;
    rig.dir.MakeDirectory("ed");
    rig.dir.MakeDirectory("d/edit");
    std::string path = row.path;
    // The temporary directory's name is known only at run time, so "C:ed" in the table stands for
    // its full DOS path.
    if (path == "C:ed") path = DosName(rig.dir / "ed");
    rig.dir.Write("pelmorix.edt", path + "\r\nED.EXE\r\n");
    std::string before = rig.Cwd();
    rig.console.Type(row.typed);
    // A result of -1 means that the action came back without ending the program.
    EXPECT_EQ(rig.Do([&] { rig.actions.EditorMenuAction(rig.shell, kUse); }), -1);
    ASSERT_EQ(rig.launcher.launches.size(), 1u);
    const RecordingLauncher::Launch& launch = rig.launcher.launches[0];
    EXPECT_EQ(launch.kind, "program");
    EXPECT_EQ(launch.program, "ED.EXE");
    EXPECT_EQ(launch.tail, row.tail);
    EXPECT_EQ(launch.open_windows, 0);
    // Drive D: is the subdirectory d, so the host directory d/edit appears to the launched program
    // as D:\edit.
    std::string expected_directory = std::string(row.directory) == "/d/edit"
                                         ? "D:\\edit"
                                         : DosName(rig.dir.Path() + row.directory);
    EXPECT_EQ(launch.directory, expected_directory);
    EXPECT_EQ(rig.Cwd(), before);
    EXPECT_EQ(rig.drives.CurrentDrive(), 2);
  }
}

TEST(UseEditor, ParameterPromptCellByCell) {
  ActionsRig rig;
  rig.dir.Write("pelmorix.edt", "\r\ned.exe\r\n");
  rig.console.Type("x\r");
  rig.Do([&] { rig.actions.EditorMenuAction(rig.shell, kUse); });
  ASSERT_EQ(rig.console.Snapshots().size(), 2u);
  // The second snapshot is the wait for Enter, when the x is already on the line.
  const ScriptedConsole::Snapshot& shown = rig.console.Snapshots()[1];
  EXPECT_EQ(RowText(shown.page, 10, 19, 61),
            "Parameter ? <Enter for none> x" + std::string(13, ' '));
  EXPECT_EQ(AttrGrid(shown.page, 19, 10, 61, 10)[0], Attrs(0x70, 43));
  EXPECT_TRUE(shown.cursor.visible);
  EXPECT_FALSE(rig.screen.CursorVisible());
}

TEST(UseEditor, TheEditorFileIsReadByItsCapacities) {
  struct Row {
    const char* name;
    std::string content;
    std::string path, exe;
  };
  const Row rows[] = {
      {"one line", "C:\\\r\n", "C:\\", ""},
      {"a first line of 70", std::string(70, 'p') + "\r\ned.exe\r\n", std::string(64, 'p'),
       "ed.exe"},
      {"a second line of 20", "C:\\\r\n" + std::string(20, 'e') + "\r\n", "C:\\",
       std::string(12, 'e')},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ActionsRig rig;
    rig.dir.Write("pelmorix.edt", row.content);
    // Answers the parameter prompt in the rows that get that far.
    rig.console.Enter();
    rig.Do([&] { rig.actions.EditorMenuAction(rig.shell, kUse); });
    EXPECT_EQ(rig.editor.EditorPath.Str(), row.path);
    EXPECT_EQ(rig.editor.EditorExe.Str(), row.exe);
  }
}

// The path keeps 64 of the 70 characters. The name keeps 12, which is exactly "edit{1}|.com", so
// XYZ is dropped; the brackets and the bar are stored as typed.
TEST(DefineEditor, StoresBothLinesByTheirCapacities) {
  ActionsRig rig;
  rig.console.Type(std::string(70, 'p') + "\r" + "edit{1}|.comXYZ" + "\r");
  rig.Do([&] { rig.actions.EditorMenuAction(rig.shell, kDefine); });
  EXPECT_EQ(rig.dir.Read("pelmorix.edt"), std::string(64, 'p') + "\r\nedit{1}|.com\r\n");
}

TEST(DefineEditor, WindowCellByCell) {
  ActionsRig rig;
  rig.PaintDesktop();
  VideoPage before = rig.page;
  rig.console.Type("C:\\ed\rED.EXE\r");
  rig.Do([&] { rig.actions.EditorMenuAction(rig.shell, kDefine); });
  // The whole page must match the desktop painted before, so the window has put back what it
  // covered.
  EXPECT_EQ(WholeText(rig.page), WholeText(before));
  EXPECT_EQ(WholeAttrs(rig.page), WholeAttrs(before));
  EXPECT_FALSE(rig.screen.CursorVisible());
  const ScriptedConsole::Snapshot& shown = rig.console.Snapshots().back();
  EXPECT_EQ(TextGrid(shown.page, 9, 11, 71, 17),
            Framed(61, 2,
                   {std::string(24, ' ') + "Editor to use",
                    " PATH TO EDITOR <Including DRIVE >          : C:\\ed",
                    " EXENAME FOR EDITOR  <Including \" ext \" >   : ED.EXE", "", ""}));
  // On blue: l light green (the frame and the path label), w white, y yellow.
  std::vector<std::string> attrs =
      AttrMap(shown.page, 9, 11, 71, 17, {{0x1A, 'l'}, {0x1F, 'w'}, {0x1E, 'y'}});
  EXPECT_EQ(attrs[0], "lllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllll");
  EXPECT_EQ(attrs[1], "lwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwl");
  // Starts at the first letter of the label, after the frame and one blank, and runs 50 cells to
  // the end of the typed path.
  EXPECT_EQ(attrs[2].substr(2, 50), "llllllllllllllllllllllllllllllllllllllllllllllllll");
  EXPECT_EQ(attrs[3].substr(2, 51), "yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy");
  EXPECT_TRUE(shown.cursor.visible);
  // The window's text begins at column 10 and the second entry line is 52 characters long with
  // ED.EXE, so the cursor waits right behind it.
  EXPECT_EQ(shown.cursor.column, 10 + 52);
}

// Empty answers are stored like others: each still gets its line end, so the file keeps its two
// lines.
TEST(DefineEditor, EnterAloneStoresEmptyLines) {
  ActionsRig rig;
  rig.console.Type("\r\r");
  rig.Do([&] { rig.actions.EditorMenuAction(rig.shell, kDefine); });
  EXPECT_EQ(rig.dir.Read("pelmorix.edt"), "\r\n\r\n");
}

}  // namespace
}  // namespace pelmorix
