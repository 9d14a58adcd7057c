#pragma once

#include <sys/stat.h>

#include <string>

#include "platform/dos/dos_files.h"

namespace pelmorix {

// What a data file's name is looked up for: reading it, or changing it (writing
// in place, replacing it, changing its attributes).
enum class PathUse { kRead, kChange };

// The file a host path finally names, with the symbolic links on the way followed
// only where that is safe in a shared directory:
// - a link is changed through only when the user running the program owns it, so
//   that another user's link can never make us write his choice of file;
// - in a world-writable sticky directory a link is followed only when the user or
//   the directory's owner owns it, as the kernel's own protection does, since the
//   links are resolved here by hand and would otherwise bypass it.
// A refused link is error 5.
struct FinalFile {
  std::string path;
  bool exists = false;        // info holds what lstat gave for path
  bool through_link = false;  // at least one link was followed
  struct stat info {};
};
DosResult<FinalFile> ResolveFinalFile(std::string path, PathUse use);

// Whether this user could open the existing file for writing where it is: kNone,
// or the DOS error of that open (5 for a file he may not write, or one that is no
// longer a plain file). It opens and closes it without waiting (a FIFO never
// blocks the probe) and changes nothing in it.
DosError WritableInPlace(const std::string& path);

// Whether a descriptor opened on a data file names a plain file: a FIFO, a device
// or a socket would block a read or a write, or do more than store bytes.
bool IsRegularFile(int fd);

}  // namespace pelmorix
