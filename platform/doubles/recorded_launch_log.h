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

  const std::vector<LaunchRecord>& Records() const { return records_; }
  const std::vector<std::string>& Refusals() const { return refusals_; }
  const std::vector<std::string>& Events() const { return events_; }

 private:
  std::vector<LaunchRecord> records_;
  std::vector<std::string> refusals_;
  std::vector<std::string> events_;
};

}  // namespace pelmorix
