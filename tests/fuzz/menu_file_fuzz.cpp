// Any bytes as pelmorix.dat: ReadMenuFile never crashes, never counts more than ten
// items or fewer than none, and every field it fills reads within its capacity;
// writing the table back and reading it again gives the same items.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/heap.h"
#include "platform/host_drives.h"
#include "platform/host_files.h"
#include "platform/runtime.h"
#include "platform/scripted_console.h"
#include "platform/text_screen.h"
#include "platform/video_page.h"
#include "screen/toolkit.h"
#include "shell/menu_file.h"
#include "tests/fuzz/data_file_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  pelmorix::EnterScratchDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pelmorix;
  WriteInput(kMenuFileName, data, size);
  Runtime runtime;
  ScriptedConsole console(runtime);
  VideoPage page;
  TextScreen screen(page, console, runtime);
  std::vector<std::byte> heap_memory(4 * VideoPage::kPageSize);
  StackHeap heap(heap_memory.data(), heap_memory.size());
  Toolkit toolkit(screen, heap, runtime);
  HostDrives drives("");
  HostFiles files(drives, [] { return false; });
  MenuTable table;
  EditorSetting editor;
  MenuFiles menu_files(files, runtime, toolkit, table, editor);
  try {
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
  } catch (const ScriptExhausted&) {
  } catch (const ProgramEnded&) {
    // A rewrite that fails stops the program; the scratch directory has room.
    std::abort();
  }
  return 0;
}
