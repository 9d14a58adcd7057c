#include "shell/shell_launcher.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/doubles/page_text.h"
#include "platform/doubles/scripted_console.h"
#include "platform/video/text_screen.h"
#include "screen/toolkit.h"
#include "tests/shell/engine_rig.h"
#include "tests/shell/shell_rig.h"
#include "tests/support/exit_code_of.h"
#include "tests/support/framed.h"

namespace pelmorix {
namespace {

// Counts the calls instead of touching any vectors. An odd count means the vectors are handed back
// to the child, an even one that the launch has taken them again.
class CountingVectors : public VectorExchange {
 public:
  void ExchangeVectors() override { ++exchanges; }
  int exchanges = 0;
};

// The launches on the engine rig, with the toolkit's windows copied to the arena's
// heap as in the program.
struct LaunchRig : EngineRig {
  VideoPage page;
  ScriptedConsole console{runtime};
  TextScreen screen{page, console, runtime};
  Toolkit toolkit{screen, arena->Heap(), runtime};
  CountingVectors vectors;
  MenuTable menu;
  SavedDirectory saved_directory;
  ShellLauncher launcher{LaunchServices{toolkit, arena->Heap(), engine, vectors, drives, runtime,
                                        menu, saved_directory, process}};

  // A screen worth restoring: a painted background and an open menu window.
  void DrawMenuScreen() {
    // Neighbouring cells differ in both letter and attribute, so a restore that is shifted by a
    // row or a column shows up in the page comparison. Cell (1, 1) gets 'C' with attribute 4, and
    // the largest attribute, 25 * 3 + 80 = 155, still fits a byte.
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column)
        page.Put(column, row, static_cast<uint8_t>('A' + (row + column) % 26),
                 static_cast<uint8_t>(row * 3 + column));
    toolkit.OpenWindow({.area = {10, 3, 30, 8},
                        .frame_style = 1,
                        .foreground = 15,
                        .mark_foreground = 14,
                        .background = 1,
                        .bar_background = 7,
                        .frame_foreground = 15,
                        .frame_background = 1,
                        .text = "One|Two|Three"});
    toolkit.ShowCursor();
  }
  // Columns 19 to 61 and rows 9 to 13 are the box with its frame, which leaves 41 by 3 cells of
  // text inside. The argument picks the pause by order, so the second launch on one rig is pause
  // 1, and at() throws if that pause did not happen.
  std::vector<std::string> SwapBox(std::size_t pause = 0) const {
    return TextGrid(console.PauseSnapshots().at(pause).page, 19, 9, 61, 13);
  }
  // Reads the size left by the latest launch, so the tests call it after launching and not before.
  std::string Bytes() const { return std::to_string(state.SwapSize); }
};

// One way of launching, with the points in which the ways differ for the child.
struct LaunchRow {
  const char* what;
  std::function<void(LaunchRig&)> launch;
  uint8_t blank_attr;     // what the child starts on
  bool cursor_for_child;  // shown by the launch, whatever it was before
};

// The rows take the rig as an argument instead of capturing one, so a single static table serves
// every rig the test builds.
const std::vector<LaunchRow>& Launches() {
  static const std::vector<LaunchRow> rows = {
      {"utility", [](LaunchRig& rig) { rig.launcher.LaunchUtility("CHILD.EXE", "/a b"); }, 0x00,
       false},
      {"program", [](LaunchRig& rig) { rig.launcher.LaunchProgram("CHILD.EXE", "/a b"); }, 0x07,
       true},
      {"menu item",
       [](LaunchRig& rig) {
         rig.menu.ItemCount = 1;
         // The table counts items from 1 while LaunchMenuItem counts from 0, so item 0 of the call
         // is entry 1 here.
         rig.menu.MenuItems[1].ExeName.Assign("CHILD.EXE");
         rig.menu.MenuItems[1].Parameter.Assign("/a b");
         rig.launcher.LaunchMenuItem(0);
       },
       0x00, true},
  };
  return rows;
}

// The child runs on the blank screen with the vectors handed back and the image
// out; afterwards the screen, the window stack, the colours and the cursor
// position are back, and the cursor is hidden.
TEST(LaunchTest, TheScreenAfterALaunchIsTheScreenBefore) {
  for (bool prefer_file : {false, true}) {
    for (const LaunchRow& row : Launches()) {
      SCOPED_TRACE(testing::Message() << row.what << (prefer_file ? ", to disk" : ", in EMS"));
      LaunchRig rig;
      rig.ems_device = !prefer_file;
      rig.DrawMenuScreen();
      // The cursor is shown before the launches to disk and hidden before those in EMS.
      bool cursor_before = prefer_file;
      // DrawMenuScreen leaves the cursor shown, so only the EMS runs have to hide it.
      if (!cursor_before) rig.toolkit.HideCursor();
      // A copy, taken after the menu is drawn, since the launch draws on the rig's own page.
      VideoPage before = rig.page;
      TextArea area = rig.screen.Area();
      uint8_t attr = rig.screen.CurrentAttr();
      int column = rig.screen.CursorColumn(), line = rig.screen.CursorRow();
      // The checks in the child action count for nothing if the child is not started, so the flag
      // proves that they ran.
      bool ran = false;
      rig.process.SetChildAction([&](std::string_view path, std::string_view tail) {
        ran = true;
        EXPECT_EQ(path, "CHILD.EXE");
        EXPECT_EQ(tail, "/a b");
        EXPECT_EQ(rig.vectors.exchanges, 1);
        EXPECT_TRUE(rig.arena->Shrunk());
        EXPECT_EQ(AttrGrid(rig.page, 1, 1, 80, 25),
                  std::vector<std::string>(25, Attrs(row.blank_attr, 80)));
        // The menu window and the launch's own window are both still on the stack while the child
        // runs; the latter is gone afterwards, when the count is 1.
        EXPECT_EQ(rig.toolkit.Windows().Count, 2);
        // A utility inherits the cursor as it was, hidden in the EMS runs and shown in the disk
        // runs. The other two ways show it in both.
        EXPECT_EQ(rig.screen.CursorVisible(), row.cursor_for_child || cursor_before);
      });
      row.launch(rig);
      EXPECT_TRUE(ran);
      // One exchange before the child and one after it.
      EXPECT_EQ(rig.vectors.exchanges, 2);
      EXPECT_EQ(rig.page, before);
      EXPECT_EQ(rig.toolkit.Windows().Count, 1);
      EXPECT_EQ(rig.screen.Area(), area);
      EXPECT_EQ(rig.screen.CurrentAttr(), attr);
      EXPECT_EQ(rig.screen.CursorColumn(), column);
      EXPECT_EQ(rig.screen.CursorRow(), line);
      // Holds for the disk runs too, where the cursor was visible before: its position is restored
      // but its visibility is not.
      EXPECT_FALSE(rig.screen.CursorVisible());
      EXPECT_EQ(rig.state.HeldInEms, !prefer_file);
    }
  }
}

TEST(LaunchTest, TheSwapBoxCellByCell) {
  for (bool in_ems : {true, false}) {
    SCOPED_TRACE(in_ems ? "in EMS" : "to disk");
    LaunchRig rig;
    rig.ems_device = in_ems;
    rig.launcher.LaunchUtility("CHILD.EXE", "");
    std::string line =
        "      Swapping " + rig.Bytes() + " bytes " + (in_ems ? "in EMS" : "to disk");
    EXPECT_EQ(rig.SwapBox(), Framed(41, 2, {"", line, ""}));
    const VideoPage& shown = rig.console.PauseSnapshots().at(0).page;
    EXPECT_EQ(AttrGrid(shown, 20, 10, 60, 12), std::vector<std::string>(3, Attrs(0x70, 41)));
    // The top edge is 43 cells wide, the 41 inside plus a frame cell on both sides, in bright
    // white on light grey.
    EXPECT_EQ(AttrGrid(shown, 19, 9, 61, 9)[0], Attrs(0x7F, 43));
    // The console's clock stands at one second after the whole launch, which is the time the box
    // stays up.
    EXPECT_EQ(rig.console.NowMs(), 1000u);
    // The image is the shell's data and the heap up to the swap box's screen copy.
    EXPECT_EQ(rig.state.SwapSize, rig.arena->Heap().Top() - rig.Boundary() + 2 * 4096);
  }
}

TEST(LaunchTest, NoSwapSpaceShowsTheFailureAndRunsNothing) {
  LaunchRig rig;
  rig.ems_device = false;
  // With EMS off and file creation refused, neither kind of swap space can be had.
  rig.files.FailAll(FileCall::kCreate, DosError::kAccessDenied);
  rig.launcher.LaunchProgram("CHILD.EXE", "");
  // The failure goes on the first line of the box, above the size line that a good launch shows
  // too.
  EXPECT_EQ(rig.SwapBox(), Framed(41, 2,
                                  {"      Unable to allocate swap space",
                                   "      Swapping " + rig.Bytes() + " bytes to disk", ""}));
  EXPECT_TRUE(rig.process.Calls().empty());
  EXPECT_FALSE(rig.screen.CursorVisible());

  // A second launch that finds space shows no failure text.
  rig.files.Clear();
  // Pause 0 belongs to the failed launch, so these two are pauses 1 and 2. Comparing them shows
  // that repeating a launch changes neither the text nor the size.
  rig.launcher.LaunchProgram("CHILD.EXE", "");
  rig.launcher.LaunchProgram("CHILD.EXE", "");
  std::string line = "      Swapping " + rig.Bytes() + " bytes to disk";
  EXPECT_EQ(rig.SwapBox(1), Framed(41, 2, {"", line, ""}));
  EXPECT_EQ(rig.SwapBox(2), rig.SwapBox(1));
  EXPECT_EQ(rig.process.Calls().size(), 2u);
}

TEST(LaunchTest, MenuItemTextsByItem) {
  for (int16_t k = 0; k < 10; ++k) {
    SCOPED_TRACE(testing::Message() << "item " << k + 1);
    // The wording depends on the item number: items 5 and 10 lack the word "to", and items 6, 7
    // and 9 are indented by seven blanks instead of six. For k = 4 the item is 5, which gives
    // "Unable to swap EMS".
    std::string no_swap = (k + 1 == 5 || k + 1 == 10) ? "      Unable to swap EMS"
                          : (k + 1 == 6 || k + 1 == 7 || k + 1 == 9)
                              ? "       Unable to swap to EMS"
                              : "      Unable to swap to EMS";
    std::string lead =
        (k + 1 == 6 || k + 1 == 7 || k + 1 == 9) ? "       Swapping " : "      Swapping ";
    LaunchRig rig;
    rig.ems_device = false;
    rig.files.FailAll(FileCall::kCreate, DosError::kAccessDenied);
    rig.menu.ItemCount = 10;
    rig.launcher.LaunchMenuItem(k);
    EXPECT_EQ(rig.SwapBox(), Framed(41, 2, {no_swap, lead + rig.Bytes() + " bytes to disk", ""}));

    rig.files.Clear();
    rig.ems_device = true;
    rig.launcher.LaunchMenuItem(k);
    // On success a menu item's size line sits on the first line of the box, unlike the other
    // launches, which keep it on the second.
    EXPECT_EQ(rig.SwapBox(1), Framed(41, 2, {lead + rig.Bytes() + " bytes in EMS", "", ""}));
  }
}

// A text as WriteCentered puts it in an area of that width.
std::string Centered(const std::string& text, int width) {
  return std::string(static_cast<std::size_t>((width - static_cast<int>(text.size())) / 2), ' ') +
         text;
}

struct FailedStartRow {
  const char* what;
  std::function<void(LaunchRig&)> launch;
  std::function<void(LaunchRig&)> arm;  // makes the start fail
  std::string named;                    // the program as the message names it
  std::string reason;
};

// A start that fails once swap space was had is told over the caller's screen
// until a key is pressed; keys typed before it shows are dropped, and afterwards
// the screen is the screen before the launch.
TEST(LaunchTest, AFailedStartIsToldUntilAKeyIsPressed) {
  auto result = [](DosError error, StartFailure failure = StartFailure::kNone) {
    return [=](LaunchRig& rig) {
      rig.process.SetResult(error);
      rig.process.SetStartFailure(failure);
    };
  };
  auto utility = [](LaunchRig& rig) { rig.launcher.LaunchUtility("wcfile.exe", ""); };
  auto program = [](LaunchRig& rig) { rig.launcher.LaunchProgram("C:\\bin\\EDIT.COM", "x"); };
  auto menu_item = [](LaunchRig& rig) {
    rig.menu.ItemCount = 1;
    rig.menu.MenuItems[1].ExeName.Assign("NODE.EXE");
    rig.launcher.LaunchMenuItem(0);
  };
  const std::vector<FailedStartRow> rows = {
      {"utility not found", utility, result(DosError::kFileNotFound), "wcfile.exe", "not found"},
      {"program on a missing path", program, result(DosError::kPathNotFound), "C:\\bin\\EDIT.COM",
       "path not found"},
      {"menu item without execute permission", menu_item, result(DosError::kAccessDenied),
       "NODE.EXE", "not executable"},
      {"no process to be had", utility, result(DosError::kNotEnoughMemory), "wcfile.exe",
       "not enough memory"},
      {"too many open files", utility, result(DosError::kTooManyOpenFiles), "wcfile.exe",
       "too many open files"},
      {"not a program", menu_item, result(DosError::kBadFormat), "NODE.EXE",
       "not a program this system can run"},
      {"a DOS program without a runner", menu_item,
       result(DosError::kBadFormat, StartFailure::kDosProgram), "NODE.EXE",
       "a DOS program, and no PELMORIX_DOS_RUNNER is set"},
      {"a DOS program whose runner is missing", program,
       result(DosError::kFileNotFound, StartFailure::kRunner), "C:\\bin\\EDIT.COM",
       "its DOS runner: not found"},
      {"another DOS error", utility, result(DosError::kInvalidDrive), "wcfile.exe", "DOS error 15"},
      {"the image could not be swapped out", utility,
       [](LaunchRig& rig) { rig.block.RefuseShrink(true); }, "wcfile.exe",
       "the shell could not be swapped out"},
  };
  for (const FailedStartRow& row : rows) {
    SCOPED_TRACE(row.what);
    LaunchRig rig;
    rig.DrawMenuScreen();
    VideoPage before = rig.page;
    row.arm(rig);
    // Typed during the swap box for the program; then the key that dismisses.
    rig.console.Type("dir").Enter().TypedAtTheWait().Key('x');
    row.launch(rig);

    // The last key wait is the message's; the ones before it took the dropped keys.
    ASSERT_FALSE(rig.console.Snapshots().empty());
    const VideoPage& shown = rig.console.Snapshots().back().page;
    // As wide as the swap box, or as its longest line and a blank each side.
    std::string first = "Could not start " + row.named;
    int width = std::max<int>(41, static_cast<int>(std::max(first.size(), row.reason.size())) + 2);
    int x1 = (80 - width) / 2 + 1, x2 = x1 + width - 1;
    EXPECT_EQ(TextGrid(shown, x1 - 1, 9, x2 + 1, 14),
              Framed(width, 2,
                     {Centered(first, width), Centered(row.reason, width), "",
                      Centered("Press any key to continue", width)}));
    std::vector<std::string> colours = AttrGrid(shown, x1, 10, x2, 13);
    EXPECT_EQ(colours[0], Attrs(0x1F, width));
    EXPECT_EQ(colours[1].substr(static_cast<std::size_t>(width / 2) * 2, 2), "1E");
    EXPECT_EQ(colours[3].substr(static_cast<std::size_t>(width / 2) * 2, 2), "1A");
    EXPECT_EQ(AttrGrid(shown, x1 - 1, 9, x2 + 1, 9)[0], Attrs(0x1F, width + 2));
    EXPECT_FALSE(rig.console.Snapshots().back().cursor.visible);
    EXPECT_EQ(rig.console.KeysLeft(), 0u);
    EXPECT_EQ(rig.page, before);
    EXPECT_EQ(rig.toolkit.Windows().Count, 1);
    EXPECT_FALSE(rig.screen.CursorVisible());
  }
}

// A name too long for one row keeps its end, the program's own name; the message
// grows to the screen's width for it.
TEST(LaunchTest, ALongProgramNameKeepsItsEnd) {
  LaunchRig rig;
  rig.process.SetResult(DosError::kFileNotFound);
  rig.console.TypedAtTheWait().Key('x');
  std::string name = "C:\\" + std::string(70, 'd') + "\\COMMAND.COM";
  rig.launcher.LaunchProgram(name, "");
  const VideoPage& shown = rig.console.Snapshots().at(0).page;
  std::string first = "Could not start ..." + name.substr(name.size() - 57);
  EXPECT_EQ(TextGrid(shown, 1, 9, 80, 10),
            (std::vector<std::string>{"╔" + Glyphs("═", 78) + "╗", "║ " + first + " ║"}));
}

// Nothing is added where the screens already tell why nothing ran, where nothing
// was named, or where the program ran, whatever its exit code.
TEST(LaunchTest, NoMessageWhereNothingWasToBeToldOrTheProgramRan) {
  LaunchRig no_swap;
  no_swap.ems_device = false;
  no_swap.files.FailAll(FileCall::kCreate, DosError::kAccessDenied);
  no_swap.launcher.LaunchUtility("wcfile.exe", "");
  no_swap.menu.ItemCount = 1;
  no_swap.menu.MenuItems[1].ExeName.Assign("NODE.EXE");
  no_swap.launcher.LaunchMenuItem(0);

  LaunchRig missing_path;
  missing_path.menu.ItemCount = 1;
  missing_path.menu.MenuItems[1].Path.Assign("C:\\no\\such\\dir");
  missing_path.menu.MenuItems[1].ExeName.Assign("NODE.EXE");
  missing_path.launcher.LaunchMenuItem(0);

  LaunchRig empty_slot;
  empty_slot.process.SetResult(DosError::kFileNotFound);
  empty_slot.launcher.LaunchMenuItem(4);

  LaunchRig ran;
  ran.process.SetChildStatus(ChildStatus{5, 0});
  ran.launcher.LaunchUtility("wcfile.exe", "");

  for (LaunchRig* rig : {&no_swap, &missing_path, &empty_slot, &ran})
    EXPECT_TRUE(rig->console.Snapshots().empty());
}

// One menu path and what the launch makes of it: the drives selected, the directories changed to,
// and either the child's directory or the notice that the path was not found.
struct PathRow {
  const char* what;
  int8_t item_count;
  int16_t k;
  std::string path;  // "<dir>" stands for the test's directory
  bool path_not_found;
  std::string child_directory;  // relative to the test's directory
  // Drives count from A as 0, so C is 2 and Q is 16.
  std::vector<int> selected;
  std::vector<std::string> changed;
};

TEST(LaunchTest, MenuItemPathRules) {
  const std::vector<PathRow> rows = {
      {"directory with drive", 1, 0, "C:<dir>/sub", false, "sub", {2}, {"C:<dir>/sub"}},
      {"drive only", 1, 0, "C:", false, "", {2}, {}},
      {"empty path", 1, 0, "", false, "", {}, {}},
      {"directory without drive", 1, 0, "sub", false, "sub", {}, {"sub"}},
      {"missing drive", 1, 0, "Q:\\BBS", true, "", {16}, {}},
      {"missing directory", 1, 0, "C:<dir>/none", true, "", {2}, {"C:<dir>/none"}},
      {"item beyond the count", 1, 4, "C:<dir>/none", false, "", {}, {}},
  };
  for (const PathRow& row : rows) {
    SCOPED_TRACE(row.what);
    LaunchRig rig;
    rig.dir.MakeDirectory("sub");
    // Takes the text by value and swaps the marker for the real directory, so "C:<dir>/sub"
    // becomes a full path on drive C. Text without the marker comes back unchanged.
    auto expand = [&](std::string text) {
      if (std::size_t at = text.find("<dir>"); at != std::string::npos)
        text.replace(at, 5, rig.dir.Path());
      return text;
    };
    rig.menu.ItemCount = row.item_count;
    MenuItem& item = rig.menu.MenuItems[row.k + 1];
    item.Path.Assign(expand(row.path));
    item.ExeName.Assign("CHILD.EXE");
    std::filesystem::path child_directory;
    rig.process.SetChildAction([&](std::string_view, std::string_view) {
      // Has to be noted while the child runs, because the launch goes back to the starting
      // directory afterwards.
      child_directory = std::filesystem::current_path();
    });
    rig.launcher.LaunchMenuItem(row.k);

    std::vector<std::string> changed;
    for (const std::string& path : row.changed) changed.push_back(expand(path));
    // Compares the first calls, as many as the row lists, and leaves out later ones such as those
    // of the way back. The min keeps the range inside the record when fewer calls were made.
    EXPECT_EQ(std::vector<int>(rig.drives.selected.begin(),
                               rig.drives.selected.begin() +
                                   std::min(rig.drives.selected.size(), row.selected.size())),
              row.selected);
    EXPECT_EQ(std::vector<std::string>(
                  rig.drives.changed.begin(),
                  rig.drives.changed.begin() + std::min(rig.drives.changed.size(), changed.size())),
              changed);
    if (row.path_not_found) {
      EXPECT_TRUE(rig.process.Calls().empty());
      // A single pause means that the notice took the place of the swap box: the path is tried
      // before any swapping.
      ASSERT_EQ(rig.console.PauseSnapshots().size(), 1u);
      const VideoPage& shown = rig.console.PauseSnapshots()[0].page;
      EXPECT_EQ(TextGrid(shown, 29, 9, 51, 11), Framed(21, 2, {"   PATH NOT FOUND!"}));
      EXPECT_EQ(AttrGrid(shown, 30, 10, 50, 10)[0], Attrs(0x70, 21));
    } else {
      EXPECT_EQ(rig.process.Calls().size(), 1u);
      std::filesystem::path expected(rig.dir.Path());
      if (!row.child_directory.empty()) expected /= row.child_directory;
      EXPECT_EQ(child_directory, expected);
    }
    // Holds for the rows with a failed path as well as for those that ran the child.
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(rig.dir.Path()));
    EXPECT_FALSE(rig.screen.CursorVisible());
    EXPECT_EQ(rig.toolkit.Windows().Count, 0);
  }
}

// The directory the launch came from is gone when the child ends: a run-time stop
// with the DOS code, through the exit handlers, which give the swap space back.
TEST(LaunchTest, AFailedReturnToTheSavedDirectoryStops) {
  LaunchRig rig;
  rig.dir.MakeDirectory("work/item");
  ASSERT_EQ(rig.host_drives.ChangeDirectory("work"), DosError::kNone);
  rig.engine.Start(nullptr);
  rig.menu.ItemCount = 1;
  rig.menu.MenuItems[1].Path.Assign("item");
  rig.menu.MenuItems[1].ExeName.Assign("CHILD.EXE");
  rig.process.SetChildAction(
      [&](std::string_view, std::string_view) { std::filesystem::remove_all(rig.dir / "work"); });
  EXPECT_EQ(ExitCodeOf([&] { rig.launcher.LaunchMenuItem(0); }), 3);
  EXPECT_TRUE(rig.runtime.EndedByRunError());
  EXPECT_FALSE(rig.state.HeldInEms);
}

}  // namespace
}  // namespace pelmorix
