#pragma once

#include <string_view>

namespace pelmorix {

// What a change does while another node holds the lock of the data file it is to
// change (UpdateLock): the program's own, since waiting is shown on its screen
// and the sysop may give the change up. A DOS network would keep the program
// retrying its deny-write open; here the wait never ends the program.
class LockWait {
 public:
  virtual ~LockWait() = default;
  // Called after each try that did not have the lock, with the data file's name
  // and the cause where no other node is known to hold it (empty while one
  // does): waits a moment before the next try. False gives the change up.
  virtual bool KeepWaiting(std::string_view file, std::string_view cause) = 0;
  // Called once the lock is had or given up, after any wait: whatever the wait
  // showed goes.
  virtual void WaitOver() = 0;
};

}  // namespace pelmorix
