#pragma once

#include <cstdint>
#include <string>

#include "platform/dos/dos_files.h"
#include "platform/program/dos_error.h"

namespace pelmorix {

// What DOS function 36h (get free disk space) gives.
struct DiskFree {
  uint16_t sectors_per_cluster = 0xFFFF;  // FFFFh: no such drive
  uint16_t free_clusters = 0;
  uint16_t bytes_per_sector = 0;
  uint16_t total_clusters = 0;
};

// Free space in DOS form: 512-byte sectors, 64 to a cluster, cluster counts capped
// at 65,535 as DOS's are.
DiskFree DosDiskFree(uint64_t free_bytes, uint64_t total_bytes);

// The DOS drive and directory services. Drives are numbered 0 = A for the current
// drive and selecting, and 0 = current, 1 = A for the calls that take a drive as
// DOS functions 36h and 47h do.
class DosDrives {
 public:
  virtual ~DosDrives() = default;

  // 19h.
  virtual int CurrentDrive() = 0;
  // 0Eh: an invalid drive gives kInvalidDrive and changes nothing.
  virtual DosError SelectDrive(int drive) = 0;
  // 47h, with the drive in front: "C:\path\below\root", never cut short.
  virtual DosResult<std::string> CurrentDirectoryText(int drive) = 0;
  // 3Bh: a name with a drive prefix changes that drive's directory and leaves the
  // current drive as it is.
  virtual DosError ChangeDirectory(std::string_view path) = 0;
  // 36h.
  virtual DiskFree FreeSpace(int drive) = 0;
};

}  // namespace pelmorix
