// Any bytes as pelmorix.msg: ReadNoteFile either stops with run-time error 100 (a
// file shorter than its header says) or gives 0 to 10 notes; the notes written back
// and read again are the same, byte for byte.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "notepad/note_file.h"
#include "platform/dos/host_drives.h"
#include "platform/dos/host_files.h"
#include "platform/doubles/counting_lock_wait.h"
#include "platform/doubles/scripted_console.h"
#include "platform/program/runtime.h"
#include "platform/video/text_screen.h"
#include "platform/video/video_page.h"
#include "tests/fuzz/data_file_fuzz.h"
#include "tests/support/exit_code_of.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  pelmorix::EnterScratchDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pelmorix;
  WriteInput(MessageFile::kFileName, data, size);
  Runtime runtime;
  ScriptedConsole console(runtime);
  VideoPage page;
  TextScreen screen(page, console, runtime);
  HostDrives drives("");
  HostFiles files(drives, [] { return false; });
  CountingLockWait lock_wait;
  MessageFile notes(files, runtime, screen, lock_wait);
  int read_code = ExitCodeOf([&] { notes.ReadNoteFile(); });
  if (read_code == 100) return 0;
  if (read_code != kWentOn) std::abort();
  if (notes.NoteCount < 0 || notes.NoteCount > MaxNotes) std::abort();
  std::array<Note, MaxNotes + 1> before = notes.NoteTable;
  int8_t count = notes.NoteCount;
  for (int k = 1; k <= count; ++k) {
    const Note& note = before[k];
    // The list and the read window show these fields.
    screen.WriteText(note.Date.View());
    screen.WriteText(note.Time.View());
    screen.WriteText(note.Topic.View());
    screen.WriteText(note.Text.View());
  }
  if (ExitCodeOf([&] {
        notes.WriteNoteFile();
        notes.ReadNoteFile();
      }) != kWentOn)
    std::abort();
  if (notes.NoteCount != count) std::abort();
  for (int k = 1; k <= count; ++k) {
    Note expected = before[k];
    expected.Reserved = 0;
    if (std::memcmp(&notes.NoteTable[k], &expected, sizeof(Note)) != 0) std::abort();
  }
  return 0;
}
