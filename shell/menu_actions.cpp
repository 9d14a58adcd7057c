#include "shell/menu_actions.h"

#include "shell/menu_lines.h"
#include "shell/shell.h"

namespace pelmorix {

void MenuActions::UtilityMenuAction(Shell&, int16_t) {}
void MenuActions::EditorMenuAction(Shell&, int16_t) {}
void MenuActions::SystemMenuAction(Shell& shell, int16_t index) {
  if (index == system_line::kHelpIndex) shell.HelpIndex();
}
void MenuActions::RunUserMenu(Shell&) {}
void MenuActions::ReadMenuFile(Shell&) {}

}  // namespace pelmorix
