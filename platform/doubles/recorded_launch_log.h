#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/process/launch_log.h"

namespace pelmorix {

// Test double of the launch log: keeps what it is told, one text a call.
class RecordedLaunchLog : public LaunchLog {
 public:
  void Record(const LaunchRecord& record) override;
  // "CHILD.EXE: no swap space"
  void Refused(std::string_view program, std::string_view reason) override;
  void Event(std::string_view what) override;
  // "/dir/SWAP.$$$: no swap file: ..."
  void Note(std::string_view host_file, std::string_view text) override;

  const std::vector<LaunchRecord>& Records() const { return records_; }
  const std::vector<std::string>& Refusals() const { return refusals_; }
  const std::vector<std::string>& Events() const { return events_; }
  const std::vector<std::string>& Notes() const { return notes_; }

 private:
  std::vector<LaunchRecord> records_;
  std::vector<std::string> refusals_;
  std::vector<std::string> events_;
  std::vector<std::string> notes_;
};

}  // namespace pelmorix
