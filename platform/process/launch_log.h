#pragma once

#include <chrono>
#include <ctime>
#include <string>

#include "platform/process/dos_process.h"
#include "platform/program/dos_error.h"

namespace pelmorix {

// One program that load and execute was asked to start.
struct LaunchRecord {
  std::time_t started = 0;
  std::string program;                // as given, a DOS name
  std::string host_path;              // the file it names on the host; empty when none was found
  std::string directory;              // the host's current directory of the run
  DosError result = DosError::kNone;  // kNone when the child ran
  int host_error = 0;                 // the host's reason (errno) for a failed start, 0 when none
  ChildStatus child;                  // how the child ended, when it ran
  std::chrono::steady_clock::duration duration{};
};

// Where load and execute notes every program it starts or fails to start, so
// that a launch that ran nothing can be told apart from one that ran and ended.
// Recording never fails the launch.
class LaunchLog {
 public:
  virtual ~LaunchLog() = default;
  virtual void Record(const LaunchRecord& record) = 0;
  // A line of its own about a file: why a launch could not be prepared (no swap
  // file), or why the shell ended when its image could not be brought back.
  virtual void Note(std::time_t when, const std::string& file, const std::string& text) = 0;
};

}  // namespace pelmorix
