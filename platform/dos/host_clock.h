#pragma once

#include "platform/dos/clock.h"

namespace pelmorix {

// The DOS clock on the host: local time, to the hundredth of a second.
class HostClock : public Clock {
 public:
  DosDateTime Now() override;
};

}  // namespace pelmorix
