// Alt-F5, the user screen, on the bar and in every pull-down: shown until a key,
// which does nothing else, then the page cell for cell; where the terminal keeps
// no user screen, a notice for as long.
#include <gtest/gtest.h>

#include "platform/terminal/key_decoder.h"
#include "tests/shell/actions_rig.h"

namespace pelmorix {
namespace {

constexpr uint8_t kAltF5Scan = 108;

struct Place {
  const char* name;
  const char* open;  // the keys that lead there from the bar: a hot letter or none
};
// On each, Down moves to the second item or line, where Enter would act.
const Place kPlaces[] = {
    {"the bar", ""}, {"Wc-Utils", "W"}, {"UserMenu", "U"}, {"Editor", "E"}, {"System", "S"},
};

void WriteOneItem(ActionsRig& rig) {
  MenuItem& item = rig.menu.MenuItems[1];
  item.Path.Assign("C:\\item");
  item.ExeName.Assign("run.exe");
  item.MenuName.Assign("One");
  rig.menu.MenuItems[2] = item;
  rig.menu.ItemCount = 2;
  rig.menu_files.WriteMenuFile();
  rig.menu = MenuTable{};
}

// The index of the one key wait made with the user screen shown, or -1.
int UserScreenWait(const ScriptedConsole& console) {
  int found = -1;
  const auto& shots = console.Snapshots();
  for (std::size_t k = 0; k < shots.size(); ++k) {
    if (!shots[k].user_screen) continue;
    if (found >= 0) return -1;
    found = static_cast<int>(k);
  }
  return found;
}

TEST(UserScreen, AltF5ShowsItUntilAKeyAndThePageComesBackAsItWas) {
  for (const Place& place : kPlaces) {
    ActionsRig rig;
    WriteOneItem(rig);
    rig.console.Type(place.open).Extended(scan::kDown).Extended(kAltF5Scan);
    // Enter only brings the page back: no launch, no dialogue.
    rig.console.Enter();
    if (*place.open != 0) rig.console.Esc();
    rig.console.Key('Q');
    EXPECT_EQ(rig.Do([&] { rig.shell.Main(); }), 0) << place.name;
    EXPECT_EQ(rig.console.UserScreenShows(), 1) << place.name;
    EXPECT_FALSE(rig.console.UserScreenShown()) << place.name;
    EXPECT_TRUE(rig.launcher.launches.empty()) << place.name;
    int shown = UserScreenWait(rig.console);
    ASSERT_GT(shown, 0) << place.name;
    const auto& shots = rig.console.Snapshots();
    ASSERT_GT(shots.size(), static_cast<std::size_t>(shown + 1)) << place.name;
    // The page kept while the user screen shows, and the same after it, cursor too.
    EXPECT_EQ(shots[shown].page, shots[shown - 1].page) << place.name;
    EXPECT_EQ(shots[shown + 1].page, shots[shown - 1].page) << place.name;
    EXPECT_EQ(shots[shown + 1].cursor, shots[shown - 1].cursor) << place.name;
  }
}

TEST(UserScreen, WhereTheTerminalKeepsNoneANoticeSaysSoUntilAKey) {
  for (const Place& place : kPlaces) {
    ActionsRig rig;
    WriteOneItem(rig);
    rig.console.KeepsUserScreen(false);
    // F1 at the notice only closes it, whole: no help window after it.
    rig.console.Type(place.open).Extended(scan::kDown).Extended(kAltF5Scan).Extended(scan::kF1);
    if (*place.open != 0) rig.console.Esc();
    rig.console.Key('Q');
    EXPECT_EQ(rig.Do([&] { rig.shell.Main(); }), 0) << place.name;
    EXPECT_EQ(rig.console.UserScreenShows(), 0) << place.name;
    const auto& shots = rig.console.Snapshots();
    std::size_t before = std::string_view(place.open).size() + 1;
    ASSERT_GT(shots.size(), before + 2) << place.name;
    const VideoPage& notice = shots[before + 1].page;
    EXPECT_EQ(RowText(notice, 10, 17, 64), "  The user screen is not kept on this terminal. ")
        << place.name;
    EXPECT_EQ(AttrGrid(notice, 17, 10, 64, 10)[0], Attrs(0x70, 48)) << place.name;
    EXPECT_EQ(shots[before + 2].page, shots[before].page) << place.name;
    EXPECT_TRUE(rig.launcher.launches.empty()) << place.name;
  }
}

TEST(UserScreen, CtrlCWhileItShowsBringsThePageBackAndEndsAsEver) {
  ActionsRig rig;
  rig.console.Extended(kAltF5Scan).CtrlBreak();
  EXPECT_EQ(rig.Do([&] { rig.shell.Main(); }), 255);
  EXPECT_EQ(rig.console.UserScreenShows(), 1);
  EXPECT_FALSE(rig.console.UserScreenShown());
  EXPECT_EQ(rig.runtime.Farewell(), "^C\nProgram Halted!\nExit Code = 255\n");
}

}  // namespace
}  // namespace pelmorix
