#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/terminal/terminal_look.h"

namespace pelmorix {

// What the ASCII tier draws with.
struct AsciiGlyphSources {
  // The terminal's line-drawing pairs as its acsc gives them (the code, then the
  // character that shows it); empty when it has none or cannot switch to them.
  std::string_view line_drawing;
  // The locale's bytes for a character beyond ASCII; "" when it has none.
  std::function<std::string(char32_t)> locale_bytes;
};

// The glyphs of the ASCII tier: ASCII as itself; a character the locale has (a
// Latin-1 locale has é) as the locale's bytes; a frame or block the terminal
// draws in its line-drawing set from there; anything else its ASCII stand-in.
GlyphTable AsciiGlyphs(const AsciiGlyphSources& sources);

}  // namespace pelmorix
