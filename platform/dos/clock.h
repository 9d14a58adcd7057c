#pragma once

#include <cstdint>

namespace pelmorix {

// The date and time as DOS gives them (functions 2Ah and 2Ch), in local time.
struct DosDateTime {
  uint16_t year = 1980;
  uint8_t month = 1;
  uint8_t day = 1;
  uint8_t day_of_week = 0;  // 0 Sunday .. 6 Saturday
  uint8_t hour = 0;
  uint8_t minute = 0;
  uint8_t second = 0;
  uint8_t hundredths = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual DosDateTime Now() = 0;
};

}  // namespace pelmorix
