/*
 * Checks that ShortString<N> takes one length byte plus N characters, that longer text is cut at
 * N, and that a view is bounded by N.
 */
#include "platform/dos/short_string.h"

#include <gtest/gtest.h>

namespace pelmorix {
namespace {

static_assert(sizeof(ShortString<15>) == 16);
static_assert(sizeof(ShortString<255>) == 256);

TEST(ShortStringTest, KeepsAtMostItsCapacity) {
  struct Row {
    std::string text;
    std::string kept;
  } rows[] = {
      {"", ""},
      {"abc", "abc"},
      {"exactly15chars!", "exactly15chars!"},
      {"twenty characters xx", "twenty characte"},
  };
  for (const Row& row : rows) {
    ShortString<15> s(row.text);
    EXPECT_EQ(s.View(), row.kept) << row.text;
    EXPECT_EQ(s.length, row.kept.size()) << row.text;
  }
}

TEST(ShortStringTest, ADamagedLengthByteNeverReadsBeyondTheField) {
  ShortString<12> s("abc");
  // A length byte can say up to 255, so View has to limit 200 to the 12 characters there are.
  s.length = 200;
  EXPECT_EQ(s.View().size(), 12u);
}

}  // namespace
}  // namespace pelmorix
