#pragma once

namespace pelmorix {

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
