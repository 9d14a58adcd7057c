#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_environment.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/host_drives.h"
#include "platform/process/dos_process.h"
#include "platform/process/host_dos_runner.h"
#include "platform/process/launch_log.h"
#include "platform/program/dos_error.h"
#include "platform/program/host_signals.h"

namespace pelmorix {

// Load and execute on the host: the program is found by the DOS rules and run
// directly with execve, never through a shell, so nothing in its name or its tail
// is interpreted. The program's name and each argument cross in the locale's
// encoding, through the drives' names. It inherits the DOS environment and the
// current directory and
// gets the signal dispositions and mask found at start-up. The terminal's modes
// are handed over around the run by the vectors service; its foreground is passed
// here, to the child's own process group, and taken back once the child has ended
// (see ChildForeground).
//
// A DOS program that the host refuses to execute (ENOEXEC, or EACCES for a .COM
// file without execute permission) is handed to the DOS runner when one is set:
// the same child then executes `<runner words> <program's host path> <arguments>`
// in the same directory, with PELMORIX_DRIVES in its environment set to the drives
// in force. A host that runs DOS programs itself (binfmt_misc) is never bypassed.
//
// While the child runs the parent only waits. Execute touches nothing in the swap
// region: it uses its stack, this object and the environment (both of which must
// live outside the region) and the host allocator's memory, which never lies in
// the arena.
class HostProcess : public DosProcess {
 public:
  // signals may be null (no dispositions of the program's own to undo); so may
  // log, which, when given, gets a record of every call, and runner (none set);
  // both must live outside the swap region too.
  HostProcess(const DosEnvironment& environment, HostDrives& drives, const HostSignals* signals,
              LaunchLog* log = nullptr, const HostDosRunner* runner = nullptr)
      : environment_(environment), drives_(drives), signals_(signals), log_(log), runner_(runner) {}

  DosError Execute(std::string_view program_path, std::string_view command_tail) override;
  ChildStatus LastChild() const override { return last_child_; }
  StartFailure LastStartFailure() const override { return start_failure_; }
  uint32_t ProcessId() const override;

 private:
  // Execute without the log; fills in what the record needs.
  DosError Run(std::string_view program_path, std::string_view command_tail, LaunchRecord& record);

  const DosEnvironment& environment_;
  HostDrives& drives_;
  const HostSignals* signals_;
  LaunchLog* log_;
  const HostDosRunner* runner_;
  ChildStatus last_child_;
  StartFailure start_failure_ = StartFailure::kNone;
};

// The host file that a DOS program path names, or the DOS error of the search.
// The directory part, with its drive, is resolved by the drives' name rules (any
// valid drive; 3 for one that does not exist or a missing directory); the last
// part is matched case-insensitively in that directory (an exact spelling first),
// a bare name in the current directory only; a last part ending in .EXE or .COM
// that is absent is tried without that extension, so that native programs and
// scripts stand in.
struct ProgramLookup {
  DosError error = DosError::kNone;
  std::string host_path;
};
ProgramLookup FindProgram(const DriveTable& drives, DirectoryLookup& lookup,
                          std::string_view program_path);

// The argument list a command tail gives: split at blanks and tabs, double quotes
// group (and are removed); an unclosed quote runs to the end of the tail.
std::vector<std::string> SplitCommandTail(std::string_view command_tail);

}  // namespace pelmorix
