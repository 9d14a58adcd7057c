#include "screen/date_time.h"

#include <array>
#include <string_view>

namespace pelmorix {

namespace {

constexpr std::array<std::string_view, 7> kDayNames = {
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday",
};

std::string ClockText(const DosDateTime& now) {
  return TwoDigits(now.hour) + ":" + TwoDigits(now.minute) + ":" + TwoDigits(now.second);
}

}  // namespace

std::string TwoDigits(uint16_t n) {
  // A leading zero for one digit only; built by appending, since inserting at the
  // front trips a false overlap warning of GCC 12 in the optimised build.
  std::string text(n < 10 ? 1 : 0, '0');
  text += std::to_string(n);
  return text;
}

std::string DateText(Clock& clock) {
  DosDateTime now = clock.Now();
  // The third and fourth characters of the year: its last two digits in 19xx and 20xx.
  std::string year = std::to_string(now.year);
  year = year.size() > 2 ? year.substr(2, 2) : std::string();
  std::string name(now.day_of_week < kDayNames.size() ? kDayNames[now.day_of_week] : "");
  return name + " " + TwoDigits(now.month) + "/" + TwoDigits(now.day) + "/" + year;
}

std::string TimeText(Clock& clock) {
  return ClockText(clock.Now());
}

void WriteTime(TextScreen& screen, Clock& clock) {
  DosDateTime now = clock.Now();
  screen.MoveCursor(21, 9);
  screen.WriteText(ClockText(now));
  screen.NewLine();
}

}  // namespace pelmorix
