#pragma once

#include <string>
#include <string_view>

#include "platform/dos/dos_files.h"
#include "platform/program/runtime.h"

namespace pelmorix {

// A data file's update lock (DosFiles::LockForUpdate), held for one scope: the
// read of the file as it is now, the one change, and its rewrite. Other nodes
// change the same file; under the lock none of them can come between the read
// and the rewrite. A lock that cannot be had is a run-time stop ("lock NAME");
// the lock goes when the scope ends, also by a run-time stop.
class UpdateLock {
 public:
  UpdateLock(DosFiles& files, Runtime& runtime, std::string_view name);
  ~UpdateLock();
  UpdateLock(const UpdateLock&) = delete;
  UpdateLock& operator=(const UpdateLock&) = delete;

 private:
  DosFiles& files_;
  DosHandle handle_ = 0;
};

}  // namespace pelmorix
