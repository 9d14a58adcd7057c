#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "notepad/note_file.h"
#include "platform/dos/clock.h"
#include "platform/dos/dos_files.h"
#include "platform/process/shell_presence.h"
#include "platform/program/runtime.h"
#include "platform/video/video_page.h"
#include "screen/lock_wait_notice.h"
#include "screen/toolkit.h"

namespace pelmorix {

// The notepad: its start-up guard, painted background and five-item menu, and the
// note operations (read and list, enter, delete all). It draws through the
// toolkit, whose start-up has run when the toolkit was built.
class Notepad {
 public:
  static constexpr std::string_view kSwapFileName = "SWAP.$$$";
  static constexpr std::string_view kRefusal = "Scriblet.Exe will not run outside of Pelmorix!";
  static constexpr std::string_view kFarewell = "Heading back to Pelmorix!";
  static constexpr std::string_view kTitleLine =
      " Scriblet Version 1.0                          Notes for the Pelmorix operator ";
  static constexpr std::string_view kBottomLine =
      "        Read or List the notes, Enter a new one, Delete them all, or Quit      ";
  static_assert(kTitleLine.size() == 79 && kBottomLine.size() == 79);
  // Room for a screen copy in every slot of the window stack; the notepad itself
  // has at most three windows open at once (menu, note list, note or help).
  static constexpr std::size_t kHeapBytes = 10 * VideoPage::kPageSize;

  // The lock wait shows and ends a change's wait for another node's lock.
  Notepad(Toolkit& toolkit, Runtime& runtime, DosFiles& files, Clock& clock, ShellPresence& shell,
          LockWaitNotice& lock_wait);
  Notepad(const Notepad&) = delete;
  Notepad& operator=(const Notepad&) = delete;

  // From installing the exit handler to the end of the program: the guard, the
  // background and the menu. Never returns.
  [[noreturn]] void Main();

  [[noreturn]] void NotepadMenu();
  void RunMenuChoice(int16_t choice);
  void NotepadHelp();

  // The note operations.
  void NoteListMenu();
  void ListTopics();
  void ShowNote(int16_t line);
  void AddNote();
  void DeleteNotes();

  MessageFile& Messages() { return messages_; }

 private:
  void NotepadExitHandler();
  bool StartedByShell();
  [[noreturn]] void Refuse();
  void PaintBackground();

  Toolkit& toolkit_;
  TextScreen& screen_;
  Runtime& runtime_;
  DosFiles& files_;
  Clock& clock_;
  ShellPresence& shell_;
  LockWaitNotice& lock_wait_;
  MessageFile messages_;
  // The item the menu bar stands on; the note list shares it.
  int16_t menu_choice_ = 0;
  Runtime::ExitProcedure saved_exit_proc_;
};

}  // namespace pelmorix
