#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/process/shell_presence.h"

namespace pelmorix {

// The shell names itself to its children in the environment variable
// kShellVariable: PELMORIX_SHELL=<process id>. The name counts only while that
// process is alive and is this user's shell: a variable left from a shell that has
// ended, or one naming some other process or another user's shell, is refused.
class HostShellPresence : public ShellPresence {
 public:
  // The shell's process name as the kernel gives it (/proc/<pid>/comm).
  static constexpr std::string_view kShellName = "pelmorix";

  // The variable's value, or null when it is not set.
  explicit HostShellPresence(const char* named_process);
  bool ShellRunning() override;

 private:
  std::optional<std::string> named_process_;
};

// A process id written as plain decimal digits, above 0 and within pid_t. Anything
// else (a sign, blanks, 0, which kill() takes as the process group) is none.
std::optional<pid_t> ShellProcessId(std::string_view text);
// Whether the process exists (kill with signal 0 succeeds, as it always does for a
// process of this user's), its name is the shell's and it runs as this user:
// another user's shell (a node of a shared BBS directory, or anyone who names a
// program so) does not let the notepad in.
bool IsShellProcess(pid_t pid);
// Whether the process's real and effective user ids are this process's.
bool RunsAsThisUser(pid_t pid);

}  // namespace pelmorix
