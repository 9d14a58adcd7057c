#pragma once

#include <cstdint>

namespace pelmorix {

class Shell;

// What the lines of the pull-down menus and the UserMenu entry of the bar do. Each
// action returns to the menu that called it, which stays open. These defaults do
// nothing, but for the system menu's Help Index line; the launcher and the user
// menu replace them.
class MenuActions {
 public:
  virtual ~MenuActions() = default;
  // Each takes the index of a line of its menu, named in menu_lines.h.
  // The utilities menu: one Wildcat utility each.
  virtual void UtilityMenuAction(Shell& shell, int16_t index);
  // The editor menu: add, edit, list menu items, define, use editor.
  virtual void EditorMenuAction(Shell& shell, int16_t index);
  // The system menu: DOS shell, notepad, help index, date and time, events.
  virtual void SystemMenuAction(Shell& shell, int16_t index);
  // The user-defined menu under the bar's second item.
  virtual void RunUserMenu(Shell& shell);
  // Loads the menu item file; the editor menu does so each time it opens.
  virtual void ReadMenuFile(Shell& shell);
};

}  // namespace pelmorix
