/*
 * Checks, by tables of inputs and expected values, the conversions from the PC screen's terms to a
 * terminal's: attribute bytes to colours with bold and blink, CP437 bytes to ASCII or line-drawing
 * letters, and the sixteen colours to palette indexes or direct RGB. The last test goes from PcRgb
 * through Nearest256 to the sequences of PcColourSgr, and counts colours in the same ANSI order
 * that LookOf gives.
 */
#include "platform/terminal/terminal_look.h"

#include <gtest/gtest.h>

#include <string>

namespace pelmorix {
namespace {

TEST(TerminalLookTest, PcColoursMapToTerminalColours) {
  struct Case {
    uint8_t attr;
    int colours;
    // Foreground, background, bold, blink.
    TerminalLook look;
  };
  // The low four bits are the foreground, the next three the background, the top one blink. The PC
  // has blue as 1 and red as 4, ANSI the reverse: 0x4E is foreground 14, which becomes 8 + 3 = 11,
  // on 4, which becomes 1.
  const Case cases[] = {
      {0x07, 16, {7, 0, false, false}},
      {0x1F, 16, {15, 4, false, false}},
      {0x4E, 16, {11, 1, false, false}},
      {0x3A, 16, {10, 6, false, false}},
      {0x6C, 16, {9, 3, false, false}},
      {0x59, 16, {12, 5, false, false}},
      {0x20, 16, {0, 2, false, false}},
      {0x08, 16, {8, 0, false, false}},
      {0x8B, 16, {14, 0, false, true}},
      {0xF1, 16, {4, 7, false, true}},
      // 8 colours: the base colour and bold.
      {0x1F, 8, {7, 4, true, false}},
      {0x4E, 8, {3, 1, true, false}},
      {0x08, 8, {0, 0, true, false}},
      {0x03, 8, {6, 0, false, false}},
      {0x9C, 8, {1, 4, true, true}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LookOf(c.attr, c.colours), c.look)
        << "attr " << int(c.attr) << " colours " << c.colours;
}

TEST(TerminalLookTest, FallbacksForFramesShadesAndLetters) {
  struct Case {
    uint8_t cp437;
    char ascii;
    // 0 where the line-drawing set has no counterpart, as for plain letters.
    char line;
  };
  // Single and double lines share a letter, so 196 and 205 both give q. Bytes 0 and 255 both come
  // out as a space.
  const Case cases[] = {
      {196, '-', 'q'}, {205, '=', 'q'}, {179, '|', 'x'}, {186, '|', 'x'}, {201, '+', 'l'},
      {191, '+', 'k'}, {200, '+', 'm'}, {217, '+', 'j'}, {204, '+', 't'}, {185, '+', 'u'},
      {203, '+', 'w'}, {202, '+', 'v'}, {206, '+', 'n'}, {176, '#', 'a'}, {178, '#', 'a'},
      {219, '#', '0'}, {130, 'e', 0},   {156, 'L', '}'}, {'A', 'A', 0},   {0, ' ', 0},
      {255, ' ', 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AsciiFallback(c.cp437), c.ascii) << int(c.cp437);
    EXPECT_EQ(LineDrawingCode(c.cp437), c.line) << int(c.cp437);
  }
}

TEST(TerminalLookTest, FarewellKeepsLineEndsAndShowsGlyphs) {
  // Line feeds pass through, though byte 10 has a glyph in CP437 too. The flag picks UTF-8 or,
  // when false, the ASCII fallback, which makes 0x82 an e and 0xCD an equals sign.
  EXPECT_EQ(FarewellText("^C\nRuntime error 101\n", true), "^C\nRuntime error 101\n");
  EXPECT_EQ(FarewellText("\x82\xcd\n", true), "\xc3\xa9\xe2\x95\x90\n");
  EXPECT_EQ(FarewellText("\x82\xcd\n", false), "e=\n");
}

TEST(TerminalLookTest, PcColoursThroughTheCubeAndGreyRampOrExactly) {
  struct Case {
    int ansi_colour;
    const char* name;
    int index;
    const char* direct_foreground;
  };
  // Each the nearest of the 256-colour set's own (cube levels 0 95 135 175 215
  // 255, greys 8 to 238): light grey is grey 168, not the cube's 175.
  const Case cases[] = {
      {0, "black", 16, "\x1b[38;2;0;0;0m"},
      {1, "red", 124, "\x1b[38;2;170;0;0m"},
      {2, "green", 34, "\x1b[38;2;0;170;0m"},
      {3, "brown", 130, "\x1b[38;2;170;85;0m"},
      {4, "blue", 19, "\x1b[38;2;0;0;170m"},
      {5, "magenta", 127, "\x1b[38;2;170;0;170m"},
      {6, "cyan", 37, "\x1b[38;2;0;170;170m"},
      {7, "light grey", 248, "\x1b[38;2;170;170;170m"},
      {8, "dark grey", 240, "\x1b[38;2;85;85;85m"},
      {9, "light red", 203, "\x1b[38;2;255;85;85m"},
      {10, "light green", 83, "\x1b[38;2;85;255;85m"},
      {11, "yellow", 227, "\x1b[38;2;255;255;85m"},
      {12, "light blue", 63, "\x1b[38;2;85;85;255m"},
      {13, "light magenta", 207, "\x1b[38;2;255;85;255m"},
      {14, "light cyan", 87, "\x1b[38;2;85;255;255m"},
      {15, "white", 231, "\x1b[38;2;255;255;255m"},
  };
  for (const Case& c : cases) {
    // A cube index is 16 + 36r + 6g + b with levels 0 to 5: yellow is 5, 5, 1, so 227. Greys start
    // at 232 with 8 and rise by 10, so 168 is 248; it lies two from 170, the cube's 175 five.
    EXPECT_EQ(Nearest256(PcRgb(c.ansi_colour)), c.index) << c.name;
    EXPECT_EQ(PcColourSgr(c.ansi_colour, false, ColourSpace::kCube256),
              "\x1b[38;5;" + std::to_string(c.index) + "m")
        << c.name;
    EXPECT_EQ(PcColourSgr(c.ansi_colour, false, ColourSpace::kDirect), c.direct_foreground)
        << c.name;
  }
  // A background takes 48 in place of 38; the index or RGB values are those of the foreground.
  EXPECT_EQ(PcColourSgr(4, true, ColourSpace::kCube256), "\x1b[48;5;19m");
  EXPECT_EQ(PcColourSgr(7, true, ColourSpace::kDirect), "\x1b[48;2;170;170;170m");
}

}  // namespace
}  // namespace pelmorix
