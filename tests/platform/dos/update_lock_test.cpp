#include "platform/dos/update_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/dos/host_files.h"
#include "platform/doubles/counting_lock_wait.h"
#include "platform/doubles/faulty_files.h"
#include "tests/support/temp_dir.h"

namespace pelmorix {
namespace {

struct LockRig {
  LockRig() { EXPECT_EQ(drives.SelectDrive(3), DosError::kNone); }
  TempDir tmp;
  HostDrives drives{"D=" + tmp.Path()};
  HostFiles host{drives, nullptr};
  FaultyFiles files{host};
  Runtime runtime;
};

// A busy lock is tried again after each wait for as long as the wait goes on;
// one given up holds nothing. Either way the wait is told it is over, once.
TEST(UpdateLock, IsTriedAgainWhileBusyForAsLongAsTheWaitGoesOn) {
  struct Row {
    const char* what;
    int busy_tries;
    int patience;
    bool held;
    std::size_t waits;
  } rows[] = {
      {"free at once", 0, 0, true, 0},
      {"busy for three tries", 3, 5, true, 3},
      {"busy for as long as it is tried", 1000, 1, false, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    LockRig rig;
    for (int k = 1; k <= row.busy_tries; ++k) {
      rig.files.FailNth(FileCall::kLock, k, DosError::kSharingViolation);
    }
    CountingLockWait wait(row.patience);
    {
      UpdateLock lock(rig.files, rig.runtime, wait, "pelmorix.msg");
      EXPECT_EQ(lock.Held(), row.held);
      EXPECT_EQ(rig.host.OpenCount(), row.held ? 1 : 0);
      EXPECT_EQ(rig.tmp.Exists(".pelmorix.msg.lock"), row.held);
    }
    EXPECT_EQ(wait.causes.size(), row.waits);
    EXPECT_EQ(wait.files, std::vector<std::string>(row.waits, "pelmorix.msg"));
    EXPECT_EQ(wait.waits_over, 1);
    EXPECT_EQ(rig.host.OpenCount(), 0);
    EXPECT_EQ(rig.tmp.EntryCount(), 0);
  }
}

// A directory at the lock file's name is a lock that cannot be had: waited for,
// with the cause, and had as soon as the name is free.
TEST(UpdateLock, ALockFileThatCannotBeHadIsWaitedForWithItsCause) {
  LockRig rig;
  ASSERT_EQ(mkdir((rig.tmp / ".pelmorix.dat.lock").c_str(), 0755), 0);
  CountingLockWait wait(2);
  {
    UpdateLock lock(rig.files, rig.runtime, wait, "pelmorix.dat");
    EXPECT_FALSE(lock.Held());
  }
  EXPECT_EQ(wait.causes,
            std::vector<std::string>(3, ".pelmorix.dat.lock is a directory, not a file"));
  ASSERT_EQ(rmdir((rig.tmp / ".pelmorix.dat.lock").c_str()), 0);
  UpdateLock lock(rig.files, rig.runtime, wait, "pelmorix.dat");
  EXPECT_TRUE(lock.Held());
}

// Only a lock that no try can take is a run-time stop, told as the lock's.
TEST(UpdateLock, ALockNoTryCanTakeIsARunTimeStop) {
  LockRig rig;
  std::vector<std::string> lines;
  rig.runtime.SetLineWriter([&lines](std::string_view line) { lines.emplace_back(line); });
  rig.files.FailAll(FileCall::kLock, DosError::kTooManyOpenFiles);
  CountingLockWait wait(100);
  int code = -1;
  try {
    UpdateLock lock(rig.files, rig.runtime, wait, "pelmorix.edt");
  } catch (const ProgramEnded& ended) {
    code = ended.exit_code;
  }
  EXPECT_EQ(code, 4);
  EXPECT_EQ(lines, std::vector<std::string>{"Runtime error 4 at lock pelmorix.edt"});
  EXPECT_TRUE(wait.causes.empty());
  EXPECT_EQ(wait.waits_over, 1);
}

}  // namespace
}  // namespace pelmorix
