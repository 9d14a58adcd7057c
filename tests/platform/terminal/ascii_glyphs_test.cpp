// The ASCII tier's glyph for each code-page-437 byte: the locale's own character,
// the terminal's line drawing, or an ASCII stand-in.
#include "platform/terminal/ascii_glyphs.h"

#include <gtest/gtest.h>

#include <string>

namespace pelmorix {
namespace {

// A Latin-1 locale: the characters up to U+00FF as their one byte.
std::string Latin1(char32_t code_point) {
  return code_point <= 0xFF ? std::string(1, static_cast<char>(code_point)) : std::string();
}

// xterm's line-drawing pairs, and a terminal whose set has only the lines.
constexpr const char* kXtermAcsc = "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
constexpr const char* kLinesOnly = "qqxx";

TEST(AsciiGlyphsTest, LocaleThenLineDrawingThenStandIn) {
  struct Case {
    uint8_t byte;
    const char* acsc;
    bool latin1;
    const char* bytes;
    bool line_drawing;
  };
  const Case cases[] = {
      // ASCII is itself, whatever the terminal has.
      {'A', kXtermAcsc, true, "A", false},
      {'~', "", false, "~", false},
      // A letter the locale has is its byte; without, its base letter.
      {0x82, kXtermAcsc, true, "\xE9", false},  // é
      {0x82, kXtermAcsc, false, "e", false},
      {0x9C, "", true, "\xA3", false},  // £
      // Frames in the terminal's line drawing where it has the piece.
      {0xC4, kXtermAcsc, false, "q", true},  // ─
      {0xCD, kLinesOnly, true, "q", true},   // ═ as a single line
      {0xDA, kXtermAcsc, true, "l", true},   // ┌
      {0xDA, kLinesOnly, false, "+", false},
      {0xC4, "", false, "-", false},
      {0xB3, "", false, "|", false},
      // The shades and blocks: the checkerboard where the terminal has it.
      {0xB0, kXtermAcsc, true, "a", true},
      {0xB0, "", false, "#", false},
  };
  for (const Case& c : cases) {
    GlyphTable glyphs =
        AsciiGlyphs({.line_drawing = c.acsc, .locale_bytes = c.latin1 ? Latin1 : nullptr});
    const GlyphCode& glyph = glyphs[c.byte];
    EXPECT_EQ(glyph.bytes, c.bytes)
        << "byte " << int(c.byte) << " acsc \"" << c.acsc << "\" latin1 " << c.latin1;
    EXPECT_EQ(glyph.line_drawing, c.line_drawing) << "byte " << int(c.byte);
  }
}

TEST(AsciiGlyphsTest, AnAcscPairOverridesTheCodeItNames) {
  // Some terminals map a code to another character of their set: the pair says which.
  GlyphTable glyphs = AsciiGlyphs({.line_drawing = "qQx", .locale_bytes = nullptr});
  EXPECT_EQ(glyphs[0xC4].bytes, "Q");
  // A last code without its character is no pair.
  EXPECT_EQ(glyphs[0xB3].bytes, "|");
  EXPECT_FALSE(glyphs[0xB3].line_drawing);
}

}  // namespace
}  // namespace pelmorix
