// Any bytes as pelmorix.dat: ReadMenuFile never crashes, never counts more than ten
// items or fewer than none, and every field it fills reads within its capacity;
// writing the table back and reading it again gives the same items.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tests/fuzz/data_file_fuzz.h"
#include "tests/fuzz/menu_files_rig.h"
#include "tests/support/exit_code_of.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  pelmorix::EnterScratchDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pelmorix;
  WriteInput(kMenuFileName, data, size);
  MenuFilesRig rig;
  Runtime& runtime = rig.runtime;
  TextScreen& screen = rig.screen;
  MenuTable& table = rig.table;
  MenuFiles& menu_files = rig.menu_files;
  try {
    // A rewrite that fails stops the program; the scratch directory has room.
    int code = ExitCodeOf([&] {
      menu_files.ReadMenuFile();
      if (table.ItemCount < 0 || table.ItemCount > MenuTable::kMaxItems) std::abort();
      if (runtime.ErrorPending()) std::abort();
      for (int k = 1; k <= table.ItemCount; ++k) {
        const MenuItem& item = table.MenuItems[k];
        if (item.Path.Length() > 64 || item.ExeName.Length() > 12 || item.Parameter.Length() > 17 ||
            item.MenuName.Length() > 15)
          std::abort();
        // The user menu shows the names: any byte is a glyph.
        screen.WriteText(item.MenuName.View());
      }
      MenuTable before = table;
      menu_files.WriteMenuFile();
      menu_files.ReadMenuFile();
      if (table.ItemCount != before.ItemCount) std::abort();
      for (int k = 1; k <= table.ItemCount; ++k)
        if (std::memcmp(&table.MenuItems[k], &before.MenuItems[k], sizeof(MenuItem)) != 0)
          std::abort();
    });
    if (code != kWentOn) std::abort();
  } catch (const ScriptExhausted&) {
  }
  return 0;
}
