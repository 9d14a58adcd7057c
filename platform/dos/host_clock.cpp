/*
 * Builds the DOS date and time from one reading of the system clock, so the seconds and hundredths
 * belong to the same moment.
 */
#include "platform/dos/host_clock.h"

#include <ctime>

namespace pelmorix {

DosDateTime HostClock::Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  DosDateTime result;
  // The C library counts years from 1900 and months from 0.
  result.year = static_cast<uint16_t>(local.tm_year + 1900);
  result.month = static_cast<uint8_t>(local.tm_mon + 1);
  result.day = static_cast<uint8_t>(local.tm_mday);
  result.day_of_week = static_cast<uint8_t>(local.tm_wday);
  result.hour = static_cast<uint8_t>(local.tm_hour);
  result.minute = static_cast<uint8_t>(local.tm_min);
  // A leap second shows as 59, as DOS has no second 60.
  result.second = static_cast<uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
  // Rounds down, so 987,654,321 ns gives 98 and the result never exceeds 99.
  result.hundredths = static_cast<uint8_t>(now.tv_nsec / 10000000);
  return result;
}

}  // namespace pelmorix
