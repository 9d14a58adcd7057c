#include "platform/dos/host_drives.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <utility>

#include "platform/dos/host_errno.h"

namespace pelmorix {

EntryKind HostDirectoryLookup::Kind(const std::string& host_path) {
  struct stat info {};
  if (stat(host_path.c_str(), &info) != 0) return EntryKind::kMissing;
  return S_ISDIR(info.st_mode) ? EntryKind::kDirectory : EntryKind::kFile;
}

std::vector<std::string> HostDirectoryLookup::List(const std::string& host_directory) {
  std::vector<std::string> names;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(host_directory.c_str()), closedir);
  if (!dir) return names;
  while (dirent* entry = readdir(dir.get())) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  return names;
}

HostDrives::HostDrives(std::string_view mapping_setting, NameEncoding names)
    : table_(ParseDriveMapping(mapping_setting), std::move(names)) {
  std::unique_ptr<char, void (*)(void*)> cwd(getcwd(nullptr, 0), free);
  if (cwd) {
    if (auto components = table_.ComponentsBelowRoot(kDriveC, cwd.get())) {
      table_.SetDirectory(kDriveC, std::move(*components));
    }
  }
}

std::string HostDrives::MappingFromEnvironment() {
  const char* setting = std::getenv(kDriveMappingVariable);
  return setting ? setting : "";
}

int HostDrives::DriveFromDosNumber(int dos_number) const {
  int drive = dos_number == 0 ? table_.Current() : dos_number - 1;
  return table_.Valid(drive) ? drive : -1;
}

DosError HostDrives::SelectDrive(int drive) {
  if (!table_.Valid(drive)) return DosError::kInvalidDrive;
  if (drive == table_.Current()) return DosError::kNone;
  // The host has one current directory: it moves to the selected drive's. A
  // directory removed since it was made current cannot be entered, and the drive
  // stays as it was so that the two never disagree.
  std::string host = table_.HostPath(drive, table_.Directory(drive));
  if (chdir(host.c_str()) != 0) return DosErrorFromErrno(errno, HostCall::kDirectory);
  table_.SetCurrent(drive);
  return DosError::kNone;
}

DosResult<std::string> HostDrives::CurrentDirectoryText(int drive) {
  int which = DriveFromDosNumber(drive);
  if (which < 0) return {{}, DosError::kInvalidDrive};
  return {table_.DirectoryText(which), DosError::kNone};
}

DosError HostDrives::ChangeDirectory(std::string_view path) {
  DosResult<ResolvedName> resolved = Resolve(path, NameUse::kDirectory);
  if (!resolved.Ok()) return resolved.error;
  const ResolvedName& name = resolved.value;
  if (name.drive == table_.Current()) {
    if (chdir(name.host_path.c_str()) != 0) return DosErrorFromErrno(errno, HostCall::kDirectory);
  } else if (access(name.host_path.c_str(), X_OK) != 0) {
    // Another drive's directory is only remembered; it must be one that can be entered.
    return DosErrorFromErrno(errno, HostCall::kDirectory);
  }
  table_.SetDirectory(name.drive, name.components);
  return DosError::kNone;
}

DiskFree HostDrives::FreeSpace(int drive) {
  int which = DriveFromDosNumber(drive);
  if (which < 0) return DiskFree{};
  // The space of the file system that holds the drive's current directory, which
  // is where its relative names go; the space left to users, not root's reserve.
  struct statvfs info {};
  std::string host = table_.HostPath(which, table_.Directory(which));
  if (statvfs(host.c_str(), &info) != 0 && statvfs(table_.Root(which).c_str(), &info) != 0) {
    return DiskFree{};
  }
  return DosDiskFree(static_cast<uint64_t>(info.f_bavail) * info.f_frsize,
                     static_cast<uint64_t>(info.f_blocks) * info.f_frsize);
}

DosResult<ResolvedName> HostDrives::Resolve(std::string_view dos_name, NameUse use) {
  return ResolveName(table_, lookup_, dos_name, use);
}

}  // namespace pelmorix
