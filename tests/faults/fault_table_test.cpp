// Every create, write, close, rename and read of the data files and the swap file
// failing in turn: through the fault-injecting doubles, and through real means (a
// small tmpfs that fills up, a read-only mount, files removed or made read-only
// between two steps, a limit on open files).
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "screen/file_exists.h"
#include "tests/faults/fault_rig.h"

namespace pelmorix {
namespace {

// What a row's step does to the program.
struct Outcome {
  // This is compared with the result of FaultRig::Ended, so 0 stands for a program that ended
  // normally and must not be confused with the -1 of a step that returned.
  int exit_code;      // -1: the program goes on
  std::string where;  // the run-time stop's text after " at ", empty for none
};

// One failure to provoke: the step runs on a fresh rig while the nth call of one kind on one file
// gives the error. The outcome then says whether the program stops, and with which line, or goes
// on.
struct DataFileRow {
  const char* what;
  std::function<void(FaultRig&)> step;
  FileCall call;
  // Counted from 1, starting when FailNth is called in the loop below. The calls that wrote the
  // start files do not count: 1 for a create means the step's own create, although WriteStartFiles
  // has already made that file once.
  int nth;
  DosError error;
  const char* file;  // the calls on this file only
  Outcome outcome;
  // What the program holds afterwards, when it goes on.
  std::function<void(FaultRig&)> check;
};

// The order is shared: WriteStartFiles returns the contents in this order and the checks pair
// before[k] with kFiles[k], so both sides must keep using this one list.
constexpr const char* kFiles[] = {"pelmorix.dat", "pelmorix.edt", "pelmorix.msg"};

// Two items, an editor and two notes on disk; three items and three notes in memory.
std::vector<std::string> WriteStartFiles(FaultRig& rig) {
  // This first fill is what reaches the disk, so a later read that works finds two items and two
  // notes.
  FillTables(rig, 2, 2);
  rig.menu_files.WriteMenuFile();
  rig.menu_files.WriteEditorFile();
  rig.notes.WriteNoteFile();
  // Memory now differs from the disk. A menu or note file replaced by a failed write would hold
  // three entries instead of two, and a read that works shows by its count that it took the file's
  // entries and not those in memory.
  FillTables(rig, 3, 3);
  std::vector<std::string> contents;
  for (const char* file : kFiles) contents.push_back(rig.engine.dir.Read(file));
  return contents;
}

// Checks the outcome of a step and everything that must hold after it.
void ExpectOutcome(FaultRig& rig, int ended, const Outcome& outcome,
                   const std::vector<std::string>& before) {
  // A mismatch here does not stop the function, so one run reports the wrong exit code together
  // with the state of the files and the swap space.
  EXPECT_EQ(ended, outcome.exit_code);
  // An empty text goes with two outcomes: the program goes on (-1), or it ends normally with 0. In
  // both cases no run-time error line may have been written.
  if (outcome.where.empty()) {
    EXPECT_TRUE(rig.lines.empty()) << rig.lines.front();
  } else {
    // Comparing the whole list demands exactly one line. For {101, "write pelmorix.dat"} it must
    // be "Runtime error 101 at write pelmorix.dat".
    EXPECT_EQ(rig.lines,
              std::vector<std::string>{"Runtime error " + std::to_string(outcome.exit_code) +
                                       " at " + outcome.where});
  }
  // Any end of the program, the normal one with 0 included, must have run the exit handlers. Only
  // a step that returned may leave the swap space held.
  if (ended >= 0) {
    EXPECT_TRUE(rig.SwapReleased()) << "the exit handlers did not give the swap space back";
  } else {
    // A program that goes on must have consumed the error; one left pending would be taken by the
    // next file operation for its own.
    EXPECT_FALSE(rig.runtime.ErrorPending());
    EXPECT_TRUE(rig.engine.state.HeldInEms || rig.engine.state.HeldInFile);
  }
  // Whatever failed, each data file must still hold its old bytes: a write that breaks off midway
  // may not leave a shortened file under the real name.
  for (std::size_t k = 0; k < before.size(); ++k)
    EXPECT_EQ(rig.engine.dir.Read(kFiles[k]), before[k]) << kFiles[k] << " is not whole";
  // After an end nothing may be open. While the program goes on, one open file is right if the
  // image is held in the swap file and none if it is in EMS, so a data file left open by a failed
  // step raises the count by one.
  EXPECT_EQ(rig.engine.host_files.OpenCount(),
            ended >= 0 ? 0 : (rig.engine.state.HeldInFile ? 1 : 0));
}

// Each row runs twice, with the image in EMS and in the swap file, because a stop must give back
// the swap space on either route.
TEST(FaultTable, EachDataFileCallFailingInTurn) {
  auto write_dat = [](FaultRig& rig) { rig.menu_files.WriteMenuFile(); };
  auto read_dat = [](FaultRig& rig) { rig.menu_files.ReadMenuFile(); };
  auto write_edt = [](FaultRig& rig) { rig.menu_files.WriteEditorFile(); };
  auto read_edt = [](FaultRig& rig) {
    // The fill left the same setting in memory as on disk, so it is blanked first; otherwise
    // editor_kept could not tell a read that failed from one that worked.
    rig.editor = EditorSetting{};
    rig.menu_files.ReadEditorFile();
  };
  auto write_msg = [](FaultRig& rig) { rig.notes.WriteNoteFile(); };
  auto read_msg = [](FaultRig& rig) { rig.notes.ReadNoteFile(); };
  auto erase_msg = [](FaultRig& rig) {
    // The erase and the read form one step because a failed delete does not stop the program by
    // itself; what it causes shows only in the read that follows.
    rig.notes.EraseNoteFile();
    rig.notes.ReadNoteFile();
  };
  // Builds the check for a row that goes on. Memory held three entries before the step, so an
  // expected 0 or 1 also proves that the read replaced the old count.
  auto items = [](int n) { return [n](FaultRig& rig) { EXPECT_EQ(rig.table.ItemCount, n); }; };
  auto notes = [](int n) { return [n](FaultRig& rig) { EXPECT_EQ(rig.notes.NoteCount, n); }; };
  auto editor_kept = [](FaultRig& rig) { EXPECT_TRUE(rig.editor.EditorExe.Empty()); };
  // The call numbers follow the file layout. With three items in memory, write 1 is the header and
  // writes 2 to 4 the items, so 4 is the last. When reading, call 1 is the header and call 3 is
  // item 2, which leaves one item read. ReadEditorFile opens and closes the file once to test for
  // it, so its real open and close are number 2. A failed rename is reported as a close, and a
  // failed read stops the notes and the editor with 100 but only shortens the menu.
  const std::vector<DataFileRow> rows = {
      {"dat create",
       write_dat,
       FileCall::kCreate,
       1,
       DosError::kAccessDenied,
       "pelmorix.dat",
       {5, "rewrite pelmorix.dat"},
       {}},
      {"dat write of the header",
       write_dat,
       FileCall::kWrite,
       1,
       DosError::kDiskWrite,
       "pelmorix.dat",
       {101, "write pelmorix.dat"},
       {}},
      {"dat write of the last item",
       write_dat,
       FileCall::kWrite,
       4,
       DosError::kDiskWrite,
       "pelmorix.dat",
       {101, "write pelmorix.dat"},
       {}},
      {"dat close",
       write_dat,
       FileCall::kClose,
       1,
       DosError::kAccessDenied,
       "pelmorix.dat",
       {5, "close pelmorix.dat"},
       {}},
      {"dat rename over the old file",
       write_dat,
       FileCall::kRename,
       1,
       DosError::kAccessDenied,
       "pelmorix.dat",
       {5, "close pelmorix.dat"},
       {}},
      {"dat open for reading",
       read_dat,
       FileCall::kOpen,
       1,
       DosError::kTooManyOpenFiles,
       "pelmorix.dat",
       {-1, ""},
       items(0)},
      {"dat read of the header",
       read_dat,
       FileCall::kRead,
       1,
       DosError::kDiskRead,
       "pelmorix.dat",
       {-1, ""},
       items(0)},
      {"dat read of item 2",
       read_dat,
       FileCall::kRead,
       3,
       DosError::kDiskRead,
       "pelmorix.dat",
       {-1, ""},
       items(1)},
      {"dat close after reading",
       read_dat,
       FileCall::kClose,
       1,
       DosError::kAccessDenied,
       "pelmorix.dat",
       {5, "close pelmorix.dat"},
       {}},
      {"edt create",
       write_edt,
       FileCall::kCreate,
       1,
       DosError::kAccessDenied,
       "pelmorix.edt",
       {5, "rewrite pelmorix.edt"},
       {}},
      {"edt write of the second line",
       write_edt,
       FileCall::kWrite,
       2,
       DosError::kDiskWrite,
       "pelmorix.edt",
       {101, "write pelmorix.edt"},
       {}},
      {"edt close",
       write_edt,
       FileCall::kClose,
       1,
       DosError::kAccessDenied,
       "pelmorix.edt",
       {5, "close pelmorix.edt"},
       {}},
      {"edt rename over the old file",
       write_edt,
       FileCall::kRename,
       1,
       DosError::kAccessDenied,
       "pelmorix.edt",
       {5, "close pelmorix.edt"},
       {}},
      // The test for the file fails: the notice, then the normal end with 0.
      {"edt open of the file test",
       read_edt,
       FileCall::kOpen,
       1,
       DosError::kTooManyOpenFiles,
       "pelmorix.edt",
       {0, ""},
       {}},
      {"edt open for reading",
       read_edt,
       FileCall::kOpen,
       2,
       DosError::kTooManyOpenFiles,
       "pelmorix.edt",
       {-1, ""},
       editor_kept},
      {"edt read",
       read_edt,
       FileCall::kRead,
       1,
       DosError::kDiskRead,
       "pelmorix.edt",
       {100, "read pelmorix.edt"},
       {}},
      {"edt close after reading",
       read_edt,
       FileCall::kClose,
       2,
       DosError::kAccessDenied,
       "pelmorix.edt",
       {5, "close pelmorix.edt"},
       {}},
      {"msg create",
       write_msg,
       FileCall::kCreate,
       1,
       DosError::kAccessDenied,
       "pelmorix.msg",
       {5, "rewrite pelmorix.msg"},
       {}},
      {"msg write of the header",
       write_msg,
       FileCall::kWrite,
       1,
       DosError::kDiskWrite,
       "pelmorix.msg",
       {101, "write pelmorix.msg"},
       {}},
      {"msg write of the last note",
       write_msg,
       FileCall::kWrite,
       4,
       DosError::kDiskWrite,
       "pelmorix.msg",
       {101, "write pelmorix.msg"},
       {}},
      {"msg close",
       write_msg,
       FileCall::kClose,
       1,
       DosError::kAccessDenied,
       "pelmorix.msg",
       {5, "close pelmorix.msg"},
       {}},
      {"msg rename over the old file",
       write_msg,
       FileCall::kRename,
       1,
       DosError::kAccessDenied,
       "pelmorix.msg",
       {5, "close pelmorix.msg"},
       {}},
      {"msg open for reading",
       read_msg,
       FileCall::kOpen,
       1,
       DosError::kAccessDenied,
       "pelmorix.msg",
       {-1, ""},
       notes(0)},
      {"msg read of the header",
       read_msg,
       FileCall::kRead,
       1,
       DosError::kDiskRead,
       "pelmorix.msg",
       {100, "read pelmorix.msg"},
       {}},
      {"msg read of note 2",
       read_msg,
       FileCall::kRead,
       3,
       DosError::kDiskRead,
       "pelmorix.msg",
       {100, "read pelmorix.msg"},
       {}},
      {"msg close after reading",
       read_msg,
       FileCall::kClose,
       1,
       DosError::kAccessDenied,
       "pelmorix.msg",
       {5, "close pelmorix.msg"},
       {}},
      // The failed erase stays pending; the read takes it for a failed open.
      {"msg delete",
       erase_msg,
       FileCall::kDelete,
       1,
       DosError::kAccessDenied,
       "pelmorix.msg",
       {-1, ""},
       notes(0)},
  };
  for (const DataFileRow& row : rows) {
    for (bool in_ems : {true, false}) {
      SCOPED_TRACE(std::string(row.what) + (in_ems ? ", image in EMS" : ", image in the file"));
      // A new rig for each run keeps an armed failure, kept lines and held swap space from
      // reaching the next row.
      FaultRig rig(in_ems);
      std::vector<std::string> before = WriteStartFiles(rig);
      ASSERT_TRUE(rig.Prepare());
      // Without this check, a preparation that fell back to the other route would let the row pass
      // without testing the one named in the trace.
      ASSERT_EQ(rig.engine.state.HeldInEms, in_ems);
      // Armed only after the start files and the swap space exist, so that the setup neither uses
      // up the count nor fails itself.
      rig.files.FailNth(row.call, row.nth, row.error, row.file);
      int ended = rig.Ended([&] { row.step(rig); });
      ExpectOutcome(rig, ended, row.outcome, before);
      // The check looks at what the program holds in memory, which matters only if it goes on;
      // rows that end the program leave it empty.
      if (ended < 0 && row.check) row.check(rig);
    }
  }
}

// One failing call on the swap file, with what each stage of its life must then give: the
// preparation, the run and the exit.
struct SwapFileRow {
  const char* what;
  FileCall call;
  int nth;
  bool prepared;     // PrepareSwap's result
  int run_result;    // RunSwapped's result, -1 for no run
  bool file_at_end;  // the swap file is still there after the exit handlers
};

// The swap file's own calls; the exit at the end of each row runs the handlers.
TEST(FaultTable, EachSwapFileCallFailingInTurn) {
  // The rows follow the life of the file. Only a failed create makes PrepareSwap return false. A
  // failed write or seek surfaces in RunSwapped as 1. Close, attributes and delete are calls of
  // the exit, so the run before them still gives 0.
  const std::vector<SwapFileRow> rows = {
      {"create", FileCall::kCreate, 1, false, 1, false},
      {"write of the first block", FileCall::kWrite, 1, true, 1, false},
      {"write of the second block", FileCall::kWrite, 2, true, 1, false},
      {"positioning for the swap-out", FileCall::kSeek, 1, true, 1, false},
      {"close at the exit", FileCall::kClose, 1, true, 0, false},
      {"attributes cleared at the exit", FileCall::kSetAttributes, 1, true, 0, false},
      // Nothing more can be done: the exit goes on and the file stays.
      {"delete at the exit", FileCall::kDelete, 1, true, 0, true},
  };
  for (const SwapFileRow& row : rows) {
    SCOPED_TRACE(row.what);
    FaultRig rig(false);
    // Armed before Prepare, unlike in the data-file test, because the create to be failed happens
    // inside it.
    rig.files.FailNth(row.call, row.nth, DosError::kAccessDenied, "SWAP.$$$");
    EXPECT_EQ(rig.Prepare(), row.prepared);
    rig.engine.Fill(kFaultImage);
    EXPECT_EQ(rig.engine.engine.RunSwapped("CHILD.EXE", ""), row.run_result);
    // The image must be unharmed whether the run worked or not: after a failed swap-out the
    // program carries on in that same memory.
    EXPECT_TRUE(rig.engine.Intact(kFaultImage));
    // The child is started exactly once when the run gives 0 and not at all when it gives 1, so a
    // failed swap-out must be noticed before the child is launched.
    EXPECT_EQ(rig.engine.process.Calls().size(), row.run_result == 0 ? 1u : 0u);
    // A failure while the swap space is being given back must not change the exit code or raise a
    // run-time stop of its own.
    EXPECT_EQ(rig.Ended([&] { rig.runtime.Halt(0); }), 0);
    EXPECT_EQ(rig.engine.dir.Exists("SWAP.$$$"), row.file_at_end);
    EXPECT_EQ(rig.engine.host_files.OpenCount(), 0);
  }
}

// The DOS name of a host directory: C: is the host root.
std::string HostDirectory(const std::string& host_path) {
  // For example, /tmp/rig becomes C:\tmp\rig.
  std::string name = "C:" + host_path;
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

// The first launch may be a user-menu item, which swaps from the item's
// directory; the exit, back in the start directory, still deletes that file.
TEST(FaultTable, ASwapFileMadeInAnotherDirectoryIsDeletedAtTheExit) {
  FaultRig rig(false);
  std::filesystem::create_directory(rig.engine.dir / "item");
  // A file of the same name in the start directory acts as a decoy: an exit that deleted by the
  // bare name would hit this one and leave the real swap file behind.
  rig.engine.dir.Write("SWAP.$$$", "another program's file");
  ASSERT_EQ(rig.engine.drives.ChangeDirectory(HostDirectory(rig.engine.dir / "item")),
            DosError::kNone);
  ASSERT_TRUE(rig.Prepare());
  ASSERT_TRUE(rig.engine.dir.Exists("item/SWAP.$$$"));
  // The directory changes between making the file and deleting it, so the exit can only succeed if
  // the engine kept the full place of its file.
  ASSERT_EQ(rig.engine.drives.ChangeDirectory(HostDirectory(rig.engine.dir.Path())),
            DosError::kNone);
  EXPECT_EQ(rig.Ended([&] { rig.runtime.Halt(0); }), 0);
  EXPECT_FALSE(rig.engine.dir.Exists("item/SWAP.$$$"));
  EXPECT_EQ(rig.engine.dir.Read("SWAP.$$$"), "another program's file");
}

// Real means: each row changes the disk between the start files and the step.
struct RealRow {
  const char* what;
  std::function<void(FaultRig&, SmallDisk&)> change;
  std::function<void(FaultRig&)> step;
  Outcome outcome;
  std::function<void(FaultRig&)> check;
};

// Fills the disk to the last byte.
void FillDisk(FaultRig& rig) {
  std::string block(4096, 'f');
  FILE* filler = std::fopen((rig.engine.dir / "filler").c_str(), "wb");
  ASSERT_NE(filler, nullptr);
  // Unbuffered, so that the count returned by fwrite tells what the disk took. With a buffer the
  // writes would seem to work until a later flush.
  std::setvbuf(filler, nullptr, _IONBF, 0);
  // Whole blocks go first for speed, until one no longer fits; the single bytes after it use up
  // what is left of the last page. The file must stay in place, since it is what keeps the disk
  // full.
  while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
  }
  while (std::fwrite(block.data(), 1, 1, filler) == 1) {
  }
  std::fclose(filler);
}

TEST(FaultTable, RealDisksThatFillUpTurnReadOnlyOrLoseFiles) {
  auto write_dat = [](FaultRig& rig) { rig.menu_files.WriteMenuFile(); };
  auto write_edt = [](FaultRig& rig) { rig.menu_files.WriteEditorFile(); };
  auto write_msg = [](FaultRig& rig) { rig.notes.WriteNoteFile(); };
  // The editor file is left out because ReadEditorFile ends the program when the file cannot be
  // opened, and these rows expect it to go on.
  auto read_all = [](FaultRig& rig) {
    rig.menu_files.ReadMenuFile();
    rig.notes.ReadNoteFile();
  };
  auto full = [](FaultRig& rig, SmallDisk&) { FillDisk(rig); };
  auto read_only_mount = [](FaultRig&, SmallDisk& disk) { ASSERT_TRUE(disk.SetReadOnly(true)); };
  auto read_only_file = [](const char* file) {
    return [file](FaultRig& rig, SmallDisk&) { chmod((rig.engine.dir / file).c_str(), 0444); };
  };
  auto removed = [](const char* file) {
    return [file](FaultRig& rig, SmallDisk&) { std::filesystem::remove(rig.engine.dir / file); };
  };
  // The place of the stop tells the two kinds of disk apart. On a full disk the file can still be
  // created and the first data fails, giving 101 at write; on a read-only disk or file the create
  // is refused, giving 5 at rewrite. Reading on a full disk must find the two entries from the
  // disk, not the three in memory.
  const std::vector<RealRow> rows = {
      {"dat on a full disk", full, write_dat, {101, "write pelmorix.dat"}, {}},
      {"edt on a full disk", full, write_edt, {101, "write pelmorix.edt"}, {}},
      {"msg on a full disk", full, write_msg, {101, "write pelmorix.msg"}, {}},
      {"reading on a full disk",
       full,
       read_all,
       {-1, ""},
       [](FaultRig& rig) {
         EXPECT_EQ(rig.table.ItemCount, 2);
         EXPECT_EQ(rig.notes.NoteCount, 2);
       }},
      {"dat on a read-only disk", read_only_mount, write_dat, {5, "rewrite pelmorix.dat"}, {}},
      {"edt on a read-only disk", read_only_mount, write_edt, {5, "rewrite pelmorix.edt"}, {}},
      {"msg on a read-only disk", read_only_mount, write_msg, {5, "rewrite pelmorix.msg"}, {}},
      // Files that do not open for writing read as none.
      {"reading from a read-only disk",
       read_only_mount,
       read_all,
       {-1, ""},
       [](FaultRig& rig) {
         EXPECT_EQ(rig.table.ItemCount, 0);
         EXPECT_EQ(rig.notes.NoteCount, 0);
       }},
      {"edt on a read-only disk, read",
       read_only_mount,
       [](FaultRig& rig) { rig.menu_files.ReadEditorFile(); },
       {0, ""},
       {}},
      {"dat made read-only before the write",
       read_only_file("pelmorix.dat"),
       write_dat,
       {5, "rewrite pelmorix.dat"},
       {}},
      {"edt made read-only before the write",
       read_only_file("pelmorix.edt"),
       write_edt,
       {5, "rewrite pelmorix.edt"},
       {}},
      {"msg made read-only before the write",
       read_only_file("pelmorix.msg"),
       write_msg,
       {5, "rewrite pelmorix.msg"},
       {}},
      {"msg made read-only before the erase",
       read_only_file("pelmorix.msg"),
       [](FaultRig& rig) {
         rig.notes.EraseNoteFile();
         rig.notes.ReadNoteFile();
       },
       {-1, ""},
       [](FaultRig& rig) { EXPECT_EQ(rig.notes.NoteCount, 0); }},
      {"edt removed after the caller's test",
       removed("pelmorix.edt"),
       [](FaultRig& rig) { rig.menu_files.ReadEditorFile(); },
       {0, ""},
       {}},
  };
  for (const RealRow& row : rows) {
    SCOPED_TRACE(row.what);
    // With the image in EMS, its 40000 bytes take no room on the 64 KiB disk, which is left to the
    // data files and the filler.
    FaultRig rig(true);
    // The mount must come before the start files, which would otherwise lie hidden beneath it.
    // Being declared after the rig, the disk is unmounted before the rig is destroyed.
    SmallDisk disk(rig.engine.dir.Path(), "size=64k");
    // Mounting needs privileges that a plain user lacks; the skip leaves the whole test, not just
    // this row.
    if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    std::vector<std::string> before = WriteStartFiles(rig);
    ASSERT_TRUE(rig.Prepare());
    row.change(rig, disk);
    // A file that the change removed is expected to be empty. This is settled before the step
    // runs, so a file lost through the step itself still fails the comparison.
    for (std::size_t k = 0; k < before.size(); ++k)
      if (!rig.engine.dir.Exists(kFiles[k])) before[k].clear();
    int ended = rig.Ended([&] { row.step(rig); });
    ExpectOutcome(rig, ended, row.outcome, before);
    if (ended < 0 && row.check) row.check(rig);
    // The new contents are written under this second name first, and a stopped write must not
    // leave it behind.
    EXPECT_FALSE(rig.engine.dir.Exists("pelmorix.dat.new"));
  }
}

// The swap file on a disk that fills up after the preparation, removed or made
// read-only while held.
TEST(FaultTable, RealSwapFileFaults) {
  struct Row {
    const char* what;
    std::function<void(FaultRig&)> change;
    int run_result;
  };
  // The file is only created by the preparation and gets its blocks at the swap-out, so a disk
  // filled in between fails the run with 1. Removing the file or its write permission does not
  // matter to a descriptor that is already open, so those runs give 0.
  const std::vector<Row> rows = {
      {"disk full at the swap-out", FillDisk, 1},
      {"removed while held",
       [](FaultRig& rig) { std::filesystem::remove(rig.engine.dir / "SWAP.$$$"); }, 0},
      {"made read-only while held",
       [](FaultRig& rig) { chmod((rig.engine.dir / "SWAP.$$$").c_str(), 0444); }, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    FaultRig rig(false);
    SmallDisk disk(rig.engine.dir.Path(), "size=64k");
    if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    ASSERT_TRUE(rig.Prepare());
    // Must fall between Prepare and RunSwapped, while the engine holds the open file.
    row.change(rig);
    rig.engine.Fill(kFaultImage);
    EXPECT_EQ(rig.engine.engine.RunSwapped("CHILD.EXE", ""), row.run_result);
    EXPECT_TRUE(rig.engine.Intact(kFaultImage));
    // Room again: the next run goes through.
    std::filesystem::remove(rig.engine.dir / "filler");
    // The image is filled anew with another value, so what the first run left behind cannot pass
    // for a good second run. In the rows without a filler, the removal above does nothing.
    rig.engine.Fill(kFaultImage, 2);
    EXPECT_EQ(rig.engine.engine.RunSwapped("CHILD.EXE", ""), 0);
    EXPECT_TRUE(rig.engine.Intact(kFaultImage, 2));
    EXPECT_EQ(rig.Ended([&] { rig.runtime.Halt(0); }), 0);
    // This holds for the row with the removed file too: the exit must cope with a swap file that
    // is already gone.
    EXPECT_TRUE(rig.SwapReleased());
  }
}

// With no file descriptor left, the files that are only read count as missing,
// the writes stop with 4 and the swap file cannot be made.
TEST(FaultTable, NoFileDescriptorLeft) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' own checks open files and fail with no descriptor left";
#endif
  FaultRig rig(false);
  // Written while files can still be opened; these contents are the yardstick for the comparison
  // at the end.
  std::vector<std::string> before = WriteStartFiles(rig);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  // Every descriptor below the lowest free one is in use: the limit allows no more.
  int lowest_free = dup(0);
  // The call returns the lowest free number: with 0 to 4 in use it gives 5.
  ASSERT_GE(lowest_free, 0);
  close(lowest_free);
  // The limit is one above the highest number allowed, so a limit of 5 permits only 0 to 4, all
  // taken. Only the soft limit is lowered and the hard one is kept, so the old value can be set
  // again without privileges.
  rlimit tight{static_cast<rlim_t>(lowest_free), saved.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
  // From here to the restored limit, results are only stored and nothing is asserted: an early
  // return would leave the limit in force for the tests that follow, and reading files back needs
  // a descriptor.
  bool prepared = rig.Prepare();
  rig.menu_files.ReadMenuFile();
  rig.notes.ReadNoteFile();
  bool exists = FileExists(rig.files, "pelmorix.msg");
  int ended = rig.Ended([&] { rig.menu_files.WriteMenuFile(); });
  setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_FALSE(prepared);
  EXPECT_EQ(rig.table.ItemCount, 0);
  EXPECT_EQ(rig.notes.NoteCount, 0);
  EXPECT_FALSE(exists);
  // 4 is the DOS code for too many open files; unlike the reads, which count the file as missing,
  // the write stops the program with it.
  EXPECT_EQ(ended, 4);
  EXPECT_EQ(rig.lines, std::vector<std::string>{"Runtime error 4 at rewrite pelmorix.dat"});
  EXPECT_FALSE(rig.engine.dir.Exists("SWAP.$$$"));
  // The stopped write never got as far as the old menu file, so all three files still hold the
  // start contents.
  for (std::size_t k = 0; k < before.size(); ++k)
    EXPECT_EQ(rig.engine.dir.Read(kFiles[k]), before[k]) << kFiles[k];
}

}  // namespace
}  // namespace pelmorix
