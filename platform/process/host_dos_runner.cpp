/*
 * Turns the runner setting into an absolute command with its arguments, decides whether a host
 * file is a DOS program, and writes the drive table as text. The one-argument FromSetting gathers
 * PATH and the current directory and passes them to the three-argument one, which splits the
 * setting and resolves only its first word. Nothing here starts a process or keeps state between
 * calls.
 */
#include "platform/process/host_dos_runner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "platform/process/host_process.h"

namespace pelmorix {

namespace {

// The file type has to be tested too, because access with X_OK also succeeds on a directory that
// may be searched.
bool IsExecutableFile(const std::string& path) {
  struct stat info = {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The first executable file of that name in the directories of a PATH value; an
// empty entry is the start directory, as the shells take it.
std::string SearchPath(const std::string& name, std::string_view search_path,
                       const std::string& start_directory) {
  while (true) {
    // With no colon left, substr takes the rest, so the last entry is still tried before the loop
    // ends. ":/bin" tries the start directory, then "/bin".
    std::size_t colon = search_path.find(':');
    std::string directory(search_path.substr(0, colon));
    if (directory.empty()) directory = start_directory;
    std::string candidate = directory;
    candidate.append("/").append(name);
    // Relative entries are passed over, so a match is an absolute path that later directory
    // changes leave valid.
    if (directory.starts_with('/') && IsExecutableFile(candidate)) return candidate;
    if (colon == std::string_view::npos) return name;
    search_path.remove_prefix(colon + 1);
  }
}

bool HasExtension(const std::string& path, std::string_view extension) {
  std::size_t slash = path.rfind('/');
  std::string_view name = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
  // The name must be longer than the extension: a file called just ".com" does not count.
  return name.size() > extension.size() &&
         SameNameIgnoringCase(name.substr(name.size() - extension.size()), extension);
}

}  // namespace

std::optional<HostDosRunner> HostDosRunner::FromSetting(const char* setting,
                                                        const char* search_path,
                                                        const std::string& start_directory) {
  if (setting == nullptr) return std::nullopt;
  HostDosRunner runner{SplitCommandTail(setting)};
  if (runner.words.empty()) return std::nullopt;
  std::string& command = runner.words.front();
  if (command.find('/') == std::string::npos) {
    // Without PATH, the search a POSIX shell would make.
    command = SearchPath(command, search_path ? search_path : "/usr/bin:/bin", start_directory);
  } else if (command.front() != '/') {
    command = start_directory + "/" + command;
  }
  return runner;
}

std::optional<HostDosRunner> HostDosRunner::FromSetting(const char* setting) {
  char directory[PATH_MAX];
  if (getcwd(directory, sizeof directory) == nullptr) directory[0] = '\0';
  return FromSetting(setting, std::getenv("PATH"), directory);
}

bool IsDosProgram(const std::string& host_path) {
  // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer; the type is then checked
  // on the open descriptor.
  int fd = open(host_path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info = {};
  char magic[2] = {};
  bool plain = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  bool has_header = plain && read(fd, magic, sizeof magic) == sizeof magic &&
                    ((magic[0] == 'M' && magic[1] == 'Z') || (magic[0] == 'Z' && magic[1] == 'M'));
  close(fd);
  return plain &&
         (has_header || HasExtension(host_path, ".COM") || HasExtension(host_path, ".BAT"));
}

std::string DriveMappingText(const DriveTable& drives) {
  std::string text;
  for (int drive = 0; drive < kDriveCount; ++drive) {
    if (!drives.Valid(drive)) continue;
    // The separator depends on the text so far, not on the drive number, so skipped drives leave
    // no stray semicolon.
    if (!text.empty()) text += ';';
    text += static_cast<char>('A' + drive);
    text += '=';
    text += drives.Root(drive);
  }
  return text;
}

}  // namespace pelmorix
