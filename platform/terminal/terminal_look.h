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

// A colour as the PC's video DAC gives it, 8 bits a channel.
struct Rgb {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  bool operator==(const Rgb&) const = default;
};
// The PC's own RGB value of an ANSI colour number 0-15 (CGA/EGA/VGA text mode:
// light grey #AAAAAA, dark grey #555555, brown #AA5500 and so on).
Rgb PcRgb(int ansi_colour);
// The colour of the 256-colour set's cube (16-231) and grey ramp (232-255), whose
// values every such terminal has, nearest to rgb. The first 16 are left out: they
// are the terminal's own palette, which the user may have set to anything.
int Nearest256(Rgb rgb);

// How the 16 colours go out.
enum class ColourSpace {
  kTerminal,  // as the terminal's own colours 0-15 (setaf and setab)
  kCube256,   // as the PC's RGB values through the 256-colour cube and grey ramp
  kDirect,    // as the PC's RGB values exactly (SGR 38;2 and 48;2)
};
// The SGR sequence that sets an ANSI colour number 0-15 as foreground or
// background in the PC's own RGB value: kCube256 or kDirect only.
std::string PcColourSgr(int ansi_colour, bool background, ColourSpace space);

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
  // A control byte that some terminals show and others ignore: where the cursor
  // is after it is not known.
  bool may_not_advance = false;
};
using GlyphTable = std::array<GlyphCode, 256>;

// Every glyph as its Unicode character in UTF-8.
GlyphTable Utf8Glyphs();

}  // namespace pelmorix
