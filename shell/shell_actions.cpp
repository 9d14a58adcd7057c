#include "shell/shell_actions.h"

#include "shell/menu_lines.h"
#include "shell/utility_actions.h"

namespace pelmorix {

ShellActions::ShellActions(Toolkit& toolkit, const ShellServices& services, Clock& clock,
                           std::function<DosVersion()> dos_version, NotepadPlaces notepad,
                           RunsSelf runs_self)
    : services_(services),
      item_editor_(toolkit, services),
      external_editor_(toolkit, services),
      user_menu_(services),
      system_actions_(services, clock, std::move(dos_version), std::move(notepad),
                      std::move(runs_self)) {}

void ShellActions::UtilityMenuAction(Shell& shell, int16_t index) {
  // The qualified name is needed: without it the call would find this member function instead of
  // the free one.
  pelmorix::UtilityMenuAction(shell.Tools(), services_.launcher, index);
}

void ShellActions::EditorMenuAction(Shell&, int16_t index) {
  switch (index) {
    case editor_line::kAddMenuItems:
      item_editor_.AddMenuItem();
      break;
    case editor_line::kEditMenuItems:
      item_editor_.EditMenuItem();
      break;
    case editor_line::kListMenuItems:
      item_editor_.ListMenuItems();
      break;
    case editor_line::kDefineEditor:
      external_editor_.DefineEditor();
      break;
    case editor_line::kUseEditor:
      external_editor_.UseEditor();
      break;
    default:
      break;
  }
}

void ShellActions::SystemMenuAction(Shell& shell, int16_t index) {
  system_actions_.SystemMenuAction(shell, index);
}

void ShellActions::RunUserMenu(Shell& shell) {
  user_menu_.RunUserMenu(shell);
}

void ShellActions::ReadMenuFile(Shell&) {
  // This fills the table that the item editor also reaches through its services.
  services_.menu_files.ReadMenuFile();
}

}  // namespace pelmorix
