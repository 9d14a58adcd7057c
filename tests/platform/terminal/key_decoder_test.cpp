#include "platform/terminal/key_decoder.h"

#include <curses.h>
#include <gtest/gtest.h>
#include <term.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace pelmorix {
namespace {

std::string Show(const std::vector<KeyStroke>& keys) {
  std::string text;
  for (const KeyStroke& key : keys)
    text += key.ch != 0 ? std::to_string(key.ch) + " " : "0:" + std::to_string(key.scan) + " ";
  return text;
}

std::string Printable(const std::string& bytes) {
  std::string text;
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    if (b == 0x1B)
      text += "\\e";
    else if (b < 0x20 || b >= 0x7F)
      text += "\\x" + std::to_string(b);
    else
      text += c;
  }
  return text;
}

// Everything the bytes give, with the Esc wait run out at the end.
std::vector<KeyStroke> DecodeAll(KeyDecoder& decoder, const std::string& bytes) {
  std::vector<KeyStroke> keys;
  decoder.Feed(bytes, keys);
  decoder.Timeout(keys);
  return keys;
}

std::vector<KeyStroke> DecodeAll(const std::string& bytes) {
  KeyDecoder decoder;
  return DecodeAll(decoder, bytes);
}

KeyStroke Ext(uint8_t scan) {
  return KeyStroke{0, scan};
}
KeyStroke Ch(uint8_t ch) {
  return KeyStroke{ch, 0};
}

// The sequences terminfo lists for the terminals the program meets, read with
// tigetstr as the terminal adapter does.
std::vector<KeySequence> TerminfoOf(const char* name) {
  int status = 0;
  TERMINAL* saved = cur_term;
  if (setupterm(const_cast<char*>(name), STDOUT_FILENO, &status) != OK) return {};
  std::vector<KeySequence> keys;
  for (const KeyCapability& cap : kKeyCapabilities) {
    char* value = tigetstr(const_cast<char*>(cap.name));
    if (value != nullptr && value != reinterpret_cast<char*>(-1) && *value != 0)
      keys.push_back({value, cap.key});
  }
  del_curterm(cur_term);
  set_curterm(saved);
  return keys;
}

TEST(KeyDecoderTest, EveryTerminfoKeyOfTheFiveTerminalsDecodes) {
  for (const char* terminal : {"xterm", "tmux-256color", "screen", "rxvt-unicode", "linux"}) {
    std::vector<KeySequence> table = TerminfoOf(terminal);
    ASSERT_GE(table.size(), 20u) << terminal;
    KeyDecoder with_table(table);
    for (const KeySequence& entry : table) {
      std::string expected = Show({PcKey(entry.key)});
      // With the terminal's own table and with the built-in forms alone (a program
      // started under a TERM that does not match the terminal).
      EXPECT_EQ(Show(DecodeAll(with_table, entry.bytes)), expected)
          << terminal << " " << Printable(entry.bytes);
      EXPECT_EQ(Show(DecodeAll(entry.bytes)), expected)
          << terminal << " built-in " << Printable(entry.bytes);
    }
  }
}

TEST(KeyDecoderTest, CommonFormsAndModifiers) {
  struct Case {
    std::string bytes;
    std::vector<KeyStroke> keys;
  };
  const Case cases[] = {
      {"\x1b[A", {Ext(72)}},
      {"\x1bOB", {Ext(80)}},
      {"\x1b[D", {Ext(75)}},
      {"\x1bOC", {Ext(77)}},
      {"\x1b[H", {Ext(71)}},
      {"\x1b[F", {Ext(79)}},
      {"\x1b[1~", {Ext(71)}},
      {"\x1b[4~", {Ext(79)}},
      {"\x1b[7~", {Ext(71)}},
      {"\x1b[8~", {Ext(79)}},
      {"\x1b[2~", {Ext(82)}},
      {"\x1b[3~", {Ext(83)}},
      {"\x1b[5~", {Ext(73)}},
      {"\x1b[6~", {Ext(81)}},
      {"\x1b[Z", {Ext(15)}},
      {"\x1bOP", {Ext(59)}},
      {"\x1b[11~", {Ext(59)}},
      {"\x1b[[A", {Ext(59)}},
      {"\x1b[[E", {Ext(63)}},
      {"\x1b[15~", {Ext(63)}},
      {"\x1b[17~", {Ext(64)}},
      {"\x1b[21~", {Ext(68)}},
      {"\x1b[23~", {Ext(133)}},
      {"\x1b[24~", {Ext(134)}},
      // xterm modifiers: Shift 2, Alt 3, Ctrl 5.
      {"\x1b[1;5A", {Ext(141)}},
      {"\x1b[1;3B", {Ext(154)}},
      {"\x1b[1;2C", {Ext(77)}},
      {"\x1b[1;5D", {Ext(115)}},
      {"\x1b[1;5H", {Ext(119)}},
      {"\x1b[1;3F", {Ext(159)}},
      {"\x1b[5;5~", {Ext(132)}},
      {"\x1b[6;3~", {Ext(161)}},
      {"\x1b[3;5~", {Ext(147)}},
      {"\x1b[2;3~", {Ext(162)}},
      {"\x1b[1;2P", {Ext(84)}},
      {"\x1b[1;5S", {Ext(97)}},
      {"\x1b[15;3~", {Ext(108)}},
      {"\x1b[21;2~", {Ext(93)}},
      {"\x1b[23;5~", {Ext(137)}},
      {"\x1b[24;3~", {Ext(140)}},
      {"\x1b[1;6A", {Ext(141)}},
      {"\x1b[1;9A", {Ext(152)}},
      {"\x1bO5A", {Ext(141)}},
      // rxvt: ^ Ctrl, $ Shift, lower-case arrows, its F13-F20 as Shift-F3..F10.
      {"\x1b[11^", {Ext(94)}},
      {"\x1b[3$", {Ext(83)}},
      {"\x1b[24$", {Ext(136)}},
      {"\x1b[a", {Ext(72)}},
      {"\x1bOd", {Ext(115)}},
      {"\x1b[25~", {Ext(86)}},
      {"\x1b[34~", {Ext(93)}},
      // Alt with letters and digits, either case.
      {"\x1bq", {Ext(16)}},
      {"\x1bP", {Ext(25)}},
      {"\x1b"
       "a",
       {Ext(30)}},
      {"\x1bL", {Ext(38)}},
      {"\x1bz", {Ext(44)}},
      {"\x1bm", {Ext(50)}},
      {"\x1b"
       "1",
       {Ext(120)}},
      {"\x1b"
       "0",
       {Ext(129)}},
      {"\x1bO", {Ext(24)}},
      {"\x1bX", {Ext(45)}},
      // Single bytes.
      {"\r", {Ch(13)}},
      {"\n", {Ch(10)}},  // Ctrl-J, not Enter
      {"\x7f", {Ch(8)}},
      {"\b", {Ch(8)}},
      {"\t", {Ch(9)}},
      {"\x03", {Ch(3)}},
      {"\x13", {Ch(19)}},
      {std::string(1, '\0'), {}},
      {"aZ~", {Ch('a'), Ch('Z'), Ch('~')}},
      // Keypad in application mode.
      {"\x1bOM", {Ch(13)}},
      {"\x1bOp", {Ch('0')}},
      {"\x1bOk", {Ch('+')}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Show(DecodeAll(c.bytes)), Show(c.keys)) << Printable(c.bytes);
}

TEST(KeyDecoderTest, UnknownAndBrokenSequencesNeverTurnIntoText) {
  struct Case {
    std::string bytes;
    std::vector<KeyStroke> keys;
  };
  const Case cases[] = {
      {"\x1b[99~x", {Ch('x')}},                      // unknown number
      {"\x1b[?1;2cx", {Ch('x')}},                    // a private reply
      {"\x1b[1;5Wx", {Ch('x')}},                     // unknown final
      {"\x1b[200~hi\x1b[201~", {Ch('h'), Ch('i')}},  // bracketed paste marks
      {"\x1b[1:2Ax", {Ch('x')}},                     // sub-parameters
      {"\x1b[1;2;3Ax", {Ch('x')}},
      {"\x1b]0;title\x07x", {Ch('x')}},         // OSC to BEL
      {"\x1b]11;rgb:0/0/0\x1b\\x", {Ch('x')}},  // OSC to ST
      {"\x1bPqdata\x1b\\x", {Ch('x')}},         // DCS
      {"\x1bOZx", {Ch('x')}},                   // unknown SS3
      {"\x1b[[Zx", {Ch('x')}},
      {"\x1b-x", {Ch('x')}},         // Esc with a character that has no Alt code
      {"\x1b[\r", {Ch(13)}},         // cut short by a control key
      {"\x1b[1;\x1b[B", {Ext(80)}},  // cut short by the next sequence
      {"\x1b[" + std::string(100, '1') + "~x", {Ch('x')}},
      {"\x1b\x1b", {Ch(27), Ch(27)}},  // Esc twice
      {"\x1b\r", {Ch(27), Ch(13)}},
      {"\x1b\t", {Ext(15)}},
      {"\x1b\x1b[A", {Ch(27), Ext(72)}},
      {"\x1b[", {}},
      {"\x1b[1;5", {}},
      {"\x1b]unfinished", {}},  // cut off at the end
  };
  for (const Case& c : cases)
    EXPECT_EQ(Show(DecodeAll(c.bytes)), Show(c.keys)) << Printable(c.bytes);
}

TEST(KeyDecoderTest, Utf8BecomesCodePage437) {
  struct Case {
    std::string bytes;
    std::vector<KeyStroke> keys;
  };
  const Case cases[] = {
      {"e\xc3\xa9\xc2\xa3", {Ch('e'), Ch(130), Ch(156)}},                     // e é £
      {"\xe2\x95\x94\xe2\x94\x80\xe2\x96\x91", {Ch(201), Ch(196), Ch(176)}},  // ╔ ─ ░
      {"\xe2\x82\xac"
       "a",
       {Ch('a')}},  // € has no byte: not taken
      {"\xc3"
       "a",
       {Ch('a')}},  // cut short
      {"\xa9"
       "a",
       {Ch('a')}},  // stray continuation byte
      {"\xc0\xaf"
       "a",
       {Ch('a')}},  // overlong
      {"\xed\xa0\x80"
       "a",
       {Ch('a')}},  // surrogate
      {"\xf4\x90\x80\x80"
       "a",
       {Ch('a')}},  // beyond U+10FFFF
      {"\xff\xfe"
       "a",
       {Ch('a')}},
      {"\xe2\x98\xba", {}},  // ☺ is byte 1, a control: not taken
      {"\xc3", {}},          // cut off at the end
  };
  for (const Case& c : cases)
    EXPECT_EQ(Show(DecodeAll(c.bytes)), Show(c.keys)) << Printable(c.bytes);
}

TEST(KeyDecoderTest, SingleByteLocaleUsesItsTable) {
  std::array<char32_t, 128> latin1{};
  for (int b = 0xA0; b < 0x100; ++b) latin1[b - 0x80] = static_cast<char32_t>(b);
  KeyDecoder decoder({}, &latin1);
  EXPECT_EQ(Show(DecodeAll(decoder, "\xe9\xa3\x80x")), Show({Ch(130), Ch(156), Ch('x')}));
}

TEST(KeyDecoderTest, EscWaitsForTheRestOfASequence) {
  KeyDecoder decoder;
  std::vector<KeyStroke> keys;
  decoder.Feed("\x1b", keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(decoder.Pending());
  decoder.Feed("[", keys);
  decoder.Feed("1;5", keys);
  EXPECT_TRUE(keys.empty());
  decoder.Feed("Ax\x1b", keys);
  EXPECT_EQ(Show(keys), Show({Ext(141), Ch('x')}));
  EXPECT_TRUE(decoder.Pending());
  keys.clear();
  decoder.Timeout(keys);
  EXPECT_EQ(Show(keys), Show({Ch(27)}));
  EXPECT_FALSE(decoder.Pending());
  // A UTF-8 character split between reads waits too.
  keys.clear();
  decoder.Feed("\xc3", keys);
  decoder.Feed("\xa9", keys);
  EXPECT_EQ(Show(keys), Show({Ch(130)}));
}

TEST(KeyDecoderTest, TerminalTableWinsOverBuiltInForms) {
  // A terminal whose Home is Esc [ 7 ~ and whose F1 is a form no built-in knows.
  KeyDecoder decoder({{"\x1b[7~", NamedKey::kHome}, {"\x1b[Q~", NamedKey::kF1}});
  EXPECT_EQ(Show(DecodeAll(decoder, "\x1b[Q~\x1b[7~")), Show({Ext(59), Ext(71)}));
}

}  // namespace
}  // namespace pelmorix
