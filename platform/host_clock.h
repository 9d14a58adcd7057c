#pragma once

#include "platform/clock.h"

namespace pelmorix {

// The DOS clock on the host: local time, to the hundredth of a second.
class HostClock : public Clock {
 public:
  DosDateTime Now() override;
};

}  // namespace pelmorix
