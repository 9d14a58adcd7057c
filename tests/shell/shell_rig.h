#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/doubles/page_text.h"
#include "platform/doubles/scripted_console.h"
#include "platform/memory/heap.h"
#include "platform/program/runtime.h"
#include "platform/video/text_screen.h"
#include "platform/video/video_page.h"
#include "screen/toolkit.h"
#include "shell/menu_actions.h"
#include "shell/shell.h"
#include "tests/support/exit_code_of.h"
#include "tests/support/framed.h"
#include "tests/support/screen_grid.h"
#include "tests/support/screen_rig.h"

namespace pelmorix {

// Records each action and what the screen showed when it ran; the system menu's
// Help Index line still opens the index.
class RecordingActions : public MenuActions {
 public:
  struct Call {
    std::string what;
    int16_t index;
    VideoPage page;
  };
  void UtilityMenuAction(Shell& shell, int16_t index) override { Record(shell, "utility", index); }
  void EditorMenuAction(Shell& shell, int16_t index) override { Record(shell, "editor", index); }
  void SystemMenuAction(Shell& shell, int16_t index) override {
    Record(shell, "system", index);
    MenuActions::SystemMenuAction(shell, index);
  }
  void RunUserMenu(Shell& shell) override { Record(shell, "user menu", -1); }
  void ReadMenuFile(Shell& shell) override {
    Record(shell, "read menu file", static_cast<int16_t>(shell.Tools().Windows().Count));
  }
  std::vector<Call> calls;
  std::function<void(const std::string&)> on_call;

 private:
  void Record(Shell& shell, const std::string& what, int16_t index) {
    calls.push_back({what, index, shell.Tools().Screen().Page()});
    if (on_call) on_call(what);
  }
};

// The shell on the test doubles, as its program builds it.
struct ShellRig : ScreenRig {
  ShellRig() : ScreenRig(16 * VideoPage::kPageSize) {}

  RecordingActions actions;
  Shell shell{toolkit, runtime, actions};

  // Runs the shell until it ends and returns the exit code.
  int Run() {
    try {
      return ExitCodeOf([this] { shell.Main(); });
    } catch (const ScriptExhausted&) {
      ADD_FAILURE() << "the shell waited for a key after the script ran out";
    }
    return kWentOn;
  }
};

// The painted background: light shades in white on black on rows 1 to 24.
inline VideoPage Desktop() {
  VideoPage page;
  for (int row = 1; row <= 24; ++row)
    for (int column = 1; column <= 80; ++column) page.Put(column, row, 0xB0, 0x0F);
  return page;
}

}  // namespace pelmorix
