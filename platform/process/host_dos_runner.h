#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_names.h"

namespace pelmorix {

// The setting that names the command DOS programs are handed to.
inline constexpr const char* kDosRunnerVariable = "PELMORIX_DOS_RUNNER";

// PELMORIX_DOS_RUNNER=<command>: the command that runs a DOS program the host
// cannot execute itself (an MZ executable, a .COM or .BAT file), as
// `<command> <program> <parameters>`. The setting is split into words as a
// command tail is (blanks and tabs, double quotes grouping) and never given to a
// shell, so that nothing in it is expanded or interpreted.
struct HostDosRunner {
  // The words of the setting; the first is the command, made absolute.
  std::vector<std::string> words;

  // The runner the setting names, or none when it is unset or blank. A first word
  // without a slash is looked for in the directories of `search_path` (PATH), a
  // relative one with a slash is taken from `start_directory`, as the launch log's
  // name is, so that the directories the launches make current do not change it.
  // A command that is not found stays as written: its start fails, and the launch
  // log says why.
  static std::optional<HostDosRunner> FromSetting(const char* setting, const char* search_path,
                                                  const std::string& start_directory);
  // The same with the host's PATH and the current directory.
  static std::optional<HostDosRunner> FromSetting(const char* setting);
};

// Whether a host file is a DOS program: a plain file that begins with an MZ (or
// ZM) header, or whose name ends in .COM or .BAT, in any case.
bool IsDosProgram(const std::string& host_path);

// The drives as PELMORIX_DRIVES writes them, every valid one with its root in
// letter order, C: too: "C=/;D=/srv/bbs". A runner is given this to map the
// drives as the shell does.
std::string DriveMappingText(const DriveTable& drives);

}  // namespace pelmorix
