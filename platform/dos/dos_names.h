#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_files.h"
#include "platform/dos/name_encoding.h"

namespace pelmorix {

inline constexpr int kDriveCount = 26;
inline constexpr int kDriveC = 2;

// What a host path names, following symbolic links.
enum class EntryKind { kMissing, kFile, kDirectory };

// The host directories as name resolution sees them.
class DirectoryLookup {
 public:
  virtual ~DirectoryLookup() = default;
  virtual EntryKind Kind(const std::string& host_path) = 0;
  // The names in a directory, without "." and ".."; empty when it cannot be read.
  virtual std::vector<std::string> List(const std::string& host_directory) = 0;
};

// Drive letter to host directory, from a setting of the form "D=/srv/bbs;E=/mnt/cd".
// Letters in either case; entries without an absolute path, with a letter outside
// A-Z, or for C (always the host root) are ignored.
std::map<int, std::string> ParseDriveMapping(std::string_view setting);

// ASCII letters compared without case, as DOS names are. Bytes above 127 (the
// locale's encoding on the host) compare as they are.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

// The drives: which exist, where their roots are on the host, and the current
// directory of each. DOS keeps one current directory per drive; the host process
// has one, so the others are remembered here (the host adapter keeps the host's in
// step with the current drive's). Directories are kept in their host spelling and
// shown to DOS through the names' encoding.
class DriveTable {
 public:
  // C: is the host root; the mapping adds other drives.
  explicit DriveTable(const std::map<int, std::string>& mapping = {},
                      NameEncoding names = NameEncoding::Unchanged());

  bool Valid(int drive) const;
  int Current() const { return current_; }
  void SetCurrent(int drive) { current_ = drive; }
  const std::string& Root(int drive) const { return roots_[drive]; }
  // The current directory of a drive, as components below its root, host spelling.
  const std::vector<std::string>& Directory(int drive) const { return directories_[drive]; }
  void SetDirectory(int drive, std::vector<std::string> components);
  // The host path of components below a drive's root.
  std::string HostPath(int drive, const std::vector<std::string>& components) const;
  // "D:\sub\dir" for a drive's current directory, in code page 437.
  std::string DirectoryText(int drive) const;
  // How DOS names are spelled on the host.
  const NameEncoding& Names() const { return names_; }
  // Where a host path lies on a drive; nothing when it lies outside the root.
  std::optional<std::vector<std::string>> ComponentsBelowRoot(int drive,
                                                              std::string_view host_path) const;

 private:
  std::array<std::string, kDriveCount> roots_;
  std::array<std::vector<std::string>, kDriveCount> directories_;
  int current_ = kDriveC;
  NameEncoding names_;
};

// A DOS name resolved to the host.
struct ResolvedName {
  int drive = kDriveC;
  std::vector<std::string> components;  // below the drive's root, host spelling
  std::string host_path;
  // The last component's own name as the caller gave it (before matching), in its
  // host spelling.
  std::string last_as_given;
};

enum class NameUse {
  kFile,       // the last component may be missing: a new file is created as written
  kDirectory,  // every component must exist and be a directory
};

// Resolves a DOS name: drive prefix (15 for a drive that does not exist), `\` and
// `/` both separating, "." and ".." (never above the drive's root), and each
// component turned into its host spelling and matched without case in its
// directory; an existing entry keeps its own spelling. A missing or non-directory
// component on the way gives 3.
DosResult<ResolvedName> ResolveName(const DriveTable& drives, DirectoryLookup& lookup,
                                    std::string_view dos_name, NameUse use);

}  // namespace pelmorix
