#pragma once

#include <cstdint>
#include <string>

#include "platform/dos/clock.h"
#include "platform/video/text_screen.h"

namespace pelmorix {

// The day's name, a blank and mm/dd/yy: 15 to 18 characters.
std::string DateText(Clock& clock);
// The decimal text of n, with a leading "0" when it has one digit.
std::string TwoDigits(uint16_t n);
// The time as hh:mm:ss.
std::string TimeText(Clock& clock);
// Writes the time hh:mm:ss at column 21, row 9 of the text area (at the cursor when
// that lies outside the area) and ends the line.
void WriteTime(TextScreen& screen, Clock& clock);

}  // namespace pelmorix
