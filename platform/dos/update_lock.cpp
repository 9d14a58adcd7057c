#include "platform/dos/update_lock.h"

namespace pelmorix {

UpdateLock::UpdateLock(DosFiles& files, Runtime& runtime, std::string_view name) : files_(files) {
  DosResult<DosHandle> locked = files_.LockForUpdate(name);
  if (!locked.Ok()) runtime.RunError(locked.error, "lock " + std::string(name));
  // RunError never returns: a lock object exists only with its lock.
  handle_ = locked.value;
}

UpdateLock::~UpdateLock() {
  files_.Close(handle_);
}

}  // namespace pelmorix
