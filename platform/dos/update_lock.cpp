#include "platform/dos/update_lock.h"

namespace pelmorix {

UpdateLock::UpdateLock(DosFiles& files, Runtime& runtime, std::string_view name) : files_(files) {
  DosResult<DosHandle> locked = files_.LockForUpdate(name);
  if (!locked.Ok()) runtime.RunError(locked.error, "lock " + std::string(name));
  handle_ = locked.value;
}

UpdateLock::~UpdateLock() {
  if (handle_) files_.Close(*handle_);
}

}  // namespace pelmorix
