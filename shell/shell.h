#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/program/runtime.h"
#include "screen/toolkit.h"
#include "shell/menu_actions.h"

namespace pelmorix {

// The shell's main body and its menus: background, title, status line, the main
// bar and its loop, the pull-down menus, the help window and the help pages. It
// draws through the toolkit, whose start-up has run when the toolkit was built.
// On the bar and in every pull-down it takes Alt-F5 itself: the user screen.
class Shell final : public MenuSideKeys {
 public:
  static constexpr std::string_view kMainItems = "{W}c-Utils|{U}serMenu|{E}ditor|{S}ystem|{Q}uit";
  static constexpr int16_t kQuitItem = 4;

  Shell(Toolkit& toolkit, Runtime& runtime, MenuActions& actions);
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  // From installing the exit handler to the end with exit code 0 after Quit. Runs
  // after the toolkit's and the engine's start-up; never returns.
  [[noreturn]] void Main();

  // -1 when the operator answers Y, else 0.
  int16_t ConfirmQuit();
  // The short help window, until a key is pressed.
  void HelpScreen();
  // The terminal's main screen as the last program left it, until a key is
  // pressed; where the terminal keeps none, a notice that says so, as long.
  void UserScreen();
  // Alt-F5 from the bar or a pull-down: the user screen.
  bool TakeMenuKey(uint8_t key) override;

  // The pull-down menus under the bar items 0, 2 and 3, until Esc.
  void UtilitiesMenu();
  void EditorMenu();
  void SystemMenu();

  // The help index and its pages (topics 0 to 4; any other shows nothing).
  void HelpIndex();
  void ShowHelpPage(int16_t topic);

  Toolkit& Tools() { return toolkit_; }
  const BarMenu& MainBar() const { return main_bar_; }

 private:
  using Handler = void (Shell::*)();
  struct PullDown;

  void ShellExitHandler();
  void PaintBackground();
  void ShowTitle();
  void DrawStatusLine();
  void MainLoop();
  void UserMenu();
  void RunPullDown(const PullDown& menu);
  void DrawShadow(int16_t x1, int16_t x2, int16_t y2);

  Toolkit& toolkit_;
  TextScreen& screen_;
  Runtime& runtime_;
  MenuActions& actions_;
  BarMenu main_bar_;
  int16_t main_selection_ = 0;
  std::array<Handler, 4> menu_handlers_{};
  Runtime::ExitProcedure saved_exit_proc_;
};

}  // namespace pelmorix
