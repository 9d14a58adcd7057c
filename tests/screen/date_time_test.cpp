/*
 * Checks the date and time texts against a clock that the tests set themselves, so the host's time
 * plays no part. Each step sets the clock first, then calls the function and compares the string.
 * The last test sends the time through a TextScreen and reads it back from the page, where
 * positions count over the whole screen, while the cursor counts within the area.
 */
#include "screen/date_time.h"

#include <gtest/gtest.h>

#include "platform/doubles/page_text.h"
#include "platform/doubles/scripted_console.h"
#include "platform/doubles/virtual_clock.h"

namespace pelmorix {
namespace {

DosDateTime Date(uint16_t year, uint8_t month, uint8_t day, uint8_t day_of_week) {
  DosDateTime now;
  now.year = year;
  now.month = month;
  now.day = day;
  now.day_of_week = day_of_week;
  return now;
}

// The day name follows day_of_week and is not worked out from the date: 01/05/94 with 1 gives
// Monday, yet 01/04/94 with 2 gives Tuesday.
TEST(DateText, DayNameAndTwoDigitFields) {
  struct Row {
    DosDateTime now;
    std::string text;
  } rows[] = {
      {Date(1994, 1, 5, 1), "Monday 01/05/94"},   {Date(1994, 1, 2, 0), "Sunday 01/02/94"},
      {Date(1994, 1, 4, 2), "Tuesday 01/04/94"},  {Date(1994, 12, 28, 3), "Wednesday 12/28/94"},
      {Date(2004, 1, 1, 4), "Thursday 01/01/04"}, {Date(2021, 10, 15, 5), "Friday 10/15/21"},
      {Date(2000, 1, 1, 6), "Saturday 01/01/00"},
  };
  VirtualClock clock;
  for (const Row& row : rows) {
    clock.Set(row.now);
    EXPECT_EQ(DateText(clock), row.text) << "day of week " << int(row.now.day_of_week);
  }
}

// Padding sets a minimum width and cuts nothing: 7 becomes "07", but 100 stays "100".
TEST(TwoDigits, PadsOneDigitOnly) {
  struct Row {
    uint16_t n;
    std::string text;
  } rows[] = {{0, "00"}, {7, "07"}, {10, "10"}, {59, "59"}, {100, "100"}, {65535, "65535"}};
  for (const Row& row : rows) EXPECT_EQ(TwoDigits(row.n), row.text) << row.n;
}

TEST(TimeText, EveryFieldHasTwoDigitsAndHundredthsAreIgnored) {
  VirtualClock clock;
  DosDateTime now;
  clock.Set(now);
  EXPECT_EQ(TimeText(clock), "00:00:00");
  now.hour = 9;
  now.minute = 5;
  now.second = 7;
  now.hundredths = 99;
  clock.Set(now);
  EXPECT_EQ(TimeText(clock), "09:05:07");
  now.hour = 23;
  now.minute = 59;
  now.second = 59;
  clock.Set(now);
  EXPECT_EQ(TimeText(clock), "23:59:59");
}

TEST(WriteTime, FollowsTheCursorWhenRowNineIsOutsideTheArea) {
  Runtime runtime;
  VideoPage page;
  ScriptedConsole console{runtime};
  TextScreen screen{page, console, runtime};
  VirtualClock clock;
  DosDateTime now;
  now.hour = 9;
  now.minute = 5;
  now.second = 7;
  clock.Set(now);

  screen.SetArea(20, 13, 60, 19);  // seven rows, as the system information window
  // Column 5, row 4 of an area starting at (20, 13) is page column 24, row 16. The 14-character
  // label and the 8-character time then end at column 45.
  screen.MoveCursor(5, 4);
  screen.WriteText("Time now is : ");
  WriteTime(screen, clock);
  EXPECT_EQ(RowText(page, 16, 24, 45), "Time now is : 09:05:07");
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_EQ(screen.CursorRow(), 5);

  screen.SetArea(1, 1, 80, 25);
  WriteTime(screen, clock);
  // With 25 rows, row 9 exists, so WriteTime picks its own place and the cursor left by the first
  // call does not matter.
  EXPECT_EQ(RowText(page, 9, 21, 28), "09:05:07");
  EXPECT_EQ(screen.CursorRow(), 10);
}

}  // namespace
}  // namespace pelmorix
