#include "platform/program/host_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace pelmorix {

namespace {

// A signal handler can reach no object but through a static; the process runs one
// program, so one pointer serves.
Runtime* g_runtime = nullptr;
int g_wake_fd = -1;
volatile std::sig_atomic_t g_resized = 0;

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
  if (g_runtime) g_runtime->RaiseTermination(signal_number);
  Wake();
}

void OnResize(int) {
  g_resized = 1;
  Wake();
}

void Set(int signal_number, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocking read returns so the event is seen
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
  for (int i = 0; i < kCount; ++i) sigaction(kSignals[i], nullptr, &startup_[i]);
  sigprocmask(SIG_SETMASK, nullptr, &startup_mask_);
  g_runtime = &runtime;
  g_wake_fd = wake_pipe_[1];
  installed_ = true;
  TakeOver();
  Set(SIGTERM, OnTermination);
  Set(SIGHUP, OnTermination);
  Set(SIGWINCH, OnResize);
  // The program draws a full screen; suspending it from the keyboard is not part of
  // its world, and raw mode keeps the terminal from sending SIGTSTP anyway.
  Set(SIGTSTP, SIG_IGN);
  sigset_t unblock;
  sigemptyset(&unblock);
  for (int s : kSignals) sigaddset(&unblock, s);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
}

void HostSignals::Uninstall() {
  if (!installed_) return;
  for (int i = 0; i < kCount; ++i) sigaction(kSignals[i], &startup_[i], nullptr);
  sigprocmask(SIG_SETMASK, &startup_mask_, nullptr);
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
  for (int i = 0; i < kCount; ++i) sigaction(kSignals[i], &startup_[i], nullptr);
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

}  // namespace pelmorix
