#pragma once

#include <string>
#include <string_view>

#include "platform/dos/dos_drives.h"
#include "platform/program/runtime.h"

namespace pelmorix {

// Makes a path current as the launchers need it: a leading drive letter and colon
// select that drive first (a drive DOS does not select gives 15), and the directory
// is changed only when more follows the colon; an empty path changes nothing.
DosError MakePathCurrent(DosDrives& drives, std::string_view path);

// The drive and directory saved before, and made current again after, every launch
// that may change the current directory. The text is drive letter, colon,
// backslash, path. On the PC it is a string of 80 characters; here a directory can
// be longer, and the text is kept whole so that changing back always works.
class SavedDirectory {
 public:
  void Save(DosDrives& drives);
  // A failure is a run-time stop with the DOS error code.
  void Restore(DosDrives& drives, Runtime& runtime) const;
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace pelmorix
