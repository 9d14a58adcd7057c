#include <gtest/gtest.h>

#include "platform/terminal/key_decoder.h"
#include "tests/shell/actions_rig.h"

namespace pelmorix {

namespace {

using Lines = std::vector<std::string>;

// Writes pelmorix.dat with items named as given.
void WriteItems(ActionsRig& rig, const std::vector<std::string>& names) {
  rig.menu = MenuTable{};
  for (std::size_t k = 0; k < names.size(); ++k) {
    MenuItem& item = rig.menu.MenuItems[k + 1];
    item.Path.Assign("C:\\item" + std::to_string(k + 1));
    item.ExeName.Assign("run.exe");
    item.MenuName.Assign(names[k]);
  }
  rig.menu.ItemCount = static_cast<int8_t>(names.size());
  rig.menu_files.WriteMenuFile();
  rig.menu = MenuTable{};
}

// The cells the menu and its shadow cover: columns 21 to 43, rows 2 to 14.
Lines MenuCells(const VideoPage& page) {
  return TextGrid(page, 21, 2, 43, 14);
}
Lines MenuAttrs(const VideoPage& page) {
  return AttrGrid(page, 21, 2, 43, 14);
}

TEST(RunUserMenu, WithoutItemsOnlyTheNoticeShows) {
  ActionsRig rig;
  rig.console.Key('U').Key('Q');
  EXPECT_EQ(rig.Do([&] { rig.shell.Main(); }), 0);
  ASSERT_EQ(rig.console.Pauses(), (std::vector<uint32_t>{4000, 1500}));
  const VideoPage& notice = rig.console.PauseSnapshots()[1].page;
  EXPECT_EQ(RowText(notice, 10, 15, 65),
            "   Use the Add Record option generate new menu." + std::string(4, ' '));
  EXPECT_EQ(AttrGrid(notice, 15, 10, 65, 10)[0], Attrs(0x70, 51));
  // No shadow and no menu, neither during the notice nor after it.
  for (int row = 2; row <= 14; ++row)
    if (row != 10) {
      EXPECT_EQ(AttrGrid(notice, 21, row, 43, row)[0], Attrs(0x0F, 23)) << row;
    }
  VideoPage desktop = Desktop();
  EXPECT_EQ(MenuCells(rig.LastWait()), MenuCells(desktop));
  EXPECT_EQ(MenuAttrs(rig.LastWait()), MenuAttrs(desktop));
  EXPECT_TRUE(rig.launcher.launches.empty());
}

TEST(RunUserMenu, ThreeItemsOverwriteTheirLinesAndTheRestKeepTheirNumbers) {
  ActionsRig rig;
  WriteItems(rig, {"One", "FifteenCharName", "{a}|b"});
  rig.console.Key('U').Esc().Key('Q');
  EXPECT_EQ(rig.Do([&] { rig.shell.Main(); }), 0);
  const VideoPage& open = rig.Wait(1);
  EXPECT_EQ(TextGrid(open, 21, 2, 42, 13),
            Framed(20, 1,
                   {" 1 One             ", " 2 FifteenCharName ", " 3 {a}|b           ", " 4", " 5",
                    " 6", " 7", " 8", " 9", "10"}));
  // w white and y yellow (the numbers of empty lines) on blue, W white on the
  // green of line 1.
  Lines attrs = AttrMap(open, 22, 3, 41, 12, {{0x1F, 'w'}, {0x1E, 'y'}, {0x2F, 'W'}});
  EXPECT_EQ(attrs[0], "WWWWWWWWWWWWWWWWWWWW");
  EXPECT_EQ(attrs[2], "wwwwwwwwwwwwwwwwwwww");
  for (int line = 4; line <= 9; ++line)
    EXPECT_EQ(attrs[line - 1], "wywwwwwwwwwwwwwwwwww") << "line " << line;
  EXPECT_EQ(attrs[9], "yywwwwwwwwwwwwwwwwww");
  // The shadow in light grey: row 14 from column 22, and column 43 from row 3.
  EXPECT_EQ(RowText(open, 14, 22, 43), Glyphs("░", 22));
  EXPECT_EQ(AttrGrid(open, 22, 14, 43, 14)[0], Attrs(0x07, 22));
  for (int row = 3; row <= 14; ++row) EXPECT_EQ(open.Attr(43, row), 0x07) << "row " << row;
  EXPECT_EQ(open.Attr(43, 2), 0x0F);
  EXPECT_EQ(open.Attr(21, 14), 0x0F);
  // After Esc the desktop pattern is back under the menu and the shadow.
  const VideoPage& after = rig.Wait(2);
  VideoPage desktop = Desktop();
  EXPECT_EQ(MenuCells(after), MenuCells(desktop));
  EXPECT_EQ(MenuAttrs(after), MenuAttrs(desktop));
}

TEST(RunUserMenu, TenItemsPutTheTenthNameInTheSameColumn) {
  ActionsRig rig;
  std::vector<std::string> names;
  for (int k = 1; k <= 10; ++k) names.push_back("Name" + std::to_string(k));
  WriteItems(rig, names);
  rig.console.Key('U').Esc().Key('Q');
  rig.Do([&] { rig.shell.Main(); });
  const VideoPage& open = rig.Wait(1);
  EXPECT_EQ(RowText(open, 11, 22, 41), " 9 Name9            ");
  EXPECT_EQ(RowText(open, 12, 22, 41), "10 Name10           ");
  EXPECT_EQ(AttrGrid(open, 22, 12, 41, 12)[0], Attrs(0x1F, 20));
}

TEST(RunUserMenu, EveryLineLaunchesAndTheHighlightStaysUntilHelp) {
  ActionsRig rig;
  WriteItems(rig, {"One", "Two", "Three"});
  rig.console.Key('U');
  rig.console.Extended(scan::kDown).Extended(scan::kDown).Enter();  // line 3
  rig.console.Extended(scan::kDown).Extended(scan::kDown).Enter();  // line 5, no item
  rig.console.Extended(scan::kF1).Key('x');                         // help, then any key
  rig.console.Esc().Key('Q');
  EXPECT_EQ(rig.Do([&] { rig.shell.Main(); }), 0);
  ASSERT_EQ(rig.launcher.launches.size(), 2u);
  EXPECT_EQ(rig.launcher.launches[0].kind, "item");
  EXPECT_EQ(rig.launcher.launches[0].program, "2");
  EXPECT_EQ(rig.launcher.launches[1].program, "4");
  // The user menu is the top window during the launch, over nothing else.
  EXPECT_EQ(rig.launcher.launches[0].open_windows, 1);
  const auto& shots = rig.console.Snapshots();
  // Waits: bar, 1, 2, 3 (Enter), after the launch on line 3, ...
  EXPECT_EQ(shots[4].page.Attr(30, 5), 0x2F) << "line 3 highlighted after its launch";
  EXPECT_EQ(shots[7].page.Attr(30, 7), 0x2F) << "line 5 highlighted after its launch";
  // After the help window, line 1.
  EXPECT_EQ(shots[9].page.Attr(30, 3), 0x2F);
  EXPECT_EQ(shots[9].page.Attr(30, 7), 0x1F);
}

}  // namespace
}  // namespace pelmorix
