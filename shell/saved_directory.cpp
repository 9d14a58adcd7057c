#include "shell/saved_directory.h"

#include "platform/video/text_screen.h"

namespace pelmorix {

namespace {
bool StartsWithDrive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' && UpperCase(static_cast<uint8_t>(path[0])) >= 'A' &&
         UpperCase(static_cast<uint8_t>(path[0])) <= 'Z';
}
}  // namespace

DosError MakePathCurrent(DosDrives& drives, std::string_view path) {
  if (StartsWithDrive(path)) {
    // Drives count from 0, so "c:\BBS" selects drive 2.
    int drive = UpperCase(static_cast<uint8_t>(path[0])) - 'A';
    if (DosError e = drives.SelectDrive(drive); e != DosError::kNone) return e;
    // DOS reports a drive it does not select only by leaving the current one.
    if (drives.CurrentDrive() != drive) return DosError::kInvalidDrive;
    if (path.size() == 2) return DosError::kNone;
  }
  if (path.empty()) return DosError::kNone;
  // When this fails, the drive selected above stays selected, so the caller still has to restore
  // the old place.
  return drives.ChangeDirectory(path);
}

void SavedDirectory::Save(DosDrives& drives) {
  DosResult<std::string> current = drives.CurrentDirectoryText(0);
  // A failed query leaves the text empty, and Restore then changes nothing.
  text_ = current.error == DosError::kNone ? current.value : std::string();
}

void SavedDirectory::Restore(DosDrives& drives, Runtime& runtime) const {
  if (text_.empty()) return;
  if (DosError e = MakePathCurrent(drives, text_); e != DosError::kNone)
    runtime.RunError(e, "chdir " + text_);
}

}  // namespace pelmorix
