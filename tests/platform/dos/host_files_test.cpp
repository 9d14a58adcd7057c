/*
 * Runs HostFiles, the DOS file calls on host files, against a real temporary directory, and checks
 * both the DOS results and what is left on the host. The fixture makes that directory drive D: and
 * selects it, so DOS names and tmp_ paths reach the same files. The tests go from error codes,
 * name matching and handles to replacement on close, update locks, swap files and a full disk.
 * Where two nodes must compete, a second HostFiles or a forked process stands for the other. Many
 * tests end by counting handles, descriptors or directory entries, which shows up anything left
 * behind.
 */
#include "platform/dos/host_files.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos/host_errno.h"
#include "tests/support/descriptor_count.h"
#include "tests/support/temp_dir.h"

namespace pelmorix {
namespace {

constexpr int kDriveD = 3;

// Gives a view, not a copy, so the string must outlive its use. A literal passed straight into a
// call lives until that call's statement ends; spans kept longer need named strings.
std::span<const std::byte> Bytes(const std::string& text) {
  return std::as_bytes(std::span(text));
}

// Uses lstat, so a symbolic link would give its own mode and not its target's. The mask drops the
// file type bits; if the call fails, the zeroed struct gives 0.
mode_t Permissions(const std::string& path) {
  struct stat info {};
  lstat(path.c_str(), &info);
  return info.st_mode & 07777;
}

// D: is the test's directory and the current drive, so plain names land there.
class HostFilesTest : public ::testing::Test {
 protected:
  // Selecting the drive also moves the process's working directory into the temporary one.
  HostFilesTest() { EXPECT_EQ(drives_.SelectDrive(kDriveD), DosError::kNone); }

  // Makes a single Read of at most 4096 bytes from the handle's present position, then trims the
  // buffer to the count returned. A longer file would come back cut.
  std::string ReadAll(DosHandle handle) {
    std::string text(4096, '\0');
    DosResult<std::size_t> got = files_.Read(handle, std::as_writable_bytes(std::span(text)));
    text.resize(got.value);
    return text;
  }

  TempDir tmp_;
  HostDrives drives_{"D=" + tmp_.Path()};
  // The lambda below reads this through the fixture, so a test can flip it after files_ is built.
  bool ems_present_ = true;
  HostFiles files_{drives_, [this] { return ems_present_; }};
};

// The same errno can mean different things by call: ENOENT is a missing file for an open, but a
// missing path for a create, which needs no file to exist. EIO likewise becomes a read or a write
// error, with close counted as a write.
TEST(DosErrorFromErrnoTest, EachHostFailureHasItsNearestDosCode) {
  struct Row {
    int errno_value;
    HostCall call;
    DosError error;
  } rows[] = {
      {ENOENT, HostCall::kOpen, DosError::kFileNotFound},
      {ENOENT, HostCall::kCreate, DosError::kPathNotFound},
      {ENOENT, HostCall::kDirectory, DosError::kPathNotFound},
      {ENOTDIR, HostCall::kOpen, DosError::kPathNotFound},
      {ENAMETOOLONG, HostCall::kOpen, DosError::kPathNotFound},
      {EMFILE, HostCall::kOpen, DosError::kTooManyOpenFiles},
      {ENFILE, HostCall::kCreate, DosError::kTooManyOpenFiles},
      {EACCES, HostCall::kOpen, DosError::kAccessDenied},
      {EPERM, HostCall::kName, DosError::kAccessDenied},
      {EROFS, HostCall::kCreate, DosError::kAccessDenied},
      {EISDIR, HostCall::kOpen, DosError::kAccessDenied},
      {ETXTBSY, HostCall::kOpen, DosError::kAccessDenied},
      {EBADF, HostCall::kRead, DosError::kInvalidHandle},
      {ENOMEM, HostCall::kOpen, DosError::kNotEnoughMemory},
      {EXDEV, HostCall::kName, DosError::kNotSameDevice},
      {EIO, HostCall::kRead, DosError::kDiskRead},
      {EIO, HostCall::kWrite, DosError::kDiskWrite},
      {EIO, HostCall::kClose, DosError::kDiskWrite},
      {ENOSPC, HostCall::kWrite, DosError::kDiskWrite},
      {ENOSPC, HostCall::kClose, DosError::kDiskWrite},
      {EDQUOT, HostCall::kCommit, DosError::kDiskWrite},
      {EFBIG, HostCall::kWrite, DosError::kDiskWrite},
      {EINVAL, HostCall::kSeek, DosError::kInvalidFunction},
      {EPROTO, HostCall::kRead, DosError::kDiskRead},
      {EPROTO, HostCall::kOpen, DosError::kAccessDenied},
  };
  for (const Row& row : rows) {
    // Both numbers are printed because an errno stands in several rows and would not identify one
    // alone.
    EXPECT_EQ(DosErrorFromErrno(row.errno_value, row.call), row.error)
        << "errno " << row.errno_value << " call " << static_cast<int>(row.call);
  }
}

// Each row holds a call that runs only in the loop at the end, in table order and on the same
// files_. A row therefore has to close what it opens and restore what it changes, or later rows
// would see it.
TEST_F(HostFilesTest, HostFailuresGiveDosCodes) {
  tmp_.MakeDirectory("Dir");
  tmp_.Write("ro.dat", "old");
  chmod((tmp_ / "ro.dat").c_str(), 0444);
  tmp_.Write("a.dat", "a");
  tmp_.Write("b.dat", "b");
  // A device node of the test's own, so that a fault here can never replace the
  // host's: /dev/full's numbers, or a FIFO where nodes may not be made.
  if (mknod((tmp_ / "full").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
    // A FIFO is refused at the open as a device is, so the rows for this name expect the same
    // error either way.
    ASSERT_EQ(mkfifo((tmp_ / "full").c_str(), 0666), 0);
  }
  // Returns a call to be made later, not a result, so it captures copies of the name and access:
  // the parameters are gone by then. An open that succeeds is closed at once and takes no handle
  // from later rows.
  auto open = [this](std::string name, OpenAccess access) {
    return [this, name, access] {
      DosResult<DosHandle> opened = files_.Open(name, access);
      if (opened.Ok()) files_.Close(opened.value);
      return opened.error;
    };
  };
  // Closing after a success completes a replacement, so a wrongly allowed one of ro.dat would
  // empty it and fail the content check at the end.
  auto create = [this](std::string name, CreateMode mode) {
    return [this, name, mode] {
      DosResult<DosHandle> made = files_.Create(name, 0, mode);
      if (made.Ok()) files_.Close(made.value);
      return made.error;
    };
  };
  struct Row {
    std::string what;
    std::function<DosError()> call;
    DosError error;
  } rows[] = {
      {"open a missing file", open("none.dat", OpenAccess::kRead), DosError::kFileNotFound},
      {"open in a missing directory", open("nodir\\x.dat", OpenAccess::kRead),
       DosError::kPathNotFound},
      {"open a directory", open("DIR", OpenAccess::kRead), DosError::kAccessDenied},
      {"open read-only for writing", open("ro.dat", OpenAccess::kWrite), DosError::kAccessDenied},
      {"open read-only for both", open("ro.dat", OpenAccess::kReadWrite), DosError::kAccessDenied},
      {"open read-only for reading", open("ro.dat", OpenAccess::kRead), DosError::kNone},
      {"open on an invalid drive", open("Q:\\x.dat", OpenAccess::kRead), DosError::kInvalidDrive},
      {"create over read-only", create("ro.dat", CreateMode::kTruncateInPlace),
       DosError::kAccessDenied},
      {"replace read-only", create("ro.dat", CreateMode::kReplaceWhenClosed),
       DosError::kAccessDenied},
      {"create over a directory", create("dir", CreateMode::kTruncateInPlace),
       DosError::kAccessDenied},
      {"create in a missing directory", create("nodir\\x.dat", CreateMode::kTruncateInPlace),
       DosError::kPathNotFound},
      {"open a device", open("full", OpenAccess::kWrite), DosError::kAccessDenied},
      {"replace a device", create("full", CreateMode::kReplaceWhenClosed), DosError::kAccessDenied},
      {"read a handle opened for writing",
       [this] {
         // The file itself can be read; the refusal comes from the access this handle was opened
         // with.
         DosHandle h = files_.Open("a.dat", OpenAccess::kWrite).value;
         std::byte byte{};
         DosError error = files_.Read(h, std::span(&byte, 1)).error;
         files_.Close(h);
         return error;
       },
       DosError::kAccessDenied},
      {"close a handle not open", [this] { return files_.Close(17); }, DosError::kInvalidHandle},
      {"delete a missing file", [this] { return files_.Delete("none.dat"); },
       DosError::kFileNotFound},
      {"delete read-only", [this] { return files_.Delete("RO.DAT"); }, DosError::kAccessDenied},
      {"delete a directory", [this] { return files_.Delete("dir"); }, DosError::kAccessDenied},
      {"rename onto an existing file", [this] { return files_.Rename("a.dat", "B.DAT"); },
       DosError::kAccessDenied},
      {"rename a missing file", [this] { return files_.Rename("none.dat", "c.dat"); },
       DosError::kFileNotFound},
      {"device without expanded memory",
       [this, open] {
         // Off for this one open and on again afterwards. The second pair of parentheses runs the
         // call that open has just built.
         ems_present_ = false;
         DosError error = open("EMMXXXX0", OpenAccess::kReadWrite)();
         ems_present_ = true;
         return error;
       },
       DosError::kFileNotFound},
      {"every DOS handle taken",
       [this] {
         std::vector<DosHandle> held;
         DosResult<DosHandle> opened;
         // Stops at the first refusal and leaves its error in opened, to be returned once the held
         // handles are closed.
         while ((opened = files_.Open("a.dat", OpenAccess::kRead)).Ok())
           held.push_back(opened.value);
         for (DosHandle h : held) files_.Close(h);
         // Checks two things in one row: if the refusal came after any other number of handles,
         // kNone is returned and does not match the expected error.
         return held.size() == kDosHandleLimit - kFirstFileHandle ? opened.error : DosError::kNone;
       },
       DosError::kTooManyOpenFiles},
      {"no host descriptor left",
       [this] {
         rlimit saved{};
         getrlimit(RLIMIT_NOFILE, &saved);
         rlimit tight = saved;
         // dup gives the lowest free descriptor, and closing it frees that number again. The limit
         // is one above the highest number allowed: if 5 is the lowest free, a limit of 5 permits
         // 0 to 4, all in use, and the next open must fail.
         int lowest_free = dup(0);
         close(lowest_free);
         tight.rlim_cur = static_cast<rlim_t>(lowest_free);
         setrlimit(RLIMIT_NOFILE, &tight);
         DosResult<DosHandle> opened = files_.Open("a.dat", OpenAccess::kRead);
         // Restored before anything else is done, since the limit holds for the whole process.
         setrlimit(RLIMIT_NOFILE, &saved);
         if (opened.Ok()) files_.Close(opened.value);
         return opened.error;
       },
       DosError::kTooManyOpenFiles},
  };
  for (const Row& row : rows) EXPECT_EQ(row.call(), row.error) << row.what;
  // The refused creates must fail before they truncate; a check made after the truncation would
  // already have lost the content.
  EXPECT_EQ(tmp_.Read("ro.dat"), "old");
  EXPECT_EQ(files_.OpenCount(), 0);
}

// The host lets root write to a file of mode 0444, so the refusal cannot be left to the host's own
// open: it has to come from the mode bits.
TEST_F(HostFilesTest, AFileWithoutOwnerWriteIsReadOnlyEvenForRootUntilItsAttributesAreCleared) {
  tmp_.Write("menu.dat", "whole");
  ASSERT_EQ(chmod((tmp_ / "menu.dat").c_str(), 0444), 0);
  EXPECT_EQ(files_.GetAttributes("menu.dat").value, attribute::kReadOnly);
  EXPECT_EQ(files_.Open("menu.dat", OpenAccess::kReadWrite).error, DosError::kAccessDenied);
  EXPECT_EQ(files_.Create("menu.dat", 0, CreateMode::kTruncateInPlace).error,
            DosError::kAccessDenied);
  EXPECT_EQ(tmp_.Read("menu.dat"), "whole");

  // Clearing the attributes gives the owner's write bit back, which is what lets the read-write
  // open below succeed.
  EXPECT_EQ(files_.SetAttributes("menu.dat", 0), DosError::kNone);
  EXPECT_EQ(files_.GetAttributes("menu.dat").value, 0);
  DosResult<DosHandle> opened = files_.Open("menu.dat", OpenAccess::kReadWrite);
  ASSERT_TRUE(opened.Ok());
  EXPECT_EQ(files_.Close(opened.value), DosError::kNone);
  // Of the two attributes only read-only shows in the host's mode: the result is 0444, with no
  // trace of hidden.
  EXPECT_EQ(files_.SetAttributes("menu.dat", attribute::kReadOnly | attribute::kHidden),
            DosError::kNone);
  EXPECT_EQ(Permissions(tmp_ / "menu.dat"), 0444u);
  EXPECT_EQ(files_.GetAttributes("dir-not-there\\x").error, DosError::kPathNotFound);
}

TEST_F(HostFilesTest, NamesMatchWithoutCaseAndNewFilesKeepTheSpellingGiven) {
  tmp_.MakeDirectory("Data");
  tmp_.Write("Data/Menu.DAT", "old");
  DosResult<DosHandle> opened = files_.Open("d:/DATA\\menu.dat", OpenAccess::kReadWrite);
  ASSERT_TRUE(opened.Ok());
  EXPECT_EQ(ReadAll(opened.value), "old");
  files_.Close(opened.value);

  // The name matches Menu.DAT without case, so that file is truncated under its old spelling. An
  // exact lookup would make a second file, which the entry count would show.
  DosResult<DosHandle> made = files_.Create("DATA\\MENU.dat", 0, CreateMode::kTruncateInPlace);
  ASSERT_TRUE(made.Ok());
  files_.Write(made.value, Bytes("new"));
  files_.Close(made.value);
  EXPECT_EQ(tmp_.Read("Data/Menu.DAT"), "new");
  EXPECT_EQ(tmp_.EntryCount("Data"), 1);

  made = files_.Create("data\\Notes.Msg", 0, CreateMode::kReplaceWhenClosed);
  ASSERT_TRUE(made.Ok());
  files_.Close(made.value);
  EXPECT_TRUE(tmp_.Exists("Data/Notes.Msg"));
  // The new name matches the old file itself, as case is ignored. That must not count as an
  // existing target, which is refused when it is another file.
  EXPECT_EQ(files_.Rename("DATA\\NOTES.MSG", "data\\notes.msg"), DosError::kNone);
  EXPECT_TRUE(tmp_.Exists("Data/notes.msg"));
}

TEST_F(HostFilesTest, ReadWriteSeekDuplicateAndCommitWorkOnOneFile) {
  DosResult<DosHandle> made = files_.Create("swap.img", 0, CreateMode::kTruncateInPlace);
  ASSERT_TRUE(made.Ok());
  DosHandle h = made.value;
  EXPECT_GE(h, kFirstFileHandle);
  EXPECT_EQ(files_.Write(h, Bytes("0123456789")).value, 10u);
  // Ten bytes less 4 is position 6, and one further is 7, so the read that follows gets the three
  // bytes 789.
  EXPECT_EQ(files_.Seek(h, -4, SeekOrigin::kEnd).value, 6u);
  EXPECT_EQ(files_.Seek(h, 1, SeekOrigin::kCurrent).value, 7u);
  EXPECT_EQ(ReadAll(h), "789");
  EXPECT_EQ(files_.Seek(h, 2, SeekOrigin::kStart).value, 2u);
  DosResult<DosHandle> copy = files_.Duplicate(h);
  ASSERT_TRUE(copy.Ok());
  EXPECT_NE(copy.value, h);
  // A seek by 0 from the current position only reports it: the copy stands at 2, where h was put
  // before the duplication.
  EXPECT_EQ(files_.Seek(copy.value, 0, SeekOrigin::kCurrent).value, 2u);
  EXPECT_EQ(files_.Close(copy.value), DosError::kNone);
  EXPECT_EQ(files_.Commit(h), DosError::kNone);
  // The position is 2, so 20 back would be -18. A seek to before the start is refused.
  EXPECT_EQ(files_.Seek(h, -20, SeekOrigin::kCurrent).error, DosError::kInvalidFunction);
  EXPECT_EQ(files_.Close(h), DosError::kNone);
  EXPECT_EQ(files_.Close(h), DosError::kInvalidHandle);
}

// The vectored calls as the swap file uses them: pieces in order, one position
// for a handle and its duplicate, which keeps the file open after its original.
TEST_F(HostFilesTest, BlocksGoInOrderAndADuplicateSharesThePositionAndTheDescriptor) {
  // Taken before the create, so that the later counts show what the two handles cost the host.
  int before = OpenDescriptorCount();
  DosHandle h = files_.Create("SWAP.$$$", 0, CreateMode::kPrivate).value;
  const std::string first(40000, 'a'), second = "bcd", third(70000, 'c');
  // The pieces are 40,000, 0, 3 and 70,000 bytes, 110,003 in all; the empty one adds nothing and
  // must not end the writing. The strings are named because these spans outlive the statement that
  // makes them.
  const std::span<const std::byte> out[] = {Bytes(first), {}, Bytes(second), Bytes(third)};
  EXPECT_EQ(files_.WriteBlocks(h, out).value, 110003u);
  EXPECT_EQ(tmp_.Read("SWAP.$$$"), first + second + third);
  EXPECT_EQ(files_.Seek(h, 0, SeekOrigin::kEnd).value, 110003u);

  DosHandle copy = files_.Duplicate(h).value;
  // Position 39,999 holds the last a. From there the 4-byte piece takes it and bcd, and the second
  // piece gets the 70,000 bytes left of the 100,000 it has room for: 70,004 in all.
  EXPECT_EQ(files_.Seek(copy, 39999, SeekOrigin::kStart).value, 39999u);
  EXPECT_EQ(files_.Close(h), DosError::kNone);
  std::string small(4, '\0'), rest(100000, '\0');
  const std::span<std::byte> in[] = {std::as_writable_bytes(std::span(small)),
                                     std::as_writable_bytes(std::span(rest))};
  // The end of the file ends the reading, as for one short read.
  DosResult<std::size_t> got = files_.ReadBlocks(copy, in);
  EXPECT_TRUE(got.Ok());
  EXPECT_EQ(got.value, 70004u);
  EXPECT_EQ(small, "abcd");
  EXPECT_EQ(rest.substr(0, 70000), third);
  EXPECT_EQ(files_.Seek(copy, 0, SeekOrigin::kCurrent).value, 110003u);
  // The original handle is closed by now, yet its descriptor is still open for the copy; it goes
  // with the last handle.
  EXPECT_EQ(OpenDescriptorCount(), before + 1);
  EXPECT_EQ(files_.Close(copy), DosError::kNone);
  EXPECT_EQ(OpenDescriptorCount(), before);
}

// A FIFO is no data file: it is refused at the open, so that no read or write of
// it can block, and no position question arises.
TEST_F(HostFilesTest, AFifoIsRefusedAtTheOpen) {
  ASSERT_EQ(mkfifo((tmp_ / "pipe").c_str(), 0600), 0);
  EXPECT_EQ(files_.Open("PIPE", OpenAccess::kReadWrite).error, DosError::kAccessDenied);
  EXPECT_EQ(files_.OpenCount(), 0);
}

// The last part of the name alone decides: nodir does not exist, and the open still succeeds.
TEST_F(HostFilesTest, TheExpandedMemoryDeviceOpensByNameInAnyDirectoryAndCase) {
  for (std::string name : {"EMMXXXX0", "emmxxxx0", "C:\\DEV\\EmmXXXX0", "nodir/EMMXXXX0"}) {
    DosResult<DosHandle> opened = files_.Open(name, OpenAccess::kReadWrite);
    ASSERT_TRUE(opened.Ok()) << name;
    EXPECT_EQ(files_.Close(opened.value), DosError::kNone) << name;
  }
}

TEST_F(HostFilesTest, AThousandOpenAndCloseCyclesLeaveNoDescriptorOpen) {
  tmp_.Write("menu.dat", "x");
  int before = OpenDescriptorCount();
  for (int i = 0; i < 1000; ++i) {
    DosResult<DosHandle> opened = files_.Open("MENU.DAT", OpenAccess::kReadWrite);
    ASSERT_TRUE(opened.Ok()) << i;
    ASSERT_EQ(files_.Close(opened.value), DosError::kNone) << i;
  }
  // The two counts catch different leaks: a host descriptor left open, and a DOS handle never
  // given back.
  EXPECT_EQ(OpenDescriptorCount(), before);
  EXPECT_EQ(files_.OpenCount(), 0);
}

TEST_F(HostFilesTest, AReplacementShowsOnlyWhenClosedAndOtherwiseLeavesTheOldFileWhole) {
  tmp_.Write("pelmorix.msg", "old records");
  ASSERT_EQ(chmod((tmp_ / "pelmorix.msg").c_str(), 0640), 0);
  DosHandle h = files_.Create("PELMORIX.MSG", 0, CreateMode::kReplaceWhenClosed).value;
  files_.Write(h, Bytes("new records, longer"));
  // Until the close the new bytes are in a temporary beside the file, so a reader of the name
  // still gets the old records.
  EXPECT_EQ(tmp_.Read("pelmorix.msg"), "old records");
  EXPECT_EQ(files_.Close(h), DosError::kNone);
  EXPECT_EQ(tmp_.Read("pelmorix.msg"), "new records, longer");
  // The file under this name is now a new one, so the old file's mode has to be carried over to
  // it.
  EXPECT_EQ(Permissions(tmp_ / "pelmorix.msg"), 0640u);
  EXPECT_EQ(tmp_.EntryCount(), 1);

  // Discarded, or still open when the program ends: the old file stays.
  h = files_.Create("pelmorix.msg", 0, CreateMode::kReplaceWhenClosed).value;
  files_.Write(h, Bytes("cut"));
  EXPECT_EQ(files_.Discard(h), DosError::kNone);
  {
    // Given no expanded memory check, as it never opens that device. It goes out of scope with its
    // handle open, and its end must drop the temporary and not put it in place.
    HostFiles ending(drives_, nullptr);
    DosHandle left = ending.Create("pelmorix.msg", 0, CreateMode::kReplaceWhenClosed).value;
    ending.Write(left, Bytes("cut"));
  }
  EXPECT_EQ(tmp_.Read("pelmorix.msg"), "new records, longer");
  EXPECT_EQ(tmp_.EntryCount(), 1);
}

TEST_F(HostFilesTest, AReplacedSymbolicLinkStaysALinkAndItsTargetIsReplaced) {
  tmp_.MakeDirectory("real");
  tmp_.Write("real/target.dat", "old");
  // The target is relative, so it is resolved from the link's directory. Renaming the new file
  // over menu.dat would turn the link into a plain file and leave target.dat with the old content.
  ASSERT_EQ(symlink("real/target.dat", (tmp_ / "menu.dat").c_str()), 0);
  DosHandle h = files_.Create("menu.dat", 0, CreateMode::kReplaceWhenClosed).value;
  files_.Write(h, Bytes("new"));
  ASSERT_EQ(files_.Close(h), DosError::kNone);
  EXPECT_TRUE(std::filesystem::is_symlink(tmp_ / "menu.dat"));
  EXPECT_EQ(tmp_.Read("real/target.dat"), "new");
  EXPECT_EQ(tmp_.EntryCount("real"), 1);
}

// Every rewrite holds the file's update lock while its temporary exists, so the
// temporaries found once the lock is held are of rewrites that died, whatever
// their process ids (other pid namespaces, other machines); a node without the
// lock removes none.
TEST_F(HostFilesTest, TemporariesOfADeadRewriteGoOnlyOnceTheUpdateLockIsHeld) {
  tmp_.Write("pelmorix.msg", "old");
  // Two forms of leftover name: 16 hexadecimal digits, and a process id with a counter. The second
  // carries this very process's id, so a live id does not protect a temporary from removal.
  const std::string left = ".pelmorix.msg.new-00c0ffee00c0ffee";
  const std::string old_style = ".pelmorix.msg.new-" + std::to_string(getpid()) + "-0";
  tmp_.Write(left, "cut");
  tmp_.Write(old_style, "cut");
  DosHandle h = files_.Create("pelmorix.msg", 0, CreateMode::kReplaceWhenClosed).value;
  EXPECT_TRUE(tmp_.Exists(left));
  EXPECT_TRUE(tmp_.Exists(old_style));
  ASSERT_EQ(files_.Close(h), DosError::kNone);

  // The removal is part of taking the lock: both leftovers are gone as soon as this returns,
  // before any rewrite starts.
  LockAttempt lock = files_.LockForUpdate("PELMORIX.MSG");
  ASSERT_TRUE(lock.Held());
  EXPECT_FALSE(tmp_.Exists(left));
  EXPECT_FALSE(tmp_.Exists(old_style));
  EXPECT_TRUE(tmp_.Exists(".pelmorix.msg.lock"));
  ASSERT_EQ(files_.Close(lock.handle), DosError::kNone);
  // Closing the lock's handle also removes the lock file, so only the data file is left.
  EXPECT_EQ(tmp_.EntryCount(), 1);
}

// Temporary names cannot be guessed, so none can be planted in the way, and each
// is made with no more than the old file's permissions from its first moment.
TEST_F(HostFilesTest, TemporaryNamesAreUnpredictableAndHaveTheFinalModeFromTheStart) {
  for (mode_t mode : {0600, 0640, 0664}) {
    SCOPED_TRACE(mode);
    tmp_.Write("pelmorix.msg", "old");
    ASSERT_EQ(chmod((tmp_ / "pelmorix.msg").c_str(), mode), 0);
    // With this umask a plain create asking for 0664 would give 0644, so the last mode passes only
    // if the temporary's mode is set regardless of the umask.
    mode_t saved_umask = umask(022);
    // A second instance rewrites the same file at the same time, which puts two temporaries side
    // by side to compare.
    HostFiles other(drives_, nullptr);
    DosHandle mine = files_.Create("pelmorix.msg", 0, CreateMode::kReplaceWhenClosed).value;
    DosHandle theirs = other.Create("pelmorix.msg", 0, CreateMode::kReplaceWhenClosed).value;
    // The umask belongs to the whole process, so it goes back as soon as both temporaries exist.
    umask(saved_umask);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(tmp_.Path())) {
      std::string name = entry.path().filename();
      if (!name.starts_with(".pelmorix.msg.new-")) continue;
      names.push_back(name);
      EXPECT_EQ(name.size(), std::string(".pelmorix.msg.new-").size() + 16) << name;
      EXPECT_EQ(Permissions(entry.path()), mode) << name;
    }
    ASSERT_EQ(names.size(), 2u);
    EXPECT_NE(names[0], names[1]);
    EXPECT_EQ(files_.Close(mine), DosError::kNone);
    EXPECT_EQ(other.Close(theirs), DosError::kNone);
    EXPECT_EQ(Permissions(tmp_ / "pelmorix.msg"), mode);
    EXPECT_EQ(tmp_.EntryCount(), 1);
  }
}

// Two nodes are two opens, here two HostFiles of one process: while the first
// holds the lock the second's try is busy at once, with no cause (a node holds
// it), and the first try after the let-go has it.
TEST_F(HostFilesTest, AnUpdateLockAnotherNodeHoldsIsBusyUntilItIsLetGo) {
  tmp_.Write("pelmorix.dat", "items");
  HostFiles other(drives_, nullptr);
  LockAttempt held = files_.LockForUpdate("pelmorix.dat");
  ASSERT_TRUE(held.Held());
  // The other spelling must lead to the same lock; otherwise two nodes that type the name
  // differently could both hold it.
  LockAttempt busy = other.LockForUpdate("PELMORIX.DAT");
  EXPECT_EQ(busy.error, DosError::kSharingViolation);
  EXPECT_EQ(busy.cause, "");
  // A failed try leaves no handle behind, so the caller has nothing to close.
  EXPECT_EQ(other.OpenCount(), 0);
  files_.Close(held.handle);
  LockAttempt second = other.LockForUpdate("PELMORIX.DAT");
  ASSERT_TRUE(second.Held());
  other.Close(second.handle);
  EXPECT_EQ(tmp_.EntryCount(), 1);
}

// A process killed while it holds the lock holds nothing: the lock goes with it
// and its lock file is taken over.
TEST_F(HostFilesTest, AnUpdateLockDiesWithItsProcess) {
  tmp_.Write("pelmorix.msg", "notes");
  // The child writes one byte here once it has tried for the lock. Without that signal the parent
  // could kill it before the lock was ever taken.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t holder = fork();
  if (holder == 0) {
    // The child makes its own HostFiles, so the lock belongs to an open that the parent has no
    // descriptor for. Inherited descriptors of the same open could keep it alive after the child
    // is gone.
    HostDrives drives("D=" + tmp_.Path());
    drives.SelectDrive(kDriveD);
    HostFiles files(drives, nullptr);
    files.LockForUpdate("pelmorix.msg");
    (void)!write(ready[1], "x", 1);
    // Waits here with the lock held. SIGKILL then ends the process with no destructor run, so
    // nothing but the kernel lets the lock go.
    pause();
    _exit(0);
  }
  char byte;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  close(ready[1]);
  kill(holder, SIGKILL);
  auto killed = std::chrono::steady_clock::now();
  // Once the child is reaped its descriptors are closed, so the single try below cannot still meet
  // the dying process's lock.
  waitpid(holder, nullptr, 0);
  LockAttempt lock = files_.LockForUpdate("pelmorix.msg");
  EXPECT_TRUE(lock.Held());
  EXPECT_LT(std::chrono::steady_clock::now() - killed, std::chrono::seconds(1));
  files_.Close(lock.handle);
  EXPECT_EQ(tmp_.EntryCount(), 1);
}

// Something else planted under the lock file's name is never taken for no lock:
// the try is busy, without hanging, with the cause for the notice, and nothing
// is written through it, however often it is tried.
TEST_F(HostFilesTest, ALockFileNameTakenByAnythingButAPlainFileIsBusyWithItsCause) {
  // Each row puts its own kind of entry at the lock file's path and names the cause expected for
  // it. Both link rows report the link itself, whether or not its target exists.
  struct Row {
    const char* what;
    std::function<void(const std::string&)> plant;
    std::string cause;
  } rows[] = {
      {"a directory", [](const std::string& path) { mkdir(path.c_str(), 0755); },
       ".pelmorix.msg.lock is a directory, not a file"},
      {"a FIFO", [](const std::string& path) { mkfifo(path.c_str(), 0644); },
       ".pelmorix.msg.lock is a FIFO, not a file"},
      {"a link to a file",
       [this](const std::string& path) {
         tmp_.Write("elsewhere", "precious");
         EXPECT_EQ(symlink((tmp_ / "elsewhere").c_str(), path.c_str()), 0);
       },
       ".pelmorix.msg.lock is a symbolic link, not a file"},
      {"a link to nothing",
       [this](const std::string& path) {
         EXPECT_EQ(symlink((tmp_ / "nowhere").c_str(), path.c_str()), 0);
       },
       ".pelmorix.msg.lock is a symbolic link, not a file"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    tmp_.Write("pelmorix.msg", "old");
    const std::string lock_file = tmp_ / ".pelmorix.msg.lock";
    row.plant(lock_file);
    // Repeated tries must give the same answer: none may clear the entry away or leave a handle
    // that changes the next.
    for (int attempt = 0; attempt < 3; ++attempt) {
      LockAttempt lock = files_.LockForUpdate("pelmorix.msg");
      EXPECT_EQ(lock.error, DosError::kSharingViolation);
      EXPECT_EQ(lock.cause, row.cause);
    }
    EXPECT_EQ(files_.OpenCount(), 0);
    EXPECT_EQ(tmp_.Read("pelmorix.msg"), "old");
    if (tmp_.Exists("elsewhere")) {
      EXPECT_EQ(tmp_.Read("elsewhere"), "precious");
    }
    // Creating the lock file through the dangling link would have made this file.
    EXPECT_FALSE(tmp_.Exists("nowhere"));
    // Takes away a directory or a link alike, and for a link not its target, which is why
    // elsewhere is removed separately. Removing a name that is not there is no error, so the line
    // below suits the other rows too.
    std::filesystem::remove_all(lock_file);
    std::filesystem::remove(tmp_ / "elsewhere");
    // Once the name is free again the lock is had as ever.
    LockAttempt freed = files_.LockForUpdate("pelmorix.msg");
    ASSERT_TRUE(freed.Held());
    files_.Close(freed.handle);
  }
  EXPECT_EQ(tmp_.EntryCount(), 1);
}

// A swap file belongs to the shell that holds it: another can neither create
// (truncate) it nor delete it, also after the commit closed a duplicate; once let
// go, or left behind by a shell that is gone, it is taken over.
TEST_F(HostFilesTest, AHeldSwapFileIsNeitherCreatedOverNorDeletedByAnother) {
  HostFiles other(drives_, nullptr);
  DosHandle mine = files_.Create("SWAP.$$$", 6, CreateMode::kPrivate).value;
  files_.Write(mine, Bytes("my image"));
  // A POSIX record lock would be lost here, as closing any descriptor of a file drops the
  // process's record locks on it. The hold has to survive this close.
  files_.Close(files_.Duplicate(mine).value);
  DosResult<DosHandle> theirs = other.Create("swap.$$$", 6, CreateMode::kPrivate);
  EXPECT_EQ(theirs.error, DosError::kSharingViolation);
  EXPECT_EQ(other.Delete("SWAP.$$$"), DosError::kSharingViolation);
  // The content shows that the refusal came before the truncation; a lock tried only after a
  // truncating open would have emptied the image.
  EXPECT_EQ(tmp_.Read("SWAP.$$$"), "my image");
  EXPECT_EQ(other.OpenCount(), 0);

  files_.Close(mine);
  theirs = other.Create("SWAP.$$$", 6, CreateMode::kPrivate);
  ASSERT_TRUE(theirs.Ok());
  // Taking over a swap file that was let go truncates it, so the first shell's image does not
  // reach the second.
  EXPECT_EQ(tmp_.Read("SWAP.$$$"), "");
  // The first shell's exit deletes by name after its close: not the file now held.
  EXPECT_EQ(files_.Delete("SWAP.$$$"), DosError::kSharingViolation);
  EXPECT_TRUE(tmp_.Exists("SWAP.$$$"));
  other.Close(theirs.value);
  EXPECT_EQ(files_.Delete("SWAP.$$$"), DosError::kNone);
  EXPECT_EQ(tmp_.EntryCount(), 0);
}

TEST_F(HostFilesTest, TheSwapFileIsPrivateAndNeverMadeThroughALink) {
  // With no umask to help, the mode of 0600 has to come from the create itself.
  mode_t saved_umask = umask(0);
  DosResult<DosHandle> made =
      files_.Create("SWAP.$$$", attribute::kHidden | attribute::kSystem, CreateMode::kPrivate);
  umask(saved_umask);
  ASSERT_TRUE(made.Ok());
  files_.Write(made.value, Bytes("image"));
  files_.Close(made.value);
  EXPECT_EQ(Permissions(tmp_ / "SWAP.$$$"), 0600u);

  // An existing file of ours is truncated and made private.
  chmod((tmp_ / "SWAP.$$$").c_str(), 0644);
  made = files_.Create("swap.$$$", attribute::kHidden | attribute::kSystem, CreateMode::kPrivate);
  ASSERT_TRUE(made.Ok());
  files_.Close(made.value);
  EXPECT_EQ(tmp_.Read("SWAP.$$$"), "");
  EXPECT_EQ(Permissions(tmp_ / "SWAP.$$$"), 0600u);
  EXPECT_EQ(files_.SetAttributes("SWAP.$$$", 0), DosError::kNone);
  EXPECT_EQ(files_.Delete("SWAP.$$$"), DosError::kNone);

  // A planted link, dangling or not, or a second name of another file, is refused.
  tmp_.Write("precious", "keep");
  ASSERT_EQ(symlink((tmp_ / "precious").c_str(), (tmp_ / "SWAP.$$$").c_str()), 0);
  ASSERT_EQ(symlink((tmp_ / "nothing").c_str(), (tmp_ / "dangling").c_str()), 0);
  // A second name is a plain file by type, so a check for links alone would let it through, and
  // truncating it would empty precious as well.
  ASSERT_EQ(link((tmp_ / "precious").c_str(), (tmp_ / "hard").c_str()), 0);
  for (std::string name : {"SWAP.$$$", "dangling", "hard"}) {
    EXPECT_EQ(files_.Create(name, 6, CreateMode::kPrivate).error, DosError::kAccessDenied) << name;
  }
  EXPECT_EQ(tmp_.Read("precious"), "keep");
  // A create that followed the dangling link would have made this file.
  EXPECT_FALSE(tmp_.Exists("nothing"));
  EXPECT_TRUE(std::filesystem::is_symlink(tmp_ / "SWAP.$$$"));
}

// A real full disk: a 64 KiB tmpfs, where mounting is allowed.
class FullDiskTest : public HostFilesTest {
 protected:
  // The skip returns from here before mounted_ is set and keeps the test body from running.
  // TearDown still runs, and then finds nothing to unmount.
  void SetUp() override {
    tmp_.MakeDirectory("small");
    if (mount("tmpfs", (tmp_ / "small").c_str(), "tmpfs", 0, "size=64k") != 0) {
      GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    }
    mounted_ = true;
  }
  void TearDown() override {
    // Detaches even if something still uses the mount, such as a working directory left inside it
    // by a failed assertion. It has to come before tmp_ is destroyed, as a mount point cannot be
    // removed.
    if (mounted_) umount2((tmp_ / "small").c_str(), MNT_DETACH);
  }
  // Writes until the disk is full, then closes; the first error seen.
  DosError WriteTooMuch(DosHandle h) {
    std::string block(16 * 1024, 'n');
    DosError error = DosError::kNone;
    // Eight blocks of 16 KiB are 128 KiB, twice the size of the disk, so the writing must fail
    // before the loop runs out.
    for (int i = 0; i < 8 && error == DosError::kNone; ++i)
      error = files_.Write(h, Bytes(block)).error;
    // Closed even after a failed write, so the handle is not leaked. A write's error comes first;
    // the close's counts when all writes seemed to succeed.
    DosError closed = files_.Close(h);
    return error != DosError::kNone ? error : closed;
  }
  bool mounted_ = false;
};

TEST_F(FullDiskTest, AFullDiskIsError101AndAReplacedFileStaysWhole) {
  std::string old(1000, 'o');
  tmp_.Write("small/pelmorix.msg", old);
  DosHandle h = files_.Create("small\\pelmorix.msg", 0, CreateMode::kReplaceWhenClosed).value;
  EXPECT_EQ(WriteTooMuch(h), DosError::kDiskWrite);
  EXPECT_TRUE(tmp_.Read("small/pelmorix.msg") == old);
  // The close after the failed write has removed the temporary, which also gives its space back
  // for the next part.
  EXPECT_EQ(tmp_.EntryCount("small"), 1);

  // Written in place, this file keeps what fitted, so the disk is still full when the free space
  // is asked for.
  h = files_.Create("small\\pelmorix.dat", 0, CreateMode::kTruncateInPlace).value;
  EXPECT_EQ(WriteTooMuch(h), DosError::kDiskWrite);
  ASSERT_EQ(drives_.ChangeDirectory("SMALL"), DosError::kNone);
  // Drive 0 is the current one, D:, whose directory is now inside the small mount. The figures are
  // therefore the tmpfs's and not those of the file system D: is rooted on: 64 KiB in clusters of
  // 32 KiB gives a total of 2.
  DiskFree free = drives_.FreeSpace(0);
  EXPECT_EQ(free.sectors_per_cluster, 64);
  EXPECT_EQ(free.free_clusters, 0);
  EXPECT_EQ(free.total_clusters, 2);
  // Takes the working directory out of the mount before TearDown detaches it.
  ASSERT_EQ(drives_.ChangeDirectory("\\"), DosError::kNone);
}

}  // namespace
}  // namespace pelmorix
