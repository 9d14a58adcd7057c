/*
 * Turns DOS names into host paths. ParseDriveMapping reads the drive setting, DriveTable keeps
 * each drive's root and current directory, and ResolveName walks a name through them one component
 * at a time, asking the DirectoryLookup what exists on the host. Paths are handled as lists of
 * components and joined again by HostPath, so repeated or trailing separators never reach the
 * result. DosDiskFree stands apart and only does arithmetic.
 */
#include "platform/dos/dos_names.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/dos/dos_drives.h"

namespace pelmorix {
namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

char UpperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Empty pieces are dropped: "\a//b\" gives a and b, and an empty path gives no components.
std::vector<std::string> SplitComponents(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// An absolute host path with "." and ".." taken out and no trailing slash.
std::string NormalizeAbsolute(std::string_view path) {
  std::vector<std::string> kept;
  for (std::string& part : SplitComponents(path)) {
    if (part == ".") continue;
    if (part == "..") {
      // At the root ".." stays there, whereas ResolveName reports an error for the same step.
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    kept.push_back(std::move(part));
  }
  std::string normal;
  for (const std::string& part : kept) normal += "/" + part;
  return normal.empty() ? "/" : normal;
}

}  // namespace

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return UpperAscii(x) == UpperAscii(y);
         });
}

std::map<int, std::string> ParseDriveMapping(std::string_view setting) {
  std::map<int, std::string> mapping;
  std::size_t start = 0;
  while (start <= setting.size()) {
    std::size_t end = setting.find(';', start);
    if (end == std::string_view::npos) end = setting.size();
    std::string_view entry = setting.substr(start, end - start);
    // Moved on before the checks, so that an entry skipped with continue cannot be read again
    // forever.
    start = end + 1;
    while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
    while (!entry.empty() && entry.back() == ' ') entry.remove_suffix(1);
    // The size test comes first because it guards the two index reads; "D=/" is the shortest entry
    // accepted.
    if (entry.size() < 3 || entry[1] != '=' || entry[2] != '/') continue;
    char letter = UpperAscii(entry[0]);
    if (letter < 'A' || letter > 'Z' || letter == 'C') continue;
    // A letter given twice keeps the later entry: "D=/a;d=/b" maps drive 3 to /b.
    mapping[letter - 'A'] = NormalizeAbsolute(entry.substr(2));
  }
  return mapping;
}

DriveTable::DriveTable(const std::map<int, std::string>& mapping, NameEncoding names)
    : names_(std::move(names)) {
  roots_[kDriveC].assign(1, '/');
  for (const auto& [drive, root] : mapping) {
    if (drive >= 0 && drive < kDriveCount && drive != kDriveC) roots_[drive] = root;
  }
}

bool DriveTable::Valid(int drive) const {
  // An empty root is what marks a drive as absent.
  return drive >= 0 && drive < kDriveCount && !roots_[drive].empty();
}

void DriveTable::SetDirectory(int drive, std::vector<std::string> components) {
  directories_[drive] = std::move(components);
}

std::string DriveTable::HostPath(int drive, const std::vector<std::string>& components) const {
  // A root of "/" adds nothing here, or the component etc would come out as "//etc".
  std::string path = roots_[drive] == "/" ? "" : roots_[drive];
  for (const std::string& part : components) path += "/" + part;
  return path.empty() ? "/" : path;
}

std::string DriveTable::DirectoryText(int drive) const {
  std::string text = {static_cast<char>('A' + drive), ':', '\\'};
  const std::vector<std::string>& components = directories_[drive];
  for (std::size_t i = 0; i < components.size(); ++i) {
    if (i > 0) text += '\\';
    text += names_.ToDos(components[i]);
  }
  return text;
}

// Whole components are compared, not characters, so with the root /srv/bbs the path /srv/bbs2 lies
// outside, while /srv/bbs/files/new gives files and new.
std::optional<std::vector<std::string>> DriveTable::ComponentsBelowRoot(
    int drive, std::string_view host_path) const {
  std::vector<std::string> root = SplitComponents(roots_[drive]);
  std::vector<std::string> path = SplitComponents(NormalizeAbsolute(host_path));
  if (path.size() < root.size() || !std::equal(root.begin(), root.end(), path.begin())) {
    return std::nullopt;
  }
  return std::vector<std::string>(path.begin() + static_cast<std::ptrdiff_t>(root.size()),
                                  path.end());
}

// With D: current, rooted at /srv/bbs and standing in files, "..\docs\new.txt" first drops files,
// then matches docs to an existing DOCS, and keeps new.txt as written if nothing matches it:
// /srv/bbs/DOCS/new.txt.
DosResult<ResolvedName> ResolveName(const DriveTable& drives, DirectoryLookup& lookup,
                                    std::string_view dos_name, NameUse use) {
  // DOS takes a name up to its first NUL.
  dos_name = dos_name.substr(0, dos_name.find('\0'));
  ResolvedName resolved;
  resolved.drive = drives.Current();
  if (dos_name.size() >= 2 && dos_name[1] == ':') {
    char letter = UpperAscii(dos_name[0]);
    if (letter < 'A' || letter > 'Z') return {{}, DosError::kInvalidDrive};
    resolved.drive = letter - 'A';
    dos_name.remove_prefix(2);
  }
  if (!drives.Valid(resolved.drive)) return {{}, DosError::kInvalidDrive};
  bool absolute = !dos_name.empty() && IsSeparator(dos_name.front());
  // A prefix without a separator, as in "D:x", starts from that drive's own current directory.
  if (!absolute) resolved.components = drives.Directory(resolved.drive);

  std::vector<std::string> parts = SplitComponents(dos_name);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // Escapes never make a separator, so the name splits the same either side.
    const std::string part = drives.Names().ToHost(parts[i]);
    bool last = i + 1 == parts.size();
    if (last) resolved.last_as_given = part;
    if (part == ".") continue;
    if (part == "..") {
      if (resolved.components.empty()) return {{}, DosError::kPathNotFound};
      resolved.components.pop_back();
      continue;
    }
    std::string directory = drives.HostPath(resolved.drive, resolved.components);
    std::string prefix = directory == "/" ? "/" : directory + "/";
    std::string name = part;
    // The exact spelling is tried first, so it wins over an entry that differs only in case, and
    // the directory is listed only when that fails.
    EntryKind kind = lookup.Kind(prefix + part);
    if (kind == EntryKind::kMissing) {
      std::vector<std::string> entries = lookup.List(directory);
      // Directory order is arbitrary; sorting makes the choice repeatable when several entries
      // match, README before Readme.
      std::sort(entries.begin(), entries.end());
      auto match = std::find_if(entries.begin(), entries.end(), [&](const std::string& entry) {
        return SameNameIgnoringCase(entry, part);
      });
      if (match != entries.end()) {
        name = *match;
        // Asked again for the matched spelling; otherwise a matched directory would still count as
        // missing and fail the check below.
        kind = lookup.Kind(prefix + name);
      }
    }
    bool must_be_directory = !last || use == NameUse::kDirectory;
    if (must_be_directory && kind != EntryKind::kDirectory) return {{}, DosError::kPathNotFound};
    resolved.components.push_back(std::move(name));
  }
  resolved.host_path = drives.HostPath(resolved.drive, resolved.components);
  return {std::move(resolved), DosError::kNone};
}

DiskFree DosDiskFree(uint64_t free_bytes, uint64_t total_bytes) {
  constexpr uint64_t kSectorBytes = 512;
  constexpr uint64_t kSectorsPerCluster = 64;
  constexpr uint64_t kClusterBytes = kSectorBytes * kSectorsPerCluster;
  constexpr uint64_t kMaxClusters = 65535;
  DiskFree free;
  free.sectors_per_cluster = kSectorsPerCluster;
  free.bytes_per_sector = kSectorBytes;
  // Capped before narrowing: 4 GiB is 131,072 clusters of 32,768 bytes, which would wrap to 0 in
  // 16 bits but is reported as 65,535.
  free.free_clusters = static_cast<uint16_t>(std::min(free_bytes / kClusterBytes, kMaxClusters));
  free.total_clusters = static_cast<uint16_t>(std::min(total_bytes / kClusterBytes, kMaxClusters));
  return free;
}

}  // namespace pelmorix
