#pragma once

namespace pelmorix {

// The environment variable by which the shell names itself (its process id) to
// its children. The shell's engine sets it and the notepad reads it; neither
// reaches the other's code, so the name lives here.
inline constexpr char kShellVariable[] = "PELMORIX_SHELL";

// Whether the shell that starts the notepad is running. On a PC the notepad knows
// its shell only by the swap file; on the host the shell may hold its image in
// expanded memory, or its swap file elsewhere, so the start-up guard also asks
// this.
class ShellPresence {
 public:
  virtual ~ShellPresence() = default;
  virtual bool ShellRunning() = 0;
};

}  // namespace pelmorix
