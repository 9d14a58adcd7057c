/*
 * Runs the system menu's actions on test doubles and checks what they launch, show and leave
 * behind: index 0 starts the command shell, 1 the notepad and 3 the system information window. A
 * test first sets up the rig (environment, clock, directories, keys), since the action runs to its
 * end inside Do. It then reads the recorded launches, the pauses and the page kept at each pause
 * or key wait. Do gives the exit code, or -1 when the action returned without ending the program.
 * Two tests build their own SystemActions over the rig's services, so their launches still land in
 * the rig's launcher.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/shell/actions_rig.h"

namespace pelmorix {

namespace {

using Lines = std::vector<std::string>;

TEST(SystemMenuAction, CommandShellShowsItsNoticeThenRunsComspec) {
  ActionsRig rig;
  // Hidden beforehand, so that the two cursor checks below show both changes: visible for the
  // launched program, hidden again after it.
  rig.toolkit.HideCursor();
  rig.Do([&] { rig.actions.SystemMenuAction(rig.shell, 0); });
  ASSERT_EQ(rig.launcher.launches.size(), 1u);
  EXPECT_EQ(rig.launcher.launches[0].kind, "program");
  EXPECT_EQ(rig.launcher.launches[0].program, "/stub/sh");
  EXPECT_EQ(rig.launcher.launches[0].tail, "");
  // The notice is gone from the window stack before the program starts.
  EXPECT_EQ(rig.launcher.launches[0].open_windows, 0);
  EXPECT_TRUE(rig.launcher.launches[0].cursor_visible);
  EXPECT_FALSE(rig.screen.CursorVisible());
  ASSERT_EQ(rig.console.Pauses(), std::vector<uint32_t>{2000});
  // The notice is closed by the time Do returns, so it is read from the page kept at the pause.
  // Its text fills columns 20 to 60: 5 blanks, 31 characters, 5 blanks, 41 cells in all.
  const VideoPage& notice = rig.console.PauseSnapshots()[0].page;
  EXPECT_EQ(RowText(notice, 10, 20, 60), "     Type EXIT to return to Pelmorix     ");
  // . light grey on black beside it, k the notice's black on light grey.
  EXPECT_EQ(AttrMap(notice, 19, 10, 61, 10, {{0x07, '.'}, {0x70, 'k'}})[0],
            ".kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk.");
}

// COMSPEC is taken as it stands up to 80 characters; a value of 90 is cut to its first 80, and an
// empty one falls back to \command.com.
TEST(SystemMenuAction, CommandInterpreterFromComspec) {
  struct Row {
    const char* name;
    std::string comspec;
    std::string program;
  };
  const Row rows[] = {
      {"set", "C:\\dos\\command.com", "C:\\dos\\command.com"},
      {"empty", "", "\\command.com"},
      {"longer than 80", std::string(90, 'x'), std::string(80, 'x')},
  };
  for (const Row& row : rows) {
    ActionsRig rig;
    rig.environment.Set("COMSPEC", row.comspec);
    rig.Do([&] { rig.actions.SystemMenuAction(rig.shell, 0); });
    ASSERT_EQ(rig.launcher.launches.size(), 1u) << row.name;
    EXPECT_EQ(rig.launcher.launches[0].program, row.program) << row.name;
  }
}

// Pelmorix as the login shell gives COMSPEC its own name: Shell to DOS starts the
// host's command shell instead of a second Pelmorix.
TEST(SystemMenuAction, ACommandInterpreterThatIsTheShellItselfGivesWayToBinSh) {
  for (bool is_self : {false, true}) {
    ActionsRig rig;
    rig.environment.Set("COMSPEC", "/usr/bin/pelmorix");
    std::vector<std::string> asked;
    SystemActions actions(rig.services, rig.clock, nullptr, {}, [&](std::string_view name) {
      asked.emplace_back(name);
      return is_self;
    });
    rig.Do([&] { actions.SystemMenuAction(rig.shell, 0); });
    ASSERT_EQ(rig.launcher.launches.size(), 1u) << is_self;
    EXPECT_EQ(rig.launcher.launches[0].program, is_self ? "/bin/sh" : "/usr/bin/pelmorix");
    // The check is made once, with the value of COMSPEC, whichever way it answers.
    EXPECT_EQ(asked, std::vector<std::string>{"/usr/bin/pelmorix"});
  }
}

TEST(SystemMenuAction, CommandShellLeavesNoDirectoryChangeBehind) {
  ActionsRig rig;
  rig.dir.MakeDirectory("d/deeper");
  rig.dir.MakeDirectory("shell");
  // Starting below the root of the drive makes a return to the root alone fail the test.
  ASSERT_EQ(rig.drives.ChangeDirectory("shell"), DosError::kNone);
  std::string before = rig.Cwd();
  // The operator changes drive and directory inside the command shell.
  rig.launcher.during = [&] {
    // Drives count from A as 0, so D is 3 here and the C to which the action must return is 2.
    ASSERT_EQ(MakePathCurrent(rig.drives, "D:\\deeper"), DosError::kNone);
    ASSERT_EQ(rig.drives.CurrentDrive(), 3);
  };
  EXPECT_EQ(rig.Do([&] { rig.actions.SystemMenuAction(rig.shell, 0); }), -1);
  EXPECT_EQ(rig.drives.CurrentDrive(), 2);
  EXPECT_EQ(rig.Cwd(), before);
  // The host process's own directory must be back as well, not just the emulated drive's record of
  // it.
  EXPECT_EQ(std::filesystem::current_path(), rig.dir / "shell");
}

// The directory saved before the launch is removed while the command shell runs, so going back to
// it fails and the program ends with exit code 3.
TEST(SystemMenuAction, SavedDirectoryGoneIsARunTimeStop) {
  ActionsRig rig;
  rig.dir.MakeDirectory("gone");
  ASSERT_EQ(rig.drives.ChangeDirectory("gone"), DosError::kNone);
  rig.launcher.during = [&] {
    // Step out first, so that the directory is no longer the current one when it is removed.
    ASSERT_EQ(rig.drives.ChangeDirectory(".."), DosError::kNone);
    std::filesystem::remove(rig.dir / "gone");
  };
  EXPECT_EQ(rig.Do([&] { rig.actions.SystemMenuAction(rig.shell, 0); }), 3);
  EXPECT_TRUE(rig.runtime.EndedByRunError());
}

TEST(SystemMenuAction, NotepadShowsItsNoticeThenRunsScriblet) {
  ActionsRig rig;
  rig.Do([&] { rig.actions.SystemMenuAction(rig.shell, 1); });
  ASSERT_EQ(rig.launcher.launches.size(), 1u);
  EXPECT_EQ(rig.launcher.launches[0].kind, "program");
  EXPECT_EQ(rig.launcher.launches[0].program, "scriblet.exe");
  EXPECT_EQ(rig.launcher.launches[0].tail, "");
  EXPECT_EQ(rig.launcher.launches[0].directory, DosName(rig.dir.Path()));
  EXPECT_FALSE(rig.screen.CursorVisible());
  ASSERT_EQ(rig.console.Pauses(), std::vector<uint32_t>{2000});
  // 10 blanks, 19 characters and 12 blanks make the same 41 cells as the command shell's notice.
  EXPECT_EQ(RowText(rig.console.PauseSnapshots()[0].page, 10, 20, 60),
            "          Swapping to Notepad" + std::string(12, ' '));
}

TEST(SystemMenuAction, NotepadInTheCurrentDirectoryWinsOverTheInstalledOne) {
  struct Row {
    const char* name;
    bool here;
    std::string installed;
    std::string started;
  };
  const Row rows[] = {
      {"here, and installed", true, "C:\\usr\\bin\\scriblet", "scriblet.exe"},
      {"only installed", false, "C:\\usr\\bin\\scriblet", "C:\\usr\\bin\\scriblet"},
      {"nowhere", false, "", "scriblet.exe"},
  };
  for (const Row& row : rows) {
    ActionsRig rig;
    std::vector<std::string> asked;
    // The first member answers whether a name is in the current directory; the second is the
    // installed path, empty when there is none.
    NotepadPlaces places{[&](std::string_view name) {
                           asked.emplace_back(name);
                           return row.here;
                         },
                         row.installed};
    SystemActions actions(rig.services, rig.clock, nullptr, places);
    rig.Do([&] { actions.SystemMenuAction(rig.shell, 1); });
    ASSERT_EQ(rig.launcher.launches.size(), 1u) << row.name;
    EXPECT_EQ(rig.launcher.launches[0].program, row.started) << row.name;
    EXPECT_EQ(rig.launcher.launches[0].directory, DosName(rig.dir.Path())) << row.name;
    // With nothing installed the result is scriblet.exe either way, so whether the directory was
    // asked is left open.
    if (!row.installed.empty()) {
      EXPECT_EQ(asked, std::vector<std::string>{"scriblet.exe"}) << row.name;
    }
  }
}

TEST(SystemMenuAction, SystemInformationCellByCell) {
  struct Row {
    DosVersion version;
    const char* shown;
  };
  // The minor number is printed without padding: 5 and 0 give 5.0, not 5.00.
  const Row rows[] = {{{3, 30}, "3.30"}, {{5, 0}, "5.0"}, {{6, 18}, "6.18"}};
  for (const Row& row : rows) {
    ActionsRig rig;
    rig.version = row.version;
    // Year, month, day, weekday (2 is Tuesday), then 9:05:07, whose single digits show the zero
    // padding of the time.
    rig.clock.Set({1994, 3, 15, 2, 9, 5, 7, 0});
    rig.PaintDesktop();
    VideoPage before = rig.page;
    // Keys other than Enter are echoed after the prompt and leave the window open, hence the "zq"
    // at its end.
    rig.console.Type("zq\r");
    rig.Do([&] { rig.actions.SystemMenuAction(rig.shell, 3); });
    // One wait for each of z, q and Enter; the last, index 2, has both letters on the page.
    ASSERT_EQ(rig.console.Snapshots().size(), 3u) << row.shown;
    const VideoPage& shown = rig.Wait(2);
    EXPECT_EQ(
        TextGrid(shown, 19, 12, 61, 20),
        Framed(41, 2,
               {std::string(15, ' ') + "System Info", "", "    Today is    : Tuesday 03/15/94",
                "    Time now is : 09:05:07", std::string("    Dos Version : ") + row.shown, "",
                std::string(13, ' ') + "Press enter keyzq"}))
        << row.shown;
    Lines attrs = AttrGrid(shown, 20, 13, 60, 19);
    EXPECT_EQ(attrs[0], Attrs(0x1F, 41));
    // AttrGrid gives two hex digits a cell, so offset 8 and length 28 are cells 4 to 17, columns
    // 24 to 37: the 14 characters of a label such as "Today is    : ".
    for (int r = 2; r <= 4; ++r)
      EXPECT_EQ(attrs[r].substr(8, 28), Attrs(0x1A, 14)) << "row " << r + 1;
    EXPECT_EQ(attrs[6], Attrs(0x1F, 41));
    // Closed with Enter: the screen as before.
    EXPECT_EQ(rig.console.KeysLeft(), 0u);
    EXPECT_EQ(WholeText(rig.page), WholeText(before));
    EXPECT_EQ(WholeAttrs(rig.page), WholeAttrs(before));
  }
}

TEST(SystemMenuAction, EnterAloneClosesSystemInformation) {
  ActionsRig rig;
  rig.console.Enter();
  EXPECT_EQ(rig.Do([&] { rig.actions.SystemMenuAction(rig.shell, 3); }), -1);
  // A single key wait: Enter closes the window at once, without a second prompt.
  EXPECT_EQ(rig.console.Snapshots().size(), 1u);
  EXPECT_EQ(rig.toolkit.Windows().Count, 0);
}

// Indices without an action here, a negative one included, must return without a launch, a pause,
// a key wait or a changed cell.
TEST(SystemMenuAction, EventsAndOtherIndicesLeaveTheScreen) {
  for (int16_t index : {int16_t{4}, int16_t{5}, int16_t{-1}}) {
    ActionsRig rig;
    // A painted page makes a stray clear or window visible in the comparison, which a blank one
    // could hide.
    rig.PaintDesktop();
    VideoPage before = rig.page;
    EXPECT_EQ(rig.Do([&] { rig.actions.SystemMenuAction(rig.shell, index); }), -1) << index;
    EXPECT_TRUE(rig.launcher.launches.empty()) << index;
    EXPECT_TRUE(rig.console.Pauses().empty()) << index;
    EXPECT_TRUE(rig.console.Snapshots().empty()) << index;
    EXPECT_EQ(WholeText(rig.page), WholeText(before)) << index;
    EXPECT_EQ(WholeAttrs(rig.page), WholeAttrs(before)) << index;
  }
}

}  // namespace
}  // namespace pelmorix
