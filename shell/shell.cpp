#include "shell/shell.h"

#include "platform/video/cp437.h"
#include "platform/video/pc_colours.h"
#include "screen/window_presets.h"
#include "shell/menu_lines.h"

namespace pelmorix {

namespace {

constexpr int kBackgroundCells = 80 * 24;

using namespace pc_colours;

constexpr uint32_t kTitleMs = 4000;
constexpr int16_t kPullDownTop = 3;

}  // namespace

// One pull-down menu: where it ends, its lines and what a line does.
struct Shell::PullDown {
  int16_t width;  // X2 - X1
  int16_t y2;
  std::string_view items;
  void (MenuActions::*action)(Shell&, int16_t);
};

Shell::Shell(Toolkit& toolkit, Runtime& runtime, MenuActions& actions)
    : toolkit_(toolkit), screen_(toolkit.Screen()), runtime_(runtime), actions_(actions) {}

void Shell::Main() {
  // The earlier procedure is kept so that ShellExitHandler can put it back when the program ends.
  saved_exit_proc_ = runtime_.ExitProc();
  runtime_.SetExitProc([this] { ShellExitHandler(); });

  screen_.ClearArea();
  toolkit_.HideCursor();
  // The background comes before the title, so that closing the title window uncovers the finished
  // pattern.
  PaintBackground();
  ShowTitle();

  // The order is that of the bar items 0 to 3. Quit, item 4, has no entry, and MainLoop must not
  // index with it.
  menu_handlers_ = {&Shell::UtilitiesMenu, &Shell::UserMenu, &Shell::EditorMenu,
                    &Shell::SystemMenu};
  toolkit_.HideCursor();
  main_selection_ = 0;
  DrawStatusLine();
  toolkit_.InitBarMenu(main_bar_, {.row = 1,
                                   .start_column = 7,
                                   .foreground = kWhite,
                                   .hot_foreground = kYellow,
                                   .background = kBlue,
                                   .bar_background = kLightGrey,
                                   .items = kMainItems});

  MainLoop();

  screen_.SetForeground(kLightGrey);
  screen_.SetBackground(kBlack);
  screen_.ClearArea();
  toolkit_.ShowCursor();
  runtime_.Halt(0);
}

void Shell::ShellExitHandler() {
  int exit_code = runtime_.ExitCode();
  // A normal end with code 0 prints nothing, and neither does an end by a run-time error.
  if (exit_code != 0 && !runtime_.EndedByRunError()) {
    screen_.WriteText("Program Halted!");
    screen_.NewLine();
    screen_.WriteText("Exit Code = ");
    screen_.WriteNumber(exit_code);
    screen_.NewLine();
  }
  runtime_.SetExitProc(saved_exit_proc_);
}

void Shell::PaintBackground() {
  // One stream from the top-left cell that wraps from row to row; row 25 stays.
  screen_.SetForeground(kWhite);
  screen_.MoveCursor(1, 1);
  for (int k = 0; k < kBackgroundCells; ++k) screen_.WriteChar(glyphs::kLightShade);
}

void Shell::ShowTitle() {
  toolkit_.OpenWindow(TitleWindow({5, 9, 75, 16}));
  toolkit_.WriteCentered(1, "Pelmorix v2.0");
  toolkit_.WriteCentered(6, "Pelmorix v2.0");
  screen_.Pause(kTitleMs);
  toolkit_.CloseWindow();
}

void Shell::DrawStatusLine() {
  // Columns 2 to 79 of row 25: nothing is written at column 80, so nothing scrolls.
  screen_.MoveCursor(2, 25);
  screen_.SetBackground(kLightGrey);
  screen_.SetForeground(kRed);
  screen_.WriteText(" F1");
  screen_.SetForeground(kBlack);
  screen_.WriteText(" = Help");
  screen_.WriteText(" \xBA ");
  // The 52 blanks fit the line to its width: 3 + 7 + 3 + 52 + 2 + 3 + 8 is 78 cells, columns 2 to
  // 79.
  screen_.WriteText(std::string(52, ' '));
  screen_.WriteText("\xBA ");
  screen_.SetForeground(kRed);
  screen_.WriteText("Esc");
  screen_.SetForeground(kBlack);
  screen_.WriteText(" = exit ");
}

void Shell::MainLoop() {
  while (main_selection_ >= 0 && main_selection_ <= 3) {
    main_selection_ = toolkit_.RunBarMenu(main_bar_, main_selection_, this);
    if (main_selection_ >= 0 && main_selection_ <= 3) {
      // The chosen item stays highlighted while its menu runs.
      toolkit_.HighlightItem(main_bar_, main_selection_);
      (this->*menu_handlers_[main_selection_])();
    } else if (main_selection_ == kMenuEscape) {
      main_selection_ = ConfirmQuit();
    } else if (main_selection_ == kMenuHelp) {
      HelpScreen();
      main_selection_ = 0;
    }
  }
}

int16_t Shell::ConfirmQuit() {
  toolkit_.ShowCursor();
  toolkit_.OpenWindow(NoticeBar({20, 10, 60, 10}, " Are you sure you want to quit? (Y/N) "));
  uint8_t key = UpperCase(screen_.ReadKeyboard());
  toolkit_.HideCursor();
  toolkit_.CloseWindow();
  // A key other than Y or y counts as no.
  return key == 'Y' ? -1 : 0;
}

void Shell::HelpScreen() {
  toolkit_.OpenWindow(AlertWindow({30, 16, 75, 20}));
  toolkit_.WriteCentered(1, "H E L P");
  toolkit_.WriteCentered(2, "\xCD\xCD\xCD\xCD\xCD\xCD\xCD");
  toolkit_.WriteCentered(3, "Use cursor keys and enter or select by initial");
  toolkit_.WriteCentered(4, "Use the Help Index");
  toolkit_.ShowCursor();
  toolkit_.WriteCentered(5, "Press any key to continue...");
  screen_.ReadKeyboard();
  toolkit_.HideCursor();
  toolkit_.CloseWindow();
}

void Shell::UserScreen() {
  if (screen_.ShowUserScreen()) return;
  toolkit_.OpenWindow(
      NoticeBar({17, 10, 64, 10}, "  The user screen is not kept on this terminal."));
  toolkit_.WaitWholeKey();
  toolkit_.CloseWindow();
}

bool Shell::TakeMenuKey(uint8_t key) {
  if (key != keys::kAltF5) return false;
  UserScreen();
  return true;
}

void Shell::UserMenu() {
  actions_.RunUserMenu(*this);
}

void Shell::UtilitiesMenu() {
  static constexpr PullDown kMenu{14, 12, kUtilityItems, &MenuActions::UtilityMenuAction};
  RunPullDown(kMenu);
}

void Shell::EditorMenu() {
  static constexpr PullDown kMenu{17, 7, kEditorItems, &MenuActions::EditorMenuAction};
  // The editor functions work on the file's contents as loaded here; a file that
  // cannot be read leaves the list empty and the menu goes on.
  actions_.ReadMenuFile(*this);
  RunPullDown(kMenu);
}

void Shell::SystemMenu() {
  static constexpr PullDown kMenu{14, 7, kSystemItems, &MenuActions::SystemMenuAction};
  RunPullDown(kMenu);
}

void Shell::RunPullDown(const PullDown& menu) {
  int16_t x1 = static_cast<int16_t>(ItemColumn(main_bar_, main_selection_) + 1);
  int16_t x2 = static_cast<int16_t>(x1 + menu.width);
  // The shadow is drawn before the window opens, so the window's copy holds it.
  screen_.SetForeground(kLightGrey);
  screen_.SetBackground(kBlack);
  DrawShadow(x1, x2, menu.y2);
  toolkit_.OpenWindow(PullDownWindow({x1, kPullDownTop, x2, menu.y2}, menu.items));
  int16_t choice = 0;
  do {
    choice = toolkit_.ChooseLine(choice, this);
    if (choice == kMenuHelp) {
      HelpScreen();
      choice = 0;
    } else if (choice >= 0) {
      (actions_.*menu.action)(*this, choice);
    }
  } while (choice != kMenuEscape);
  toolkit_.CloseWindow();
  // White on black light shades are the background pattern again.
  screen_.SetForeground(kWhite);
  DrawShadow(x1, x2, menu.y2);
}

void Shell::DrawShadow(int16_t x1, int16_t x2, int16_t y2) {
  int16_t bottom = static_cast<int16_t>(y2 + 2);
  int16_t right = static_cast<int16_t>(x2 + 2);
  screen_.MoveCursor(x1, bottom);
  for (int column = x1; column <= right; ++column) screen_.WriteChar(glyphs::kLightShade);
  for (int row = kPullDownTop; row <= bottom; ++row) {
    screen_.MoveCursor(right, row);
    screen_.WriteChar(glyphs::kLightShade);
  }
}

}  // namespace pelmorix
