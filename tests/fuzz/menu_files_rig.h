#pragma once

#include <cstddef>
#include <vector>

#include "platform/dos/host_drives.h"
#include "platform/dos/host_files.h"
#include "platform/doubles/scripted_console.h"
#include "platform/memory/heap.h"
#include "platform/program/runtime.h"
#include "platform/video/text_screen.h"
#include "platform/video/video_page.h"
#include "screen/toolkit.h"
#include "shell/menu_file.h"
#include "tests/support/screen_rig.h"

namespace pelmorix {

// The shell's menu and editor files on the real file services of the scratch
// directory, with the screen on the test doubles.
struct MenuFilesRig : ScreenRig {
  MenuFilesRig() : ScreenRig(4 * VideoPage::kPageSize) {}

  HostDrives drives{""};
  HostFiles files{drives, [] { return false; }};
  MenuTable table;
  EditorSetting editor;
  LockWaitNotice lock_wait{toolkit, nullptr};
  MenuFiles menu_files{files, runtime, toolkit, table, editor, lock_wait};
};

}  // namespace pelmorix
