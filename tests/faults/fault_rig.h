#pragma once

#include <sys/mount.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "notepad/note_file.h"
#include "platform/doubles/page_text.h"
#include "platform/doubles/scripted_console.h"
#include "platform/memory/stack_heap.h"
#include "platform/video/text_screen.h"
#include "platform/video/video_page.h"
#include "screen/lock_wait_notice.h"
#include "screen/toolkit.h"
#include "shell/menu_file.h"
#include "tests/shell/engine_rig.h"
#include "tests/support/exit_code_of.h"

namespace pelmorix {

inline constexpr std::size_t kFaultImage = 40000;

// The engine rig with the three data files' readers and writers on the same
// fault-injecting files, the image prepared (in EMS or to the swap file), and the
// run-time stop's line kept.
struct FaultRig {
  explicit FaultRig(bool in_ems) {
    engine.engine.Start(nullptr);
    engine.state.PreferEms = in_ems;
    runtime.SetLineWriter([this](std::string_view line) { lines.emplace_back(line); });
  }

  // Prepares the swap space; the EMS pages left free before it.
  bool Prepare() {
    free_pages_before = engine.FreeEmsPages();
    return engine.engine.PrepareSwap(engine.End(kFaultImage), "SWAP.$$$");
  }
  // The swap space was given back: no swap file and every EMS page free.
  bool SwapReleased() {
    return !engine.dir.Exists("SWAP.$$$") && engine.FreeEmsPages() == free_pages_before &&
           !engine.state.HeldInEms && !engine.state.HeldInFile;
  }
  // Runs the step; the exit code when the program ended, kWentOn (-1) when it went
  // on.
  int Ended(const std::function<void()>& step) { return ExitCodeOf(step); }

  EngineRig engine;
  Runtime& runtime = engine.runtime;
  FaultyFiles& files = engine.files;
  VideoPage page;
  ScriptedConsole console{runtime};
  TextScreen screen{page, console, runtime};
  std::vector<std::byte> heap_memory = std::vector<std::byte>(4 * VideoPage::kPageSize);
  StackHeap heap{heap_memory.data(), heap_memory.size()};
  Toolkit toolkit{screen, heap, runtime};
  MenuTable table;
  EditorSetting editor;
  LockWaitNotice lock_wait{toolkit, nullptr};
  MenuFiles menu_files{files, runtime, toolkit, table, editor, lock_wait};
  MessageFile notes{files, runtime, screen, lock_wait};
  std::vector<std::string> lines;
  uint16_t free_pages_before = 0;
};

// A small tmpfs mounted over a directory for the life of the object, unmounted
// (lazily, should a file still be open) whatever the test's outcome.
class SmallDisk {
 public:
  SmallDisk(const std::string& dir, const char* options) : dir_(dir) {
    mounted_ = mount("tmpfs", dir.c_str(), "tmpfs", 0, options) == 0;
    // The directory's own inode is under the mount now: enter the mount.
    if (mounted_) std::filesystem::current_path(dir);
  }
  ~SmallDisk() {
    if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool Mounted() const { return mounted_; }
  // Makes the mount read-only, or writable again.
  bool SetReadOnly(bool read_only) {
    unsigned long flags = MS_REMOUNT | (read_only ? MS_RDONLY : 0);
    return mount("tmpfs", dir_.c_str(), "tmpfs", flags, nullptr) == 0;
  }

 private:
  std::string dir_;
  bool mounted_ = false;
};

// Menu items, an editor setting and notes to put in the files.
inline MenuItem FaultItem(int k) {
  MenuItem item;
  item.Path.Assign("C:\\BBS\\P" + std::to_string(k));
  item.ExeName.Assign("PROG" + std::to_string(k) + ".EXE");
  item.MenuName.Assign("Program " + std::to_string(k));
  return item;
}

inline Note FaultNote(int k) {
  Note note;
  note.Text.Assign("Note number " + std::to_string(k));
  note.Date.Assign("Monday 01/05/04");
  note.Topic.Assign("Topic " + std::to_string(k));
  note.Time.Assign(" 9:05am");
  return note;
}

// Fills the table and the notes with that many entries.
inline void FillTables(FaultRig& rig, int items, int notes) {
  for (int k = 1; k <= items; ++k) rig.table.MenuItems[k] = FaultItem(k);
  rig.table.ItemCount = static_cast<int8_t>(items);
  rig.editor.EditorPath.Assign("C:\\EDIT");
  rig.editor.EditorExe.Assign("ED.EXE");
  for (int k = 1; k <= notes; ++k) rig.notes.NoteTable[k] = FaultNote(k);
  rig.notes.NoteCount = static_cast<int8_t>(notes);
}

}  // namespace pelmorix
