/*
 * Checks the windows of the screen toolkit by comparing the page's characters and attributes with
 * drawn pictures. Opening a window saves the screen, area, attribute and cursor, then draws the
 * frame and text and makes the window's inside the current area; closing puts the saved state
 * back, last opened first. The saved screens live on a stack heap, so several tests also check
 * that it is empty again or what happens when it is full. The rest covers the text helpers that
 * windows and menus build on.
 */
#include <gtest/gtest.h>

#include "screen/scoped_window.h"
#include "tests/screen/toolkit_fixture.h"
#include "tests/support/exit_code_of.h"

namespace pelmorix {
namespace {

using WindowTest = ToolkitFixture;
using Lines = std::vector<std::string>;

TEST_F(WindowTest, OpeningDrawsTheFrameOutsideTheAreaAndTheMarkedText) {
  // Gives the screen an attribute of its own, 0x03, which the window must keep as SavedAttr for
  // its closing.
  screen.SetForeground(3);
  toolkit.OpenWindow({.area = {5, 3, 12, 5},
                      .frame_style = 1,
                      .foreground = 15,
                      .mark_foreground = 14,
                      .background = 1,
                      .bar_background = 2,
                      .frame_foreground = 10,
                      .frame_background = 4,
                      .text = " {M}ake| Ne{x}t"});
  // The area spans columns 5 to 12 and rows 3 to 5. The frame lies one cell outside it, hence the
  // grid from 4, 2 to 13, 6.
  EXPECT_EQ(TextGrid(page, 4, 2, 13, 6), (Lines{
                                             "┌────────┐",
                                             "│ Make   │",
                                             "│ Next   │",
                                             "│        │",
                                             "└────────┘",
                                         }));
  // f frame, light green on red; w white on blue inside; y the marked letters.
  const AttrLegend legend = {{0x4A, 'f'}, {0x1F, 'w'}, {0x1E, 'y'}};
  EXPECT_EQ(AttrMap(page, 4, 2, 13, 6, legend), (Lines{
                                                    "ffffffffff",
                                                    "fwywwwwwwf",
                                                    "fwwwywwwwf",
                                                    "fwwwwwwwwf",
                                                    "ffffffffff",
                                                }));
  EXPECT_EQ(screen.Area(), (TextArea{5, 3, 12, 5}));
  const TextWindow& window = *toolkit.Windows().Top();
  // Choices count from 0, so two lines of text give 1.
  EXPECT_EQ(window.LastChoice, 1);
  EXPECT_EQ(window.SavedAttr, 0x03);
}

TEST_F(WindowTest, FrameStyleIsClampedToNoneSingleOrDouble) {
  struct Row {
    int16_t style, stored;
    const char* top_left;
  } rows[] = {{5, 2, "╔"}, {2, 2, "╔"}, {1, 1, "┌"}, {0, 0, " "}, {-1, 0, " "}};
  for (const Row& row : rows) {
    toolkit.OpenWindow({.area = {10, 10, 20, 12},
                        .frame_style = row.style,
                        .foreground = 7,
                        .mark_foreground = 7,
                        .frame_foreground = 7});
    EXPECT_EQ(toolkit.Windows().Top()->FrameStyle, row.stored) << "style " << row.style;
    // The corner sits at 9, 9, one cell up and left of the area. Style 0 leaves the blank page
    // showing there, which holds because each round closes its window again.
    EXPECT_EQ(RowText(page, 9, 9, 9), row.top_left) << "style " << row.style;
    toolkit.CloseWindow();
  }
}

TEST_F(WindowTest, ClosingPutsBackTheWholeScreenAreaAttributeAndCursor) {
  screen.WriteText("background");
  screen.SetArea(3, 3, 40, 20);
  screen.SetForeground(0x1E);  // blink on
  screen.SetBackground(2);
  screen.MoveCursor(4, 6);
  // A copy of the whole page, taken after the last change before opening, so that any cell not
  // restored shows up in the comparison.
  const VideoPage before_a = page;
  toolkit.OpenWindow({.area = {10, 5, 30, 10},
                      .frame_style = 2,
                      .foreground = 15,
                      .mark_foreground = 14,
                      .background = 1,
                      .bar_background = 2,
                      .frame_foreground = 10,
                      .frame_background = 1,
                      .text = "A"});
  // Moves the cursor away from where writing "A" left it, so closing B must bring back the
  // position at B's opening.
  screen.MoveCursor(3, 2);
  const VideoPage before_b = page;
  toolkit.OpenWindow({.area = {20, 8, 50, 12},
                      .frame_style = 1,
                      .foreground = 15,
                      .mark_foreground = 14,
                      .background = 4,
                      .bar_background = 2,
                      .frame_foreground = 10,
                      .frame_background = 1,
                      .text = "B"});
  // Drawing outside B, even on the bar row of the whole screen, is undone by closing B.
  screen.SetArea(1, 1, 80, 25);
  screen.WriteText("scribble");
  toolkit.CloseWindow();
  EXPECT_EQ(page, before_b);
  EXPECT_EQ(screen.Area(), (TextArea{10, 5, 30, 10}));
  EXPECT_EQ(screen.CursorColumn(), 3);
  EXPECT_EQ(screen.CursorRow(), 2);
  EXPECT_EQ(screen.CurrentAttr(), 0x1F);

  toolkit.CloseWindow();
  EXPECT_EQ(page, before_a);
  EXPECT_EQ(screen.Area(), (TextArea{3, 3, 40, 20}));
  // Foreground 0x1E is blink with colour 14, and the background is 2: 0x80 + 0x20 + 0x0E = 0xAE.
  EXPECT_EQ(screen.CurrentAttr(), 0xAE);
  EXPECT_EQ(screen.CursorColumn(), 4);
  EXPECT_EQ(screen.CursorRow(), 6);
  EXPECT_EQ(toolkit.Windows().Top(), nullptr);
  // Each open window holds a screen copy on the heap, so with both closed nothing may remain.
  EXPECT_EQ(heap.Used(), 0u);

  // Closing with no window open changes nothing.
  toolkit.CloseWindow();
  EXPECT_EQ(page, before_a);
  EXPECT_EQ(toolkit.Windows().Count, 0);
  EXPECT_EQ(screen.CursorColumn(), 4);
}

TEST_F(WindowTest, AnEleventhWindowIsIgnored) {
  for (int k = 0; k < 10; ++k)
    toolkit.OpenWindow({.area = {2 + k, 2 + k, 30 + k, 10 + k},
                        .frame_style = 1,
                        .foreground = 7,
                        .mark_foreground = 7,
                        .background = static_cast<int16_t>(k % 8),
                        .frame_foreground = 7,
                        .text = "w"});
  // Taken with ten windows open. The eleventh must change neither the page nor the area, and it
  // must not count as open, or the ten closes below would not get back to the blank page.
  const VideoPage before = page;
  const TextArea area = screen.Area();
  toolkit.OpenWindow({.area = {40, 2, 70, 5},
                      .frame_style = 2,
                      .foreground = 15,
                      .mark_foreground = 14,
                      .background = 4,
                      .bar_background = 2,
                      .frame_foreground = 10,
                      .frame_background = 4,
                      .text = "eleventh"});
  EXPECT_EQ(toolkit.Windows().Count, 10);
  EXPECT_EQ(page, before);
  EXPECT_EQ(screen.Area(), area);
  for (int k = 0; k < 10; ++k) toolkit.CloseWindow();
  EXPECT_EQ(page, VideoPage());
  EXPECT_EQ(heap.Used(), 0u);
}

TEST_F(WindowTest, AFullHeapStopsTheProgramWithRunTimeError203) {
  // Sixteen bytes short of one page, so the screen copy that opening needs cannot fit. The buffer
  // is declared before the heap that works in it and so outlives it.
  std::vector<std::byte> small(VideoPage::kPageSize - 16);
  StackHeap small_heap(small.data(), small.size());
  Toolkit small_toolkit(screen, small_heap, runtime);
  EXPECT_EQ(ExitCodeOf([&] {
              small_toolkit.OpenWindow({.area = {10, 10, 20, 12},
                                        .frame_style = 1,
                                        .foreground = 7,
                                        .mark_foreground = 7,
                                        .frame_foreground = 7});
            }),
            203)
      << "the window opened without its screen copy";
  EXPECT_TRUE(runtime.EndedByRunError());
  EXPECT_EQ(small_toolkit.Windows().Count, 0);
  // The message starts at the screen's first cell, not at the window's 10, 10: the stop comes
  // before the window has become the current area.
  EXPECT_EQ(RowText(page, 1, 1, 14), "Runtime error ");
}

TEST_F(WindowTest, AScopedWindowClosesOnReturnButNotOnceTheProgramEnds) {
  const VideoPage before = page;
  {
    ScopedWindow window(toolkit, {.area = {10, 10, 20, 12}, .frame_style = 1, .text = "w"});
    EXPECT_EQ(toolkit.Windows().Count, 1);
  }
  EXPECT_EQ(toolkit.Windows().Count, 0);
  EXPECT_EQ(page, before);

  // Closing early leaves nothing for the end of the scope.
  {
    ScopedWindow outer(toolkit, {.area = {2, 2, 30, 8}, .frame_style = 2});
    ScopedWindow inner(toolkit, {.area = {10, 10, 20, 12}, .frame_style = 1});
    // After this the end of the scope must close outer alone. If inner closed a second time it
    // would take down outer's window, as closing acts on the top one.
    inner.Close();
    EXPECT_EQ(toolkit.Windows().Count, 1);
  }
  EXPECT_EQ(toolkit.Windows().Count, 0);

  // A run-time stop inside the scope keeps the window and the stop's line on it.
  EXPECT_EQ(ExitCodeOf([&] {
              // The scope is left by the stop itself, and the window must stay: the count is 1
              // afterwards, and the message stands in the window's first row.
              ScopedWindow window(toolkit, {.area = {10, 10, 40, 12}, .frame_style = 1});
              runtime.RunError(DosError::kHeapOverflow, "here");
            }),
            static_cast<int>(DosError::kHeapOverflow));
  EXPECT_EQ(toolkit.Windows().Count, 1);
  EXPECT_EQ(RowText(page, 10, 10, 23), "Runtime error ");
}

// A single opening parenthesis anywhere switches the rule: the letters are then the characters
// after each parenthesis, in upper case, and line starts no longer count, so "no parens|b(z" gives
// just Z.
TEST(HotLetters, DerivedFromParenthesesElseFromLineStarts) {
  struct Row {
    // Without parentheses the very first character is taken as it is, and the search for bars
    // starts behind it: "|a|b" gives the bar itself and then B. After a later bar, blanks are
    // skipped and the character found is put in upper case; a line of blanks adds nothing. Braces
    // are ordinary characters here.
    std::string text, letters;
  } rows[] = {
      {"x|y", "xY"},
      {" {M}enu| {N}ext", " {"},
      {"(Y)es|(N)o", "YN"},
      {"no parens|b(z", "Z"},
      {"ends with (", ""},
      {"a|   ", "a"},
      {"a|  b|c", "aBC"},
      {"|a|b", "|B"},
      {"", ""},
      {"(a(b(c(d(e(f(g(h(i(j(k(l(m(n(o(p(q(r(s(t(u(v", "ABCDEFGHIJKLMNOPQRST"},
  };
  // The last row offers 22 letters, a to v, and keeps the first 20.
  for (const Row& row : rows)
    EXPECT_EQ(WindowHotLetters(row.text).Str(), row.letters) << "text: " << row.text;
}

TEST_F(WindowTest, WriteMarkedWritesLinesAndMarksButNeverTheMarks) {
  toolkit.OpenWindow({.area = {10, 10, 20, 11},
                      .foreground = 7,
                      .mark_foreground = 12,
                      .background = 1,
                      .frame_foreground = 7});
  // The text starts at column 3, but the bar leads to column 1 of the next row. Braces vanish and
  // mark what they enclose, while parentheses are written out.
  toolkit.WriteMarked(3, 1, "a{b}(c)|d");
  EXPECT_EQ(TextGrid(page, 10, 10, 20, 11), (Lines{"  ab(c)    ", "d          "}));
  // g light grey on blue, r the marked letter in light red.
  EXPECT_EQ(AttrMap(page, 12, 10, 14, 10, {{0x17, 'g'}, {0x1C, 'r'}})[0], "grg");
  toolkit.WriteMarked(5, 2, "");  // an empty text does not move the cursor
  EXPECT_EQ(screen.CursorColumn(), 2);
  EXPECT_EQ(screen.CursorRow(), 2);
}

TEST_F(WindowTest, WriteCenteredClearsTheRowAndCentres) {
  toolkit.OpenWindow({.area = {30, 16, 75, 20},
                      .frame_style = 2,
                      .foreground = 7,
                      .background = 4,
                      .frame_foreground = 7,
                      .frame_background = 4});
  struct Row {
    std::string text;
    int column;
  } rows[] = {
      {"Use cursor keys and enter or select by initial", 1},  // 46 in 46
      {"Press any key to continue...", 10},
      {"ab", 23},
      {std::string(50, 'w'), 1},  // longer than the area: from column 1
  };
  // The area is 46 columns wide. A text of 28 leaves 18 blanks, 9 of them in front, so it starts
  // at column 10; "ab" leaves 44 and starts at 23.
  for (const Row& row : rows) {
    screen.MoveCursor(1, 2);
    // Fills the row first, so that any cell the centring fails to clear shows as a #.
    screen.WriteText(std::string(46, '#'));
    toolkit.WriteCentered(2, row.text);
    // From the start column on, 47 - column cells are left in the row: the text of 50 is cut to
    // 46.
    std::string expected = std::string(row.column - 1, ' ') + row.text.substr(0, 47 - row.column);
    expected.resize(46, ' ');
    EXPECT_EQ(RowText(page, 17, 30, 75), expected) << row.text;
  }
  screen.MoveCursor(1, 4);
  screen.WriteText("keep");
  // An empty text does not even clear the row, so "keep" survives.
  toolkit.WriteCentered(4, "");
  EXPECT_EQ(RowText(page, 19, 30, 33), "keep");
}

TEST(FitText, CutsOrFillsToOneMoreThanTheWidth) {
  struct Row {
    // A text longer than a positive width is cut to the width; otherwise it is filled to one more,
    // so "abc" at 5 becomes six characters. A width of 0 or less cuts nothing, and no result is
    // longer than 80.
    std::string text;
    int16_t width;
    std::string fitted;
  } rows[] = {
      {"abc", 5, "abc   "},
      {"abcdefgh", 5, "abcde"},
      {"", 0, " "},
      {"abc", 3, "abc "},
      {"abc", 0, "abc"},
      {"abc", -2, "abc"},
      {"abc", 100, "abc" + std::string(77, ' ')},
      {std::string(90, 'z'), 100, std::string(80, 'z')},
      {std::string(90, 'z'), 85, std::string(80, 'z')},
  };
  for (const Row& row : rows)
    EXPECT_EQ(FitText(row.text, row.width), row.fitted) << row.text << " to " << row.width;
}

TEST_F(WindowTest, PaintRowChangesOnlyTheBackground) {
  toolkit.OpenWindow({.area = {10, 10, 14, 11},
                      .foreground = 0x1F,
                      .mark_foreground = 14,
                      .background = 1,
                      .bar_background = 2,
                      .frame_foreground = 7,
                      .text = "ab{c}|de"});
  // The 10 reaches past the area, which is five columns wide, and painting stops at its edge:
  // column 15 keeps 0x07. The foreground bits stay, blink included, so 0x9F turns into 0xAF and
  // the marked 0x1E into 0x2E.
  toolkit.PaintRow(1, 10);
  // . outside; W blinking white and Y yellow on green on the painted row; b blinking
  // white on blue on the row below.
  const AttrLegend legend = {{0x07, '.'}, {0xAF, 'W'}, {0x2E, 'Y'}, {0x9F, 'b'}};
  EXPECT_EQ(AttrMap(page, 9, 10, 15, 11, legend), (Lines{".WWYWW.", ".bbbbb."}));
  EXPECT_EQ(RowText(page, 10, 10, 14), "abc  ");
  EXPECT_EQ(screen.CursorColumn(), 5);
  EXPECT_EQ(screen.CursorRow(), 1);
}

TEST_F(WindowTest, DrawFrameSwapsReversedCorners) {
  // The corners come as right, bottom, left, top, and the last 2 is the double style. Here the
  // frame lies on the corners given, not one cell outside them.
  toolkit.DrawFrame(6, 4, 2, 2, 2);
  EXPECT_EQ(TextGrid(page, 2, 2, 6, 4), (Lines{"╔═══╗", "║   ║", "╚═══╝"}));
}

TEST_F(WindowTest, CursorSwitchesOffAndOnThroughTheShape) {
  toolkit.HideCursor();
  EXPECT_FALSE(screen.CursorVisible());
  // 0xE6 has the hiding bit 0x20 set along with the two bits above it. Showing the cursor keeps
  // the low five bits, which leaves 0x06, and does not touch the end line.
  screen.SetCursorShape(0xE6, 7);
  toolkit.ShowCursor();
  EXPECT_TRUE(screen.CursorVisible());
  EXPECT_EQ(screen.CursorStartLine(), 0x06);
  EXPECT_EQ(screen.CursorEndLine(), 7);
}

}  // namespace
}  // namespace pelmorix
