#include "platform/dos/update_lock.h"

#include <string>

namespace pelmorix {

UpdateLock::UpdateLock(DosFiles& files, Runtime& runtime, LockWait& wait, std::string_view name)
    : files_(files) {
  for (;;) {
    LockAttempt attempt = files_.LockForUpdate(name);
    if (attempt.Held()) {
      handle_ = attempt.handle;
      held_ = true;
      break;
    }
    if (attempt.error != DosError::kSharingViolation) {
      wait.WaitOver();
      // RunError never returns: a lock object holds its lock or was given up.
      runtime.RunError(attempt.error, "lock " + std::string(name));
    }
    if (!wait.KeepWaiting(name, attempt.cause)) break;
  }
  wait.WaitOver();
}

UpdateLock::~UpdateLock() {
  if (held_) files_.Close(handle_);
}

}  // namespace pelmorix
