#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "notepad/notepad.h"
#include "platform/dos/host_drives.h"
#include "platform/dos/host_files.h"
#include "platform/doubles/faulty_files.h"
#include "platform/doubles/page_text.h"
#include "platform/doubles/scripted_console.h"
#include "platform/doubles/virtual_clock.h"
#include "platform/memory/heap.h"
#include "platform/process/shell_presence.h"
#include "platform/program/runtime.h"
#include "platform/terminal/key_decoder.h"
#include "platform/video/text_screen.h"
#include "platform/video/video_page.h"
#include "screen/lock_wait_notice.h"
#include "screen/toolkit.h"
#include "tests/support/exit_code_of.h"
#include "tests/support/framed.h"
#include "tests/support/screen_grid.h"
#include "tests/support/screen_rig.h"
#include "tests/support/temp_dir.h"

namespace pelmorix {

using Lines = std::vector<std::string>;

// The guard's view of the shell, as the test sets it.
class FakeShell : public ShellPresence {
 public:
  bool ShellRunning() override { return running; }
  bool running = true;
};

// A Monday: "Monday 01/05/04", 15 characters; 9:05:07 in the morning.
inline DosDateTime AMonday() {
  return DosDateTime{2004, 1, 5, 1, 9, 5, 7, 0};
}

// The notepad on the test doubles, with real files in a directory of its own (or
// the one given), which is current while the rig lives. The shell counts as
// running unless a test says otherwise.
struct NotepadRig : ScreenRig {
  explicit NotepadRig(const std::string& work_dir = {})
      : ScreenRig(Notepad::kHeapBytes),
        work(work_dir.empty() ? dir.Path() : work_dir),
        cwd_set((std::filesystem::current_path(work), true)) {
    clock.Set(AMonday());
  }

  TempDir dir;
  std::string work;
  bool cwd_set;
  HostDrives drives{""};
  HostFiles host_files{drives, [] { return false; }};
  FaultyFiles files{host_files};
  VirtualClock clock;
  FakeShell shell;
  LockWaitNotice lock_wait{toolkit, nullptr};
  Notepad notepad{toolkit, runtime, files, clock, shell, lock_wait};

  // Keys: a character, or 0 and a scan code for an extended key.
  NotepadRig& Keys(std::initializer_list<KeyStroke> keys) {
    for (const KeyStroke& key : keys)
      if (key.ch == 0)
        console.Extended(key.scan);
      else
        console.Key(key.ch);
    return *this;
  }

  // Runs the notepad until it ends and gives the exit code; nullopt when it was
  // still waiting for a key as the script ran out.
  std::optional<int> Run() {
    try {
      int code = ExitCodeOf([this] { notepad.Main(); });
      if (code != kWentOn) return code;
    } catch (const ScriptExhausted&) {
    }
    return std::nullopt;
  }
  std::string File(const std::string& name = "pelmorix.msg") const { return Read(name); }
  std::string Read(const std::string& name) const {
    std::ifstream in(work + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(work + "/" + name, std::ios::binary) << bytes;
  }
};

// A 312-byte note record laid out by hand: reserved byte, then text, date, topic
// and time as length-prefixed fields at offsets 1, 257, 275 and 301.
inline std::string NoteRecord(const std::string& text, const std::string& date,
                              const std::string& topic, const std::string& time) {
  std::string record(312, '\0');
  auto put = [&record](std::size_t offset, const std::string& value) {
    record[offset] = static_cast<char>(value.size());
    record.replace(offset + 1, value.size(), value);
  };
  put(1, text);
  put(257, date);
  put(275, topic);
  put(301, time);
  return record;
}

// A header record with the count's two bytes as given.
inline std::string HeaderRecord(uint8_t count_low, uint8_t count_high = 0) {
  std::string record(312, '\0');
  record[1] = static_cast<char>(count_low);
  record[2] = static_cast<char>(count_high);
  return record;
}

// A message file of n notes, note k with the topic "Topic k" and text "Text k".
inline std::string MessageFileOf(int n) {
  std::string bytes = HeaderRecord(static_cast<uint8_t>(n));
  for (int k = 1; k <= n; ++k)
    bytes += NoteRecord("Text " + std::to_string(k), "Monday 01/05/04",
                        "Topic " + std::to_string(k), "09:05:07");
  return bytes;
}

// What the screen shows at a key wait, in words: the top window, or the bar of
// the main menu or of the note list on its line.
inline std::string Showing(const VideoPage& page) {
  if (page.Char(39, 15) == 0xC9 && page.Attr(39, 15) == 0x47) return "help";
  if (page.Char(4, 8) == 0xC9) return "note";
  if (page.Char(9, 9) == 0xC9 && page.Char(9, 5) != 0xC9) return "delete";
  if (page.Char(9, 5) == 0xC9) return "new note";
  if (page.Char(9, 7) == 0xDA) {
    for (int line = 0; line <= 10; ++line)
      if ((page.Attr(11, 8 + line) & 0x70) == 0x20) return "list line " + std::to_string(line + 1);
    return "list, no bar";
  }
  constexpr const char* kItems[] = {"Read", "Enter", "List", "Delete", "Quit"};
  for (int item = 0; item <= 4; ++item)
    if ((page.Attr(32, 12 + item) & 0x70) == 0x20) return std::string("menu on ") + kItems[item];
  return "?";
}

}  // namespace pelmorix
