/*
 * Checks the double that passes file calls on to the real files and makes chosen ones fail. Calls
 * go through files_, and the results are then looked at behind its back, in the temporary
 * directory and in host_.
 */
#include "platform/doubles/faulty_files.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/dos/host_files.h"
#include "tests/support/temp_dir.h"

namespace pelmorix {
namespace {

// This is only a view, so the text must outlive it; a temporary passed within the same call does.
std::span<const std::byte> Bytes(const std::string& text) {
  return std::as_bytes(std::span(text));
}

class FaultyFilesTest : public ::testing::Test {
 protected:
  // With D: selected, plain names such as swap.img land in the temporary directory.
  FaultyFilesTest() { EXPECT_EQ(drives_.SelectDrive(3), DosError::kNone); }
  TempDir tmp_;
  // The order of these members matters: the mapping needs the directory's path, and the layers
  // after it hold on to the one before.
  HostDrives drives_{"D=" + tmp_.Path()};
  HostFiles host_{drives_, nullptr};
  FaultyFiles files_{host_};
};

TEST_F(FaultyFilesTest, TheNthCallOfAKindFailsAndTheOthersGoThrough) {
  files_.FailNth(FileCall::kWrite, 2, DosError::kDiskWrite);
  DosHandle h = files_.Create("swap.img", 0, CreateMode::kTruncateInPlace).value;
  EXPECT_EQ(files_.Write(h, Bytes("a")).error, DosError::kNone);
  // The failing write does not reach the file, which is why b is missing at the end, but it still
  // counts as a call.
  EXPECT_EQ(files_.Write(h, Bytes("b")).error, DosError::kDiskWrite);
  EXPECT_EQ(files_.Write(h, Bytes("c")).error, DosError::kNone);
  EXPECT_EQ(files_.Close(h), DosError::kNone);
  EXPECT_EQ(files_.Calls(FileCall::kWrite), 3);
  EXPECT_EQ(tmp_.Read("swap.img"), "ac");
}

TEST_F(FaultyFilesTest, EveryCallOnTheNamedFileFailsAndOtherFilesAreLeftAlone) {
  // Given a file name, the fault hits that file only, whatever the case or drive it is typed with.
  // Without a name, as on the next line, it hits any file.
  files_.FailAll(FileCall::kCreate, DosError::kAccessDenied, "PELMORIX.MSG");
  files_.FailAll(FileCall::kOpen, DosError::kTooManyOpenFiles);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(files_.Create("d:\\pelmorix.msg", 0, CreateMode::kTruncateInPlace).error,
              DosError::kAccessDenied);
  }
  EXPECT_FALSE(tmp_.Exists("pelmorix.msg"));
  DosResult<DosHandle> other = files_.Create("pelmorix.dat", 0, CreateMode::kTruncateInPlace);
  ASSERT_TRUE(other.Ok());
  files_.Close(other.value);
  EXPECT_EQ(files_.Open("pelmorix.dat", OpenAccess::kRead).error, DosError::kTooManyOpenFiles);
  files_.Clear();
  DosResult<DosHandle> opened = files_.Open("pelmorix.dat", OpenAccess::kRead);
  ASSERT_TRUE(opened.Ok());
  files_.Close(opened.value);
}

TEST_F(FaultyFilesTest, AFailingCloseOrRenameOfAReplacementKeepsTheOldFileAndFreesTheHandle) {
  // A replacement takes the old file's place at Close, so a failing rename is also reported by
  // Close.
  for (FileCall call : {FileCall::kClose, FileCall::kRename}) {
    tmp_.Write("pelmorix.msg", "old");
    files_.FailNth(call, 1, DosError::kDiskWrite);
    DosHandle h = files_.Create("pelmorix.msg", 0, CreateMode::kReplaceWhenClosed).value;
    files_.Write(h, Bytes("new"));
    EXPECT_EQ(files_.Close(h), DosError::kDiskWrite) << static_cast<int>(call);
    EXPECT_EQ(tmp_.Read("pelmorix.msg"), "old") << static_cast<int>(call);
    // A single entry means that no half-written replacement is left beside the old file.
    EXPECT_EQ(tmp_.EntryCount(), 1) << static_cast<int>(call);
    EXPECT_EQ(host_.OpenCount(), 0) << static_cast<int>(call);
    // Takes away this round's fault before the next kind of call is tried.
    files_.Clear();
  }
}

}  // namespace
}  // namespace pelmorix
