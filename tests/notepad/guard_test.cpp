/*
 * Checks when the notepad agrees to start and how a running shell is recognised. The first two
 * tests run the whole notepad on a rig with a fake shell, varying the swap file and the shell
 * flag, and compare the exit code, the screen and the directory afterwards. The others use the
 * real host code: first the parsing of a process id from text, then the lookup of live processes.
 * For that lookup, forked children take a chosen name and sleep until the test kills them.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "platform/process/host_shell_presence.h"
#include "tests/notepad/notepad_rig.h"

namespace pelmorix {
namespace {

TEST(NotepadGuard, RefusedWithNoSwapFileAndNoShell) {
  // A Ctrl-C during the refusal's pause changes nothing: the pause only waits, and
  // the program ends without another key read or screen write.
  for (bool break_in_pause : {false, true}) {
    SCOPED_TRACE(break_in_pause ? "Ctrl-C in the pause" : "no key");
    NotepadRig rig;
    rig.shell.running = false;
    if (break_in_pause) rig.console.BreakDuringPause();
    // This Enter is there to be left unread: the empty snapshot list below shows that the refusal
    // never came to a key wait.
    rig.Keys({{13}});
    EXPECT_EQ(rig.Run(), 0);
    EXPECT_TRUE(rig.console.Snapshots().empty());
    ASSERT_EQ(rig.console.Pauses(), std::vector<uint32_t>{3000});
    // Starts from a blank page and puts only the refusal on row 1, so comparing whole pages also
    // catches stray characters or colours elsewhere.
    VideoPage refusal;
    for (std::size_t k = 0; k < Notepad::kRefusal.size(); ++k)
      refusal.Put(1 + static_cast<int>(k), 1, static_cast<uint8_t>(Notepad::kRefusal[k]), 0x07);
    EXPECT_EQ(rig.console.PauseSnapshots().at(0).page, refusal);
    EXPECT_EQ(rig.page, refusal);
    EXPECT_EQ(rig.runtime.Farewell(), "Scriblet.Exe will not run outside of Pelmorix!\n");
    EXPECT_EQ(rig.dir.EntryCount(), 0);
    EXPECT_EQ(rig.files.Calls(FileCall::kCreate), 0);
    EXPECT_EQ(rig.files.Calls(FileCall::kWrite), 0);
  }
}

TEST(NotepadGuard, TheSwapFileOrARunningShellLetsItIn) {
  struct Row {
    const char* what;
    const char* swap_file;  // null: none
    bool read_only;
    bool shell_running;
    bool accepted;
  } rows[] = {
      {"nothing", nullptr, false, false, false},
      {"the swap file", "SWAP.$$$", false, false, true},
      {"the swap file in another spelling", "swap.$$$", false, false, true},
      {"a read-only swap file cannot be opened", "SWAP.$$$", true, false, false},
      {"a swap file of another name", "SWAP.$$", false, false, false},
      {"the running shell", nullptr, false, true, true},
      {"both", "SWAP.$$$", false, true, true},
  };
  for (const Row& row : rows) {
    NotepadRig rig;
    rig.shell.running = row.shell_running;
    if (row.swap_file) {
      rig.Write(row.swap_file, "image");
      if (row.read_only) chmod((rig.dir / row.swap_file).c_str(), 0444);
    }
    // No keys are scripted, so an accepted run reaches the menu, runs out of script at its first
    // key wait and gives nullopt with one snapshot. A refused run ends by itself with exit code 0.
    std::optional<int> ended = rig.Run();
    if (row.accepted) {
      EXPECT_EQ(ended, std::nullopt) << row.what;
      ASSERT_EQ(rig.console.Snapshots().size(), 1u) << row.what;
      EXPECT_EQ(Showing(rig.Wait(0)), "menu on Read") << row.what;
    } else {
      EXPECT_EQ(ended, 0) << row.what;
      EXPECT_EQ(RowText(rig.page, 1, 1, 46), Notepad::kRefusal) << row.what;
    }
    if (row.swap_file) {
      EXPECT_EQ(rig.Read(row.swap_file), "image") << row.what;
    }
  }
}

// The last row is one more than the largest 32-bit signed value, 2147483647, so it must be refused
// rather than wrap to a negative id.
TEST(ShellProcessId, OnlyPlainDecimalIdsAboveZero) {
  struct Row {
    const char* text;
    std::optional<pid_t> pid;
  } rows[] = {
      {"1234", 1234},
      {"1", 1},
      {"", std::nullopt},
      {"0", std::nullopt},
      {"-1", std::nullopt},
      {"+5", std::nullopt},
      {" 12", std::nullopt},
      {"12 ", std::nullopt},
      {"12x", std::nullopt},
      {"0x10", std::nullopt},
      {"99999999999", std::nullopt},
      {"2147483648", std::nullopt},
  };
  for (const Row& row : rows) EXPECT_EQ(ShellProcessId(row.text), row.pid) << row.text;
}

// A child process that carries the shell's name until it is ended.
class NamedChild {
 public:
  // As another user too, where the test may become one (as root).
  explicit NamedChild(const char* name, uid_t uid = getuid()) {
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_NAME, name);
      // The group ids change first, because once the user id is no longer root the process may not
      // change its groups.
      if (uid != getuid() && (setresgid(uid, uid, uid) != 0 || setresuid(uid, uid, uid) != 0))
        _exit(1);
      // The child must never return from here, or it would go on to run the rest of the tests as a
      // second copy.
      for (;;) pause();
    }
    // The name is set by the child itself: wait until the kernel shows it.
    for (int tries = 0; tries < 500 && Comm() != name; ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ~NamedChild() { End(); }
  // Reaping with waitpid leaves no zombie that would still hold the id. Setting pid_ to -1 makes a
  // second call, such as the destructor's, do nothing; the check above also covers a failed fork,
  // where kill(-1) would signal every process it could reach.
  void End() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    ended_ = pid_;
    pid_ = -1;
  }
  // Still gives the old id after End, so a test can ask about a process that is gone.
  pid_t Pid() const { return pid_ > 0 ? pid_ : ended_; }

 private:
  std::string Comm() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
  }
  pid_t pid_ = -1;
  pid_t ended_ = -1;
};

TEST(HostShellPresence, OnlyALiveProcessThatIsTheShell) {
  NamedChild shell("pelmorix");
  NamedChild other("not-the-shell");
  const std::string live = std::to_string(shell.Pid());
  EXPECT_TRUE(IsShellProcess(shell.Pid()));
  EXPECT_TRUE(HostShellPresence(live.c_str()).ShellRunning());
  EXPECT_FALSE(HostShellPresence(std::to_string(other.Pid()).c_str()).ShellRunning());
  EXPECT_FALSE(HostShellPresence(std::to_string(getpid()).c_str()).ShellRunning());
  EXPECT_FALSE(HostShellPresence(nullptr).ShellRunning());
  EXPECT_FALSE(HostShellPresence("").ShellRunning());
  EXPECT_FALSE(HostShellPresence("0").ShellRunning());
  EXPECT_FALSE(HostShellPresence("-1").ShellRunning());
  // Another user's shell, alive and named so, is not this user's.
  if (geteuid() == 0) {
    NamedChild foreign("pelmorix", 2002);
    EXPECT_FALSE(IsShellProcess(foreign.Pid()));
    EXPECT_FALSE(HostShellPresence(std::to_string(foreign.Pid()).c_str()).ShellRunning());
  }
  // A variable left behind by a shell that has ended.
  shell.End();
  EXPECT_FALSE(IsShellProcess(shell.Pid()));
  EXPECT_FALSE(HostShellPresence(live.c_str()).ShellRunning());
}

}  // namespace
}  // namespace pelmorix
