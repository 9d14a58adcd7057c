#pragma once

#include <string_view>

#include "platform/dos/dos_files.h"
#include "platform/dos/lock_wait.h"
#include "platform/program/runtime.h"

namespace pelmorix {

// A data file's update lock (DosFiles::LockForUpdate), held for one scope: the
// read of the file as it is now, the one change, and its rewrite. Other nodes
// change the same file; under the lock none of them can come between the read
// and the rewrite. While the lock cannot be had (another node holds it, or its
// lock file cannot be had) it is tried again for as long as the LockWait keeps
// waiting: a lock held however long, by a node stopped or not, ends nothing. A
// wait given up leaves the object without the lock, and the change must write
// nothing. Only a lock that no try can take (no handle left) is a run-time stop
// ("lock NAME"). The lock goes when the scope ends, also by a run-time stop.
class UpdateLock {
 public:
  UpdateLock(DosFiles& files, Runtime& runtime, LockWait& wait, std::string_view name);
  ~UpdateLock();
  UpdateLock(const UpdateLock&) = delete;
  UpdateLock& operator=(const UpdateLock&) = delete;

  // False when the wait was given up: nothing is locked.
  bool Held() const { return held_; }

 private:
  DosFiles& files_;
  DosHandle handle_ = 0;
  bool held_ = false;
};

}  // namespace pelmorix
