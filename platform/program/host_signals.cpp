#include "platform/program/host_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

namespace pelmorix {

namespace {

// A signal handler can reach no object but through a static; the process runs one
// program, so one set serves.
Runtime* g_runtime = nullptr;
int g_wake_fd = -1;
volatile std::sig_atomic_t g_resized = 0;
volatile std::sig_atomic_t g_hung_up = 0;

// What a fault's handler undoes, written before it can be needed and read only by
// the handler; each flag is set after the data it guards.
struct FaultCleanup {
  const int* signals = nullptr;  // with the dispositions found at start-up
  const struct sigaction* startup = nullptr;
  int count = 0;
  int terminal_fd = -1;
  char restore[512] = {};
  std::size_t restore_length = 0;
  termios modes{};
  volatile std::sig_atomic_t terminal_ours = 0;
  char remove_path[PATH_MAX] = {};
  volatile std::sig_atomic_t remove = 0;
};
FaultCleanup g_fault;

void Wake() {
  int saved_errno = errno;
  if (g_wake_fd >= 0) {
    char byte = 1;
    [[maybe_unused]] ssize_t n = write(g_wake_fd, &byte, 1);
  }
  errno = saved_errno;
}

void OnBreak(int) {
  if (g_runtime) g_runtime->RaiseBreak();
  Wake();
}

void OnTermination(int signal_number) {
  if (signal_number == SIGHUP) g_hung_up = 1;
  if (g_runtime) g_runtime->RaiseTermination(signal_number);
  Wake();
}

void OnResize(int) {
  g_resized = 1;
  Wake();
}

void OnChild(int) {
  Wake();
}

// Async-signal-safe calls only: write, tcsetattr, unlink, sigaction, raise.
void OnFault(int signal_number) {
  if (g_fault.terminal_ours) {
    [[maybe_unused]] ssize_t n =
        write(g_fault.terminal_fd, g_fault.restore, g_fault.restore_length);
    tcsetattr(STDIN_FILENO, TCSANOW, &g_fault.modes);
  }
  if (g_fault.remove) unlink(g_fault.remove_path);
  // The disposition found at start-up (the default, unless a debugger's or a
  // sanitizer's), delivered again once this handler returns: the process ends as
  // the signal would have ended it, with its core dump.
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  for (int i = 0; i < g_fault.count; ++i) {
    if (g_fault.signals[i] == signal_number && g_fault.startup[i].sa_handler != SIG_IGN)
      action = g_fault.startup[i];
  }
  sigaction(signal_number, &action, nullptr);
  raise(signal_number);
}

void Set(int signal_number, void (*handler)(int), int flags = 0) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;  // no SA_RESTART: a blocking read returns so the event is seen
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

HostSignals::HostSignals() {
  if (pipe2(wake_pipe_, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe_[0] = wake_pipe_[1] = -1;
}

HostSignals::~HostSignals() {
  Uninstall();
  for (int fd : wake_pipe_)
    if (fd >= 0) close(fd);
}

void HostSignals::Install(Runtime& runtime) {
  for (std::size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], nullptr, &startup_[i]);
  sigprocmask(SIG_SETMASK, nullptr, &startup_mask_);
  g_runtime = &runtime;
  g_wake_fd = wake_pipe_[1];
  g_fault.signals = kSignals.data();
  g_fault.startup = startup_;
  g_fault.count = static_cast<int>(kSignals.size());
  installed_ = true;
  TakeOver();
  for (int s : kEndRequests) Set(s, OnTermination);
  Set(SIGWINCH, OnResize);
  Set(SIGCHLD, OnChild);
  Set(SIGXFSZ, SIG_IGN);
  // The program draws a full screen; suspending it from the keyboard is not part of
  // its world, and raw mode keeps the terminal from sending SIGTSTP anyway.
  Set(SIGTSTP, SIG_IGN);
  // A fault handler of our own stack, unless one is there already (a sanitizer's).
  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0) {
    std::size_t bytes = std::max<std::size_t>(SIGSTKSZ, 64 * 1024);
    fault_stack_ = std::make_unique<char[]>(bytes);
    stack_t ours{};
    ours.ss_sp = fault_stack_.get();
    ours.ss_size = bytes;
    fault_stack_set_ = sigaltstack(&ours, nullptr) == 0;
  }
  for (int s : kFaults) Set(s, OnFault, SA_ONSTACK);
  sigset_t unblock;
  sigemptyset(&unblock);
  for (int s : kSignals) sigaddset(&unblock, s);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
}

void HostSignals::Uninstall() {
  if (!installed_) return;
  for (std::size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &startup_[i], nullptr);
  sigprocmask(SIG_SETMASK, &startup_mask_, nullptr);
  if (fault_stack_set_) {
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
    fault_stack_set_ = false;
  }
  g_fault.terminal_ours = 0;
  g_fault.remove = 0;
  g_fault.count = 0;
  g_runtime = nullptr;
  g_wake_fd = -1;
  installed_ = false;
}

void HostSignals::HandOver() {
  Set(SIGINT, SIG_IGN);
  Set(SIGQUIT, SIG_IGN);
}

void HostSignals::TakeOver() {
  Set(SIGINT, OnBreak);
  Set(SIGQUIT, SIG_IGN);
}

void HostSignals::RestoreStartupInChild() const {
  for (std::size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &startup_[i], nullptr);
  sigprocmask(SIG_SETMASK, &startup_mask_, nullptr);
}

void HostSignals::Drain() const {
  char buffer[64];
  while (wake_pipe_[0] >= 0 && read(wake_pipe_[0], buffer, sizeof buffer) > 0) {
  }
}

bool HostSignals::TakeResize() {
  bool resized = g_resized != 0;
  g_resized = 0;
  return resized;
}

bool HostSignals::HungUp() const {
  return g_hung_up != 0;
}

void HostSignals::SetTerminalRestore(int fd, std::string_view bytes, const termios& modes) {
  g_fault.terminal_ours = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_fault.terminal_fd = fd;
  g_fault.restore_length = std::min(bytes.size(), sizeof g_fault.restore);
  std::memcpy(g_fault.restore, bytes.data(), g_fault.restore_length);
  g_fault.modes = modes;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_fault.terminal_ours = 1;
}

void HostSignals::SetTerminalOurs(bool ours) {
  g_fault.terminal_ours = ours ? 1 : 0;
}

void HostSignals::SetFileToRemove(const char* host_path) {
  g_fault.remove = 0;
  if (host_path == nullptr || std::strlen(host_path) >= sizeof g_fault.remove_path) return;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::strcpy(g_fault.remove_path, host_path);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_fault.remove = 1;
}

}  // namespace pelmorix
