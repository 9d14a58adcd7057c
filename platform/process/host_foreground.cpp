#include "platform/process/host_foreground.h"

#include <signal.h>
#include <unistd.h>

namespace pelmorix {

ChildForeground::ChildForeground()
    : held_(isatty(STDIN_FILENO) && tcgetpgrp(STDIN_FILENO) == getpgrp()) {}

void ChildForeground::EnterInChild() const {
  setpgid(0, 0);
  if (held_) tcsetpgrp(STDIN_FILENO, getpgrp());
}

void ChildForeground::TakeBack() const {
  if (!held_) return;
  // Outside the foreground, changing it raises SIGTTOU, which would stop the
  // program; blocked, the change simply happens.
  sigset_t ttou;
  sigset_t previous;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &previous);
  tcsetpgrp(STDIN_FILENO, getpgrp());
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace pelmorix
