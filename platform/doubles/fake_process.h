#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process/dos_process.h"

namespace pelmorix {

// Test double of load and execute: records each call, runs an optional action as
// the "child" (a test checks there what a child would find, or arms a fault for
// after the run), and gives the scripted result.
class FakeProcess : public DosProcess {
 public:
  struct Call {
    std::string program_path;
    std::string command_tail;
    bool operator==(const Call&) const = default;
  };
  using ChildAction =
      std::function<void(std::string_view program_path, std::string_view command_tail)>;

  DosError Execute(std::string_view program_path, std::string_view command_tail) override;
  ChildStatus LastChild() const override { return child_; }
  StartFailure LastStartFailure() const override { return start_failure_; }
  uint32_t ProcessId() const override { return kProcessId; }

  // The identity the double gives, any fixed number.
  static constexpr uint32_t kProcessId = 4242;

  // The result of every later Execute; kNone runs the child action.
  void SetResult(DosError result) { result_ = result; }
  void SetChildAction(ChildAction action) { action_ = std::move(action); }
  void SetChildStatus(ChildStatus status) { child_status_ = status; }
  // What LastStartFailure gives after a failed Execute.
  void SetStartFailure(StartFailure failure) { start_failure_ = failure; }
  const std::vector<Call>& Calls() const { return calls_; }

 private:
  DosError result_ = DosError::kNone;
  StartFailure start_failure_ = StartFailure::kNone;
  ChildAction action_;
  ChildStatus child_status_;
  ChildStatus child_;
  std::vector<Call> calls_;
};

}  // namespace pelmorix
