#pragma once

#include "shell/menu_file.h"
#include "shell/shell.h"
#include "shell/shell_services.h"

namespace pelmorix {

// The pull-down under the bar's UserMenu item: the operator's own programs, up to
// ten, each run through LaunchMenuItem.
class UserMenu {
 public:
  explicit UserMenu(const ShellServices& services)
      : launcher_(services.launcher), table_(services.menu), menu_files_(services.menu_files) {}

  // Loads pelmorix.dat, then runs the menu until Esc; with no items only a notice.
  void RunUserMenu(Shell& shell);
  // Writes the defined items over the numbers in the open menu window.
  void ShowUserMenuItems(Toolkit& toolkit);

 private:
  Launcher& launcher_;
  MenuTable& table_;
  MenuFiles& menu_files_;
};

}  // namespace pelmorix
