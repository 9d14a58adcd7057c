#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/dos/name_encoding.h"
#include "platform/process/host_system_log.h"
#include "platform/process/launch_log.h"

namespace pelmorix {

// The setting that asks for the launch log.
inline constexpr const char* kLaunchLogVariable = "PELMORIX_LOG";

// Who the launch log's lines say ran the shell.
struct LaunchIdentity {
  std::string user;      // the user's login name (the user id where it has none)
  std::string terminal;  // the terminal of standard input, "/dev/pts/3"
  std::string node;      // the board's node number, from Wcnodeid; may be empty
  // The program that writes the lines; the notepad writes its lock waits to the
  // shell's log as "scriblet".
  std::string program = "pelmorix";
};

// The launch log the operator asks for with PELMORIX_LOG=<file>: one line a
// launch, appended to the file, for example
//
//   2026-12-24 13:05:01 +0000 pelmorix[812]: user=sysop terminal=/dev/pts/3
//   node=2: "wcfile.exe" in "/srv/bbs": not run, DOS error 2 (file not found)
//   2026-12-24 13:05:09 +0000 pelmorix[812]: user=sysop terminal=/dev/pts/3
//   node=2: "scriblet.exe" found "/usr/bin/scriblet" in "/srv/bbs": ran, exit
//   code 1, 4.210 s
//
// (each on one line): who ran the shell, on which terminal, as which node of the
// board (Wcnodeid, "-" where it is not set), then what happened. Launches given
// up before the start ("not run, no swap space") and changes given up in a lock
// wait have lines of the same form. With PELMORIX_LOG=syslog the same lines
// from "user=" on go to the system log, which adds the time and "pelmorix[812]"
// itself.
//
// The command tail is not written: parameters may hold passwords. Names are
// written in the locale's encoding between double quotes, with a double quote
// and every control character as \xHH, so that a name cannot break a line or
// forge one; the user, terminal and node the same way, with a blank as \x20.
//
// The file is opened for each line, so that it can be rotated while the shell
// runs: appended to, created with mode 0600, never through a symbolic link, and
// only when it is a plain file. A line that cannot be written is dropped: the
// log must not change what the operator sees.
class HostLaunchLog : public LaunchLog {
 public:
  using Identity = LaunchIdentity;
  // This process's: the effective user, the terminal of standard input, and
  // Wcnodeid (or WCNODEID, as DOS's SET writes it) from the environment.
  static Identity ThisProcess(std::string program = "pelmorix");

  // The setting's word for the system log.
  static constexpr std::string_view kSystemLogSetting = "syslog";

  // The log the setting names, or null when it is unset or empty. A relative
  // name is taken from the directory the program starts in, which later
  // launches change; "syslog" is the system log (./syslog is a file of that name).
  static std::unique_ptr<HostLaunchLog> FromSetting(const char* setting,
                                                    NameEncoding names = NameEncoding::Unchanged(),
                                                    std::string program = "pelmorix");
  // Why the file the setting names cannot be written ("Permission denied"), or
  // empty when it can (or is not a file): asked once before the screen starts,
  // so that the operator learns it there. Creates nothing.
  static std::string Check(const char* setting);

  // Lines to a file.
  HostLaunchLog(std::string path, Identity identity = {},
                NameEncoding names = NameEncoding::Unchanged());
  // Lines to the system log, which must outlive the log.
  HostLaunchLog(SystemLog& system_log, Identity identity,
                NameEncoding names = NameEncoding::Unchanged());

  void Record(const LaunchRecord& record) override;
  void Refused(std::string_view program, std::string_view reason) override;
  // A line of its own, for example
  //   ... scriblet[815]: user=... node=2: "pelmorix.msg" in "/srv/bbs": change
  //   given up after 12.400 s waiting for its lock (another node is changing it)
  // with the cause, quoted, in place of the last words where the lock file could
  // not be had.
  void RecordLockGivenUp(const LockWaitRecord& record) override;
  // The file quoted, then the text, for example
  //   ... node=2: "/srv/bbs/SWAP.$$$": no swap file: the swap file is bob's,
  //   held by a running shell
  void Note(std::string_view host_file, std::string_view text) override;

  // The file written; empty for the system log.
  const std::string& Path() const { return path_; }

 private:
  // A line from "user=" on, written with the time and process id before it.
  void Write(SystemLog::Weight weight, std::time_t when, const std::string& line);
  std::string Who() const;

  std::string path_;
  std::unique_ptr<SystemLog> own_system_log_;
  SystemLog* system_log_ = nullptr;
  Identity identity_;
  NameEncoding names_;
};

}  // namespace pelmorix
