#include "platform/terminal/mono_look.h"

namespace pelmorix {

namespace {

constexpr int kGreen = 2;
constexpr int kCyan = 3;
constexpr int kBrown = 6;
constexpr int kLightGrey = 7;
constexpr int kYellow = 14;

}  // namespace

MonoLook MonoLookOf(uint8_t attr) {
  int foreground = attr & 0x0F;
  int background = (attr >> 4) & 7;
  return MonoLook{
      .reverse = background == kGreen || background == kCyan || background == kBrown ||
                 background == kLightGrey,
      .bold = (foreground & 8) != 0,
      .underline = foreground == kYellow,
      .blink = (attr & 0x80) != 0,
  };
}

}  // namespace pelmorix
