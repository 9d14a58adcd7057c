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
  void RecordLockGivenUp(const LockWaitRecord& record) override;
  // "/dir/SWAP.$$$: no swap file: ..."
  void Note(std::string_view host_file, std::string_view text) override;

  const std::vector<LaunchRecord>& Records() const { return records_; }
  const std::vector<std::string>& Refusals() const { return refusals_; }
  const std::vector<LockWaitRecord>& GivenUp() const { return given_up_; }
  const std::vector<std::string>& Notes() const { return notes_; }

 private:
  std::vector<LaunchRecord> records_;
  std::vector<std::string> refusals_;
  std::vector<LockWaitRecord> given_up_;
  std::vector<std::string> notes_;
};

}  // namespace pelmorix
