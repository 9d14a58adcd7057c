#pragma once

#include <cstdint>

namespace pelmorix::notepad_colours {

// Colours of the PC text modes. A foreground of 16 or more blinks.
constexpr int16_t kBlack = 0, kBlue = 1, kRed = 4, kLightGrey = 7, kLightGreen = 10,
                  kLightCyan = 11, kLightRed = 12, kYellow = 14, kWhite = 15, kBlinkingWhite = 143;

}  // namespace pelmorix::notepad_colours
