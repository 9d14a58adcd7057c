#include "shell/user_menu.h"

#include <string>

#include "platform/video/cp437.h"
#include "platform/video/pc_colours.h"
#include "screen/window_presets.h"

namespace pelmorix {

namespace {

using namespace pc_colours;

constexpr uint32_t kNoItemsMs = 1500;
constexpr int16_t kTop = 3, kBottom = 12, kWidth = 20;
constexpr int16_t kUserMenuItem = 1;

// Every line can be chosen, also those without an item: they keep their number.
constexpr std::string_view kMenuText = " {1}| {2}| {3}| {4}| {5}| {6}| {7}| {8}| {9}|{10}";

// The shadow of the menu window: the row two below it, from its left column to two
// right of it, then the column two right of it from row 3 down to that row.
void DrawShadow(TextScreen& screen, int16_t x1, int16_t x2) {
  int16_t bottom = kBottom + 2;
  int16_t right = static_cast<int16_t>(x2 + 2);
  screen.MoveCursor(x1, bottom);
  for (int column = x1; column < right; ++column) screen.WriteChar(glyphs::kLightShade);
  for (int row = kTop; row <= bottom; ++row) {
    screen.MoveCursor(right, row);
    screen.WriteChar(glyphs::kLightShade);
  }
}

}  // namespace

void UserMenu::RunUserMenu(Shell& shell) {
  Toolkit& toolkit = shell.Tools();
  TextScreen& screen = toolkit.Screen();
  menu_files_.ReadMenuFile();
  if (table_.ItemCount <= 0) {
    toolkit.OpenWindow(
        NoticeBar({15, 10, 65, 10}, "   Use the Add Record option generate new menu."));
    screen.Pause(kNoItemsMs);
    toolkit.CloseWindow();
    return;
  }
  int16_t x1 = static_cast<int16_t>(ItemColumn(shell.MainBar(), kUserMenuItem) + 1);
  int16_t x2 = static_cast<int16_t>(x1 + kWidth - 1);
  // Drawn before the window opens, so that the window's copy holds it.
  screen.SetForeground(kLightGrey);
  screen.SetBackground(kBlack);
  DrawShadow(screen, x1, x2);
  toolkit.OpenWindow(PullDownWindow({x1, kTop, x2, kBottom}, kMenuText));
  ShowUserMenuItems(toolkit);

  int16_t highlighted = 0;
  for (;;) {
    int16_t result = toolkit.ChooseLine(highlighted, &shell);
    if (result == kMenuEscape) break;
    if (result == kMenuHelp) {
      shell.HelpScreen();
      highlighted = 0;
    } else if (result >= 0 && result <= MenuTable::kMaxItems - 1) {
      launcher_.LaunchMenuItem(result);
      highlighted = result;
    }
  }
  toolkit.CloseWindow();
  // White on black light shades are the desktop pattern again.
  screen.SetForeground(kWhite);
  DrawShadow(screen, x1, x2);
}

void UserMenu::ShowUserMenuItems(Toolkit& toolkit) {
  for (int k = 1; k <= table_.ItemCount && k <= MenuTable::kMaxItems; ++k) {
    // Plain text in the window's colours: marks and bars in a name show as typed.
    std::string line = std::to_string(k) + " " +
                       FitText(table_.MenuItems[static_cast<std::size_t>(k)].MenuName.View(), 15);
    toolkit.WriteCentered(static_cast<int16_t>(k), line);
  }
}

}  // namespace pelmorix
