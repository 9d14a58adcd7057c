#include "platform/video/cp437.h"

#include <gtest/gtest.h>

namespace pelmorix {
namespace {

TEST(Cp437Test, TypedUtf8BecomesCodePage437AndBack) {
  struct Row {
    std::string utf8;
    std::string cp437;
  } rows[] = {
      {"e", "e"},
      {"\xC3\xA9", "\x82"},                      // e acute
      {"\xC2\xA3", "\x9C"},                      // pound sign
      {"\xE2\x95\x90\xE2\x96\x91", "\xCD\xB0"},  // double horizontal, light shade
      {"\xE2\x82\xAC", ""},                      // the euro sign has no byte
      {"\xFF\xC3", ""},                          // broken UTF-8 is dropped
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Utf8ToCp437(row.utf8), row.cp437) << row.utf8;
    if (!row.cp437.empty()) {
      EXPECT_EQ(Cp437ToUtf8(row.cp437), row.utf8);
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
