#pragma once

#include <csignal>

#include "platform/program/runtime.h"

namespace pelmorix {

// The signal dispositions of the program: what a PC program does by taking over
// interrupt vectors at start-up. Ctrl-C (SIGINT) raises Ctrl-Break, SIGTERM and
// SIGHUP raise termination, SIGWINCH marks a resize; each handler also writes one
// byte to the wake pipe so that a wait for a key or a pause notices it at once.
class HostSignals {
 public:
  // Only one program runs per process; the handlers reach it through this object.
  HostSignals();
  ~HostSignals();
  HostSignals(const HostSignals&) = delete;
  HostSignals& operator=(const HostSignals&) = delete;

  // Remembers the dispositions found at start-up and installs the program's own.
  void Install(Runtime& runtime);
  // Puts back the dispositions found at start-up (at the very end of the program).
  void Uninstall();

  // Before a child: terminal-generated SIGINT and SIGQUIT are ignored, SIGTERM and
  // SIGHUP are only recorded, to end the program once the child has ended.
  void HandOver();
  void TakeOver();
  // In the child between fork and exec (async-signal-safe): the dispositions and
  // the signal mask found at start-up.
  void RestoreStartupInChild() const;

  // Read end of the wake pipe, for poll(); Drain() empties it.
  int WakeFd() const { return wake_pipe_[0]; }
  void Drain() const;
  // Whether SIGWINCH arrived since the last call.
  bool TakeResize();

 private:
  static constexpr int kSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP};
  static constexpr int kCount = sizeof(kSignals) / sizeof(kSignals[0]);
  struct sigaction startup_[kCount] = {};
  sigset_t startup_mask_{};
  int wake_pipe_[2] = {-1, -1};
  bool installed_ = false;
};

}  // namespace pelmorix
