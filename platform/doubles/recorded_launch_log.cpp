/*
 * Appends each report to one of four lists in call order, repeats included; the text reports
 * become one "subject: text" string, so a test can compare an entry whole.
 */
#include "platform/doubles/recorded_launch_log.h"

namespace pelmorix {

void RecordedLaunchLog::Record(const LaunchRecord& record) {
  records_.push_back(record);
}

void RecordedLaunchLog::Refused(std::string_view program, std::string_view reason) {
  refusals_.push_back(std::string(program) + ": " + std::string(reason));
}

void RecordedLaunchLog::RecordLockGivenUp(const LockWaitRecord& record) {
  given_up_.push_back(record);
}

void RecordedLaunchLog::Note(std::string_view host_file, std::string_view text) {
  notes_.push_back(std::string(host_file) + ": " + std::string(text));
}

}  // namespace pelmorix
