#pragma once

#include <chrono>
#include <ctime>
#include <string>
#include <string_view>

#include "platform/process/dos_process.h"
#include "platform/program/dos_error.h"

namespace pelmorix {

// One program that load and execute was asked to start.
struct LaunchRecord {
  std::time_t started = 0;
  std::string program;                // as given, a DOS name
  std::string host_path;              // the file it names on the host; empty when none was found
  std::string runner{};               // the DOS runner it was handed to; empty when none
  std::string directory;              // the host's current directory of the run
  DosError result = DosError::kNone;  // kNone when the child ran
  int host_error = 0;                 // the host's reason (errno) for a failed start, 0 when none
  ChildStatus child;                  // how the child ended, when it ran
  std::chrono::steady_clock::duration duration{};
};

// A change of a shared data file that the operator gave up while waiting for
// its lock: nothing of it was written.
struct LockWaitRecord {
  std::string file;     // the data file, as the program names it, in the current directory
  std::string cause{};  // why its lock could not be had; empty when another node held it
  std::chrono::milliseconds waited{};
};

// Where load and execute notes every program it starts or fails to start, so
// that a launch that ran nothing can be told apart from one that ran and ended;
// and where the programs note what else the operator should learn afterwards,
// such as a change given up for another node's lock, so that a note or item that
// is missing later can be explained. Writing never fails the caller, and never
// waits on anything.
class LaunchLog {
 public:
  virtual ~LaunchLog() = default;
  virtual void Record(const LaunchRecord& record) = 0;
  // A launch given up before load and execute was asked: the program as given
  // (a DOS name) and why, in a few words ("no swap space").
  virtual void Refused(std::string_view program, std::string_view reason) = 0;
  // A change given up while it waited for another node's lock (the file a DOS
  // name in code page 437): a line like a launch's, with the same time, user,
  // terminal and node.
  virtual void RecordLockGivenUp(const LockWaitRecord& record) = 0;
  // A line about a file named as the host names it: why a launch found no swap
  // file, or why the shell ended when its image could not be brought back. Logs
  // that keep only launches leave it out.
  virtual void Note(std::string_view /*host_file*/, std::string_view /*text*/) {}
};

}  // namespace pelmorix
