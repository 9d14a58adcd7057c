/*
 * Tests how the menu table and the editor setting travel between memory and the files pelmorix.dat
 * and pelmorix.edt. The fixture makes a temporary directory the current one, because the code
 * under test opens its files by bare name. Tests either fill the table and look at the bytes
 * written, or write bytes by hand and look at the table read from them. Further tests put a second
 * set of objects on the same directory to act as another node, and the last one fills a small file
 * system to see what a failed write leaves behind.
 */
#include "shell/menu_file.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dos/host_drives.h"
#include "platform/dos/host_files.h"
#include "platform/doubles/page_text.h"
#include "platform/doubles/scripted_console.h"
#include "platform/program/runtime.h"
#include "platform/video/text_screen.h"
#include "platform/video/video_page.h"
#include "screen/file_exists.h"
#include "screen/toolkit.h"
#include "tests/support/exit_code_of.h"
#include "tests/support/screen_rig.h"
#include "tests/support/temp_dir.h"

namespace pelmorix {
namespace {

// The number goes into all four fields, so a record that lands in the wrong slot is recognised by
// its text.
MenuItem Item(int k) {
  MenuItem item;
  item.Path.Assign("C:\\BBS\\P" + std::to_string(k));
  item.ExeName.Assign("PROG" + std::to_string(k) + ".EXE");
  item.Parameter.Assign("/N" + std::to_string(k));
  item.MenuName.Assign("Program " + std::to_string(k));
  return item;
}

// A file of the header with the count bytes given, then that many item records.
std::string MenuFileBytes(uint8_t count_low, uint8_t count_high, int records) {
  // Header and count are set apart from the number of records, so a test can build a file whose
  // header disagrees with its length.
  std::string bytes(113, '\0');
  bytes[1] = static_cast<char>(count_low);
  bytes[2] = static_cast<char>(count_high);
  for (int k = 1; k <= records; ++k) {
    MenuItem item = Item(k);
    // The object's bytes are appended as they lie in memory, so this helper gives a valid record
    // just as long as MenuItem has the file's layout of 113 bytes.
    bytes.append(reinterpret_cast<const char*>(&item), sizeof item);
  }
  return bytes;
}

struct MenuFileTest : ::testing::Test, ScreenRig {
  MenuFileTest() : ScreenRig(4 * VideoPage::kPageSize) {}

  TempDir dir;
  // Members are set up in the order of their declaration, so the current directory changes after
  // dir exists and before the file services are built. The comma expression is there for that
  // effect; its value is true in any case.
  bool cwd_set = (std::filesystem::current_path(dir.Path()), true);
  HostDrives drives{""};
  HostFiles files{drives, [] { return false; }};
  MenuTable table;
  EditorSetting editor;
  LockWaitNotice lock_wait{toolkit, nullptr};
  MenuFiles menu_files{files, runtime, toolkit, table, editor, lock_wait};

  void Append(int count) {
    // Slots are counted from 1, like the records in the file, so slot k matches the record at byte
    // 113 * k.
    for (int k = 1; k <= count; ++k) table.MenuItems[k] = Item(k);
    table.ItemCount = static_cast<int8_t>(count);
  }
  int Ended(const std::function<void()>& run) { return ExitCodeOf(run); }
};

TEST_F(MenuFileTest, NoFileMeansNoItemsAndNothingShown) {
  // A count of 4 is set first so that the 0 afterwards must come from the read.
  table.ItemCount = 4;
  table.MenuItems[1] = Item(1);
  VideoPage before = page;
  menu_files.ReadMenuFile();
  EXPECT_EQ(table.ItemCount, 0);
  EXPECT_EQ(table.MenuItems[1].ExeName.View(), "PROG1.EXE");  // the slots keep what they hold
  EXPECT_EQ(page, before);
  EXPECT_FALSE(runtime.ErrorPending());
}

struct SizeRow {
  int count;
  std::size_t file_bytes;
  std::string progress;
};

TEST_F(MenuFileTest, WritesTheHeaderAndTheItemsByteForByte) {
  for (const SizeRow& row : {SizeRow{1, 226, "Writing 1 records."},
                             {10, 1243, "Writing 10 records."},
                             {0, 113, "Writing 0 records."}}) {
    // The order of the rows matters. The last writes no items over a file of 1243 bytes and must
    // leave 113, which shows that the old tail goes away, although the table's slots still hold
    // ten items.
    SCOPED_TRACE(row.count);
    screen.ClearArea();
    Append(row.count);
    menu_files.WriteMenuFile();
    std::string bytes = dir.Read("pelmorix.dat");
    ASSERT_EQ(bytes.size(), row.file_bytes);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(static_cast<uint8_t>(bytes[1]), row.count);
    EXPECT_EQ(bytes[2], 0);
    EXPECT_EQ(RowText(page, 1).substr(0, row.progress.size() + 1), row.progress + " ");
    EXPECT_EQ(screen.CursorRow(), 2);
    if (row.count > 0) {
      std::string first = bytes.substr(113, 113);
      EXPECT_EQ(first[0], 0);
      // The length byte is a string of its own because a hex escape takes in the hex digits that
      // follow: written together, the C of the path would make it 9C.
      EXPECT_EQ(first.substr(1, 10), std::string("\x09") + "C:\\BBS\\P1");
      EXPECT_EQ(first.substr(66, 10), std::string("\x09") + "PROG1.EXE");
      EXPECT_EQ(first.substr(79, 4), std::string("\x03") + "/N1");
      EXPECT_EQ(first.substr(97, 10), std::string("\x09") + "Program 1");
    }
  }
}

TEST_F(MenuFileTest, ReadsBackWhatWasWritten) {
  Append(10);
  table.MenuItems[3].MenuName.Assign("ABCDEFGHIJKLMNOPQ");  // cut to 15
  menu_files.WriteMenuFile();
  MenuTable written = table;
  // Emptying the table makes sure that what is compared below came from the file.
  table = MenuTable{};
  menu_files.ReadMenuFile();
  ASSERT_EQ(table.ItemCount, 10);
  EXPECT_EQ(table.MenuItems[3].MenuName.length, 15);
  EXPECT_EQ(table.MenuItems[3].MenuName.View(), "ABCDEFGHIJKLMNO");
  for (int k = 1; k <= 10; ++k) {
    EXPECT_EQ(table.MenuItems[k].Path.View(), written.MenuItems[k].Path.View());
    EXPECT_EQ(table.MenuItems[k].ExeName.View(), written.MenuItems[k].ExeName.View());
    EXPECT_EQ(table.MenuItems[k].Parameter.View(), written.MenuItems[k].Parameter.View());
  }
}

struct CountRow {
  const char* what;
  uint8_t count_low;
  uint8_t count_high;
  int records;
  int items;
};

// Counts outside 0 to 10 and files cut short: never beyond slot 10, never a stop.
TEST_F(MenuFileTest, DamagedHeadersAndShortFiles) {
  for (const CountRow& row : {
           CountRow{"count 3", 3, 0, 3, 3},
           CountRow{"only the low byte counts", 2, 1, 2, 2},
           CountRow{"count 11 with 11 records", 11, 0, 11, 10},
           CountRow{"count 127", 127, 0, 12, 10},
           CountRow{"count -1", 0xFF, 0xFF, 3, 0},
           CountRow{"count -128", 0x80, 0, 3, 0},
           CountRow{"count 5, two records", 5, 0, 2, 2},
           CountRow{"count 5, no records", 5, 0, 0, 0},
       }) {
    SCOPED_TRACE(row.what);
    dir.Write("pelmorix.dat", MenuFileBytes(row.count_low, row.count_high, row.records));
    table = MenuTable{};
    menu_files.ReadMenuFile();
    EXPECT_EQ(table.ItemCount, row.items);
    for (int k = 1; k <= row.items; ++k)
      EXPECT_EQ(table.MenuItems[k].ExeName.Str(), Item(k).ExeName.Str());
    EXPECT_FALSE(runtime.ErrorPending());
    EXPECT_EQ(files.OpenCount(), 0);
  }
  // A file cut inside the header reads as no items.
  dir.Write("pelmorix.dat", std::string(2, '\x05'));
  menu_files.ReadMenuFile();
  EXPECT_EQ(table.ItemCount, 0);
}

TEST_F(MenuFileTest, AReadOnlyFileReadsAsNoItems) {
  dir.Write("pelmorix.dat", MenuFileBytes(2, 0, 2));
  chmod((dir / "pelmorix.dat").c_str(), 0444);
  menu_files.ReadMenuFile();
  EXPECT_EQ(table.ItemCount, 0);
  // FileExists therefore tells whether the file can be opened for use, not whether the directory
  // has an entry of that name.
  EXPECT_FALSE(FileExists(files, "pelmorix.dat"));
}

TEST_F(MenuFileTest, AThousandFileExistsCallsLeaveNoFileOpen) {
  dir.Write("here.txt", "x");
  // The name is asked for in capitals while the file is in small letters, so the lookup must
  // ignore case. ASSERT ends the loop at the first failure.
  for (int k = 0; k < 1000; ++k) ASSERT_TRUE(FileExists(files, "HERE.TXT")) << k;
  EXPECT_EQ(files.OpenCount(), 0);
  EXPECT_FALSE(FileExists(files, "absent.txt"));
  dir.MakeDirectory("sub");
  EXPECT_FALSE(FileExists(files, "sub"));
}

TEST_F(MenuFileTest, TheEditorFileIsTwoLines) {
  editor.EditorPath.Assign("C:\\EDIT");
  editor.EditorExe.Assign("Q.EXE");
  screen.WriteText("old text");
  menu_files.WriteEditorFile();
  EXPECT_EQ(dir.Read("pelmorix.edt"), "C:\\EDIT\r\nQ.EXE\r\n");
  EXPECT_EQ(RowText(page, 1), std::string(80, ' '));  // the area was blanked
  editor = EditorSetting{};
  menu_files.ReadEditorFile();
  EXPECT_EQ(editor.EditorPath.View(), "C:\\EDIT");
  EXPECT_EQ(editor.EditorExe.View(), "Q.EXE");
}

struct EditorRow {
  const char* what;
  std::string content;
  std::string path;
  std::string exe;
};

TEST_F(MenuFileTest, EditorLinesAreCutToTheirFields) {
  for (const EditorRow& row : {
           EditorRow{"long lines", std::string(70, 'p') + "\r\n" + std::string(20, 'e') + "\r\n",
                     std::string(64, 'p'), std::string(12, 'e')},
           EditorRow{"one line", "C:\\ED\r\n", "C:\\ED", ""},
           EditorRow{"empty file", "", "", ""},
       }) {
    SCOPED_TRACE(row.what);
    dir.Write("pelmorix.edt", row.content);
    // Both fields start with text so that a line absent from the file is seen to empty its field
    // instead of leaving the old value.
    editor.EditorPath.Assign("old");
    editor.EditorExe.Assign("old");
    menu_files.ReadEditorFile();
    EXPECT_EQ(editor.EditorPath.View(), row.path);
    EXPECT_EQ(editor.EditorExe.View(), row.exe);
  }
}

// No openable pelmorix.edt (absent, or read-only, which counts as not defined): the
// notice for 1.5 s, then the end with exit code 0 through the exit handlers.
TEST_F(MenuFileTest, NoEditorFileShowsTheNoticeAndEnds) {
  for (bool read_only : {false, true}) {
    SCOPED_TRACE(read_only ? "read-only" : "absent");
    if (read_only) {
      dir.Write("pelmorix.edt", "C:\\ED\r\nE.EXE\r\n");
      chmod((dir / "pelmorix.edt").c_str(), 0444);
    }
    bool handler_ran = false;
    // The handler refers to this pass's handler_ran, which is gone when the pass ends, so it has
    // to be set anew in the next one.
    runtime.SetExitProc([&] { handler_ran = true; });
    uint64_t slept = console.NowMs();
    EXPECT_EQ(Ended([&] { menu_files.ReadEditorFile(); }), 0);
    EXPECT_TRUE(handler_ran);
    EXPECT_EQ(console.NowMs() - slept, 1500u);
    EXPECT_EQ(RowText(console.Shown(), 10, 19, 61), "          Use Define Editor Option         ");
    EXPECT_EQ(AttrGrid(console.Shown(), 19, 10, 19, 10)[0], "70");
    EXPECT_EQ(toolkit.Windows().Count, 0);
  }
}

// On a full disk the run-time stop ends the program with its code and the file
// that was there is still whole.
// A second node on the same directory: its own file services, table and editor.
struct OtherNode {
  explicit OtherNode(MenuFileTest& test)
      : menu_files{files, test.runtime, test.toolkit, table, editor, test.lock_wait} {}
  HostDrives drives{""};
  HostFiles files{drives, [] { return false; }};
  MenuTable table;
  EditorSetting editor;
  MenuFiles menu_files;
};

// Each change is made to the file as it is when it is made, so what another node
// wrote since this one read the file stays, and the table shows the file after.
TEST_F(MenuFileTest, AnAppendOrAFieldChangeKeepsWhatAnotherNodeWroteMeanwhile) {
  Append(2);
  menu_files.WriteMenuFile();
  OtherNode other(*this);
  other.menu_files.ReadMenuFile();
  menu_files.ReadMenuFile();

  // Both append, one after the other, each from its own table of two items.
  other.menu_files.AppendMenuItem(Item(7));
  // The other node's append left its own progress line on the shared screen. Clearing it makes
  // sure that the count of 4 below was written by this append, which started from a table of two
  // items.
  screen.ClearArea();
  menu_files.AppendMenuItem(Item(8));
  ASSERT_EQ(table.ItemCount, 4);
  EXPECT_EQ(table.MenuItems[3].ExeName.View(), "PROG7.EXE");
  EXPECT_EQ(table.MenuItems[4].ExeName.View(), "PROG8.EXE");
  EXPECT_EQ(RowText(page, 1, 1, 18), "Writing 4 records.");

  // Both change record 1: the other node its menu name, this one its path.
  auto set_name = [](MenuItem& item, std::string_view text) { item.MenuName.Assign(text); };
  auto set_path = [](MenuItem& item, std::string_view text) { item.Path.Assign(text); };
  EXPECT_EQ(other.menu_files.ChangeMenuItem(1, set_name, "Renamed"), ItemChange::kChanged);
  EXPECT_EQ(menu_files.ChangeMenuItem(1, set_path, "D:\\NEW"), ItemChange::kChanged);
  // A third node with an empty table reads the result, so the checks do not lean on what either
  // writer has in memory.
  OtherNode reader(*this);
  reader.menu_files.ReadMenuFile();
  ASSERT_EQ(reader.table.ItemCount, 4);
  EXPECT_EQ(reader.table.MenuItems[1].MenuName.View(), "Renamed");
  EXPECT_EQ(reader.table.MenuItems[1].Path.View(), "D:\\NEW");
  EXPECT_EQ(reader.table.MenuItems[1].ExeName.View(), "PROG1.EXE");
  EXPECT_EQ(reader.table.MenuItems[4].ExeName.View(), "PROG8.EXE");
  // pelmorix.dat is the sole entry, so no lock or temporary file stays behind.
  EXPECT_EQ(dir.EntryCount(), 1);

  // A record that the file no longer holds is not written.
  dir.Write("pelmorix.dat", MenuFileBytes(1, 0, 1));
  const std::string one_item = dir.Read("pelmorix.dat");
  // This node's table still lists four items, but the file now has one, and the file decides.
  EXPECT_EQ(menu_files.ChangeMenuItem(3, set_name, "Gone"), ItemChange::kRecordGone);
  EXPECT_EQ(dir.Read("pelmorix.dat"), one_item);
}

// The file holds ten items when the append comes: the table's full-table rule
// holds, nothing is written, and the table shows the ten.
TEST_F(MenuFileTest, AnAppendToAFileThatFilledUpMeanwhileWritesNothing) {
  Append(9);
  menu_files.WriteMenuFile();
  menu_files.ReadMenuFile();
  dir.Write("pelmorix.dat", MenuFileBytes(10, 0, 10));
  const std::string ten = dir.Read("pelmorix.dat");
  screen.ClearArea();
  // The unchanged page shows that a refused append does not print a progress line either.
  VideoPage before = page;
  menu_files.AppendMenuItem(Item(11));
  EXPECT_EQ(dir.Read("pelmorix.dat"), ten);
  EXPECT_EQ(table.ItemCount, 10);
  EXPECT_EQ(page, before);
}

TEST(MenuFileFullDiskTest, WritingOnAFullDiskStopsAndKeepsTheOldFile) {
  TempDir dir;
  std::string mount_point = dir / "small";
  dir.MakeDirectory("small");
  if (mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here";
  }
  // Lazily: the test's current directory is still inside the mount when this
  // runs, and a busy mount left behind would keep the temporary directory too.
  struct Unmount {
    std::string at;
    ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
  } unmount{mount_point};
  std::filesystem::current_path(mount_point);
  // The old files must be written before the disk is filled, or there would be no room for them.
  std::string old_menu = MenuFileBytes(1, 0, 1);
  dir.Write("small/pelmorix.dat", old_menu);
  dir.Write("small/pelmorix.edt", "C:\\OLD\r\nOLD.EXE\r\n");
  {
    std::ofstream filler(mount_point + "/filler", std::ios::binary);
    std::string block(4096, 'f');
    // The write itself is the loop condition: the first block that no longer fits puts the stream
    // in a failed state and ends the loop.
    while (filler.write(block.data(), block.size())) {
    }
  }
  // A second file takes up what room the first may have left.
  std::ofstream(mount_point + "/filler2", std::ios::binary) << std::string(4096, 'f');
  for (bool editor_file : {false, true}) {
    SCOPED_TRACE(editor_file ? "pelmorix.edt" : "pelmorix.dat");
    // Each pass needs a fresh rig, since a runtime that ended with a run error stays marked as
    // ended.
    ScreenRig rig{2 * VideoPage::kPageSize};
    Runtime& runtime = rig.runtime;
    HostDrives drives{""};
    HostFiles files{drives, [] { return false; }};
    MenuTable table;
    EditorSetting editor;
    editor.EditorPath.Assign(std::string(64, 'p'));
    editor.EditorExe.Assign("NEW.EXE");
    for (int k = 1; k <= 10; ++k) table.MenuItems[k] = Item(k);
    table.ItemCount = 10;
    LockWaitNotice lock_wait{rig.toolkit, nullptr};
    MenuFiles menu_files{files, runtime, rig.toolkit, table, editor, lock_wait};
    int code = ExitCodeOf([&] {
      if (editor_file) {
        menu_files.WriteEditorFile();
      } else {
        menu_files.WriteMenuFile();
      }
    });
    EXPECT_EQ(code, 101);
    EXPECT_TRUE(runtime.EndedByRunError());
  }
  // A writer that emptied the old file before the new bytes were complete would leave it short or
  // empty here.
  EXPECT_EQ(dir.Read("small/pelmorix.dat"), old_menu);
  EXPECT_EQ(dir.Read("small/pelmorix.edt"), "C:\\OLD\r\nOLD.EXE\r\n");
}

}  // namespace
}  // namespace pelmorix
