#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pelmorix {

// How one PC attribute byte is shown on a terminal, in the terminal's colour numbers.
struct TerminalLook {
  int foreground = 7;  // ANSI colour number: 0-15 on 16-colour terminals, else 0-7
  int background = 0;  // 0-7
  bool bold = false;   // bright foreground on a terminal of 8 colours
  bool blink = false;
  bool operator==(const TerminalLook&) const = default;
};

// PC colour numbers go blue, green, cyan, red; ANSI ones red, green, yellow, blue.
int AnsiColour(int pc_colour);
// The look of an attribute on a terminal with that many colours (8 or 16 and more).
TerminalLook LookOf(uint8_t attr, int colours);

// A plain ASCII stand-in for a code-page-437 glyph, for terminals that can show
// neither the glyph nor a line-drawing character: frames as + - |, shades as #,
// accented letters as their base letter.
char AsciiFallback(uint8_t cp437);
// The terminal's line-drawing character (an "acsc" code such as 'q' for a horizontal
// line) that stands for a glyph; 0 when there is none.
char LineDrawingCode(uint8_t cp437);

// What a program wrote on its way out, for the terminal's main screen: line ends
// stay line ends, every other byte becomes its glyph in UTF-8 or, when the locale
// is not UTF-8, its ASCII stand-in.
std::string FarewellText(std::string_view cp437, bool utf8);

// How one code-page-437 byte is written on the terminal.
struct GlyphCode {
  std::string bytes;
  bool line_drawing = false;  // bytes of the line-drawing set, between smacs and rmacs
};
using GlyphTable = std::array<GlyphCode, 256>;

// Every glyph as its Unicode character in UTF-8.
GlyphTable Utf8Glyphs();

}  // namespace pelmorix
