#include "platform/process/host_shell_presence.h"

#include <signal.h>

#include <cerrno>
#include <charconv>
#include <fstream>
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
  if (kill(pid, 0) != 0 && errno != EPERM) return false;
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  if (!std::getline(comm, name)) return false;
  return name == HostShellPresence::kShellName;
}

}  // namespace pelmorix
