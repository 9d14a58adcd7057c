/*
 * Runs RecordFile and TextFile against real files in a temporary directory, through HostFiles with
 * FaultyFiles in front so that a chosen call can be made to fail. The files of a test share one
 * Runtime. An operation given kPending leaves its error there until TakePendingError fetches it;
 * one given kStop ends the run with the error's number as exit code and a line to the line writer.
 * The tests follow both ways, and check on disk what each leaves behind.
 */
#include "platform/dos/pascal_file.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/dos/host_files.h"
#include "platform/doubles/faulty_files.h"
#include "tests/support/exit_code_of.h"
#include "tests/support/temp_dir.h"

namespace pelmorix {
namespace {

constexpr std::size_t kNoteBytes = 312;
using Record = std::array<char, kNoteBytes>;

Record Filled(char c) {
  Record record;
  record.fill(c);
  return record;
}

class PascalFileTest : public ::testing::Test {
 protected:
  PascalFileTest() {
    // DOS numbers drives from 0 for A, so 3 is D, the drive mapped to the temporary directory.
    // Bare file names in the tests resolve there.
    EXPECT_EQ(drives_.SelectDrive(3), DosError::kNone);
    runtime_.SetLineWriter([this](std::string_view line) { lines_.emplace_back(line); });
  }
  // Runs the steps; the exit code of a run-time stop, or kWentOn when they went
  // through.
  template <typename Steps>
  int StopCode(Steps steps) {
    return ExitCodeOf(steps);
  }

  // Declaration order matters: drives_ takes its path from tmp_, host_ uses drives_, and files_
  // wraps host_.
  TempDir tmp_;
  HostDrives drives_{"D=" + tmp_.Path()};
  HostFiles host_{drives_, nullptr};
  FaultyFiles files_{host_};
  Runtime runtime_;
  std::vector<std::string> lines_;
};

TEST_F(PascalFileTest, AFailureLeftPendingMakesLaterOperationsDoNothingUntilTaken) {
  RecordFile notes(files_, runtime_, "pelmorix.msg", kNoteBytes);
  notes.Reset(OnFailure::kPending);
  EXPECT_FALSE(notes.IsOpen());
  ASSERT_TRUE(runtime_.ErrorPending());

  RecordFile other(files_, runtime_, "other.dat", kNoteBytes);
  // The error left by notes is still pending, so this returns before any create reaches the file
  // layer, and the error taken below is still the first one.
  other.Rewrite(OnFailure::kPending);
  EXPECT_FALSE(other.IsOpen());
  EXPECT_EQ(files_.Calls(FileCall::kCreate), 0);
  EXPECT_EQ(runtime_.TakePendingError(), DosError::kFileNotFound);

  other.Rewrite(OnFailure::kPending);
  EXPECT_TRUE(other.IsOpen());
  EXPECT_FALSE(runtime_.ErrorPending());
}

TEST_F(PascalFileTest, AShortReadIsError100NoticedByTheNextOperationThatStops) {
  // 312 + 100 = 412 bytes: the first read gets a whole record, the second finds only 100 of its
  // 312 bytes.
  tmp_.Write("pelmorix.msg", std::string(kNoteBytes + 100, 'x'));
  RecordFile notes(files_, runtime_, "PELMORIX.MSG", kNoteBytes);
  Record record{};
  int code = StopCode([&] {
    notes.Reset(OnFailure::kPending);
    notes.ReadRecord(record, OnFailure::kPending);
    EXPECT_FALSE(runtime_.ErrorPending());
    notes.ReadRecord(record, OnFailure::kPending);
    EXPECT_EQ(runtime_.PendingError(), DosError::kDiskRead);
    // The stop comes here, but its line names the read that failed, not the close.
    notes.Close(OnFailure::kStop);
  });
  EXPECT_EQ(code, 100);
  EXPECT_EQ(lines_, std::vector<std::string>{"Runtime error 100 at read PELMORIX.MSG"});
  EXPECT_EQ(tmp_.Read("pelmorix.msg").size(), kNoteBytes + 100);
}

TEST_F(PascalFileTest, AFailingRewriteStepStopsAtOnceAndTheOldFileStaysWhole) {
  // The rows follow a rewrite in order: create, write, close, rename. A failed rename is told as
  // "at close" because Close is the call that puts the new file in place.
  struct Row {
    FileCall call;
    DosError error;
    std::string line;
  } rows[] = {
      {FileCall::kCreate, DosError::kAccessDenied, "Runtime error 5 at rewrite pelmorix.msg"},
      {FileCall::kWrite, DosError::kDiskWrite, "Runtime error 101 at write pelmorix.msg"},
      {FileCall::kClose, DosError::kDiskWrite, "Runtime error 101 at close pelmorix.msg"},
      {FileCall::kRename, DosError::kAccessDenied, "Runtime error 5 at close pelmorix.msg"},
  };
  for (const Row& row : rows) {
    std::string old(kNoteBytes, 'o');
    tmp_.Write("pelmorix.msg", old);
    files_.FailNth(row.call, 1, row.error);
    lines_.clear();
    Runtime runtime;
    runtime.SetLineWriter([this](std::string_view line) { lines_.emplace_back(line); });
    int code = StopCode([&] {
      // Declared inside the steps, so that it is gone before the directory is checked for
      // leftovers.
      RecordFile notes(files_, runtime, "pelmorix.msg", kNoteBytes);
      notes.Rewrite(OnFailure::kStop);
      notes.WriteRecord(Filled('n'), OnFailure::kStop);
      notes.WriteRecord(Filled('n'), OnFailure::kStop);
      notes.Close(OnFailure::kStop);
    });
    EXPECT_EQ(code, Code(row.error)) << row.line;
    EXPECT_EQ(lines_, std::vector<std::string>{row.line});
    EXPECT_TRUE(tmp_.Read("pelmorix.msg") == old) << row.line;
    EXPECT_EQ(tmp_.EntryCount(), 1) << row.line;
    files_.Clear();
  }
}

TEST_F(PascalFileTest, RecordsAreWrittenWholeAndReadBackBySeeking) {
  RecordFile menu(files_, runtime_, "pelmorix.dat", 113);
  std::array<char, 113> record{};
  menu.Rewrite(OnFailure::kStop);
  for (char c : {'0', '1', '2'}) {
    record.fill(c);
    menu.WriteRecord(record, OnFailure::kStop);
  }
  menu.Close(OnFailure::kStop);
  // Three records of 113 bytes, with nothing between them.
  EXPECT_EQ(tmp_.Read("pelmorix.dat").size(), 339u);

  menu.Reset(OnFailure::kPending);
  // Seek counts records from 0, not bytes: record 2 is bytes 226 to 338.
  menu.Seek(2, OnFailure::kPending);
  menu.ReadRecord(record, OnFailure::kPending);
  EXPECT_FALSE(runtime_.ErrorPending());
  EXPECT_EQ(record[0], '2');
  EXPECT_EQ(record[112], '2');
  menu.Close(OnFailure::kStop);
  menu.Erase(OnFailure::kPending);
  EXPECT_FALSE(tmp_.Exists("pelmorix.dat"));
  menu.Erase(OnFailure::kPending);
  EXPECT_EQ(runtime_.TakePendingError(), DosError::kFileNotFound);
  // The error before this had to be taken first, or Close would do nothing and kFileNotOpen would
  // not show.
  menu.Close(OnFailure::kPending);
  EXPECT_EQ(runtime_.TakePendingError(), DosError::kFileNotOpen);
}

TEST_F(PascalFileTest, TextLinesEndWithCrLfOrLfAndKeepTheFirstCapacityCharacters) {
  std::string long_line(70, 'p');
  // The literal is split after \x1a because a hex escape takes every hex digit that follows, and
  // "after" begins with two.
  tmp_.Write("pelmorix.edt", long_line +
                                 "\r\nWORD.EXE\nlast\r\n\x1a"
                                 "after the mark");
  TextFile editor(files_, runtime_, "pelmorix.edt");
  editor.Reset(OnFailure::kPending);
  // The 6 characters beyond the capacity are dropped, not left for the next read.
  EXPECT_EQ(editor.ReadLine(64, OnFailure::kPending), long_line.substr(0, 64));
  EXPECT_EQ(editor.ReadLine(12, OnFailure::kPending), "WORD.EXE");
  EXPECT_EQ(editor.ReadLine(3, OnFailure::kPending), "las");
  EXPECT_EQ(editor.ReadLine(80, OnFailure::kPending), "") << "nothing after the Ctrl-Z mark";
  EXPECT_EQ(editor.ReadLine(12, OnFailure::kPending), "");
  editor.Close(OnFailure::kPending);
  EXPECT_FALSE(runtime_.ErrorPending());

  editor.Rewrite(OnFailure::kStop);
  editor.WriteLine("C:\\EDIT", OnFailure::kStop);
  editor.WriteLine("", OnFailure::kStop);
  editor.Close(OnFailure::kStop);
  // An empty line is a bare CR LF, and closing adds no Ctrl-Z mark.
  EXPECT_EQ(tmp_.Read("pelmorix.edt"), "C:\\EDIT\r\n\r\n");
}

}  // namespace
}  // namespace pelmorix
