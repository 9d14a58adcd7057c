#pragma once

#include <cstdint>

namespace pelmorix {

// How a PC attribute shows on a terminal without colour (or with NO_COLOR set).
// The light backgrounds (green, cyan, brown, light grey) are in reverse and the
// dark ones (black, blue, red, magenta) plain: every highlight of the two
// programs is green or grey on a blue or black window, so it stays visible, and
// grey fields (status line, questions) stand out from the windows. Bright
// colours are bold, and yellow, the colour of the hot letters, is underlined too.
struct MonoLook {
  bool reverse = false;
  bool bold = false;
  bool underline = false;
  bool blink = false;
  bool operator==(const MonoLook&) const = default;
};

MonoLook MonoLookOf(uint8_t attr);

}  // namespace pelmorix
