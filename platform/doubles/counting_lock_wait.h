#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/lock_wait.h"

namespace pelmorix {

// Test double of a lock wait: keeps waiting for `patience` tries (none by
// default: the first busy try gives the change up), counting them and keeping
// the causes it was told.
class CountingLockWait : public LockWait {
 public:
  explicit CountingLockWait(int patience = 0) : patience_(patience) {}

  bool KeepWaiting(std::string_view file, std::string_view cause) override {
    files.emplace_back(file);
    causes.emplace_back(cause);
    return static_cast<int>(causes.size()) <= patience_;
  }
  void WaitOver() override { ++waits_over; }

  std::vector<std::string> files;
  std::vector<std::string> causes;
  int waits_over = 0;

 private:
  int patience_;
};

}  // namespace pelmorix
