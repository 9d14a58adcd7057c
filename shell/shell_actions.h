#pragma once

#include <cstdint>
#include <functional>

#include "platform/dos/clock.h"
#include "platform/dos/dos_version.h"
#include "screen/toolkit.h"
#include "shell/external_editor.h"
#include "shell/item_editor.h"
#include "shell/menu_actions.h"
#include "shell/shell_services.h"
#include "shell/system_actions.h"
#include "shell/user_menu.h"

namespace pelmorix {

// The real actions behind the shell's menus: the BBS utilities, the system
// actions, the menu item editor, the external editor and the user-defined menu.
class ShellActions : public MenuActions {
 public:
  // dos_version is DOS function 30h; main gives the host's, the places of the
  // notepad and the check that a command shell is not the shell itself.
  ShellActions(Toolkit& toolkit, const ShellServices& services, Clock& clock,
               std::function<DosVersion()> dos_version, NotepadPlaces notepad = {},
               RunsSelf runs_self = {});

  void UtilityMenuAction(Shell& shell, int16_t index) override;
  // Any index but the editor menu's lines does nothing.
  void EditorMenuAction(Shell& shell, int16_t index) override;
  void SystemMenuAction(Shell& shell, int16_t index) override;
  void RunUserMenu(Shell& shell) override;
  void ReadMenuFile(Shell& shell) override;

 private:
  ShellServices services_;
  ItemEditor item_editor_;
  ExternalEditor external_editor_;
  UserMenu user_menu_;
  SystemActions system_actions_;
};

}  // namespace pelmorix
