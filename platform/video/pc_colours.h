#pragma once

#include <cstdint>

namespace pelmorix::pc_colours {

// The sixteen colours of the PC text modes: 0-7 serve as backgrounds too, 8-15 as
// foregrounds only. A foreground of 16 or more blinks (the blink bit, 128, is the
// usual way to ask for it).
constexpr int16_t kBlack = 0;
constexpr int16_t kBlue = 1;
constexpr int16_t kGreen = 2;
constexpr int16_t kCyan = 3;
constexpr int16_t kRed = 4;
constexpr int16_t kMagenta = 5;
constexpr int16_t kBrown = 6;
constexpr int16_t kLightGrey = 7;
constexpr int16_t kDarkGrey = 8;
constexpr int16_t kLightBlue = 9;
constexpr int16_t kLightGreen = 10;
constexpr int16_t kLightCyan = 11;
constexpr int16_t kLightRed = 12;
constexpr int16_t kLightMagenta = 13;
constexpr int16_t kYellow = 14;
constexpr int16_t kWhite = 15;
constexpr int16_t kBlink = 128;
constexpr int16_t kBlinkingWhite = kWhite + kBlink;

}  // namespace pelmorix::pc_colours
