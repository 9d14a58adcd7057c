#include "platform/dos/host_errno.h"

#include <cerrno>

namespace pelmorix {

DosError DosErrorFromErrno(int errno_value, HostCall call) {
  switch (errno_value) {
    case 0:
      return DosError::kNone;
    case ENOENT:
      // A directory that is not there is a path error on DOS, a file a file error;
      // a create that finds no directory to create in did not find its path.
      return call == HostCall::kDirectory || call == HostCall::kCreate ? DosError::kPathNotFound
                                                                       : DosError::kFileNotFound;
    case ENXIO:
    case ENODEV:
      return DosError::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return DosError::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return DosError::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EBUSY:
    case EEXIST:
    case ENOTEMPTY:
      return DosError::kAccessDenied;
    case EBADF:
      return DosError::kInvalidHandle;
    case ENOMEM:
      return DosError::kNotEnoughMemory;
    case EXDEV:
      return DosError::kNotSameDevice;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return DosError::kDiskWrite;
    case EINVAL:
      if (call == HostCall::kSeek) return DosError::kInvalidFunction;
      break;
    default:
      break;
  }
  switch (call) {
    case HostCall::kRead:
      return DosError::kDiskRead;
    case HostCall::kWrite:
    case HostCall::kClose:
    case HostCall::kCommit:
      return DosError::kDiskWrite;
    case HostCall::kDirectory:
      return DosError::kPathNotFound;
    default:
      return DosError::kAccessDenied;
  }
}

}  // namespace pelmorix
