#pragma once

// Area process: starting a child and what surrounds it.
// Interface: dos_process.h (this file: load and execute), vector_exchange.h
// (the terminal and signals handed to a child and taken back), shell_presence.h
// (the notepad's question whether its shell runs), launch_log.h (what each
// launch did, and each change given up for another node's lock, for
// PELMORIX_LOG).
// Host adapters: host_process.h, host_vector_exchange.h, host_shell_presence.h,
// host_foreground.h (the child's process group and the terminal's foreground),
// host_launch_log.h, host_system_log.h (syslog for the launch log),
// host_installed_program.h (a program beside the running one), host_dos_runner.h
// (the command that runs DOS programs, PELMORIX_DOS_RUNNER).
// Doubles: platform/doubles/fake_process.h, platform/doubles/recorded_launch_log.h.

#include <cstdint>
#include <string_view>

#include "platform/program/dos_error.h"

namespace pelmorix {

// How the last child ended, as DOS function 4Dh would report it: its own exit
// code, or the signal that ended it (the host's counterpart of a Ctrl-C end).
struct ChildStatus {
  uint8_t exit_code = 0;
  int signal_number = 0;  // 0 when the child exited by itself
};

// What kept the last program from starting, where the host knows more than the DOS
// error says: a DOS program (an MZ executable, a .COM or .BAT file) that the host
// cannot execute itself, with no runner to hand it to, or whose runner could not be
// started (the DOS error is then the runner's).
enum class StartFailure { kNone, kDosProgram, kRunner };

// DOS load and execute (function 4Bh, subfunction 0). The caller's memory may be
// inaccessible while Execute runs: an implementation keeps what it needs on the
// stack or in its own object, which lives outside the swap region.
class DosProcess {
 public:
  virtual ~DosProcess() = default;
  // Runs the program with the command tail and waits for it to end. kNone when the
  // child was started (and has ended), whatever its exit code; otherwise the DOS
  // error of the load: 2 not found, 3 path not found, 5 not executable, 8 not
  // enough memory, 11 bad format.
  virtual DosError Execute(std::string_view program_path, std::string_view command_tail) = 0;
  // How the last child that ran ended.
  virtual ChildStatus LastChild() const = 0;
  // Why the last Execute that failed failed, beyond its DOS error.
  virtual StartFailure LastStartFailure() const { return StartFailure::kNone; }
  // The running program's own identity, which it can name to its children: on
  // DOS the segment of its PSP (function 62h), on the host its process id.
  virtual uint32_t ProcessId() const = 0;
};

}  // namespace pelmorix
