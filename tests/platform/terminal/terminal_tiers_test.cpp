// The terminal's tiers: which character set the page goes out in, the built-in
// ANSI-BBS description, the Esc waits and the monochrome look.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/terminal/ansi_bbs_terminal.h"
#include "platform/terminal/charset_tier.h"
#include "platform/terminal/cursor_report.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/mono_look.h"
#include "platform/terminal/terminal_settings.h"

// Last, for term.h defines names such as columns as macros.
#include <curses.h>
#include <term.h>
#include <unistd.h>

namespace pelmorix {
namespace {

// Lets a failed comparison print a word and not a number.
const char* TierName(CharsetTier tier) {
  switch (tier) {
    case CharsetTier::kUtf8:
      return "utf-8";
    case CharsetTier::kCp437:
      return "cp437";
    case CharsetTier::kAscii:
      return "ascii";
  }
  return "?";
}

TEST(CharsetTierTest, SettingThenTerminalTypeThenLocale) {
  struct Case {
    const char* setting;
    const char* term;
    const char* codeset;
    const char* tier;
  };
  // Three sources in order: the setting, the terminal type, the locale's codeset. An empty or
  // unknown setting counts as unset, so latin1 on xterm falls through to the UTF-8 locale, and the
  // empty one on ansi to the type. With nothing known at all the answer is ASCII, which any of
  // these terminals can show.
  const Case cases[] = {
      // The setting wins, in any case; an unknown value is ignored.
      {"cp437", "xterm-256color", "UTF-8", "cp437"},
      {"UTF-8", "pcansi", "UTF-8", "utf-8"},
      {"utf8", "ansi", "ANSI_X3.4-1968", "utf-8"},
      {"Ascii", "syncterm", "UTF-8", "ascii"},
      {"latin1", "xterm", "UTF-8", "utf-8"},
      {"", "ansi", "UTF-8", "cp437"},
      // PC consoles and ANSI-BBS clients are CP437 whatever the locale says.
      {nullptr, "ansi", "UTF-8", "cp437"},
      {nullptr, "pcansi-25", "UTF-8", "cp437"},
      {nullptr, "ansi.sys", "ANSI_X3.4-1968", "cp437"},
      {nullptr, "nansi.sys", "UTF-8", "cp437"},
      {nullptr, "cons25", "UTF-8", "cp437"},
      {nullptr, "cons25w", "UTF-8", "cp437"},
      {nullptr, "ansi80x25", "UTF-8", "cp437"},
      {nullptr, "scoansi", "UTF-8", "cp437"},
      {nullptr, "bsdos-pc", "UTF-8", "cp437"},
      {nullptr, "syncterm", "UTF-8", "cp437"},
      {nullptr, "SyncTERM", "UTF-8", "cp437"},
      {nullptr, "ansi-bbs", "UTF-8", "cp437"},
      // FreeBSD's console in Latin-1 or KOI8-R, and types that only begin alike, are not.
      {nullptr, "cons25l1", "UTF-8", "utf-8"},
      {nullptr, "cons25r", "UTF-8", "utf-8"},
      {nullptr, "ansi-mini", "UTF-8", "utf-8"},
      {nullptr, "ansiterm", "UTF-8", "utf-8"},
      {nullptr, "xterm-256color", "UTF-8", "utf-8"},
      {nullptr, "linux", "UTF-8", "utf-8"},
      // Else the locale.
      {nullptr, "xterm", "utf8", "utf-8"},
      {nullptr, "xterm", "IBM437", "cp437"},
      {nullptr, "xterm", "CP437", "cp437"},
      {nullptr, "xterm", "ISO-8859-1", "ascii"},
      {nullptr, "vt100", "ANSI_X3.4-1968", "ascii"},
      {nullptr, nullptr, nullptr, "ascii"},
  };
  for (const Case& c : cases) {
    CharsetTier tier =
        ChooseCharsetTier({.setting = c.setting, .term = c.term, .codeset = c.codeset});
    EXPECT_STREQ(TierName(tier), c.tier)
        << (c.setting ? c.setting : "(unset)") << " " << (c.term ? c.term : "(unset)") << " "
        << (c.codeset ? c.codeset : "(unset)");
  }
}

TEST(CharsetTierTest, LowerTouchesOnlyAsciiCapitals) {
  // Bytes from 128 up stay as they are, whatever the locale's own capitals.
  EXPECT_EQ(Lower("SyncTERM-256Color"), "syncterm-256color");
  // The four signs are the ASCII neighbours of A, Z, a and z, which a range check wrong by one
  // would change.
  EXPECT_EQ(Lower("UTF-8 @[`{"), "utf-8 @[`{");
  // 0xC9 is a capital E with an acute accent in Latin-1, which a locale's own lower-casing could
  // turn into 0xE9.
  EXPECT_EQ(Lower("\xC9T\xC9"), "\xC9t\xC9");
  EXPECT_EQ(Lower(""), "");
}

TEST(CharsetTierTest, Cp437GlyphsAreTheBytesButControlsTerminalsActOn) {
  struct Case {
    uint8_t byte;
    std::string bytes;
    // Tells the writer to place the next cell by an absolute move, as the CP437 screen writer test
    // expects.
    bool may_not_advance;
  };
  // A byte goes out as it is, or as it is but marked because a terminal may swallow it, or, for
  // controls that would ring, move the cursor or open a sequence, as a printable ASCII substitute.
  // The substitute does advance, so it is not marked. Byte 0 becomes a blank.
  const Case cases[] = {
      {0xB0, "\xB0", false},  // light shade
      {0xC9, "\xC9", false},  // double frame
      {0xCD, "\xCD", false},
      {0xBA, "\xBA", false},
      {0x82, "\x82", false},  // é
      {0xFF, "\xFF", false},
      {'A', "A", false},
      {0x01, "\x01", true},  // the PC's face, where the terminal shows it
      {0x10, "\x10", true},
      {0x7F, "\x7F", true},
      {0x00, " ", false},
      // Bell, backspace, line feed, form feed, Esc, answerback, flow control.
      {0x07, ".", false},
      {0x08, "#", false},
      {0x0A, "#", false},
      {0x0C, "*", false},
      {0x1B, "<", false},
      {0x05, "*", false},
      {0x13, "!", false},
  };
  GlyphTable glyphs = Cp437Glyphs();
  for (const Case& c : cases) {
    EXPECT_EQ(glyphs[c.byte].bytes, c.bytes) << int(c.byte);
    EXPECT_EQ(glyphs[c.byte].may_not_advance, c.may_not_advance) << int(c.byte);
    // The frames are bytes of CP437 itself, so no switch to a line-drawing set is wanted around
    // them.
    EXPECT_FALSE(glyphs[c.byte].line_drawing) << int(c.byte);
  }
}

TEST(CharsetTierTest, TypedCp437BytesAreTheirOwnCharacters) {
  std::array<char32_t, 128> typed = Cp437TypedBytes();
  // No key sequences, but a table for the 128 bytes from 0x80 up. Without it a byte such as 0xC9
  // could be held as the start of a UTF-8 character, as 0xc3 is in KeyDecoderWaitTest.
  KeyDecoder decoder({}, &typed);
  std::vector<KeyStroke> keys;
  decoder.Feed("\x82\xB0\xC9\xE1\xFFx", keys);
  // Ends any wait, so that a byte still held back would show up in keys and be compared too.
  decoder.Timeout(keys);
  // The character in CP437 first, then the PC's extended key code, which is 0 for a character key.
  std::vector<KeyStroke> expected = {{0x82, 0}, {0xB0, 0}, {0xC9, 0},
                                     {0xE1, 0}, {0xFF, 0}, {'x', 0}};
  EXPECT_EQ(keys, expected);
}

TEST(AnsiBbsTerminalTest, OnlyTheBbsClientsNamesGetIt) {
  // Case does not matter, and syncterm may carry a suffix such as -256color.
  for (const char* name : {"syncterm", "SyncTERM", "syncterm-256color", "ansi-bbs", "ANSI-BBS"})
    EXPECT_NE(BuiltInTerminalFor(name), nullptr) << name;
  // Plain ansi gets CP437 from ChooseCharsetTier but no built-in description, and ansi-bbsx shows
  // that beginning alike is not enough.
  for (const char* name : {"", "ansi", "xterm", "bbs", "ansi-bbsx", "dumb"})
    EXPECT_EQ(BuiltInTerminalFor(name), nullptr) << name;
}

TEST(AnsiBbsTerminalTest, DescriptionFormatsAndDecodesAsTerminfo) {
  const BuiltInTerminal& bbs = *BuiltInTerminalFor("syncterm");
  EXPECT_EQ(bbs.Number("colors"), 8);
  EXPECT_TRUE(bbs.auto_margins);
  // No alternate screen, no line drawing, no repeat: such clients have none.
  for (const char* absent : {"smcup", "rmcup", "acsc", "smacs", "rep", "hpa", "csr"})
    EXPECT_EQ(bbs.String(absent), nullptr) << absent;
  // The strings are terminfo's syntax, formatted by curses as any other entry's.
  EXPECT_STREQ(tiparm(bbs.String("cup"), 4, 9), "\x1b[5;10H");
  // cup counts from zero and adds one, so 4 and 9 above became 5 and 10; setab and cuf use their
  // number as given.
  EXPECT_STREQ(tiparm(bbs.String("setab"), 4), "\x1b[44m");
  EXPECT_STREQ(tiparm(bbs.String("cuf"), 12), "\x1b[12C");
  std::vector<KeySequence> keys;
  // String gives null for a capability the description lacks, and that key is then left out of the
  // decoder's list.
  for (const KeyCapability& cap : kKeyCapabilities)
    if (const char* value = bbs.String(cap.name)) keys.push_back({value, cap.key});
  KeyDecoder decoder(keys);
  struct Case {
    std::string bytes;
    KeyStroke key;
  };
  // A stroke with character 0 carries the PC's extended code: 72 is the up arrow, 71 Home, 59 F1,
  // 134 F12.
  const Case cases[] = {
      {"\x1b[A", {0, 72}}, {"\x1b[H", {0, 71}},   {"\x1b[K", {0, 79}},    {"\x1b[V", {0, 73}},
      {"\x1b[U", {0, 81}}, {"\x1b[@", {0, 82}},   {"\x1bOP", {0, 59}},    {"\x1bOt", {0, 63}},
      {"\x1b[Z", {0, 15}}, {"\x1b[21~", {0, 68}}, {"\x1b[24~", {0, 134}},
  };
  for (const Case& c : cases) {
    std::vector<KeyStroke> got;
    decoder.Feed(c.bytes, got);
    decoder.Timeout(got);
    // The leading Esc is left out of the message, so that a failure does not send a live sequence
    // to the terminal showing it.
    EXPECT_EQ(got, std::vector<KeyStroke>{c.key}) << c.bytes.substr(1);
  }
}

// Every capability of the shipped description, compiled by tic, is the built-in
// one's, and the built-in one has no other: the programs and their children see
// the same terminal.
TEST(AnsiBbsTerminalTest, BuiltInIsTheShippedDescription) {
  const BuiltInTerminal& bbs = *BuiltInTerminalFor("ansi-bbs");
  // curses looks in the directory TERMINFO names before the system's own database, so an installed
  // entry of the same name is not the one compared.
  ASSERT_EQ(setenv("TERMINFO", PELMORIX_TERMINFO_DIR, 1), 0);
  for (const char* type : {"ansi-bbs", "syncterm"}) {
    int status = 0;
    // Makes the loaded entry the current one, from which the tigetstr, tigetnum and tigetflag
    // calls below read.
    ASSERT_EQ(setupterm(type, STDOUT_FILENO, &status), OK) << type;
    std::size_t strings = 0;
    for (int i = 0; strnames[i] != nullptr; ++i) {
      char* value = tigetstr(strnames[i]);
      // tigetstr says no in two ways: null for an absent string, and the pointer -1 for a name
      // that is no string capability. Neither may reach std::string, which would read through it.
      bool present = value != nullptr && value != reinterpret_cast<char*>(-1);
      const char* built_in = bbs.String(strnames[i]);
      EXPECT_EQ(present ? std::string(value) : "(none)", built_in ? built_in : "(none)")
          << type << " " << strnames[i];
      strings += present ? 1 : 0;
    }
    // The loop asks only for names curses knows. Equal counts show that the built-in list holds
    // nothing besides, such as a misspelt name that would never be asked for.
    EXPECT_EQ(strings, bbs.strings.size()) << type;
    // tigetnum gives -1 for an absent number, so Number has to return the same for one it lacks.
    for (int i = 0; numnames[i] != nullptr; ++i)
      EXPECT_EQ(tigetnum(numnames[i]), bbs.Number(numnames[i])) << type << " " << numnames[i];
    for (int i = 0; boolnames[i] != nullptr; ++i) {
      std::string name = boolnames[i];
      // Only am and xenl have a counterpart here, so any other flag set in the compiled entry
      // fails the comparison.
      bool built_in = (name == "am" && bbs.auto_margins) || (name == "xenl" && bbs.newline_glitch);
      EXPECT_EQ(tigetflag(boolnames[i]) > 0, built_in) << type << " " << name;
    }
    // Frees this type's entry before the next one is set up.
    del_curterm(cur_term);
  }
  // The environment belongs to the whole process, so tests that run afterwards should not find the
  // shipped directory still named there.
  unsetenv("TERMINFO");
}

TEST(TerminalSettingsTest, EscDelayGivesBothWaits) {
  struct Case {
    const char* escdelay;
    int lone_ms, sequence_ms;
  };
  // The rows fit a lone wait capped at 10000 and a sequence wait of twice that, but at least 500:
  // 200 doubles to 400 and is raised to 500, while 400 gives 800. Null, empty, negative or partly
  // numeric text gives 50 and 500; 0 is a valid value.
  const Case cases[] = {
      {nullptr, 50, 500},      {"200", 200, 500}, {"400", 400, 800}, {"0", 0, 500},
      {"99999", 10000, 20000}, {"", 50, 500},     {"-5", 50, 500},   {"25ms", 50, 500},
  };
  for (const Case& c : cases) {
    EscapeWaits waits = EscapeWaitsFrom(c.escdelay);
    EXPECT_EQ(waits.lone_ms, c.lone_ms) << (c.escdelay ? c.escdelay : "(unset)");
    EXPECT_EQ(waits.sequence_ms, c.sequence_ms) << (c.escdelay ? c.escdelay : "(unset)");
  }
}

const char* RepeatName(RepeatUse use) {
  switch (use) {
    case RepeatUse::kNever:
      return "never";
    case RepeatUse::kAlways:
      return "always";
    case RepeatUse::kIfItWorks:
      return "if it works";
  }
  return "?";
}

TEST(TerminalSettingsTest, NoColorRepeatAndPalette) {
  struct Case {
    const char* no_color;
    const char* repeat;
    const char* palette;
    bool monochrome;
    const char* repeats;
    PaletteSetting palette_setting;
    // Rows that stop before this field get this type; the last four name their own.
    const char* term = "xterm-256color";
  };
  const auto pc = PaletteSetting::kPc;
  const auto own = PaletteSetting::kTerminal;
  // Any non-empty no_color makes the look monochrome, so 0 does it as well as 1. Repeat takes on,
  // 1, off and 0, the words in any case; empty or misspelt text such as offf falls back to the
  // default for the type. An unknown palette such as vga gives the PC one.
  const Case cases[] = {
      // Unset, rep is used where the terminal shows at start-up that it does it.
      {nullptr, nullptr, nullptr, false, "if it works", pc},
      {"", "on", "pc", false, "always", pc},
      {"1", "off", "terminal", true, "never", own},
      {"0", "OFF", "Terminal", true, "never", own},
      {"yes", "0", "vga", true, "never", pc},
      {nullptr, "offf", "", false, "if it works", pc},
      // ANSI.SYS had no repeat: the PC-console and ANSI-BBS types go without,
      // unless it is asked for.
      {nullptr, nullptr, nullptr, false, "never", pc, "ansi"},
      {nullptr, "", nullptr, false, "never", pc, "pcansi"},
      {nullptr, "On", nullptr, false, "always", pc, "ansi"},
      {nullptr, "1", nullptr, false, "always", pc, "ansi"},
  };
  for (const Case& c : cases) {
    TerminalSettings settings = ReadTerminalSettings(
        {.term = c.term, .no_color = c.no_color, .repeat = c.repeat, .palette = c.palette});
    std::string row = std::string(c.no_color ? c.no_color : "(unset)") + " " +
                      (c.repeat ? c.repeat : "(unset)") + " " +
                      (c.palette ? c.palette : "(unset)") + " " + c.term;
    EXPECT_EQ(settings.monochrome, c.monochrome) << row;
    EXPECT_STREQ(RepeatName(settings.repeat), c.repeats) << row;
    EXPECT_EQ(settings.palette, c.palette_setting) << row;
  }
}

TEST(TerminalSettingsTest, PcColoursWhereTheTerminalHas256OrDirectColour) {
  struct Case {
    PaletteSetting palette;
    ColourAbilities terminal;
    ColourSpace space;
    const char* row;
  };
  const auto pc = PaletteSetting::kPc;
  // Two things rule the PC colours out whatever the colour count: a palette set to terminal, and
  // colour strings that are not SGR. Direct colour wins over the cube where a terminal has both,
  // and with 16 colours or 8 the terminal's own are used.
  const Case cases[] = {
      {pc, {.colours = 256, .sgr_colours = true}, ColourSpace::kCube256, "xterm-256color"},
      {pc,
       {.colours = 1 << 24, .direct = true, .sgr_colours = true},
       ColourSpace::kDirect,
       "xterm-direct"},
      {pc,
       {.colours = 256, .direct = true, .sgr_colours = true},
       ColourSpace::kDirect,
       "256 colours and RGB"},
      {PaletteSetting::kTerminal,
       {.colours = 256, .sgr_colours = true},
       ColourSpace::kTerminal,
       "PELMORIX_PALETTE=terminal"},
      {pc, {.colours = 16, .sgr_colours = true}, ColourSpace::kTerminal, "16 colours"},
      {pc, {.colours = 8, .sgr_colours = true}, ColourSpace::kTerminal, "xterm, 8 colours"},
      {pc, {.colours = 256, .sgr_colours = false}, ColourSpace::kTerminal, "setaf not SGR"},
  };
  for (const Case& c : cases) EXPECT_EQ(ChooseColourSpace(c.palette, c.terminal), c.space) << c.row;
}

TEST(CursorReportTest, TheProbeRowsReportAmongTypedKeys) {
  struct Case {
    std::string input;
    int column;  // -1: none found
    // The input once the report is cut out, with the typed keys in their order.
    std::string left;
  };
  // A report is Esc [ row ; column R with the row asked for. A leading zero is accepted; six
  // digits, a question mark, a missing column or a missing R are not. What does not fit is passed
  // over and the search goes on, as with the row 1 form that comes before a real report.
  const Case cases[] = {
      {"\x1b[2;7R", 7, ""},
      {"\x1b[02;2R", 2, ""},
      {"ab\x1b[2;5Rc", 5, "abc"},
      // Alt-F3 in xterm has the form of a report on row 1: a key, left as typed.
      {"\x1b[1;3R\x1b[2;7R", 7, "\x1b[1;3R"},
      {"\x1b[1;3R", -1, "\x1b[1;3R"},
      {"\x1b[2;7", -1, "\x1b[2;7"},
      {"\x1b[2R", -1, "\x1b[2R"},
      {"\x1b[2;R", -1, "\x1b[2;R"},
      {"\x1b[?2;7R", -1, "\x1b[?2;7R"},
      {"\x1b[2;123456R", -1, "\x1b[2;123456R"},
      {"\x1b\x1b[2;7R", 7, "\x1b"},
      {"", -1, ""},
  };
  for (const Case& c : cases) {
    auto report = FindCursorReport(c.input, 2);
    std::string left = c.input;
    // begin and end are offsets into the input, end lying just past the R, so cutting the report
    // from ab, report, c leaves abc.
    if (report) left.erase(report->begin, report->end - report->begin);
    EXPECT_EQ(report ? report->column : -1, c.column) << testing::PrintToString(c.input);
    EXPECT_EQ(left, c.left) << testing::PrintToString(c.input);
  }
}

TEST(KeyDecoderWaitTest, SequenceBegunOnlyOnceMoreThanAnEscHasCome) {
  struct Case {
    std::string bytes;
    bool begun;
  };
  // The decoder has no key list here, so it holds these prefixes by its own rules. Esc [ and Esc O
  // can open a key's sequence, and 0xc3 a UTF-8 character. A lone Esc may be the key itself, and
  // Esc P is held without counting as begun.
  const Case cases[] = {
      {"\x1b", false},  {"\x1b[", true}, {"\x1bO", true},    {"\x1b[1;5", true},
      {"\x1bP", false}, {"\xc3", true},  {"\xe2\x95", true},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder;
    std::vector<KeyStroke> keys;
    decoder.Feed(c.bytes, keys);
    // For the one-byte inputs substr(1) starts right at the end, which is still valid and gives an
    // empty string.
    EXPECT_TRUE(decoder.Pending()) << c.bytes.substr(1);
    EXPECT_EQ(decoder.SequenceBegun(), c.begun) << c.bytes.substr(1);
  }
}

// Each word brings a trailing blank, which the expected strings of the last test keep; a look with
// nothing set reads plain.
std::string Show(const MonoLook& look) {
  std::string text;
  if (look.reverse) text += "reverse ";
  if (look.bold) text += "bold ";
  if (look.underline) text += "underline ";
  if (look.blink) text += "blink ";
  return text.empty() ? "plain" : text;
}

TEST(MonoLookTest, EveryHighlightStandsOutFromItsNeighbours) {
  struct Case {
    const char* where;
    uint8_t highlight, neighbour;
  };
  // The attributes the two programs draw, each highlight beside what surrounds it.
  const Case cases[] = {
      {"bar item on the blue bar", 0x7F, 0x1F},
      {"hot letter on the bar", 0x1E, 0x1F},
      {"hot letter of the highlighted bar item", 0x7E, 0x7F},
      {"pull-down line in its blue window", 0x2F, 0x1F},
      {"hot letter of a pull-down line", 0x2E, 0x2F},
      {"help index line", 0x2F, 0x1F},
      {"notepad menu line", 0x2F, 0x1F},
      {"notepad note list line", 0x2F, 0x1F},
      {"quit question on the pattern", 0x70, 0x0F},
      {"status line under the pattern", 0x74, 0x0F},
      {"notepad menu window on its grey pattern", 0x1F, 0x7F},
      {"item editor question on its blue window", 0x3A, 0x1F},
  };
  for (const Case& c : cases)
    EXPECT_NE(Show(MonoLookOf(c.highlight)), Show(MonoLookOf(c.neighbour))) << c.where;
}

TEST(MonoLookTest, LightBackgroundsReverseBrightBoldYellowUnderlined) {
  struct Case {
    uint8_t attr;
    const char* look;
  };
  // Backgrounds with the green bit, 2, 3, 6 and 7, give reverse; 0, 1, 4 and 5 do not. Bright
  // foregrounds give bold, and yellow, 14, an underline as well. 0x9C is the blink bit, background
  // 1 and bright foreground 12, so bold and blink without reverse.
  const Case cases[] = {
      {0x07, "plain"},    {0x0F, "bold "},           {0x1F, "bold "},         {0x47, "plain"},
      {0x5F, "bold "},    {0x70, "reverse "},        {0x2F, "reverse bold "}, {0x30, "reverse "},
      {0x60, "reverse "}, {0x1E, "bold underline "}, {0x9C, "bold blink "},
  };
  for (const Case& c : cases) EXPECT_EQ(Show(MonoLookOf(c.attr)), c.look) << int(c.attr);
}

}  // namespace
}  // namespace pelmorix
