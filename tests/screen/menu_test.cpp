#include <gtest/gtest.h>

#include "platform/terminal/key_decoder.h"
#include "tests/screen/toolkit_fixture.h"

namespace pelmorix {
namespace {

using MenuTest = ToolkitFixture;
using Lines = std::vector<std::string>;

constexpr std::string_view kMainItems = "{W}c-Utils|{U}serMenu|{E}ditor|{S}ystem|{Q}uit";

// The shell's bar: white on blue, yellow hot letters, the current item on light grey.
constexpr BarMenuSetup kShellBar = {.row = 1,
                                    .start_column = 7,
                                    .foreground = 15,
                                    .hot_foreground = 14,
                                    .background = 1,
                                    .bar_background = 7,
                                    .items = kMainItems};

// A menu window: white on blue, yellow marks, in a light green single frame.
constexpr WindowSetup MenuWindow(TextArea area, std::string_view text) {
  return {.area = area,
          .frame_style = 1,
          .foreground = 15,
          .mark_foreground = 14,
          .background = 1,
          .bar_background = 2,
          .frame_foreground = 10,
          .frame_background = 1,
          .text = text};
}

// One key of a script: a character, or an extended key by its scan code.
struct Stroke {
  uint8_t ch;
  uint8_t scan = 0;
};
constexpr Stroke Ext(uint8_t scan) {
  return {0, scan};
}

TEST_F(MenuTest, KeysOfTheBarAndTheLineChooserAsTabled) {
  // Four choices with the hot letters A, B, G, B in both kinds of menu.
  struct Row {
    const char* what;
    int16_t start;
    std::vector<Stroke> keys;
    int16_t result;
  } rows[] = {
      {"Esc", 1, {{27}}, -1},
      {"Enter", 2, {{13}}, 2},
      {"F1", 2, {Ext(scan::kF1)}, 187},
      {"Up wraps from 0 to the last", 0, {Ext(scan::kUp), {13}}, 3},
      {"Left", 2, {Ext(scan::kLeft), {13}}, 1},
      {"Shift-Tab", 0, {Ext(scan::kShiftTab), {13}}, 3},
      {"Down wraps from the last to 0", 3, {Ext(scan::kDown), {13}}, 0},
      {"Right", 1, {Ext(scan::kRight), {13}}, 2},
      {"Tab", 3, {{9}, {13}}, 0},
      {"Home", 3, {Ext(scan::kHome), {13}}, 0},
      {"PgUp", 2, {Ext(scan::kPgUp), {13}}, 0},
      {"End", 0, {Ext(scan::kEnd), {13}}, 3},
      {"PgDn", 1, {Ext(scan::kPgDn), {13}}, 3},
      {"hot letter in lower case", 0, {{'g'}}, 2},
      {"the last matching hot letter wins", 0, {{'B'}}, 3},
      {"other keys go on", 0, {{'x'}, {' '}, {'1'}, Ext(scan::kDown), {13}}, 1},
      {"a negative start counts as 0", -5, {{13}}, 0},
  };
  BarMenu bar;
  toolkit.InitBarMenu(bar, {.row = 1,
                            .start_column = 1,
                            .foreground = 15,
                            .hot_foreground = 14,
                            .background = 1,
                            .bar_background = 7,
                            .items = "{A}lpha|{B}eta|{G}amma|{B}eta2"});
  toolkit.OpenWindow(MenuWindow({10, 5, 20, 8}, "(Alpha|(Beta|(Gamma|(Beta2"));
  for (const Row& row : rows) {
    for (bool on_bar : {true, false}) {
      for (const Stroke& key : row.keys)
        if (key.ch == 0)
          console.Extended(key.scan);
        else
          console.Key(key.ch);
      int16_t result = on_bar ? toolkit.RunBarMenu(bar, row.start) : toolkit.ChooseLine(row.start);
      EXPECT_EQ(result, row.result) << row.what << (on_bar ? " on the bar" : " in the window");
      EXPECT_EQ(console.KeysLeft(), 0u) << row.what;
    }
  }
}

TEST_F(MenuTest, TheShellBarIsSpacedAndDrawnAsComputed) {
  screen.SetForeground(3);
  screen.MoveCursor(30, 12);
  BarMenu bar;
  toolkit.InitBarMenu(bar, kShellBar);
  EXPECT_EQ(bar.Spacing, 14);
  EXPECT_EQ(bar.LastItem, 4);
  EXPECT_EQ(bar.HotLetters.Str(), "WUESQ");
  const int16_t columns[] = {7, 21, 35, 49, 63};
  for (int16_t i = 0; i <= 4; ++i) EXPECT_EQ(ItemColumn(bar, i), columns[i]) << "item " << i;
  EXPECT_EQ(ItemColumn(bar, 9), 63);
  EXPECT_EQ(ItemColumn(bar, -1), 7);
  EXPECT_EQ(RowText(page, 1),
            "      Wc-Utils      UserMenu      Editor        System        Quit"
            "              ");
  // w white and y yellow on blue; W white and Y yellow on the light grey highlight.
  const AttrLegend legend = {{0x1F, 'w'}, {0x1E, 'y'}, {0x7F, 'W'}, {0x7E, 'Y'}};
  EXPECT_EQ(AttrMap(page, 1, 1, 80, 1, legend)[0],
            "wwwwwwywwwwwwwwwwwwwywwwwwwwwwwwwwywwwwwwwwwwwwwywwwwwwwwwwwwwywwwwwwwwwwwwwwwww");
  // Drawing the bar leaves the cursor and the attribute as they were.
  EXPECT_EQ(screen.CursorColumn(), 30);
  EXPECT_EQ(screen.CursorRow(), 12);
  EXPECT_EQ(screen.CurrentAttr(), 0x03);

  // Highlighting item 0 recolours Wc-Utils up to the blank after it.
  toolkit.HighlightItem(bar, 0);
  EXPECT_EQ(AttrMap(page, 6, 1, 16, 1, legend)[0], "wYWWWWWWWww");
  EXPECT_EQ(screen.CursorColumn(), 30);
  toolkit.UnhighlightItem(bar, 0);
  EXPECT_EQ(AttrMap(page, 6, 1, 16, 1, legend)[0], "wywwwwwwwww");
}

TEST_F(MenuTest, RunBarMenuHighlightsTheCurrentItemAndLeavesItUnhighlighted) {
  BarMenu bar;
  toolkit.InitBarMenu(bar, kShellBar);
  console.Extended(scan::kRight).Key('w');
  EXPECT_EQ(toolkit.RunBarMenu(bar, 0), 0);
  ASSERT_EQ(console.Snapshots().size(), 2u);
  EXPECT_EQ(console.Snapshots()[0].page.Attr(8, 1), 0x7F);
  EXPECT_EQ(console.Snapshots()[1].page.Attr(8, 1), 0x1F);
  EXPECT_EQ(console.Snapshots()[1].page.Attr(22, 1), 0x7F);
  EXPECT_EQ(page.Attr(8, 1), 0x1F);
  EXPECT_EQ(page.Attr(22, 1), 0x1F);
}

TEST_F(MenuTest, BarWithoutMarksTakesTheCharacterRightAfterEachBar) {
  BarMenu bar;
  toolkit.InitBarMenu(bar, {.row = 25,
                            .spacing = 10,
                            .foreground = 7,
                            .hot_foreground = 7,
                            .bar_background = 7,
                            .items = "ab| cd|ef|"});
  EXPECT_EQ(bar.HotLetters.Str(), "a E");
  EXPECT_EQ(bar.StartColumn, 1);
  EXPECT_EQ(bar.LastItem, 3);
  // On the bottom row the last cell is not written, so nothing scrolled.
  EXPECT_EQ(RowText(page, 25, 1, 22), "ab         cd       ef");
  EXPECT_EQ(page.Attr(80, 25), 0x07);
  EXPECT_EQ(RowText(page, 24), std::string(80, ' '));
  EXPECT_EQ(bar.Spacing, 10);
}

TEST_F(MenuTest, ChooseLineHighlightsTheWholeRowBelowTheHeader) {
  // Header line 1; BarBackground 10 shows as green.
  WindowSetup menu = MenuWindow({10, 5, 19, 8}, "Head| x| y| z");
  menu.header_lines = 1;
  menu.bar_background = 10;
  toolkit.OpenWindow(menu);
  console.Extended(scan::kDown).Key('+').Key(13);
  EXPECT_EQ(toolkit.ChooseLine(0), 1);
  ASSERT_EQ(console.Snapshots().size(), 3u);
  EXPECT_EQ(AttrGrid(console.Snapshots()[0].page, 10, 6, 19, 7),
            (Lines{Attrs(0x2F, 10), Attrs(0x1F, 10)}));
  EXPECT_EQ(AttrGrid(console.Snapshots()[1].page, 10, 6, 19, 7),
            (Lines{Attrs(0x1F, 10), Attrs(0x2F, 10)}));
  EXPECT_EQ(AttrGrid(page, 10, 5, 19, 8)[2], Attrs(0x1F, 10));
  EXPECT_EQ(screen.CursorColumn(), 10);
  EXPECT_EQ(screen.CursorRow(), 3);
}

TEST_F(MenuTest, HotLettersCountFromTheFirstLineWhateverTheHeader) {
  // Hot letters H, X, Y, Z: H (index 0) chooses choice 0; Z (index 3) is past the
  // last choice and goes on.
  WindowSetup menu = MenuWindow({10, 5, 19, 8}, "Head| x| y| z");
  menu.header_lines = 1;
  toolkit.OpenWindow(menu);
  console.Type("zh");
  EXPECT_EQ(toolkit.ChooseLine(2), 0);
  EXPECT_EQ(console.KeysLeft(), 0u);
}

TEST_F(MenuTest, MarkedMenusTakeTheSpaceBarAndTheLeftBrace) {
  struct Row {
    std::string text, keys;
    int16_t result;
  } rows[] = {
      {" {M}enu| {N}ext", " ", 0},
      {" {M}enu| {N}ext", "{", 1},
      {" {M}enu| {N}ext", "mn\x1b", -1},
      {"x|y", "xy", 1},  // x is not converted, so the key X never matches it
      {"(Y)es|(N)o", "n", 1},
  };
  for (const Row& row : rows) {
    toolkit.OpenWindow(MenuWindow({10, 5, 19, 6}, row.text));
    console.Type(row.keys);
    EXPECT_EQ(toolkit.ChooseLine(0), row.result) << row.text << " keys " << row.keys;
    EXPECT_EQ(console.KeysLeft(), 0u) << row.text;
    toolkit.CloseWindow();
  }
}

TEST_F(MenuTest, GetKeyFoldsExtendedKeysAndWaitKeyLeavesTheScanCode) {
  console.Extended(scan::kF1).Extended(133).Key('a').Extended(scan::kUp).Key('b');
  EXPECT_EQ(toolkit.GetKey(), 187);
  EXPECT_EQ(toolkit.GetKey(), 5);
  EXPECT_EQ(toolkit.GetKey(), 'a');
  toolkit.WaitKey();
  EXPECT_EQ(toolkit.GetKey(), scan::kUp);
  toolkit.WaitKey();
  EXPECT_EQ(console.KeysLeft(), 0u);
}

TEST_F(MenuTest, PaintToBlankStopsAtTheAreaEdge) {
  screen.SetArea(1, 1, 5, 2);
  screen.WriteText("abcdeX");
  screen.MoveCursor(3, 1);
  toolkit.PaintToBlank(4);
  // . light grey on black, r light grey on red.
  EXPECT_EQ(AttrMap(page, 1, 1, 6, 1, {{0x07, '.'}, {0x47, 'r'}})[0], "..rrr.");
  EXPECT_EQ(page.Attr(1, 2), 0x07);
}

}  // namespace
}  // namespace pelmorix
