#pragma once

#include <termios.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/program/runtime.h"

namespace pelmorix {

namespace signal_lists {
// The lists one after the other, at compile time.
template <std::size_t... N>
constexpr std::array<int, (N + ...)> Join(const std::array<int, N>&... lists) {
  std::array<int, (N + ...)> all{};
  auto at = all.begin();
  ((at = std::copy(lists.begin(), lists.end(), at)), ...);
  return all;
}
// Whether no signal is in the list twice (in two of the lists joined).
template <std::size_t N>
constexpr bool Distinct(const std::array<int, N>& list) {
  for (std::size_t i = 0; i < N; ++i)
    for (std::size_t j = i + 1; j < N; ++j)
      if (list[i] == list[j]) return false;
  return true;
}
}  // namespace signal_lists

// The signal dispositions of the program: what a PC program does by taking over
// interrupt vectors at start-up. Ctrl-C (SIGINT) raises Ctrl-Break; the signals
// that ask a program to end raise termination (see kEndRequests); SIGWINCH marks a
// resize; SIGCHLD only wakes a wait for a child. Each handler also writes one byte
// to the wake pipe so that a wait for a key, a pause or a child notices it at once.
//
// Where the host differs from a PC: a program can be ended by a fault (SIGSEGV and
// the others of kFaults). Its handler gives the terminal back and removes the swap
// file with async-signal-safe calls only, then lets the signal end the process as
// it would have (its status and core dump kept). SIGXFSZ is ignored: a write cut
// short by a file-size limit is a failed write, as a full disk is.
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

  // Before a child: terminal-generated SIGINT and SIGQUIT are ignored, the end
  // requests are only recorded, to end the program once the child has ended.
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
  // Whether a hang-up (SIGHUP) has arrived: a child running then is hung up too.
  bool HungUp() const;

  // What a fault's handler writes to the terminal (on descriptor fd) and the modes
  // it sets, while the terminal is the program's (not handed to a child).
  void SetTerminalRestore(int fd, std::string_view bytes, const termios& modes);
  void SetTerminalOurs(bool ours);
  // The file a fault's handler removes (the swap file); null for none.
  void SetFileToRemove(const char* host_path);

 private:
  // Signals that ask the program to end: they end it through its exit handlers
  // with exit code 128 + N, as SIGTERM does (held while a child runs).
  static constexpr std::array kEndRequests = {SIGTERM, SIGHUP,    SIGUSR1, SIGUSR2,
                                              SIGALRM, SIGVTALRM, SIGPROF, SIGPIPE,
                                              SIGIO,   SIGXCPU,   SIGPWR,  SIGSTKFLT};
  // Faults: the program cannot go on.
  static constexpr std::array kFaults = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGTRAP, SIGSYS};
  // The signals the program handles itself (Ctrl-C, resize, a child) or ignores.
  static constexpr std::array kOwn = {SIGINT, SIGQUIT, SIGWINCH, SIGTSTP, SIGCHLD, SIGXFSZ};
  // Every signal whose disposition the program changes, and so gives back to a child.
  static constexpr auto kSignals = signal_lists::Join(kOwn, kEndRequests, kFaults);
  static_assert(signal_lists::Distinct(kSignals), "a signal in two of the lists");
  struct sigaction startup_[kSignals.size()] = {};
  sigset_t startup_mask_{};
  int wake_pipe_[2] = {-1, -1};
  bool installed_ = false;
  // The stack a fault's handler runs on, so that a stack overflow is handled too.
  std::unique_ptr<char[]> fault_stack_;
  bool fault_stack_set_ = false;
};

}  // namespace pelmorix
