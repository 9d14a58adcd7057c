#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_names.h"

namespace pelmorix {

// The setting that maps drive letters other than C: to host directories.
inline constexpr const char* kDriveMappingVariable = "PELMORIX_DRIVES";

// Host directories through stat and readdir.
class HostDirectoryLookup : public DirectoryLookup {
 public:
  EntryKind Kind(const std::string& host_path) override;
  std::vector<std::string> List(const std::string& host_directory) override;
};

// The DOS drives on the host. C: is the host root; other drives come from the
// mapping setting. The host's own current directory always follows the current
// drive's, so that children inherit it.
class HostDrives : public DosDrives {
 public:
  // C: current, in the host's current directory; the other drives at their roots.
  // Names cross to the host and back through `names`, the locale's encoding.
  explicit HostDrives(std::string_view mapping_setting,
                      NameEncoding names = NameEncoding::Unchanged());
  // The mapping from PELMORIX_DRIVES (none when it is not set).
  static std::string MappingFromEnvironment();

  int CurrentDrive() override { return table_.Current(); }
  DosError SelectDrive(int drive) override;
  DosResult<std::string> CurrentDirectoryText(int drive) override;
  DosError ChangeDirectory(std::string_view path) override;
  DiskFree FreeSpace(int drive) override;

  // A DOS name on the host, for the file services.
  DosResult<ResolvedName> Resolve(std::string_view dos_name, NameUse use);
  DirectoryLookup& Lookup() { return lookup_; }
  const DriveTable& Table() const { return table_; }

 private:
  // 0 = current, 1 = A, as DOS functions 36h and 47h take it; -1 when invalid.
  int DriveFromDosNumber(int dos_number) const;

  DriveTable table_;
  HostDirectoryLookup lookup_;
};

}  // namespace pelmorix
