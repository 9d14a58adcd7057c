#include "platform/terminal/terminal_look.h"

#include <cstdlib>

#include "platform/video/cp437.h"

namespace pelmorix {

namespace {

// Bytes 0-31, then 127, then 128-255, in code-page-437 order.
constexpr std::string_view kAsciiLow = " oo****.#o#*****><|!PS-|^v><+-^v";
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

}  // namespace

int AnsiColour(int pc_colour) {
  static constexpr int kBase[] = {0, 4, 2, 6, 1, 5, 3, 7};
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
    look.foreground = AnsiColour(foreground & 7);
    look.bold = (foreground & 8) != 0;
  }
  return look;
}

Rgb PcRgb(int ansi_colour) {
  // Each channel is 0, 0xAA or, with intensity, 0x55 more; brown is dark yellow
  // with its green halved, as the CGA monitor and every later card draw it.
  static constexpr Rgb kColours[] = {
      {0x00, 0x00, 0x00}, {0xAA, 0x00, 0x00}, {0x00, 0xAA, 0x00}, {0xAA, 0x55, 0x00},
      {0x00, 0x00, 0xAA}, {0xAA, 0x00, 0xAA}, {0x00, 0xAA, 0xAA}, {0xAA, 0xAA, 0xAA},
      {0x55, 0x55, 0x55}, {0xFF, 0x55, 0x55}, {0x55, 0xFF, 0x55}, {0xFF, 0xFF, 0x55},
      {0x55, 0x55, 0xFF}, {0xFF, 0x55, 0xFF}, {0x55, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF},
  };
  return kColours[ansi_colour & 15];
}

int Nearest256(Rgb rgb) {
  // The cube's six levels per channel, and the grey ramp's 24 steps of 10 from 8.
  static constexpr int kLevels[] = {0, 95, 135, 175, 215, 255};
  auto distance = [rgb](int red, int green, int blue) {
    int r = red - rgb.red, g = green - rgb.green, b = blue - rgb.blue;
    return r * r + g * g + b * b;
  };
  auto nearest_level = [](int value) {
    int best = 0;
    for (int level = 1; level < 6; ++level)
      if (std::abs(kLevels[level] - value) < std::abs(kLevels[best] - value)) best = level;
    return best;
  };
  int r = nearest_level(rgb.red), g = nearest_level(rgb.green), b = nearest_level(rgb.blue);
  int best = 16 + 36 * r + 6 * g + b;
  int best_distance = distance(kLevels[r], kLevels[g], kLevels[b]);
  for (int step = 0; step < 24; ++step) {
    int grey = 8 + 10 * step;
    if (int d = distance(grey, grey, grey); d < best_distance) {
      best = 232 + step;
      best_distance = d;
    }
  }
  return best;
}

std::string PcColourSgr(int ansi_colour, bool background, ColourSpace space) {
  Rgb rgb = PcRgb(ansi_colour);
  std::string sgr = background ? "\x1b[48;" : "\x1b[38;";
  if (space == ColourSpace::kDirect) {
    sgr += "2;" + std::to_string(rgb.red) + ';' + std::to_string(rgb.green) + ';' +
           std::to_string(rgb.blue);
  } else {
    sgr += "5;" + std::to_string(Nearest256(rgb));
  }
  return sgr + 'm';
}

char AsciiFallback(uint8_t cp437) {
  if (cp437 < 32) return kAsciiLow[cp437];
  if (cp437 == 127) return '^';
  if (cp437 < 127) return static_cast<char>(cp437);
  return kAsciiHigh[cp437 - 128];
}

char LineDrawingCode(uint8_t cp437) {
  switch (cp437) {
    case 196:
    case 205:
      return 'q';  // horizontal, single and double
    case 179:
    case 186:
      return 'x';  // vertical
    case 218:
    case 201:
    case 213:
    case 214:
      return 'l';
    case 191:
    case 187:
    case 184:
    case 183:
      return 'k';
    case 192:
    case 200:
    case 212:
    case 211:
      return 'm';
    case 217:
    case 188:
    case 190:
    case 189:
      return 'j';
    case 195:
    case 204:
    case 198:
    case 199:
      return 't';
    case 180:
    case 185:
    case 181:
    case 182:
      return 'u';
    case 194:
    case 203:
    case 209:
    case 210:
      return 'w';
    case 193:
    case 202:
    case 207:
    case 208:
      return 'v';
    case 197:
    case 206:
    case 216:
    case 215:
      return 'n';
    case 176:
    case 177:
    case 178:
      return 'a';  // shades as the checker board
    case 219:
    case 220:
    case 221:
    case 222:
    case 223:
    case 254:
      return '0';
    case 248:
      return 'f';
    case 241:
      return 'g';
    case 7:
    case 249:
    case 250:
      return '~';
    case 243:
      return 'y';
    case 242:
      return 'z';
    case 227:
      return '{';
    case 156:
      return '}';
    case 4:
      return '`';
    case 24:
    case 30:
      return '-';
    case 25:
    case 31:
      return '.';
    case 27:
    case 17:
      return ',';
    case 26:
    case 16:
      return '+';
    default:
      return 0;
  }
}

std::string FarewellText(std::string_view cp437, bool utf8) {
  std::string out;
  for (char c : cp437) {
    auto byte = static_cast<uint8_t>(c);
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
  for (int b = 0; b < 256; ++b)
    AppendUtf8(glyphs[b].bytes, Cp437ToUnicode(static_cast<uint8_t>(b)));
  return glyphs;
}

}  // namespace pelmorix
