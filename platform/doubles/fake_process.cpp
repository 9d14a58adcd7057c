/*
 * Logs each Execute, refused ones included; a run that goes through calls the action first, then
 * publishes the child status.
 */
#include "platform/doubles/fake_process.h"

namespace pelmorix {

DosError FakeProcess::Execute(std::string_view program_path, std::string_view command_tail) {
  calls_.push_back({std::string(program_path), std::string(command_tail)});
  if (result_ != DosError::kNone) return result_;
  if (action_) action_(program_path, command_tail);
  child_ = child_status_;
  return DosError::kNone;
}

}  // namespace pelmorix
