/*
 * Decides whether a process id given as text belongs to a live shell of this user. The text is
 * parsed, then the process is probed, then its name and user ids are read from /proc; the first
 * step that fails answers false. Only the text is kept, so each ShellRunning call looks at the
 * process afresh.
 */
#include "platform/process/host_shell_presence.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace pelmorix {

HostShellPresence::HostShellPresence(const char* named_process) {
  if (named_process != nullptr) named_process_ = named_process;
}

bool HostShellPresence::ShellRunning() {
  if (!named_process_) return false;
  std::optional<pid_t> pid = ShellProcessId(*named_process_);
  return pid && IsShellProcess(*pid);
}

std::optional<pid_t> ShellProcessId(std::string_view text) {
  // Ten digits hold 2147483647, the largest 32-bit pid_t; a larger ten-digit value such as
  // 4294967297 still fits long long and is refused by the range check below.
  if (text.empty() || text.size() > 10) return std::nullopt;
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  long long value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value <= 0 || value > std::numeric_limits<pid_t>::max()) return std::nullopt;
  return static_cast<pid_t>(value);
}

bool IsShellProcess(pid_t pid) {
  if (pid <= 0) return false;
  if (kill(pid, 0) != 0) return false;
  // Read with the plain calls: a file stream would link the locale code of the
  // C++ run-time into the notepad and more than double its size.
  std::string path = "/proc/" + std::to_string(pid) + "/comm";
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char name[32];
  ssize_t got = read(fd, name, sizeof name);
  close(fd);
  if (got <= 0) return false;
  std::string_view line(name, static_cast<std::size_t>(got));
  // The kernel ends comm with a newline, which must be cut off before the names can compare equal.
  return line.substr(0, line.find('\n')) == HostShellPresence::kShellName && RunsAsThisUser(pid);
}

bool RunsAsThisUser(pid_t pid) {
  std::string path = "/proc/" + std::to_string(pid) + "/status";
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char text[4096];
  // One byte stays free for the terminator that strstr and strtol need.
  ssize_t got = read(fd, text, sizeof text - 1);
  close(fd);
  if (got <= 0) return false;
  text[got] = '\0';
  // "Uid:" then the real, effective, saved and file-system ids.
  const char* uids = std::strstr(text, "\nUid:");
  if (uids == nullptr) return false;
  char* end = nullptr;
  // The 5 skips "\nUid:"; strtol passes over the tab and leaves end after the real id, where the
  // effective one follows.
  long real = std::strtol(uids + 5, &end, 10);
  long effective = std::strtol(end, nullptr, 10);
  return real == static_cast<long>(getuid()) && effective == static_cast<long>(geteuid());
}

}  // namespace pelmorix
