#pragma once

#include <cstdint>

namespace pelmorix {

// DOS error codes as the run-time support reports them; 100 and 101 are the
// run-time's own codes for a failed or short read and a failed write.
enum class DosError : uint16_t {
  kNone = 0,
  kInvalidFunction = 1,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kNotEnoughMemory = 8,
  kInvalidEnvironment = 10,
  kBadFormat = 11,
  kInvalidAccess = 12,
  kInvalidDrive = 15,
  kNotSameDevice = 17,
  // A file that another process holds (on DOS, one opened in a denying mode).
  kSharingViolation = 32,
  kDiskRead = 100,
  kDiskWrite = 101,
  kFileNotOpen = 103,
  kInvalidNumber = 106,
  kHeapOverflow = 203,
};

constexpr int Code(DosError e) {
  return static_cast<int>(e);
}

}  // namespace pelmorix
