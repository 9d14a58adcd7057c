#pragma once

#include <memory>
#include <string>

#include "platform/process/launch_log.h"

namespace pelmorix {

// The launch log the operator asks for with PELMORIX_LOG=<file>: one line a
// launch, appended to the file, for example
//
//   2026-12-24 13:05:01 +0000 pelmorix[812]: "wcfile.exe" in "/srv/bbs": not
//   run, DOS error 2 (file not found)
//   2026-12-24 13:05:09 +0000 pelmorix[812]: "scriblet.exe" found
//   "/usr/bin/scriblet" in "/srv/bbs": ran, exit code 1, 4.210 s
//
// (each on one line). The command tail is not written: parameters may hold
// passwords. Names are written between double quotes, with a double quote and
// every control character as \xHH, so that a name cannot break a line or forge
// one.
//
// The file is opened for each line, so that it can be rotated while the shell
// runs: appended to, created with mode 0600, never through a symbolic link, and
// only when it is a plain file. A line that cannot be written is dropped: the
// log must not change what the operator sees.
class HostLaunchLog : public LaunchLog {
 public:
  // The log the setting names, or null when it is unset or empty. A relative
  // name is taken from the directory the program starts in, which later
  // launches change.
  static std::unique_ptr<HostLaunchLog> FromSetting(const char* setting);

  explicit HostLaunchLog(std::string path) : path_(std::move(path)) {}
  void Record(const LaunchRecord& record) override;
  // Written as a record is, after the time and the process: the file quoted (when
  // there is one), then the text, for example
  //   ... pelmorix[812]: "/srv/bbs/SWAP.$$$": no swap file: the swap file is
  //   bob's, held by a running shell
  void Note(std::time_t when, const std::string& file, const std::string& text) override;

  const std::string& Path() const { return path_; }

 private:
  void Append(const std::string& line);

  std::string path_;
};

}  // namespace pelmorix
