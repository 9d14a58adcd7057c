#pragma once

#include "platform/program/dos_error.h"

namespace pelmorix {

// The host call whose errno is being mapped: the same errno can mean a different
// DOS error for a read than for a write (EIO is a read error 100 or a write
// error 101).
enum class HostCall { kOpen, kCreate, kRead, kWrite, kSeek, kClose, kCommit, kName, kDirectory };

// The nearest DOS error code for a host errno.
DosError DosErrorFromErrno(int errno_value, HostCall call);

}  // namespace pelmorix
