#include "platform/dos/name_encoding.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

namespace pelmorix {
namespace {

// ISO-8859-1: every byte its own code point.
NameEncoding Latin1() {
  std::array<char32_t, 128> characters{};
  for (int b = 0x80; b < 0x100; ++b) characters[b - 0x80] = static_cast<char32_t>(b);
  return NameEncoding::SingleByte(characters);
}

struct Row {
  const char* dos;   // code page 437
  const char* host;  // the locale's bytes
};

// Rows that go both ways: the DOS text to the host and the host name back.
void ExpectBothWays(const NameEncoding& names, std::initializer_list<Row> rows) {
  for (const Row& row : rows) {
    EXPECT_EQ(names.ToHost(row.dos), row.host) << "to the host: " << row.dos;
    EXPECT_EQ(names.ToDos(row.host), row.dos) << "to DOS: " << row.host;
  }
}

TEST(NameEncoding, Utf8LocaleSpellsCp437AsUnicodeAndEscapesWhatItCannotShow) {
  ExpectBothWays(NameEncoding::Utf8(),
                 {
                     {"caf\x82", "caf\xC3\xA9"},
                     {"\x9C 5", "\xC2\xA3 5"},
                     {"\xC9\xCD\xBB", "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"},
                     {"Stra\xE1r", "Stra\xC3\x9Fr"},
                     {"plain/ASCII 1.TXT", "plain/ASCII 1.TXT"},
                     // A character code page 437 has no glyph for.
                     {"%E2%82%ACuro", "\xE2\x82\xACuro"},
                     {"%CE%B2", "\xCE\xB2"},
                     // Latin-1 bytes, no UTF-8 at all.
                     {"%E9t%E9", "\xE9t\xE9"},
                     // A glyph of the control range is not a name's.
                     {"%E2%8C%82", "\xE2\x8C\x82"},
                     // An overlong é and a cut one.
                     {"%C1%A9", "\xC1\xA9"},
                     {"caf%C3", "caf\xC3"},
                     // A % that is no escape stays; one that would be is escaped.
                     {"100%", "100%"},
                     {"a%20b", "a%20b"},
                     {"%2525", "%25"},
                     {"%25e9", "%e9"},
                     {"%%41", "%%41"},
                     {"%%25E9", "%%E9"},
                 });
  // What a sysop types in either case of hex reaches the same bytes.
  EXPECT_EQ(NameEncoding::Utf8().ToHost("%e9%Ac"), "\xE9\xAC");
}

TEST(NameEncoding, SingleByteLocaleUsesItsOwnBytesAndUtf8ForTheRest) {
  NameEncoding names = Latin1();
  ExpectBothWays(names, {
                            {"caf\x82", "caf\xE9"},
                            {"\x9C", "\xA3"},
                            {"%A4", "\xA4"},
                            {"%80", "\x80"},
                            {"%C3%A9", "\xC3\xA9"},
                        });
  // Latin-1 has no frames: they go as UTF-8 (and come back as what those bytes are).
  EXPECT_EQ(names.ToHost("\xC9"), "\xE2\x95\x94");
}

TEST(NameEncoding, UnchangedPassesEveryByte) {
  ExpectBothWays(NameEncoding::Unchanged(), {{"caf\x82", "caf\x82"}, {"%E9", "%E9"}});
}

// The promise the drives rely on: any host name read into DOS and given back is
// the same name; and every code-page-437 character typed comes back as typed.
TEST(NameEncoding, EveryHostNameComesBackItself) {
  std::mt19937 random(437);
  for (const NameEncoding& names : {NameEncoding::Utf8(), Latin1()}) {
    for (int b = 1; b < 256; ++b) {
      std::string one(1, static_cast<char>(b));
      EXPECT_EQ(names.ToHost(names.ToDos(one)), one) << b;
    }
    for (int round = 0; round < 2000; ++round) {
      std::string host;
      std::size_t length = random() % 12;
      // Mostly '%', hex digits and bytes from 128 up, where the escapes live.
      static constexpr char kPool[] = "%%%2589aAeE\x80\xA9\xC3\xE2\x82\xAC\xCE\xB2\xF0\xFF/";
      for (std::size_t i = 0; i < length; ++i) host += kPool[random() % (sizeof kPool - 1)];
      EXPECT_EQ(names.ToHost(names.ToDos(host)), host) << host;
    }
  }
  NameEncoding utf8 = NameEncoding::Utf8();
  for (int b = 0x80; b < 0x100; ++b) {
    std::string typed(1, static_cast<char>(b));
    EXPECT_EQ(utf8.ToDos(utf8.ToHost(typed)), typed) << b;
  }
}

}  // namespace
}  // namespace pelmorix
