/*
 * These tables check the conversions from PC screen contents to what a terminal can show:
 * attributes to colours and flags, code page 437 bytes to ASCII or line drawing codes, and the
 * parting text to UTF-8 or ASCII.
 */
#include "platform/terminal/terminal_look.h"

#include <gtest/gtest.h>

namespace pelmorix {
namespace {

TEST(TerminalLookTest, PcColoursMapToTerminalColours) {
  struct Case {
    uint8_t attr;
    int colours;
    TerminalLook look;
  };
  // The PC and the terminal swap the red and blue bits. In 0x4E, foreground 14 is 8 + 6, and 6
  // turns into 3, giving 11; background 4 turns into 1. With 8 colours the added 8 becomes the
  // bold flag, leaving 3 and bold.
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
    char line;
  };
  // Single and double frames share a code, as 196 and 205 do with 'q', and differ at most in
  // ASCII. A 0 in the last column means the byte has no line drawing code.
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
  EXPECT_EQ(FarewellText("^C\nRuntime error 101\n", true), "^C\nRuntime error 101\n");
  // Byte 0x82 is e acute and 0xCD the double horizontal; without UTF-8 they fall back to 'e' and
  // '='.
  EXPECT_EQ(FarewellText("\x82\xcd\n", true), "\xc3\xa9\xe2\x95\x90\n");
  EXPECT_EQ(FarewellText("\x82\xcd\n", false), "e=\n");
}

}  // namespace
}  // namespace pelmorix
