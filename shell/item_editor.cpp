#include "shell/item_editor.h"

#include <optional>
#include <string>
#include <string_view>

#include "platform/dos/pascal_file.h"
#include "platform/video/pc_colours.h"
#include "screen/ask_field.h"
#include "screen/scoped_window.h"

namespace pelmorix {

namespace {

using namespace pc_colours;

constexpr uint32_t kInvalidRecordMs = 1000;

// One of EditMenuItem's four questions and the field it changes.
struct FieldQuestion {
  std::string_view label;
  std::string_view question;
  std::string_view prompt;
  int16_t prompt_colour;
  std::size_t capacity;
  std::string_view confirmation;
  int16_t confirmation_colour;
  std::string_view (*value)(const MenuItem&);
  void (*assign)(MenuItem&, std::string_view);
};

// The new path is typed in blue behind a white prompt; the other values keep the
// prompt's blue.
constexpr FieldQuestion kQuestions[] = {
    {"Current path name = ", "Change it? <Y/N> ", "New path? ", kWhite, 64, "New Path = ", kBlue,
     [](const MenuItem& item) { return item.Path.View(); },
     [](MenuItem& item, std::string_view text) { item.Path.Assign(text); }},
    {"Current executable file = ", "Change it? <Y/N> ", "New executable name? ", kBlue, 12,
     "Exe = ", kWhite, [](const MenuItem& item) { return item.ExeName.View(); },
     [](MenuItem& item, std::string_view text) { item.ExeName.Assign(text); }},
    {"Current parameter = ", "Change it? <Y/N> ", "New Parameter? ", kBlue, 17, "Param = ", kWhite,
     [](const MenuItem& item) { return item.Parameter.View(); },
     [](MenuItem& item, std::string_view text) { item.Parameter.Assign(text); }},
    {"Current Menu name = ", "Change it? <Y/N>", "New menuname name? ", kBlue, 15,
     "New Menu Name = ", kWhite, [](const MenuItem& item) { return item.MenuName.View(); },
     [](MenuItem& item, std::string_view text) { item.MenuName.Assign(text); }},
};

enum class Answer { kChanged, kKept, kOther, kRecordGone, kNotSaved };

// The window of one question, over the editor window.
constexpr WindowSetup kFieldWindow = {.area = {10, 7, 50, 12},
                                      .frame_style = 2,
                                      .header_lines = 1,
                                      .foreground = kLightGreen,
                                      .mark_foreground = kBlack,
                                      .background = kCyan,
                                      .bar_background = kBlack,
                                      .frame_foreground = kLightGreen,
                                      .frame_background = kCyan};

// Asks one question in the field window; on Y the typed value goes at once into
// record n of the file as the file is then, and the copy becomes that record.
Answer AskQuestion(Toolkit& toolkit, MenuFiles& menu_files, const MenuTable& table,
                   const FieldQuestion& question, MenuItem& copy, int16_t record) {
  TextScreen& screen = toolkit.Screen();
  screen.SetForeground(kWhite);
  toolkit.WriteMarked(2, 1, question.label);
  screen.SetForeground(kBlue);
  toolkit.WriteMarked(2, 2, question.value(copy));
  screen.SetForeground(kWhite);
  toolkit.WriteMarked(2, 3, question.question);
  uint8_t answer = screen.ReadAnswer();
  if (answer == 'N') return Answer::kKept;
  if (answer != 'Y') return Answer::kOther;

  screen.SetForeground(question.prompt_colour);
  toolkit.WriteMarked(2, 4, question.prompt);
  screen.SetForeground(kBlue);
  std::string typed = screen.ReadField(question.capacity);
  // The change reaches the file before anything else is asked. Only this field
  // changes: the others keep what other nodes may have written to them since the
  // record was read. The table then holds the file as it is now.
  // A change given up while another node held the file ends the questions, as
  // an answer other than Y or N does: the message has said it was not saved.
  switch (menu_files.ChangeMenuItem(record, question.assign, typed)) {
    case ItemChange::kChanged:
      break;
    case ItemChange::kRecordGone:
      return Answer::kRecordGone;
    case ItemChange::kNotSaved:
      return Answer::kNotSaved;
  }
  copy = table.MenuItems[static_cast<std::size_t>(record)];
  screen.SetForeground(question.confirmation_colour);
  toolkit.WriteMarked(2, 5, question.confirmation);
  screen.SetForeground(kWhite);
  screen.WriteText(question.value(copy));
  return Answer::kChanged;
}

// How the questions ended.
enum class FieldsEnd { kEnded, kRecordGone };

// Asks the four questions in turn, each in a field window of its own, until one
// is answered neither Y nor N or the last is kept, or the file no longer holds
// the record when a change is to be written.
FieldsEnd AskFields(Toolkit& toolkit, MenuFiles& menu_files, const MenuTable& table, MenuItem& copy,
                    int16_t record) {
  TextScreen& screen = toolkit.Screen();
  for (std::size_t step = 0; step < std::size(kQuestions); ++step) {
    ScopedWindow field(toolkit, kFieldWindow);
    Answer answer = AskQuestion(toolkit, menu_files, table, kQuestions[step], copy, record);
    if (answer == Answer::kRecordGone) return FieldsEnd::kRecordGone;
    bool last = step + 1 == std::size(kQuestions);
    if (answer == Answer::kOther || answer == Answer::kNotSaved ||
        (last && answer == Answer::kKept)) {
      toolkit.HideCursor();
      return FieldsEnd::kEnded;
    }
    if (last) {
      screen.SetForeground(kLightGreen);
      toolkit.HideCursor();
      toolkit.WriteCentered(6, "<Press any key to continue>");
      toolkit.WaitKey();
      return FieldsEnd::kEnded;
    }
    if (step == 0 && answer == Answer::kChanged) screen.NewLine();
  }
  return FieldsEnd::kEnded;
}

}  // namespace

void ItemEditor::AddMenuItem() {
  if (table_.ItemCount >= MenuTable::kMaxItems) return;
  TextScreen& screen = toolkit_.Screen();
  toolkit_.OpenWindow({.area = {10, 10, 70, 15},
                       .frame_style = 2,
                       .foreground = kWhite,
                       .mark_foreground = kYellow,
                       .background = kBlue,
                       .bar_background = kBlack,
                       .frame_foreground = kWhite,
                       .frame_background = kBlue});
  screen.SetForeground(kLightRed);
  toolkit_.WriteCentered(1, "Add new records");
  // Typed over the slot's bytes as they are (the bytes after each text stay as
  // they were); the item joins the table when it is appended to the file as the
  // file is then.
  MenuItem item = table_.MenuItems[static_cast<std::size_t>(table_.ItemCount) + 1];

  toolkit_.ShowCursor();
  screen.SetForeground(kLightGreen);
  toolkit_.WriteMarked(2, 2, "PATH      <Include DRIVE   >   : ");
  toolkit_.OpenWindow({.area = {16, 19, 75, 19},
                       .frame_style = 2,
                       .foreground = kWhite,
                       .mark_foreground = kYellow,
                       .background = kBlue,
                       .bar_background = kBlack,
                       .frame_foreground = kWhite,
                       .frame_background = kBlue,
                       .text = " Do not enter a trailing backslash at the end of your path"});
  // A scan code left behind would be typed into the path by the line input.
  toolkit_.WaitWholeKey();
  toolkit_.CloseWindow();
  screen.SetForeground(kWhite);
  item.Path.Assign(screen.ReadField(decltype(item.Path)::kCapacity));

  AskField(toolkit_,
           {.y = 3,
            .label = "EXENAME   <Including \"ext\" >   : ",
            .label_colour = kYellow,
            .value_colour = kWhite},
           item.ExeName);
  AskField(toolkit_,
           {.y = 4,
            .label = "Parameter < Enter for none >   : ",
            .label_colour = kLightGreen,
            .value_colour = kWhite},
           item.Parameter);
  AskField(toolkit_,
           {.y = 5,
            .label = "MENUNAME  < 15 Char. name  >   : ",
            .label_colour = kYellow,
            .value_colour = kWhite},
           item.MenuName);

  toolkit_.HideCursor();
  // The progress line shows in the add window, below the last prompt.
  menu_files_.AppendMenuItem(item);
  screen.SetForeground(kWhite);
  toolkit_.CloseWindow();
}

void ItemEditor::ListMenuItems() {
  TextScreen& screen = toolkit_.Screen();
  toolkit_.OpenWindow(
      {.area = {2, 11, 79, 22},
       .frame_style = 2,
       .foreground = kLightGreen,
       .mark_foreground = kBlack,
       .background = kBlue,
       .bar_background = kBlack,
       .frame_foreground = kLightGreen,
       .frame_background = kBlue,
       .text = "M #   Path                     Run File          Param      Menu Item Name "});
  screen.NewLine();
  screen.SetForeground(kWhite);
  for (int k = 1; k <= table_.ItemCount && k <= MenuTable::kMaxItems; ++k) {
    const MenuItem& item = table_.MenuItems[static_cast<std::size_t>(k)];
    // Written as plain text: marks and bars in a field are shown as typed.
    screen.WriteNumber(k);
    screen.WriteText(" :   ");
    screen.WriteText(FitText(item.Path.View(), 22));
    screen.WriteText("  ");
    screen.WriteText(FitText(item.ExeName.View(), 14));
    screen.WriteText("   ");
    screen.WriteText(FitText(item.Parameter.View(), 8));
    screen.WriteText("  ");
    screen.WriteText(FitText(item.MenuName.View(), 15));
    screen.NewLine();
  }
  toolkit_.WaitKey();
  toolkit_.CloseWindow();
}

void ItemEditor::EditMenuItem() {
  if (table_.ItemCount <= 0) return;
  TextScreen& screen = toolkit_.Screen();
  Runtime& runtime = services_.runtime;
  ScopedWindow editor(toolkit_, {.area = {20, 11, 60, 21},
                                 .frame_style = 2,
                                 .foreground = kWhite,
                                 .mark_foreground = kBlack,
                                 .background = kBlue,
                                 .bar_background = kBlack,
                                 .frame_foreground = kLightGreen,
                                 .frame_background = kBlue});
  screen.SetForeground(kYellow);
  toolkit_.WriteCentered(1, "Pelmorix Menu Editor");

  // Its own handle for the whole dialogue, from which the record is read; the
  // changes go to the file by name, as it is when each is made.
  RecordFile file(services_.files, runtime, std::string(kMenuFileName), sizeof(MenuItem));
  file.Reset(OnFailure::kPending);
  if (runtime.TakePendingError() != DosError::kNone) {
    toolkit_.HideCursor();
    return;
  }

  screen.SetForeground(kLightGreen);
  toolkit_.WriteCentered(3, "Change what menu option? ");
  toolkit_.WriteCentered(4, "Use the List Option to see records");
  screen.SetForeground(kYellow);
  toolkit_.WriteCentered(5, "0 to ");
  screen.WriteNumber(table_.ItemCount);
  screen.NewLine();
  screen.SetForeground(kLightGreen);
  toolkit_.ShowCursor();
  toolkit_.WriteCentered(6, " 0 to quit ");
  std::optional<int> number = screen.ReadNumber();
  int16_t n = number ? static_cast<int16_t>(*number) : 0;
  if (n > table_.ItemCount || n < 0) n = 0;
  if (n == 0) {
    file.Close(OnFailure::kStop);
    toolkit_.HideCursor();
    return;
  }

  MenuItem copy;
  file.Seek(static_cast<uint32_t>(n), OnFailure::kPending);
  if (runtime.TakePendingError() != DosError::kNone) InvalidRecordExit();
  file.ReadRecord(copy, OnFailure::kPending);
  if (runtime.TakePendingError() != DosError::kNone) InvalidRecordExit();

  FieldsEnd end = AskFields(toolkit_, menu_files_, table_, copy, n);
  // The file was cut below record n meanwhile: the same stop as a missing record.
  if (end == FieldsEnd::kRecordGone) InvalidRecordExit();
  editor.Close();
  file.Close(OnFailure::kStop);
}

void ItemEditor::InvalidRecordExit() {
  TextScreen& screen = toolkit_.Screen();
  screen.ClearArea();
  screen.WriteText("ERROR:INVALID RECORD OR FILE!");
  screen.NewLine();
  screen.WriteText("Saving existing records and exiting.");
  screen.NewLine();
  screen.Pause(kInvalidRecordMs);
  // Every change made so far is in the file already: nothing is left to save.
  services_.runtime.Halt(1);
}

}  // namespace pelmorix
