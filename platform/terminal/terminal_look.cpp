#include "platform/terminal/terminal_look.h"

#include <array>

#include "platform/video/cp437.h"

namespace pelmorix {

namespace {

// Bytes 0-31, then 127, then 128-255, in code-page-437 order.
constexpr std::string_view kAsciiLow = " oo****.#o#*****><|!PS-|^v><+-^v";
// Indexed by byte minus 128, 16 to a row: 205 is index 77, the '=' in the row marked 192.
constexpr std::string_view kAsciiHigh =
    "CueaaaaceeeiiiAA"   // 128
    "EaAooouuyOUcLYPf"   // 144
    "aiounNao?--%%!<>"   // 160
    "###|++++++|+++++"   // 176
    "++++-++++++++=++"   // 192
    "+++++++++++#####"   // 208
    "aBGpSsutFTOd8pen"   // 224
    "=+><()/~o..vn2# ";  // 240
static_assert(kAsciiLow.size() == 32 && kAsciiHigh.size() == 128);

// The terminal's line-drawing character (its alternate character set) for the
// code-page-437 bytes drawn with it, a row each; a byte in no row has none.
struct LineDrawingRow {
  char code;
  std::array<uint8_t, 6> cp437;  // 0 ends a shorter list
};
constexpr LineDrawingRow kLineDrawing[] = {
    {'q', {196, 205}},                      // horizontal, single and double
    {'x', {179, 186}},                      // vertical
    {'l', {218, 201, 213, 214}},            // top left corners
    {'k', {191, 187, 184, 183}},            // top right corners
    {'m', {192, 200, 212, 211}},            // bottom left corners
    {'j', {217, 188, 190, 189}},            // bottom right corners
    {'t', {195, 204, 198, 199}},            // tees to the right
    {'u', {180, 185, 181, 182}},            // tees to the left
    {'w', {194, 203, 209, 210}},            // tees down
    {'v', {193, 202, 207, 208}},            // tees up
    {'n', {197, 206, 216, 215}},            // crosses
    {'a', {176, 177, 178}},                 // shades as the checker board
    {'0', {219, 220, 221, 222, 223, 254}},  // blocks
    {'f', {248}},                           // degree
    {'g', {241}},                           // plus or minus
    {'~', {7, 249, 250}},                   // bullets
    {'y', {243}},                           // less or equal
    {'z', {242}},                           // greater or equal
    {'{', {227}},                           // pi
    {'}', {156}},                           // pound
    {'`', {4}},                             // diamond
    {'-', {24, 30}},                        // arrows up
    {'.', {25, 31}},                        // arrows down
    {',', {27, 17}},                        // arrows left
    {'+', {26, 16}},                        // arrows right
};

constexpr std::array<char, 256> LineDrawingCodes() {
  std::array<char, 256> codes{};
  for (const LineDrawingRow& row : kLineDrawing)
    for (uint8_t byte : row.cp437)
      if (byte != 0) codes[byte] = row.code;
  return codes;
}
constexpr std::array<char, 256> kLineDrawingCodes = LineDrawingCodes();

}  // namespace

int AnsiColour(int pc_colour) {
  static constexpr int kBase[] = {0, 4, 2, 6, 1, 5, 3, 7};
  // The table swaps the red and blue bits and bit 3 carries brightness over: 12 gives kBase[4] + 8
  // = 9.
  return kBase[pc_colour & 7] + (pc_colour & 8);
}

TerminalLook LookOf(uint8_t attr, int colours) {
  TerminalLook look;
  int foreground = attr & 0x0F;
  look.background = AnsiColour((attr >> 4) & 7);
  look.blink = (attr & 0x80) != 0;
  if (colours >= 16) {
    look.foreground = AnsiColour(foreground);
  } else {
    // Brightness moves into bold here: foreground 14 becomes colour 3 with bold set.
    look.foreground = AnsiColour(foreground & 7);
    look.bold = (foreground & 8) != 0;
  }
  return look;
}

char AsciiFallback(uint8_t cp437) {
  if (cp437 < 32) return kAsciiLow[cp437];
  // 127 lies in neither table, so it is answered before the index below is taken.
  if (cp437 == 127) return '^';
  if (cp437 < 127) return static_cast<char>(cp437);
  return kAsciiHigh[cp437 - 128];
}

char LineDrawingCode(uint8_t cp437) {
  return kLineDrawingCodes[cp437];
}

std::string FarewellText(std::string_view cp437, bool utf8) {
  std::string out;
  for (char c : cp437) {
    auto byte = static_cast<uint8_t>(c);
    // Byte 10 is a glyph too ('#' in the ASCII table), so line ends must be caught first.
    if (byte == '\n')
      out += '\n';
    else if (utf8)
      AppendUtf8(out, Cp437ToUnicode(byte));
    else
      out += AsciiFallback(byte);
  }
  return out;
}

GlyphTable Utf8Glyphs() {
  GlyphTable glyphs;
  // An int counter, since a uint8_t would wrap at 255 and never end the loop.
  for (int b = 0; b < 256; ++b)
    AppendUtf8(glyphs[b].bytes, Cp437ToUnicode(static_cast<uint8_t>(b)));
  return glyphs;
}

}  // namespace pelmorix
