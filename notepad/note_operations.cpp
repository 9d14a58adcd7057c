#include <string>

#include "notepad/notepad.h"
#include "platform/video/pc_colours.h"
#include "screen/ask_field.h"
#include "screen/date_time.h"
#include "screen/scoped_window.h"
#include "screen/window_presets.h"

namespace pelmorix {

using namespace pc_colours;

namespace {

// Ten lines, each number in the mark colour; every line's first character is a
// left brace, so that is every hot letter.
constexpr std::string_view kNoteListText = "{1} |{2} |{3} |{4} |{5} |{6} |{7} |{8} |{9} |{10}";
constexpr uint32_t kDeletingMs = 1000;

}  // namespace

void Notepad::NoteListMenu() {
  toolkit_.OpenWindow(ChoiceWindow({10, 8, 25, 18}, kNoteListText));
  ListTopics();
  // With no notes the bar starts where the main menu stood (Read or List).
  if (messages_.NoteCount >= 1) menu_choice_ = 0;
  do {
    menu_choice_ = toolkit_.ChooseLine(menu_choice_);
    if (menu_choice_ == kMenuHelp) {
      NotepadHelp();
      menu_choice_ = 0;
    } else if (menu_choice_ >= 0) {
      ShowNote(menu_choice_);
    }
  } while (menu_choice_ != kMenuEscape);
  toolkit_.CloseWindow();
}

void Notepad::ListTopics() {
  for (int16_t k = 1; k <= messages_.NoteCount; ++k) {
    std::string number = k < 10 ? std::to_string(k) + " " : "10 ";
    toolkit_.WriteCentered(k, number + FitText(messages_.NoteTable[k].Topic.View(), 13));
  }
}

void Notepad::ShowNote(int16_t line) {
  int16_t count = messages_.NoteCount;
  if (count == 0) return;
  int n = line + 1;
  // The alert's look in a white frame.
  WindowSetup look = AlertWindow({5, 9, 75, 16});
  look.frame_foreground = kWhite;
  ScopedWindow window(toolkit_, look);
  // A line with no note behind it shows nothing.
  if (n < 1 || n > count) return;
  const Note& note = messages_.NoteTable[n];
  if (n == count) screen_.SetForeground(kYellow);
  toolkit_.WriteMarked(2, 1, "Msg # " + std::to_string(n));
  screen_.SetForeground(kLightGreen);
  toolkit_.WriteMarked(
      2, 2,
      "Date Written : " + note.Date.Str() + "           Topic : " + FitText(note.Topic.View(), 20));
  toolkit_.WriteMarked(2, 3, "Time Written : " + note.Time.Str());
  screen_.SetForeground(kWhite);
  toolkit_.WriteCentered(4, std::string(38, '-'));
  screen_.SetForeground(kLightCyan);
  toolkit_.WriteMarked(2, 5, note.Text.View());
  screen_.SetForeground(kLightGreen);
  toolkit_.WriteCentered(8, "Press enter to continue");
  toolkit_.WaitKey();
}

void Notepad::AddNote() {
  if (messages_.NoteCount >= MaxNotes) return;
  toolkit_.OpenWindow(DialogueWindow({10, 6, 70, 19}));
  screen_.SetForeground(kLightRed);
  toolkit_.WriteCentered(1, "Add new message");
  // Typed into a note of its own, all zero bytes, so that nothing of a deleted
  // note is written again after the new texts; it joins the table when it is
  // added to the file as the file is then.
  Note note{};
  toolkit_.ShowCursor();

  screen_.SetForeground(kLightGreen);
  toolkit_.WriteMarked(2, 2, "Date: ");
  screen_.SetForeground(kWhite);
  std::string date = DateText(clock_);
  screen_.WriteText(date);
  note.Date.Assign(date);

  screen_.SetForeground(kYellow);
  toolkit_.WriteMarked(2, 3, "Time: ");
  screen_.SetForeground(kWhite);
  std::string time = TimeText(clock_);
  screen_.WriteText(time);
  note.Time.Assign(time);

  AskField(toolkit_, {.y = 4, .label = "Topic: ", .label_colour = kYellow, .value_colour = kWhite},
           note.Topic);

  screen_.SetForeground(kYellow);
  toolkit_.WriteMarked(2, 6, "Line 1: ");
  screen_.SetForeground(kWhite);
  note.Text.Assign(screen_.ReadLine());

  // "Writing n records." shows in yellow under the typed text until the window
  // closes.
  screen_.SetForeground(kYellow);
  toolkit_.HideCursor();
  if (!messages_.AddNoteToFile(note)) lock_wait_.TellNotSaved("The note was not saved.");
  screen_.SetForeground(kWhite);
  toolkit_.CloseWindow();
}

void Notepad::DeleteNotes() {
  if (messages_.NoteCount == 0) return;
  toolkit_.OpenWindow(DialogueWindow({10, 10, 70, 16}));
  screen_.SetForeground(kLightGreen);
  toolkit_.ShowCursor();
  toolkit_.WriteCentered(1, "This option is not available in this version");
  toolkit_.WriteCentered(2, "You'll have to delete Pelmorix.msg.         ");
  toolkit_.WriteCentered(3, "Would you like to do this? <Y/N>             ");
  // An extended key gives 0 here, which cancels; its scan code is the next key.
  uint8_t key = UpperCase(screen_.ReadKeyboard());
  if (key == 'Y') {
    screen_.SetForeground(kBlinkingWhite);
    toolkit_.HideCursor();
    toolkit_.WriteCentered(5, "Deleting Pelmorix.msg");
    screen_.Pause(kDeletingMs);
    // A failed erase stays pending and ReadNoteFile takes it for a failed open:
    // the table is emptied all the same. An erase given up while another node
    // held the file erased nothing: the table is read as the file is.
    if (!messages_.EraseNoteFile()) lock_wait_.TellNotSaved("The notes were not deleted.");
    messages_.ReadNoteFile();
  } else {
    toolkit_.HideCursor();
  }
  toolkit_.CloseWindow();
}

}  // namespace pelmorix
