#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace pelmorix {

// The system log, for the launch log's lines when PELMORIX_LOG=syslog.
class SystemLog {
 public:
  enum class Weight { kInfo, kNotice };
  virtual ~SystemLog() = default;
  // One line, without the time and the program's name and process id, which the
  // system log adds itself.
  virtual void Write(Weight weight, std::string_view line) = 0;
};

// syslog(3) as the program ("pelmorix", "scriblet") with its process id,
// facility user; what ran is information, what did not run or was given up a
// notice. The connection is opened with the first line and never held from the
// child (close-on-exec).
class HostSystemLog : public SystemLog {
 public:
  explicit HostSystemLog(std::string program = "pelmorix") : program_(std::move(program)) {}
  void Write(Weight weight, std::string_view line) override;

 private:
  std::string program_;  // openlog keeps a pointer to it
};

}  // namespace pelmorix
