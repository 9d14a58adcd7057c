/*
 * Runs the editor menu's actions for adding, editing and listing items against a real pelmorix.dat
 * in the rig's directory, and checks both the bytes in the file and the windows shown. Keys for a
 * whole dialogue are queued before the action is called, so a prompt added to or removed from a
 * dialogue puts the later answers in the wrong place. Most tests append their items through the
 * add dialogue first, which makes the edit and list tests depend on it. The last two tests bring
 * in a second party that cuts the file short or holds its lock.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/shell/actions_rig.h"

namespace pelmorix {

namespace {

using Lines = std::vector<std::string>;

// Header and items have the same size, so item k, counted from 1, starts at byte 113 * k and a
// file of n items is 113 * (n + 1) bytes long.
constexpr std::size_t kRecord = 113;
constexpr int16_t kAdd = 0, kEdit = 1, kList = 2;

// The keys that append one item: a key for the backslash note, then the four fields.
std::string AddKeys(const std::string& path, const std::string& exe, const std::string& param,
                    const std::string& name) {
  // The leading x answers the backslash note, which takes a single key. An empty field is sent as
  // Enter alone, so four Enters are sent whatever the fields hold.
  return "x" + path + "\r" + exe + "\r" + param + "\r" + name + "\r";
}

std::string RecordOf(const std::string& file, int k) {
  return file.substr(kRecord * k, kRecord);
}

// A field of a record by its offset: the length byte, then the text.
std::string Field(const std::string& record, std::size_t offset) {
  // The cast keeps a length byte above 127 from turning negative and then into a huge count for
  // substr.
  return record.substr(offset + 1, static_cast<unsigned char>(record[offset]));
}
// Offsets of the length bytes. The gaps give the capacities: path 66 - 1 - 1 = 64, program 12,
// parameter 17, and name 113 - 97 - 1 = 15. Byte 0 of a record stands before the path and is zero.
constexpr std::size_t kPath = 1, kExe = 66, kParam = 79, kName = 97;

struct FieldsRow {
  std::string path, exe, param, name;
};

// Appends the items through AddMenuItem, as the editor menu would.
void AddItems(ActionsRig& rig, const std::vector<FieldsRow>& items) {
  for (const FieldsRow& item : items) {
    rig.console.Type(AddKeys(item.path, item.exe, item.param, item.name));
    rig.Do([&] { rig.actions.EditorMenuAction(rig.shell, kAdd); });
  }
}

TEST(AddMenuItem, EachAppendRewritesTheWholeFile) {
  ActionsRig rig;
  const std::vector<FieldsRow> items = {
      {"C:\\bbs\\door", "door.exe", "/n1 /p2", "FifteenCharName"},
      {std::string(70, 'p'), "TWENTYCHARACTERSLONG", "ABCDEFGHIJKLMNOPQRST", "A name of twenty ch"},
      {"", "", "", ""},
  };
  for (std::size_t k = 0; k < items.size(); ++k) {
    SCOPED_TRACE("item " + std::to_string(k + 1));
    AddItems(rig, {items[k]});
    std::string file = rig.dir.Read("pelmorix.dat");
    // The subscript k starts at 0, so after the first append the file holds the header and one
    // item, 226 bytes.
    ASSERT_EQ(file.size(), kRecord * (k + 2));
    EXPECT_EQ(file[0], '\0');
    EXPECT_EQ(file[1], static_cast<char>(k + 1));
    EXPECT_EQ(file[2], '\0');
    EXPECT_EQ(rig.menu.ItemCount, static_cast<int8_t>(k + 1));
    EXPECT_EQ(rig.toolkit.Windows().Count, 0);
    EXPECT_FALSE(rig.screen.CursorVisible());
  }
  std::string file = rig.dir.Read("pelmorix.dat");
  std::string first = RecordOf(file, 1);
  EXPECT_EQ(first[0], '\0');
  EXPECT_EQ(Field(first, kPath), "C:\\bbs\\door");
  EXPECT_EQ(Field(first, kExe), "door.exe");
  EXPECT_EQ(Field(first, kParam), "/n1 /p2");
  EXPECT_EQ(first[kName], 15);
  EXPECT_EQ(Field(first, kName), "FifteenCharName");
  // Each field keeps its capacity of what was typed.
  std::string second = RecordOf(file, 2);
  // The typed text is cut from the right to the field: 70 characters to 64, 20 to 12, 20 to 17 and
  // 19 to 15.
  EXPECT_EQ(Field(second, kPath), std::string(64, 'p'));
  EXPECT_EQ(Field(second, kExe), "TWENTYCHARAC");
  EXPECT_EQ(Field(second, kParam), "ABCDEFGHIJKLMNOPQ");
  EXPECT_EQ(Field(second, kName), "A name of twent");
  // An item with four empty answers is still stored as a record and counted.
  std::string third = RecordOf(file, 3);
  for (std::size_t offset : {kPath, kExe, kParam, kName}) EXPECT_EQ(third[offset], '\0');
}

// In the name literal the hex escapes end at m and at the brace because neither is a hex digit. A
// letter from a to f there would become part of the escape and change what is typed.
TEST(AddMenuItem, MarksBarsAndControlCharactersAreStoredAsLineInputLeavesThem) {
  ActionsRig rig;
  // Bell and Ctrl-P are ignored; marks and bars are plain characters.
  AddItems(rig, {{"C:\\a|b", "x{y}.exe", "a;b|c&$`", "n\x07m\x10{1}|"}});
  std::string item = RecordOf(rig.dir.Read("pelmorix.dat"), 1);
  EXPECT_EQ(Field(item, kPath), "C:\\a|b");
  EXPECT_EQ(Field(item, kExe), "x{y}.exe");
  EXPECT_EQ(Field(item, kParam), "a;b|c&$`");
  EXPECT_EQ(Field(item, kName), "nm{1}|");
}

TEST(AddMenuItem, A126CharacterLineKeepsTheFieldsCapacity) {
  ActionsRig rig;
  std::string line(130, 'w');
  AddItems(rig, {{line, line, line, line}});
  std::string item = RecordOf(rig.dir.Read("pelmorix.dat"), 1);
  EXPECT_EQ(Field(item, kPath), std::string(64, 'w'));
  EXPECT_EQ(Field(item, kName), std::string(15, 'w'));
  // Each field gets 130 characters, more than it can store. No key left over, together with the
  // right values, shows that the surplus of one line does not spill into the next prompt.
  EXPECT_EQ(rig.console.KeysLeft(), 0u);
}

TEST(AddMenuItem, WindowPromptsAndBackslashNoteCellByCell) {
  ActionsRig rig;
  rig.console.Type(AddKeys("C:\\p", "e.exe", "", "N"));
  rig.Do([&] { rig.actions.EditorMenuAction(rig.shell, kAdd); });
  // Wait 0: the backslash note; wait 1: the cursor behind the PATH prompt.
  const VideoPage& note = rig.Wait(0);
  EXPECT_EQ(TextGrid(note, 15, 18, 76, 20),
            Framed(60, 2, {" Do not enter a trailing backslash at the end of your path"}));
  EXPECT_EQ(AttrGrid(note, 16, 19, 75, 19)[0], Attrs(0x1F, 60));
  // Column 10 is the first cell inside the frame. A blank and a prompt of 33 characters come
  // before the value, which therefore starts at 10 + 34 = 44.
  EXPECT_EQ(rig.console.Snapshots()[1].cursor.column, 10 + 34);
  EXPECT_EQ(rig.console.Snapshots()[1].cursor.row, 11);
  // The last wait: all four prompts, values from column 35.
  const VideoPage& shown = rig.LastWait();
  EXPECT_EQ(
      TextGrid(shown, 9, 9, 71, 16),
      Framed(61, 2,
             {std::string(23, ' ') + "Add new records", " PATH      <Include DRIVE   >   : C:\\p",
              " EXENAME   <Including \"ext\" >   : e.exe",
              " Parameter < Enter for none >   : ", " MENUNAME  < 15 Char. name  >   : N", ""}));
  Lines attrs = AttrGrid(shown, 10, 10, 70, 15);
  EXPECT_EQ(attrs[0], Attrs(0x1C, 61));
  // AttrGrid gives two hex digits for a cell, so offset 2 skips the leading blank, 66 digits cover
  // the 33 prompt cells and 8 more the four cells of the value.
  EXPECT_EQ(attrs[1].substr(2, 66 + 8), Attrs(0x1A, 33) + Attrs(0x1F, 4));
  EXPECT_EQ(attrs[2].substr(2, 66 + 10), Attrs(0x1E, 33) + Attrs(0x1F, 5));
  EXPECT_EQ(attrs[3].substr(2, 66), Attrs(0x1A, 33));
  EXPECT_EQ(attrs[4].substr(2, 66 + 2), Attrs(0x1E, 33) + Attrs(0x1F, 1));
}

TEST(AddMenuItem, WithTenItemsShowsNothing) {
  ActionsRig rig;
  AddItems(rig, std::vector<FieldsRow>(10, {"C:\\x", "x.exe", "", "x"}));
  std::string before = rig.dir.Read("pelmorix.dat");
  ASSERT_EQ(before.size(), 1243u);
  EXPECT_EQ(before[1], 10);
  rig.PaintDesktop();
  VideoPage page = rig.page;
  std::size_t waits = rig.console.Snapshots().size();
  rig.Do([&] { rig.actions.EditorMenuAction(rig.shell, kAdd); });
  // No keys are queued, and an unchanged number of snapshots shows that the action did not even
  // ask for one.
  EXPECT_EQ(rig.console.Snapshots().size(), waits);
  EXPECT_EQ(WholeText(rig.page), WholeText(page));
  EXPECT_EQ(rig.dir.Read("pelmorix.dat"), before);
  EXPECT_EQ(rig.menu.ItemCount, 10);
}

TEST(ListMenuItems, ColumnsMeetTheHeadingAndLongFieldsShiftTheRest) {
  ActionsRig rig;
  // The second path has 30 characters and is listed with 22, followed by two blanks. Its program
  // name therefore starts in column 32, while the short path is padded so that the program starts
  // in 33. The nine-digit parameter is cut to eight.
  AddItems(rig, {{"C:\\bbs", "door.exe", "/n1", "Door"},
                 {"C:\\" + std::string(27, 'q'), "long.exe", "123456789", "{L}|ong"}});
  rig.console.Key('x');
  rig.Do([&] { rig.actions.EditorMenuAction(rig.shell, kList); });
  const VideoPage& shown = rig.LastWait();
  std::string heading =
      "M #   Path                     Run File          Param      Menu Item Name ";
  Lines expected = {heading, "1 :   C:\\bbs                   door.exe          /n1        Door",
                    "2 :   C:\\qqqqqqqqqqqqqqqqqqq  long.exe          12345678  {L}|ong"};
  // The window has twelve rows inside its frame; the nine added here are empty and must be blank
  // on the screen.
  expected.resize(12);
  EXPECT_EQ(TextGrid(shown, 1, 10, 80, 23), Framed(78, 2, expected));
  // Screen columns: the area starts at column 2.
  EXPECT_EQ(RowText(shown, 11, 8, 11), "Path");
  EXPECT_EQ(RowText(shown, 12, 8, 13), "C:\\bbs");
  EXPECT_EQ(RowText(shown, 12, 33, 40), "door.exe");
  EXPECT_EQ(RowText(shown, 12, 51, 53), "/n1");
  EXPECT_EQ(RowText(shown, 12, 62, 65), "Door");
  EXPECT_EQ(RowText(shown, 13, 32, 39), "long.exe");
  Lines attrs = AttrGrid(shown, 2, 11, 79, 13);
  EXPECT_EQ(attrs[0], Attrs(0x1A, 78));
  // Sixty cells reach from column 2 to column 61, just short of the menu name in column 62.
  EXPECT_EQ(attrs[1].substr(0, 2 * 60), Attrs(0x1F, 60));
  EXPECT_EQ(rig.toolkit.Windows().Count, 0);
}

TEST(ListMenuItems, TheTenthLineStandsOneColumnFurtherRight) {
  ActionsRig rig;
  AddItems(rig, std::vector<FieldsRow>(10, {"C:\\x", "x.exe", "p", "name"}));
  rig.console.Key('x');
  rig.Do([&] { rig.actions.EditorMenuAction(rig.shell, kList); });
  const VideoPage& shown = rig.LastWait();
  for (int shift : {0, 1}) {
    // Item 1 is on row 12 and item 10 nine rows below. Its number is a digit wider, and nothing
    // takes up that extra column, so the whole line moves by one.
    int row = shift == 0 ? 12 : 21;
    EXPECT_EQ(RowText(shown, row, 8 + shift, 11 + shift), "C:\\x") << row;
    EXPECT_EQ(RowText(shown, row, 33 + shift, 37 + shift), "x.exe") << row;
    EXPECT_EQ(RowText(shown, row, 51 + shift, 51 + shift), "p") << row;
    EXPECT_EQ(RowText(shown, row, 62 + shift, 65 + shift), "name") << row;
  }
  EXPECT_EQ(RowText(shown, 21, 2, 7), "10 :  ");
}

// A file of three items, loaded as the editor menu loads it.
struct EditRig : ActionsRig {
  // The dialogue under test comes after three add dialogues, whose waits are already in the
  // snapshot list. setup_waits records how many there were, so that EditWait(0) is the first wait
  // of the edit dialogue. original is taken after the last append for comparison with the file
  // later.
  EditRig() {
    AddItems(*this, {{"C:\\one", "one.exe", "1", "One"},
                     {"C:\\two", "two.exe", "2", "Two"},
                     {"C:\\three", "three.exe", "3", "Three"}});
    original = dir.Read("pelmorix.dat");
    menu_files.ReadMenuFile();
    setup_waits = console.Snapshots().size();
  }
  const VideoPage& EditWait(std::size_t k) const { return Wait(setup_waits + k); }
  std::string original;
  std::size_t setup_waits = 0;
};

// The first answer picks the item, then path, program, parameter and name are asked about in turn.
// A blank line at the number prompt keeps it waiting, whereas a blank line or an unknown word at a
// question ends the dialogue. Changes already made stay in the file, as the row with the new path
// and then x shows, and nein counts as N.
TEST(EditMenuItem, AnswersTable) {
  struct Row {
    const char* name;
    const char* keys;
    // Record 2 afterwards; empty when the file must be unchanged.
    FieldsRow second;
    bool pressed_any_key;
  };
  const Row rows[] = {
      {"zero", "0\r", {}, false},
      {"above the count", "4\r", {}, false},
      {"negative", "-2\r", {}, false},
      {"a word", "two\r", {}, false},
      {"Enter waits for the number, Enter ends at once", "\r\r  \r2\r\r", {}, false},
      {"N to all four", "2\rN\rN\rN\rN\r", {}, false},
      {"n to all four", "2\rn\rnein\rn\rn\r", {}, false},
      {"another answer ends", "2\rq\r", {}, false},
      {"Y only to the second",
       "2\rn\ry\rnew.com\rn\rn\r",
       {"C:\\two", "new.com", "2", "Two"},
       false},
      {"an early end keeps the changes",
       "2\ry\rC:\\new\rx\r",
       {"C:\\new", "two.exe", "2", "Two"},
       false},
      {"all four",
       "2\rY\rC:\\p\rY\rp.exe\rY\r-a -b\rY\rPee\rk",
       {"C:\\p", "p.exe", "-a -b", "Pee"},
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EditRig rig;
    rig.console.Type(row.keys);
    EXPECT_EQ(rig.Do([&] { rig.actions.EditorMenuAction(rig.shell, kEdit); }), -1);
    // With no key left, the dialogue lasted for the whole script and did not end at an earlier
    // answer.
    EXPECT_EQ(rig.console.KeysLeft(), 0u);
    EXPECT_EQ(rig.toolkit.Windows().Count, 0);
    EXPECT_FALSE(rig.screen.CursorVisible());
    std::string file = rig.dir.Read("pelmorix.dat");
    // The empty path marks a row without changes, so a row that expects an empty path to be stored
    // cannot be written in this table.
    if (row.second.path.empty()) {
      EXPECT_EQ(file, rig.original);
    } else {
      ASSERT_EQ(file.size(), rig.original.size());
      // Record 2 fills bytes 226 to 338. What lies before it, header and item 1, and what lies
      // behind it must be untouched.
      EXPECT_EQ(file.substr(0, 2 * kRecord), rig.original.substr(0, 2 * kRecord));
      EXPECT_EQ(file.substr(3 * kRecord), rig.original.substr(3 * kRecord));
      std::string second = RecordOf(file, 2);
      EXPECT_EQ(Field(second, kPath), row.second.path);
      EXPECT_EQ(Field(second, kExe), row.second.exe);
      EXPECT_EQ(Field(second, kParam), row.second.param);
      EXPECT_EQ(Field(second, kName), row.second.name);
      // The table was loaded again from the file.
      EXPECT_EQ(rig.menu.MenuItems[2].ExeName.Str(), row.second.exe);
    }
    bool pressed = false;
    // The key prompt appears on row 12 after a changed name, so the row with all four changes is
    // the one that expects it.
    for (const ScriptedConsole::Snapshot& shot : rig.console.Snapshots())
      pressed = pressed || RowText(shot.page, 12, 10, 50).find("<Press any key to continue>") !=
                               std::string::npos;
    EXPECT_EQ(pressed, row.pressed_any_key);
  }
}

TEST(EditMenuItem, EditorAndFieldWindowsCellByCell) {
  EditRig rig;
  rig.console.Type("3\rN\rN\rN\rY\rNew\rk");
  rig.Do([&] { rig.actions.EditorMenuAction(rig.shell, kEdit); });
  // Wait 0: the item number is asked.
  const VideoPage& editor = rig.EditWait(0);
  EXPECT_EQ(TextGrid(editor, 19, 10, 61, 22),
            Framed(41, 2,
                   {std::string(10, ' ') + "Pelmorix Menu Editor", "",
                    std::string(8, ' ') + "Change what menu option? ",
                    std::string(3, ' ') + "Use the List Option to see records",
                    std::string(18, ' ') + "0 to 3", std::string(15, ' ') + " 0 to quit ", "", "",
                    "", "", ""}));
  EXPECT_EQ(AttrGrid(editor, 19, 10, 61, 10)[0], Attrs(0x1A, 43));
  EXPECT_EQ(AttrGrid(editor, 20, 11, 60, 11)[0], Attrs(0x1E, 41));
  EXPECT_EQ(AttrGrid(editor, 20, 13, 60, 13)[0], Attrs(0x1A, 41));
  // The fourth question answered with Y: the wait for any key.
  const VideoPage& field = rig.LastWait();
  EXPECT_EQ(
      TextGrid(field, 9, 6, 51, 13),
      Framed(41, 2,
             {" Current Menu name = ", " Three", " Change it? <Y/N>Y", " New menuname name? New",
              " New Menu Name = New", std::string(7, ' ') + "<Press any key to continue>"}));
  // On cyan: l light green, w white, b blue.
  const AttrLegend legend = {{0x3A, 'l'}, {0x3F, 'w'}, {0x31, 'b'}};
  // AttrMap gives one letter for a cell, unlike the two digits of AttrGrid, so offset 1 skips the
  // leading blank. That blank keeps the light green of the window, as does the cell behind the 20
  // characters of the first line.
  Lines attrs = AttrMap(field, 10, 7, 50, 12, legend);
  EXPECT_EQ(attrs[0].substr(0, 22), "lwwwwwwwwwwwwwwwwwwwwl");
  EXPECT_EQ(attrs[1].substr(1, 5), "bbbbb");
  EXPECT_EQ(attrs[2].substr(1, 16), "wwwwwwwwwwwwwwww");
  EXPECT_EQ(attrs[3].substr(1, 22), "bbbbbbbbbbbbbbbbbbbbbb");
  EXPECT_EQ(attrs[4].substr(1, 19), "wwwwwwwwwwwwwwwwwww");
  EXPECT_EQ(attrs[5].substr(7, 27), "lllllllllllllllllllllllllll");
  EXPECT_EQ(AttrMap(field, 9, 6, 51, 6, legend)[0], "lllllllllllllllllllllllllllllllllllllllllll");
}

TEST(EditMenuItem, NothingWithoutItemsOrWithoutTheFile) {
  {
    ActionsRig rig;
    rig.Do([&] { rig.actions.EditorMenuAction(rig.shell, kEdit); });
    EXPECT_TRUE(rig.console.Snapshots().empty());
  }
  {
    EditRig rig;
    std::filesystem::remove(rig.dir / "pelmorix.dat");
    rig.PaintDesktop();
    VideoPage before = rig.page;
    rig.Do([&] { rig.actions.EditorMenuAction(rig.shell, kEdit); });
    // The table in memory still holds three items here, so it is the absent file that keeps the
    // dialogue from opening.
    EXPECT_EQ(rig.console.Snapshots().size(), rig.setup_waits);
    EXPECT_EQ(WholeText(rig.page), WholeText(before));
    EXPECT_EQ(rig.toolkit.Windows().Count, 0);
  }
}

// Cuts pelmorix.dat to its header and one item right after the editor menu loaded
// it, as another node might.
class CuttingActions : public ShellActions {
 public:
  CuttingActions(ActionsRig& rig)
      : ShellActions(rig.toolkit, rig.services, rig.clock, [] { return DosVersion{}; }),
        rig_(rig) {}
  void ReadMenuFile(Shell& shell) override {
    ShellActions::ReadMenuFile(shell);
    // This leaves 226 bytes, the header and item 1. The header still says 3 and the table was
    // loaded before the cut, so the dialogue accepts number 3 and finds the record missing when it
    // goes to the file.
    std::filesystem::resize_file(rig_.dir / "pelmorix.dat", 2 * kRecord);
  }

 private:
  ActionsRig& rig_;
};

TEST(EditMenuItem, AMissingRecordEndsTheProgramWithExitCodeOne) {
  EditRig rig;
  CuttingActions actions(rig);
  Shell shell(rig.toolkit, rig.runtime, actions);
  // E opens the editor menu, Down (80) moves to its second line and Enter starts the edit
  // dialogue. A shell of its own is needed because rig.shell does not use the cutting actions.
  rig.console.Key('E').Extended(80).Enter().Type("3\r");
  int exit_code = rig.Do([&] { shell.Main(); });
  EXPECT_EQ(exit_code, 1);
  ASSERT_FALSE(rig.console.Pauses().empty());
  EXPECT_EQ(rig.console.Pauses().back(), 1000u);
  const VideoPage& paused = rig.console.PauseSnapshots().back().page;
  Lines lines = TextGrid(paused, 20, 11, 60, 13);
  EXPECT_EQ(lines[0], "ERROR:INVALID RECORD OR FILE!" + std::string(12, ' '));
  EXPECT_EQ(lines[1], "Saving existing records and exiting." + std::string(5, ' '));
  EXPECT_EQ(lines[2], std::string(41, ' '));
  // The shell's exit handler writes its two lines behind them.
  EXPECT_EQ(RowText(rig.page, 13, 20, 34), "Program Halted!");
  EXPECT_EQ(RowText(rig.page, 14, 20, 32), "Exit Code = 1");
}

// Another node holds the lock of the file a change is for, for as long as the
// shell waits: Esc on the notice gives the change up, the message says what was
// not saved until a key, the file stays as it was, and the dialogue ends with
// every window closed.
TEST(ItemEditorLockWait, AChangeGivenUpWritesNothingAndSaysSo) {
  constexpr int16_t kDefine = 3;
  struct Row {
    const char* what;
    int16_t action;
    const char* keys;
    const char* file;
    std::string message;
  } rows[] = {
      {"a new item", kAdd, "xC:\\four\rfour.exe\r\rFour\r", "pelmorix.dat",
       "The item was not saved."},
      {"a changed path", kEdit, "2\rY\rC:\\new\r", "pelmorix.dat", "The change was not saved."},
      {"the editor", kDefine, "C:\\edit\redit.exe\r", "pelmorix.edt",
       "The editor setting was not saved."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EditRig rig;
    rig.dir.Write("pelmorix.edt", "C:\\old\r\nold.exe\r\n");
    const std::string before = rig.dir.Read(row.file);
    HostFiles other_node(rig.drives, nullptr);
    LockAttempt held = other_node.LockForUpdate(row.file);
    ASSERT_TRUE(held.Held());
    // The script ends with Esc for the lock notice and x for the message. The edit row stops after
    // its first new value because that change is written at once, while a new item is written
    // after all four answers.
    rig.console.Type(row.keys).Esc().Type("x");
    EXPECT_EQ(rig.Do([&] { rig.actions.EditorMenuAction(rig.shell, row.action); }), -1);
    EXPECT_EQ(rig.console.KeysLeft(), 0u);
    const VideoPage& message = rig.LastWait();
    EXPECT_NE(RowText(message, 19).find(row.message), std::string::npos) << RowText(message, 19);
    EXPECT_EQ(rig.dir.Read(row.file), before);
    EXPECT_EQ(rig.toolkit.Windows().Count, 0);
    EXPECT_EQ(rig.dir.Read("pelmorix.dat"), rig.original);
    // The lock has to last beyond the action and the checks; closing the handle earlier would let
    // the change go through.
    other_node.Close(held.handle);
  }
}

}  // namespace
}  // namespace pelmorix
