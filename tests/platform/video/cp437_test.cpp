/*
 * Checks the mapping between Unicode and the one-byte PC character set in both directions,
 * including a character that has no byte and the glyphs shown for control bytes.
 */
#include "platform/video/cp437.h"

#include <gtest/gtest.h>

namespace pelmorix {
namespace {

TEST(Cp437Test, CodePage437BytesAndTheirUnicodeGlyphs) {
  struct Row {
    char32_t code_point;
    std::optional<uint8_t> cp437;
    std::string utf8;
  } rows[] = {
      {U'e', 'e', "e"},
      {U'\u00E9', 0x82, "\xC3\xA9"},      // e acute
      {U'\u00A3', 0x9C, "\xC2\xA3"},      // pound sign
      {U'\u2550', 0xCD, "\xE2\x95\x90"},  // double horizontal
      {U'\u2591', 0xB0, "\xE2\x96\x91"},  // light shade
      {U'\u20AC', std::nullopt, ""},      // the euro sign has no byte
  };
  for (const Row& row : rows) {
    EXPECT_EQ(UnicodeToCp437(row.code_point), row.cp437) << row.utf8;
    // The way back to UTF-8 needs a byte, so the euro row ends with the nullopt check above.
    if (row.cp437) {
      EXPECT_EQ(Cp437ToUtf8(std::string(1, static_cast<char>(*row.cp437))), row.utf8);
    }
  }
}

TEST(Cp437Test, ControlBytesShowTheirPcGlyphs) {
  EXPECT_EQ(Cp437ToUnicode(1), U'\u263A');
  EXPECT_EQ(Cp437ToUnicode(127), U'\u2302');
  EXPECT_EQ(Cp437ToUnicode(0), U' ');
}

}  // namespace
}  // namespace pelmorix
