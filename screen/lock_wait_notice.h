#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/lock_wait.h"
#include "platform/process/launch_log.h"
#include "screen/toolkit.h"

namespace pelmorix {

// A change's wait for another node's lock as the sysop sees it, in both
// programs. The lock is tried again every kTryEveryMs; a wait of a moment shows
// nothing and reads no key. After kNoticeAfterMs a notice names the data file
// and says that another node is changing it, or why its lock cannot be had; from
// then on the keys are read: Esc gives the change up (the message after it says
// so), the others are dropped. A wait given up adds a line to the launch log,
// when there is one. Ctrl-Break and the end requests end a waiting program at
// once, as at any key wait: nothing of the change has been written.
class LockWaitNotice : public LockWait {
 public:
  static constexpr uint32_t kNoticeAfterMs = 1000;
  static constexpr uint32_t kTryEveryMs = 20;

  // The log may be null: no log asked for.
  LockWaitNotice(Toolkit& toolkit, LaunchLog* log) : toolkit_(toolkit), log_(log) {}
  LockWaitNotice(const LockWaitNotice&) = delete;
  LockWaitNotice& operator=(const LockWaitNotice&) = delete;

  bool KeepWaiting(std::string_view file, std::string_view cause) override;
  void WaitOver() override;

  // After a change given up: `what` ("The note was not saved.") and a line
  // asking for a key, until one is pressed.
  void TellNotSaved(std::string_view what);

 private:
  void ShowNotice(std::string_view file, std::string_view cause);
  bool EscTyped();

  Toolkit& toolkit_;
  LaunchLog* log_;
  uint32_t waited_ms_ = 0;
  bool shown_ = false;
  std::string shown_cause_;
};

}  // namespace pelmorix
