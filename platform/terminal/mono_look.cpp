/*
 * Each part of the attribute byte is masked out and tested on its own, so a cell can have several
 * effects at once.
 */
#include "platform/terminal/mono_look.h"

#include "platform/video/pc_colours.h"

namespace pelmorix {

MonoLook MonoLookOf(uint8_t attr) {
  using namespace pc_colours;
  int foreground = attr & 0x0F;
  // Masking with 7 keeps the blink bit out: 0x9E gives background 1, not 9.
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
