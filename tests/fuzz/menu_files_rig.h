#pragma once

#include <cstddef>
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

namespace pelmorix {

// The shell's menu and editor files on the real file services of the scratch
// directory, with the screen on the test doubles.
struct MenuFilesRig {
  Runtime runtime;
  ScriptedConsole console{runtime};
  VideoPage page;
  TextScreen screen{page, console, runtime};
  std::vector<std::byte> heap_memory = std::vector<std::byte>(4 * VideoPage::kPageSize);
  StackHeap heap{heap_memory.data(), heap_memory.size()};
  Toolkit toolkit{screen, heap, runtime};
  HostDrives drives{""};
  HostFiles files{drives, [] { return false; }};
  MenuTable table;
  EditorSetting editor;
  MenuFiles menu_files{files, runtime, toolkit, table, editor};
};

}  // namespace pelmorix
