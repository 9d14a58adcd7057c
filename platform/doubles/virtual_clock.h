#pragma once

#include "platform/dos/clock.h"

namespace pelmorix {

// Test double of the DOS clock: it shows whatever date and time the test sets.
class VirtualClock : public Clock {
 public:
  DosDateTime Now() override { return now_; }
  void Set(const DosDateTime& now) { now_ = now; }

 private:
  DosDateTime now_;
};

}  // namespace pelmorix
