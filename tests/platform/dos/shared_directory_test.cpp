// The DOS file services in a directory that several users share, as the nodes of
// a BBS do: real users (numeric ids, no accounts) and real permissions. Needs root
// to become them.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "platform/dos/host_files.h"
#include "platform/dos/host_locks.h"
#include "tests/support/temp_dir.h"

namespace pelmorix {
namespace {

constexpr uid_t kRoot = 0;
constexpr uid_t kAlice = 2001;
constexpr uid_t kBob = 2002;
constexpr gid_t kNodes = 2000;  // the group the nodes share

// The effective ids of another user for the scope, in the nodes' group and his own
// (numbered as he is); the saved ids stay root's, so that the test becomes root
// again afterwards.
class AsUser {
 public:
  explicit AsUser(uid_t uid) : uid_(uid) {
    if (uid_ == kRoot) return;
    gid_t groups[] = {kNodes, static_cast<gid_t>(uid_)};
    EXPECT_EQ(setgroups(2, groups), 0);
    EXPECT_EQ(setegid(kNodes), 0);
    EXPECT_EQ(seteuid(uid_), 0);
  }
  ~AsUser() {
    if (uid_ == kRoot) return;
    EXPECT_EQ(seteuid(kRoot), 0);
    EXPECT_EQ(setegid(kRoot), 0);
    EXPECT_EQ(setgroups(0, nullptr), 0);
  }
  AsUser(const AsUser&) = delete;
  AsUser& operator=(const AsUser&) = delete;

 private:
  uid_t uid_;
};

class SharedDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != kRoot) GTEST_SKIP() << "becoming other users needs root";
    chmod(tmp_.Path().c_str(), 0755);
    // Each user's private directory, and the two kinds of shared one: sticky and
    // world-writable (/tmp-like), and group-writable for the nodes.
    MakeDirectory("alice", kAlice, kAlice, 0700);
    MakeDirectory("sticky", kRoot, kRoot, 01777);
    MakeDirectory("group", kRoot, kNodes, 02770);
    MakeFile("alice/diary", "dear diary", kAlice, kAlice, 0600);
  }

  void MakeDirectory(const std::string& name, uid_t uid, gid_t gid, mode_t mode) {
    tmp_.MakeDirectory(name);
    ASSERT_EQ(chown((tmp_ / name).c_str(), uid, gid), 0);
    ASSERT_EQ(chmod((tmp_ / name).c_str(), mode), 0);
  }
  void MakeFile(const std::string& name, const std::string& content, uid_t uid, gid_t gid,
                mode_t mode) {
    tmp_.Write(name, content);
    ASSERT_EQ(chown((tmp_ / name).c_str(), uid, gid), 0);
    ASSERT_EQ(chmod((tmp_ / name).c_str(), mode), 0);
  }
  void MakeLink(const std::string& name, const std::string& target, uid_t uid) {
    ASSERT_EQ(symlink(target.c_str(), (tmp_ / name).c_str()), 0);
    ASSERT_EQ(lchown((tmp_ / name).c_str(), uid, kNodes), 0);
  }

  // A whole rewrite of the named file, as a data file is written; its error.
  DosError Replace(const std::string& name) {
    DosResult<DosHandle> made = files_.Create(name, 0, CreateMode::kReplaceWhenClosed);
    if (!made.Ok()) return made.error;
    std::string text = "new";
    files_.Write(made.value, std::as_bytes(std::span(text)));
    return files_.Close(made.value);
  }
  DosError Open(const std::string& name, OpenAccess access) {
    DosResult<DosHandle> opened = files_.Open(name, access);
    if (opened.Ok()) files_.Close(opened.value);
    return opened.error;
  }

  // Runs `node` in a child process that is wholly the user (real, effective and
  // saved ids, the nodes' group) under umask 022; gives the child's pid. The
  // child's exit status is what `node` returned.
  pid_t AsNode(uid_t uid, const std::function<int()>& node) {
    pid_t pid = fork();
    if (pid == 0) {
      gid_t groups[] = {kNodes};
      if (setgroups(1, groups) != 0 || setresgid(kNodes, kNodes, kNodes) != 0 ||
          setresuid(uid, uid, uid) != 0)
        _exit(100);
      umask(022);
      _exit(node());
    }
    return pid;
  }
  static int ExitStatus(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  TempDir tmp_;
  HostDrives drives_{"D=" + tmp_.Path()};
  HostFiles files_{drives_, [] { return false; }};
};

// Two nodes running as two users of the group share the lock of a file the group
// may write: the lock file the first makes is the group's too, whatever its umask,
// so the second waits for it instead of going on with a lock of nothing.
TEST_F(SharedDirectoryTest, AnUpdateLockExcludesANodeOfAnotherUserOfTheGroup) {
  MakeFile("group/pelmorix.msg", "notes", kAlice, kNodes, 0664);
  const std::string lock_file = tmp_ / "group/.pelmorix.msg.lock";
  int ready[2];
  int let_go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(let_go), 0);
  pid_t alice = AsNode(kAlice, [&] {
    HostDrives drives("D=" + tmp_.Path());
    HostFiles files(drives, nullptr);
    LockAttempt lock = files.LockForUpdate("d:\\group\\pelmorix.msg");
    struct stat info {};
    bool shared = stat(lock_file.c_str(), &info) == 0 && (info.st_mode & 07777) == 0664;
    (void)!write(ready[1], "x", 1);
    char byte;
    (void)!read(let_go[0], &byte, 1);
    files.Close(lock.handle);
    return lock.Held() && shared ? 0 : 1;
  });
  char byte;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  constexpr auto kHeld = std::chrono::milliseconds(300);
  pid_t bob = AsNode(kBob, [&] {
    HostDrives drives("D=" + tmp_.Path());
    HostFiles files(drives, nullptr);
    auto asked = std::chrono::steady_clock::now();
    // Tried again while it is busy with no cause: held by alice's node.
    LockAttempt lock = files.LockForUpdate("d:\\group\\pelmorix.msg");
    while (lock.error == DosError::kSharingViolation && lock.cause.empty()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      lock = files.LockForUpdate("d:\\group\\pelmorix.msg");
    }
    bool waited = std::chrono::steady_clock::now() - asked >= kHeld - std::chrono::milliseconds(50);
    bool locks = access(lock_file.c_str(), F_OK) == 0;
    files.Close(lock.handle);
    return lock.Held() && waited && locks ? 0 : 1;
  });
  std::this_thread::sleep_for(kHeld);
  ASSERT_EQ(write(let_go[1], "x", 1), 1);
  EXPECT_EQ(ExitStatus(alice), 0) << "alice's lock file is not the group's";
  EXPECT_EQ(ExitStatus(bob), 0) << "bob did not wait for alice's lock";
  for (int fd : {ready[0], ready[1], let_go[0], let_go[1]}) close(fd);
  EXPECT_EQ(tmp_.EntryCount("group"), 1);
}

// A lock file that this user may not open (left narrower by an older run) is
// taken as held by another, with its mode and owner for the notice: never passed
// over as no lock at all. Only where this user can make no file beside the data
// file is there no lock, and then the rewrite is refused too.
TEST_F(SharedDirectoryTest, ALockFileTheUserMayNotOpenIsBusyAndOnlyAClosedDirectoryHasNoLock) {
  MakeFile("group/pelmorix.msg", "notes", kAlice, kNodes, 0664);
  MakeFile("group/.pelmorix.msg.lock", "", kAlice, kNodes, 0644);
  struct passwd* alice = getpwuid(kAlice);
  const std::string owner = alice != nullptr ? alice->pw_name : std::to_string(kAlice);
  const std::string cause = ".pelmorix.msg.lock cannot be opened: mode 0644, owner " + owner;
  pid_t bob = AsNode(kBob, [&] {
    UpdateLockHold hold = HoldUpdateLock(tmp_ / "group/pelmorix.msg");
    return hold.outcome == UpdateLockHold::Outcome::kBusy && hold.cause == cause ? 0 : 1;
  });
  EXPECT_EQ(ExitStatus(bob), 0) << "bob did not see alice's lock file as busy, " << cause;

  // A directory the group may only read: bob's try has no lock, and his rewrite
  // fails as it must.
  ASSERT_EQ(unlink((tmp_ / "group/.pelmorix.msg.lock").c_str()), 0);
  ASSERT_EQ(chmod((tmp_ / "group").c_str(), 02750), 0);
  bob = AsNode(kBob, [&] {
    HostDrives drives("D=" + tmp_.Path());
    HostFiles files(drives, nullptr);
    LockAttempt lock = files.LockForUpdate("d:\\group\\pelmorix.msg");
    DosResult<DosHandle> made =
        files.Create("d:\\group\\pelmorix.msg", 0, CreateMode::kReplaceWhenClosed);
    files.Close(lock.handle);
    return lock.Held() && made.error == DosError::kAccessDenied ? 0 : 1;
  });
  EXPECT_EQ(ExitStatus(bob), 0);
  EXPECT_EQ(tmp_.Read("group/pelmorix.msg"), "notes");
  EXPECT_EQ(tmp_.EntryCount("group"), 1);
}

TEST_F(SharedDirectoryTest, LinksAreFollowedOnlyWhereTheirOwnerIsTrustedForTheUse) {
  struct Row {
    std::string what;
    std::function<void()> plant;
    uid_t user;
    std::function<DosError()> call;
    DosError error;
    std::string diary;  // what alice's diary holds afterwards
  } rows[] = {
      {"bob's link, alice adds a note",
       [&] { MakeLink("sticky/pelmorix.msg", tmp_ / "alice/diary", kBob); }, kAlice,
       [&] { return Replace("d:\\sticky\\pelmorix.msg"); }, DosError::kAccessDenied, "dear diary"},
      {"bob's link, alice edits an item in place",
       [&] { MakeLink("sticky/pelmorix.dat", tmp_ / "alice/diary", kBob); }, kAlice,
       [&] { return Open("d:\\sticky\\pelmorix.dat", OpenAccess::kReadWrite); },
       DosError::kAccessDenied, "dear diary"},
      {"bob's link, root adds a note",
       [&] { MakeLink("group/pelmorix.msg", tmp_ / "alice/diary", kBob); }, kRoot,
       [&] { return Replace("d:\\group\\pelmorix.msg"); }, DosError::kAccessDenied, "dear diary"},
      {"bob's link, root changes its attributes",
       [&] { MakeLink("group/pelmorix.msg", tmp_ / "alice/diary", kBob); }, kRoot,
       [&] { return files_.SetAttributes("d:\\group\\pelmorix.msg", 0); }, DosError::kAccessDenied,
       "dear diary"},
      {"bob's link to alice's file, read by alice in a sticky directory",
       [&] { MakeLink("sticky/pelmorix.edt", tmp_ / "alice/diary", kBob); }, kAlice,
       [&] { return Open("d:\\sticky\\pelmorix.edt", OpenAccess::kRead); }, DosError::kAccessDenied,
       "dear diary"},
      {"bob's link, read by alice in the group directory, as the kernel would",
       [&] { MakeLink("group/pelmorix.edt", tmp_ / "alice/diary", kBob); }, kAlice,
       [&] { return Open("d:\\group\\pelmorix.edt", OpenAccess::kRead); }, DosError::kNone,
       "dear diary"},
      {"the directory owner's link, read by alice in a sticky directory",
       [&] { MakeLink("sticky/pelmorix.edt", tmp_ / "alice/diary", kRoot); }, kAlice,
       [&] { return Open("d:\\sticky\\pelmorix.edt", OpenAccess::kRead); }, DosError::kNone,
       "dear diary"},
      {"a dangling link of alice's own gets no file at its target",
       [&] { MakeLink("sticky/pelmorix.msg", tmp_ / "alice/new-file", kAlice); }, kAlice,
       [&] { return Replace("d:\\sticky\\pelmorix.msg"); }, DosError::kAccessDenied, "dear diary"},
      {"alice's own link to her file keeps working",
       [&] { MakeLink("sticky/pelmorix.msg", tmp_ / "alice/diary", kAlice); }, kAlice,
       [&] { return Replace("d:\\sticky\\pelmorix.msg"); }, DosError::kNone, "new"},
      {"alice's link, then bob's, is bob's choice",
       [&] {
         MakeLink("sticky/bobs", tmp_ / "alice/diary", kBob);
         MakeLink("sticky/pelmorix.msg", "bobs", kAlice);
       },
       kAlice, [&] { return Replace("d:\\sticky\\pelmorix.msg"); }, DosError::kAccessDenied,
       "dear diary"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    row.plant();
    {
      AsUser user(row.user);
      EXPECT_EQ(row.call(), row.error);
    }
    EXPECT_EQ(tmp_.Read("alice/diary"), row.diary);
    EXPECT_FALSE(tmp_.Exists("alice/new-file"));
    EXPECT_EQ(files_.OpenCount(), 0);
    for (const char* name : {"pelmorix.msg", "pelmorix.dat", "pelmorix.edt", "bobs"}) {
      unlink((tmp_ / "sticky/" + name).c_str());
      unlink((tmp_ / "group/" + name).c_str());
    }
    MakeFile("alice/diary", "dear diary", kAlice, kAlice, 0600);
  }
}

TEST_F(SharedDirectoryTest, AFileTheUserCannotWriteInPlaceIsNotReplaced) {
  struct Row {
    std::string what;
    mode_t mode;
    DosError open_error;     // bob opening alice's file for reading and writing
    DosError replace_error;  // bob rewriting it
    std::string after;
  } rows[] = {
      {"alice's 0644 file", 0644, DosError::kAccessDenied, DosError::kAccessDenied, "alice's"},
      {"alice's 0600 file", 0600, DosError::kAccessDenied, DosError::kAccessDenied, "alice's"},
      {"alice's file the group may write", 0664, DosError::kNone, DosError::kNone, "new"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    MakeFile("group/pelmorix.msg", "alice's", kAlice, kNodes, row.mode);
    {
      AsUser bob(kBob);
      EXPECT_EQ(Open("d:\\group\\pelmorix.msg", OpenAccess::kReadWrite), row.open_error);
      EXPECT_EQ(Replace("d:\\group\\pelmorix.msg"), row.replace_error);
    }
    EXPECT_EQ(tmp_.Read("group/pelmorix.msg"), row.after);
    EXPECT_EQ(tmp_.EntryCount("group"), 1);
  }
  struct stat info {};
  ASSERT_EQ(stat((tmp_ / "group/pelmorix.msg").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0664u);
}

// In a group directory without setgid a user's new files get his own group. The
// file that replaces another keeps its group and mode, so that each user of the
// group can still write it after another's save. A user outside the group cannot
// keep the group: where it gave its members more than others (alice's own file
// of the group, after she left it), he is refused before anything is replaced;
// where everyone may write the file anyway, the group was worth nothing and the
// file becomes his.
TEST_F(SharedDirectoryTest, AReplacedFileKeepsItsGroupAndModeOrIsNotReplaced) {
  constexpr uid_t kCarol = 2003;  // not in the nodes' group
  struct Row {
    std::string what;
    uid_t uid;
    bool in_group;
    mode_t mode;
    DosError error;
    uid_t owner_after;
    gid_t group_after;
    std::string after;
  } rows[] = {
      {"bob of the group", kBob, true, 0664, DosError::kNone, kBob, kNodes, "new"},
      {"alice, her file, out of the group", kAlice, false, 0664, DosError::kAccessDenied, kAlice,
       kNodes, "alice's"},
      {"carol outside it, a file all may write", kCarol, false, 0666, DosError::kNone, kCarol,
       kCarol, "new"},
      {"root, who keeps the owner too", kRoot, false, 0664, DosError::kNone, kAlice, kNodes, "new"},
  };
  // Open to all, so that carol's refusal comes from the group and not from the
  // directory.
  MakeDirectory("plain", kRoot, kNodes, 0777);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    MakeFile("plain/pelmorix.msg", "alice's", kAlice, kNodes, row.mode);
    DosError error = DosError::kNone;
    if (row.uid == kRoot) {
      error = Replace("d:\\plain\\pelmorix.msg");
    } else {
      // The user's own group first, as a login gives it; the nodes' group beside it.
      pid_t node = fork();
      if (node == 0) {
        gid_t own = row.uid;
        gid_t groups[] = {own, kNodes};
        if (setgroups(row.in_group ? 2 : 1, groups) != 0 || setresgid(own, own, own) != 0 ||
            setresuid(row.uid, row.uid, row.uid) != 0)
          _exit(100);
        umask(002);
        _exit(static_cast<int>(Replace("d:\\plain\\pelmorix.msg")));
      }
      error = static_cast<DosError>(ExitStatus(node));
    }
    EXPECT_EQ(error, row.error);
    struct stat info {};
    ASSERT_EQ(stat((tmp_ / "plain/pelmorix.msg").c_str(), &info), 0);
    EXPECT_EQ(tmp_.Read("plain/pelmorix.msg"), row.after);
    EXPECT_EQ(info.st_uid, row.owner_after);
    EXPECT_EQ(info.st_gid, row.group_after);
    EXPECT_EQ(info.st_mode & 07777, row.mode);
    EXPECT_EQ(tmp_.EntryCount("plain"), 1) << "a temporary or lock left behind";
  }
}

// Bob's swap file, 0600, left by his shell killed while its child ran: alice's
// shell takes it over where nobody holds it and she may remove it, and otherwise
// is refused and told why.
TEST_F(SharedDirectoryTest, AnotherUsersLeftoverSwapFileIsTakenOverOnlyWhereThatIsSafe) {
  struct Row {
    std::string what;
    std::string directory;
    bool held;
    DosError error;
    std::string why;  // what the refusal watcher is told
  } rows[] = {
      {"unheld in the group directory", "group", false, DosError::kNone, ""},
      {"held by bob's live shell", "group", true, DosError::kAccessDenied,
       "the swap file is uid 2002's, held by a running shell"},
      {"unheld in a sticky directory", "sticky", false, DosError::kAccessDenied,
       "the swap file is uid 2002's, left by a shell that ended, and this user may not remove "
       "it: the directory is sticky"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string swap = row.directory + "/SWAP.$$$";
    MakeFile(swap, "bob's image", kBob, kBob, 0600);
    int holder = open((tmp_ / swap).c_str(), O_RDWR);
    ASSERT_GE(holder, 0);
    if (row.held) {
      ASSERT_EQ(TryLockWhole(holder), LockTry::kHeld);
    }
    std::string told;
    files_.WatchRefusals([&told](const std::string&, const std::string& why) { told = why; });
    {
      AsUser alice(kAlice);
      DosResult<DosHandle> made =
          files_.Create("d:\\" + row.directory + "\\SWAP.$$$", 0, CreateMode::kPrivate);
      EXPECT_EQ(made.error, row.error);
      if (made.Ok()) {
        EXPECT_EQ(files_.Close(made.value), DosError::kNone);
      }
    }
    close(holder);
    struct stat info {};
    ASSERT_EQ(stat((tmp_ / swap).c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, row.error == DosError::kNone ? kAlice : kBob);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(told, row.why);
    unlink((tmp_ / swap).c_str());
  }
}

TEST_F(SharedDirectoryTest, AFifoNamedLikeADataFileIsRefusedWithoutBlocking) {
  ASSERT_EQ(mkfifo((tmp_ / "group/pelmorix.msg").c_str(), 0666), 0);
  // No process ever opens the other end: a blocking open or read would hang here.
  for (OpenAccess access : {OpenAccess::kRead, OpenAccess::kWrite, OpenAccess::kReadWrite}) {
    EXPECT_EQ(Open("d:\\group\\pelmorix.msg", access), DosError::kAccessDenied)
        << static_cast<int>(access);
  }
  EXPECT_EQ(Replace("d:\\group\\pelmorix.msg"), DosError::kAccessDenied);
  EXPECT_EQ(files_.Create("d:\\group\\pelmorix.msg", 0, CreateMode::kTruncateInPlace).error,
            DosError::kAccessDenied);
  struct stat info {};
  ASSERT_EQ(lstat((tmp_ / "group/pelmorix.msg").c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_EQ(tmp_.EntryCount("group"), 1);
}

}  // namespace
}  // namespace pelmorix
