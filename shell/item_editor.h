#pragma once

#include <cstdint>

#include "screen/toolkit.h"
#include "shell/menu_file.h"
#include "shell/shell_services.h"

namespace pelmorix {

// The menu item editor: appending an item, listing them all, and changing the
// fields of one, question by question. All work on the table and pelmorix.dat.
class ItemEditor {
 public:
  ItemEditor(Toolkit& toolkit, const ShellServices& services)
      : toolkit_(toolkit),
        services_(services),
        table_(services.menu),
        menu_files_(services.menu_files) {}

  // Asks for the four fields of a new item and writes the whole file; with ten
  // items it shows nothing.
  void AddMenuItem();
  // The items in a table until a key is pressed.
  void ListMenuItems();
  // Asks for an item number, then whether to change each field; each change is
  // written to that record in place before the next question.
  void EditMenuItem();
  // The two error lines in the current window, a pause, and the end of the
  // program with exit code 1.
  [[noreturn]] void InvalidRecordExit();

 private:
  Toolkit& toolkit_;
  ShellServices services_;
  MenuTable& table_;
  MenuFiles& menu_files_;
};

}  // namespace pelmorix
