/*
 * Checks the exact bytes a ScreenWriter appends to a string for a page of 80 by 25 cells. The
 * codes and the glyph table go into the writer's constructor, and a test alters some of them to
 * stand for another kind of terminal. The writer carries state from one Update to the next, namely
 * the cells, colours and cursor position it takes the terminal to have, so the bytes expected for
 * a change hold only after a full paint of the base page. BytesFor does that paint and returns
 * just the bytes of the change after it.
 */
#include "platform/terminal/screen_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/charset_tier.h"

namespace pelmorix {
namespace {

// The strings of xterm-256color's terminfo entry, written out so that the expected
// bytes do not depend on the terminfo database installed.
TerminalCodes XtermCodes() {
  TerminalCodes codes;
  // Row and column come in counted from zero and go out counted from one: row 2, column 4 gives
  // ESC[3;5H. The page and cursor types below count from one.
  codes.cursor_to = [](int row, int column) {
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
  };
  codes.column_to = [](int column) { return "\x1b[" + std::to_string(column + 1) + "G"; };
  codes.forward = [](int count) { return "\x1b[" + std::to_string(count) + "C"; };
  codes.repeat = [](int count) { return "\x1b[" + std::to_string(count) + "b"; };
  // Colours are in ANSI order, 0 to 15. The bright ones use the 90 range: 11 leaves 3 after taking
  // off 8, so ESC[93m.
  codes.foreground = [](int colour) {
    return colour < 8 ? "\x1b[3" + std::to_string(colour) + "m"
                      : "\x1b[9" + std::to_string(colour - 8) + "m";
  };
  codes.background = [](int colour) { return "\x1b[4" + std::to_string(colour) + "m"; };
  codes.forward_one = "\x1b[C";
  codes.clear = "\x1b[H\x1b[2J";
  codes.plain = "\x1b(B\x1b[m";
  codes.bold = "\x1b[1m";
  codes.blink = "\x1b[5m";
  codes.reverse = "\x1b[7m";
  codes.hide_cursor = "\x1b[?25l";
  codes.show_cursor = "\x1b[?25h";
  codes.line_drawing_on = "\x1b(0";
  codes.line_drawing_off = "\x1b(B";
  codes.auto_margins = true;
  codes.newline_glitch = true;
  codes.colours = 16;
  return codes;
}

// Light grey on black, with "File" in black on light grey at the top left.
VideoPage BasePage() {
  VideoPage page;
  page.Fill(' ', 0x07);
  // Column comes before row and both count from one, so the word fills columns 2 to 5 of row 1.
  // The blank left in column 1 makes the colours change at the second cell.
  for (int i = 0; i < 4; ++i) page.Put(2 + i, 1, static_cast<uint8_t>("File"[i]), 0x70);
  return page;
}

struct Put {
  int column, row;
  uint8_t ch, attr;
};

// Column, row, visible. While the cursor is hidden the position is not used: the parking test
// expects row 25, column 80, not row 1.
constexpr CursorState kHidden{1, 1, false};

// Paints the base page, then gives the bytes for the page with the changes.
std::string BytesFor(ScreenWriter& writer, const std::vector<Put>& changes,
                     CursorState cursor = kHidden) {
  std::string out;
  VideoPage page = BasePage();
  writer.Update(page, kHidden, out);
  for (const Put& put : changes) page.Put(put.column, put.row, put.ch, put.attr);
  // Drops the bytes of the first paint. The writer still remembers that page, so the second Update
  // gives only the difference. The paint ends in light grey on black, which is why changes in 0x07
  // need no colour sequence.
  out.clear();
  writer.Update(page, cursor, out);
  return out;
}

// Attribute 0x1E is PC yellow, 14, on blue, 1, sent in ANSI order as 93 and 44. XtermCodes sets no
// string that ends blink alone, so ending it takes a 0, which also loses the colours and makes
// 37;40 follow.
TEST(ScreenWriterTest, EachPageChangeGivesItsShortestBytes) {
  struct Case {
    const char* name;
    std::vector<Put> changes;
    CursorState cursor;
    std::string bytes;
  };
  // Length decides between moving and rewriting: the blank at column 6 is one byte where ESC[7G is
  // four. Six dashes become one dash and the four bytes of ESC[5b, five in place of six. The
  // multibyte glyph is written out even though a repeat would be shorter, 7 bytes against 9.
  const Case cases[] = {
      {"nothing changed", {}, kHidden, ""},
      {"one cell, same colours", {{5, 3, 'x', 0x07}}, kHidden, "\x1b[3;5Hx"},
      {"foreground only", {{5, 3, 'x', 0x0F}}, kHidden, "\x1b[3;5H\x1b[97mx"},
      {"both colours in one sequence", {{5, 3, 'x', 0x1E}}, kHidden, "\x1b[3;5H\x1b[93;44mx"},
      {"an unchanged cell between runs written again",
       {{5, 3, 'x', 0x07}, {7, 3, 'y', 0x07}},
       kHidden,
       "\x1b[3;5Hx y"},
      {"cells between in another colour skipped by a column move",
       {{1, 1, 'x', 0x07}, {6, 1, 'y', 0x07}},
       kHidden,
       "\x1b[1;1Hx\x1b[6Gy"},
      {"a long gap skipped",
       {{5, 3, 'x', 0x07}, {16, 3, 'y', 0x07}},
       kHidden,
       "\x1b[3;5Hx\x1b[16Gy"},
      {"a run on the next row",
       {{5, 3, 'x', 0x07}, {5, 4, 'y', 0x07}},
       kHidden,
       "\x1b[3;5Hx\x1b[4;5Hy"},
      {"a run of one character repeated",
       {{1, 3, '-', 0x07},
        {2, 3, '-', 0x07},
        {3, 3, '-', 0x07},
        {4, 3, '-', 0x07},
        {5, 3, '-', 0x07},
        {6, 3, '-', 0x07}},
       kHidden,
       "\x1b[3;1H-\x1b[5b"},
      {"a run of a multibyte glyph written out",
       {{1, 3, 176, 0x07}, {2, 3, 176, 0x07}, {3, 3, 176, 0x07}},
       kHidden,
       "\x1b[3;1H\xe2\x96\x91\xe2\x96\x91\xe2\x96\x91"},
      {"blink on, then off again with the colours restated",
       {{5, 3, 'x', 0x87}, {6, 3, 'y', 0x07}},
       kHidden,
       "\x1b[3;5H\x1b[5mx\x1b[0;37;40my"},
      {"a frame glyph in UTF-8", {{5, 3, 0xC9, 0x07}}, kHidden, "\x1b[3;5H\xe2\x95\x94"},
      {"the cursor shown where the page has it", {}, {10, 5, true}, "\x1b[5;10H\x1b[?25h"},
      {"the cursor after the change needs no move",
       {{5, 3, 'x', 0x07}},
       {6, 3, true},
       "\x1b[3;5Hx\x1b[?25h"},
      {"the bottom right cell, which cannot scroll here",
       {{80, 25, 'x', 0x07}},
       kHidden,
       "\x1b[25;80Hx"},
  };
  for (const Case& c : cases) {
    // A new writer for each row, since the cursor position and colours left by one case would
    // otherwise carry over into the next.
    ScreenWriter writer(XtermCodes(), Utf8Glyphs());
    EXPECT_EQ(BytesFor(writer, c.changes, c.cursor), c.bytes) << c.name;
  }
}

// Takes one writer through a first paint, the hand-over to a child, Forget, and a paint that must
// equal the first byte for byte. Row 1 adds up to 80 cells: one blank, four letters, then a blank
// with 74 repeats.
TEST(ScreenWriterTest, TheWholePageOnceAtFirstAndAfterAChild) {
  // Cleared in plain colours, then each row once: "File" in its colours and the
  // blanks as one blank repeated.
  std::string first_paint =
      "\x1b[?25l\x1b(B\x1b[m\x1b[H\x1b[2J\x1b[37;40m \x1b[30;47mFile\x1b[37;40m \x1b[74b";
  // A blank and 79 repeats fill the 80 columns. No colour sequence is needed, for row 1 ends in
  // the same light grey on black.
  for (int row = 2; row <= 25; ++row) first_paint += "\x1b[" + std::to_string(row) + ";1H \x1b[79b";
  ScreenWriter writer(XtermCodes(), Utf8Glyphs());
  std::string out;
  writer.Update(BasePage(), kHidden, out);
  EXPECT_EQ(out, first_paint);

  out.clear();
  writer.HandOver(out);
  EXPECT_EQ(out, "\x1b(B\x1b[m\x1b[H\x1b[2J\x1b[?25h")
      << "the child's screen: plain, cleared, the cursor top left and shown";
  out.clear();
  // After Forget the terminal's contents count as unknown, so the same page is painted in full
  // again, hiding the cursor included. A mere difference would leave the blank screen the child
  // was given.
  writer.Forget();
  writer.Update(BasePage(), kHidden, out);
  EXPECT_EQ(out, first_paint) << "after the child";
}

TEST(ScreenWriterTest, AHiddenCursorTheTerminalCannotHideIsParkedBottomRight) {
  struct Case {
    const char* name;
    std::string hide_cursor;
    std::vector<Put> changes;
    CursorState cursor;
    std::string bytes;
  };
  // The first Update already leaves the cursor at row 25, column 80, so an unchanged page gives no
  // bytes. Writing x in column 5 takes the cursor away, and it has to be moved back.
  const Case cases[] = {
      {"parked after a change", "", {{5, 3, 'x', 0x07}}, kHidden, "\x1b[3;5Hx\x1b[25;80H"},
      {"parked already: nothing", "", {}, kHidden, ""},
      {"a visible cursor stands where the page has it",
       "",
       {{5, 3, 'x', 0x07}},
       {6, 3, true},
       "\x1b[3;5Hx\x1b[?25h"},
      {"hidden by the terminal: left where writing stopped",
       "\x1b[?25l",
       {{5, 3, 'x', 0x07}},
       kHidden,
       "\x1b[3;5Hx"},
  };
  for (const Case& c : cases) {
    TerminalCodes codes = XtermCodes();
    // Empty means the terminal has no such string. show_cursor stays set, so the visible case
    // still ends in ESC[?25h.
    codes.hide_cursor = c.hide_cursor;
    ScreenWriter writer(codes, Utf8Glyphs());
    EXPECT_EQ(BytesFor(writer, c.changes, c.cursor), c.bytes) << c.name;
  }
}

TEST(ScreenWriterTest, EightColoursShowBrightAsBold) {
  TerminalCodes codes = XtermCodes();
  // With 8 colours the bright white of 0x0F is colour 7 with bold. Colour 7 on 0 is already in
  // force after the paint, so ESC[1m alone goes out.
  codes.colours = 8;
  ScreenWriter writer(codes, Utf8Glyphs());
  EXPECT_EQ(BytesFor(writer, {{5, 3, 'x', 0x0F}}), "\x1b[3;5H\x1b[1mx");
  std::string out;
  // Holds the same x, so only columns 6 and 7 differ from what was last sent, and the cursor
  // already stands at column 6. 0x1B keeps bold and changes the colours to 36 and 44; 0x03 has no
  // bold, which takes a 0 and both colours again.
  VideoPage page = BasePage();
  page.Put(5, 3, 'x', 0x0F);
  page.Put(6, 3, 'y', 0x1B);
  page.Put(7, 3, 'z', 0x03);
  writer.Update(page, kHidden, out);
  EXPECT_EQ(out, "\x1b[36;44my\x1b[0;36;40mz") << "bold goes off with a reset";
}

TEST(ScreenWriterTest, PcColoursJoinedInOneSgrAsTheTerminalColoursAre) {
  struct Case {
    ColourSpace space;
    const char* bytes;
  };
  const Case cases[] = {
      {ColourSpace::kCube256, "\x1b[3;5H\x1b[38;5;227;48;5;19mx\x1b[5;38;5;248;48;5;16my"},
      {ColourSpace::kDirect,
       "\x1b[3;5H\x1b[38;2;255;255;85;48;2;0;0;170mx\x1b[5;38;2;170;170;170;48;2;0;0;0my"},
  };
  for (const Case& c : cases) {
    TerminalCodes codes = XtermCodes();
    // The strings now come from PcColourSgr, yet foreground, background and blink must still join
    // in one sequence. In the cube ANSI 11 on 4 is 227 on 19, and blink, 5, goes before the
    // colours.
    codes.foreground = [space = c.space](int colour) { return PcColourSgr(colour, false, space); };
    codes.background = [space = c.space](int colour) { return PcColourSgr(colour, true, space); };
    ScreenWriter writer(codes, Utf8Glyphs());
    EXPECT_EQ(BytesFor(writer, {{5, 3, 'x', 0x1E}, {6, 3, 'y', 0x87}}), c.bytes)
        << static_cast<int>(c.space);
  }
}

TEST(ScreenWriterTest, StringsThatAreNotSgrAreSentAsTheyAre) {
  TerminalCodes codes = XtermCodes();
  // These strings have no SGR parameters to join, so each goes out whole. Ending blink then takes
  // the full plain string in place of a 0, and both colours are sent again after it.
  codes.foreground = [](int colour) { return "<F" + std::to_string(colour) + ">"; };
  codes.background = [](int colour) { return "<B" + std::to_string(colour) + ">"; };
  ScreenWriter writer(codes, Utf8Glyphs());
  EXPECT_EQ(BytesFor(writer, {{5, 3, 'x', 0x1E}, {6, 3, 'y', 0x87}, {7, 3, 'z', 0x07}}),
            "\x1b[3;5H<F11><B4>x\x1b[5m<F7><B0>y\x1b(B\x1b[m<F7><B0>z");
}

TEST(ScreenWriterTest, TheBottomRightCellNeverScrolls) {
  // Auto-margins without the newline glitch: writing the last cell would scroll.
  struct Case {
    const char* name;
    std::string margins_off, margins_on, insert_one;
    std::string bytes;
  };
  // In the second way x is written at column 79, the cursor returns there, and inserting one cell
  // pushes x to column 80; the blank at the end restores column 79. With no string for either way
  // the cell is given up, for a scroll would shift the whole page.
  const Case cases[] = {
      {"wrapping switched off", "\x1b[?7l", "\x1b[?7h", "", "\x1b[25;80H\x1b[?7lx\x1b[?7h"},
      {"written beside and pushed into place", "", "", "\x1b[@", "\x1b[25;79Hx\x1b[25;79H\x1b[@ "},
      {"no way: left as it is", "", "", "", ""},
  };
  for (const Case& c : cases) {
    TerminalCodes codes = XtermCodes();
    codes.newline_glitch = false;
    codes.margins_off = c.margins_off;
    codes.margins_on = c.margins_on;
    codes.insert_one = c.insert_one;
    ScreenWriter writer(codes, Utf8Glyphs());
    EXPECT_EQ(BytesFor(writer, {{80, 25, 'x', 0x07}}), c.bytes) << c.name;
  }
}

TEST(ScreenWriterTest, LineDrawingSetSwitchedOnlyWhereItChanges) {
  GlyphTable glyphs = Utf8Glyphs();
  // The horizontal line becomes the letter q, marked as belonging to the line-drawing set. Two
  // cells go out as qq, since a repeat sequence would be longer, and the set is switched back only
  // before A, not between the two.
  glyphs[196] = {"q", true};
  ScreenWriter writer(XtermCodes(), glyphs);
  EXPECT_EQ(BytesFor(writer, {{1, 3, 196, 0x07}, {2, 3, 196, 0x07}, {3, 3, 'A', 0x07}}),
            "\x1b[3;1H\x1b(0qq\x1b(BA");
}

TEST(ScreenWriterTest, Cp437BytesAndControlGlyphsPlacedAgainAfterThem) {
  // Of the bytes below, this table marks only 0x01 as one that may not advance, so 0xB0 and 0xC9
  // follow one another without a move. After each 0x01 the writer no longer relies on its column,
  // hence ESC[3;5H and ESC[3;6H.
  ScreenWriter writer(XtermCodes(), Cp437Glyphs());
  // A terminal that ignores a control byte does not advance: the next cell is
  // reached by an absolute move, and no run of them is repeated.
  EXPECT_EQ(BytesFor(writer, {{1, 3, 0xB0, 0x07},
                              {2, 3, 0xB0, 0x07},
                              {3, 3, 0xC9, 0x07},
                              {4, 3, 0x01, 0x07},
                              {5, 3, 0x01, 0x07},
                              {6, 3, 'A', 0x07}}),
            "\x1b[3;1H\xB0\xB0\xC9\x01\x1b[3;5H\x01\x1b[3;6HA");
}

TEST(ScreenWriterTest, WithoutColoursHighlightsInReverseAndHotLettersUnderlined) {
  TerminalCodes codes = XtermCodes();
  // With no colours only reverse, bold and underline remain, and no colour sequence goes out.
  // Attributes are added where that is enough: bold gains 7;4 for the third cell. Dropping one
  // takes a 0 and those that stay, as in 0;1;7 where the underline ends.
  codes.colours = 0;
  codes.underline = "\x1b[4m";
  ScreenWriter writer(codes, Utf8Glyphs());
  // A blue bar item, its yellow hot letter, then the highlighted grey item.
  EXPECT_EQ(BytesFor(writer, {{1, 3, 'W', 0x1E},
                              {2, 3, 'c', 0x1F},
                              {3, 3, 'U', 0x7E},
                              {4, 3, 's', 0x7F},
                              {5, 3, 'x', 0x07}}),
            "\x1b[3;1H\x1b[1;4mW\x1b[0;1mc\x1b[7;4mU\x1b[0;1;7ms\x1b[0mx");
}

}  // namespace
}  // namespace pelmorix
