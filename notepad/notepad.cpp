#include "notepad/notepad.h"

#include "platform/video/cp437.h"
#include "platform/video/pc_colours.h"
#include "screen/file_exists.h"
#include "screen/window_presets.h"

namespace pelmorix {

using namespace pc_colours;

namespace {

// 1920 cells, which is rows 1 to 24 in full.
constexpr int kBackgroundCells = 80 * 24;
constexpr uint32_t kRefusalMs = 3000;

// The menu window: two header lines, then the five items.
constexpr std::string_view kMenuText =
    "   Note Pad Menu|       \xCD\xCD\xCD\xCD\xCD| {R}ead| {E}nter| {L}ist| {D}elete| {Q}uit";
// Positions in kMenuText counted from 0 after its two header lines; reordering the items there
// means renumbering here.
constexpr int16_t kRead = 0, kEnter = 1, kList = 2, kDelete = 3, kQuit = 4;

}  // namespace

Notepad::Notepad(Toolkit& toolkit, Runtime& runtime, DosFiles& files, Clock& clock,
                 ShellPresence& shell, LockWaitNotice& lock_wait)
    : toolkit_(toolkit),
      screen_(toolkit.Screen()),
      runtime_(runtime),
      files_(files),
      clock_(clock),
      shell_(shell),
      lock_wait_(lock_wait),
      messages_(files, runtime, toolkit.Screen(), lock_wait) {}

void Notepad::Main() {
  // The earlier procedure is saved before it is replaced, since NotepadExitHandler puts it back.
  saved_exit_proc_ = runtime_.ExitProc();
  runtime_.SetExitProc([this] { NotepadExitHandler(); });
  if (!StartedByShell()) Refuse();
  PaintBackground();
  NotepadMenu();
}

bool Notepad::StartedByShell() {
  // Either sign is enough, and the shell is asked only when the swap file is not found.
  return FileExists(files_, kSwapFileName) || shell_.ShellRunning();
}

void Notepad::Refuse() {
  // In the attribute found at start-up. The line is kept for the terminal's main
  // screen, where it stays readable once the program has ended.
  screen_.ClearArea();
  runtime_.KeepOnExit(true);
  screen_.WriteText(kRefusal);
  screen_.NewLine();
  screen_.Pause(kRefusalMs);
  runtime_.Halt(0);
}

void Notepad::NotepadExitHandler() {
  // The exit code tells the endings apart: Quit halts with 1 and gets the farewell, a refusal
  // halts with 0 and does not.
  if (runtime_.ExitCode() != 0 && !runtime_.EndedByRunError()) {
    screen_.WriteText(kFarewell);
    screen_.NewLine();
  }
  runtime_.SetExitProc(saved_exit_proc_);
}

void Notepad::PaintBackground() {
  screen_.SetBackground(kBlack);
  screen_.ClearArea();
  // One stream from the top-left cell that wraps from row to row; row 25 stays.
  screen_.SetForeground(kWhite);
  screen_.SetBackground(kLightGrey);
  for (int k = 0; k < kBackgroundCells; ++k) screen_.WriteChar(glyphs::kLightShade);
  screen_.MoveCursor(1, 2);
  screen_.SetBackground(kBlue);
  screen_.WriteText(kTitleLine);
  toolkit_.DrawFrame(1, 1, 80, 3, 2);
  screen_.MoveCursor(1, 23);
  screen_.WriteText(kBottomLine);
  toolkit_.DrawFrame(1, 22, 80, 24, 2);
}

void Notepad::NotepadMenu() {
  messages_.ReadNoteFile();
  toolkit_.HideCursor();
  // Two header lines, the menu's title and a blank, above the choices.
  WindowSetup menu = ChoiceWindow({30, 10, 50, 16}, kMenuText);
  menu.header_lines = 2;
  toolkit_.OpenWindow(menu);
  menu_choice_ = 0;
  // Esc gives -1, from which the next round starts on Read.
  for (;;) {
    menu_choice_ = toolkit_.ChooseLine(menu_choice_);
    if (menu_choice_ == kMenuHelp) {
      NotepadHelp();
      menu_choice_ = 0;
    } else if (menu_choice_ >= 0) {
      RunMenuChoice(menu_choice_);
    }
  }
}

void Notepad::RunMenuChoice(int16_t choice) {
  switch (choice) {
    case kRead:
    case kList:
      NoteListMenu();
      break;
    case kEnter:
      AddNote();
      break;
    case kDelete:
      DeleteNotes();
      break;
    case kQuit:
      // The screen ends blank on black, with the farewell on its first line.
      toolkit_.CloseWindow();
      screen_.SetBackground(kBlack);
      screen_.ClearArea();
      runtime_.Halt(1);
    default:
      break;
  }
}

void Notepad::NotepadHelp() {
  toolkit_.OpenWindow(AlertWindow({40, 16, 75, 20}));
  toolkit_.WriteCentered(2, "H E L P");
  toolkit_.WriteCentered(3, "Help is not yet available");
  toolkit_.ShowCursor();
  toolkit_.WriteCentered(4, "Press any key to continue...");
  toolkit_.WaitKey();
  toolkit_.HideCursor();
  toolkit_.CloseWindow();
}

}  // namespace pelmorix
