#include <gtest/gtest.h>

#include "platform/terminal/key_decoder.h"
#include "tests/shell/shell_rig.h"

namespace pelmorix {
namespace {

using Lines = std::vector<std::string>;

struct PullDownRow {
  const char* name;
  char open_key;
  int bar_item, x1, x2, y2;
  Lines lines;
  int second_mark;  // column of the marked letter on the second line
};

const PullDownRow kPullDowns[] = {
    {"utilities",
     'W',
     0,
     8,
     22,
     12,
     {" Makewild", " Makewild /Ro", " WcFile", " WcmOdem", " WcPro", " MKwctext", " MakeQues",
      " Wildcat local", " WcrEpair", " WcreNum"},
     11},
    {"editor",
     'E',
     2,
     36,
     53,
     7,
     {" Add Menu Items", " Edit Menu Items", " List Menu Items", " Define Editor", " Use Editor"},
     1},
    {"system",
     'S',
     3,
     50,
     64,
     7,
     {" Shell to DOS", " Notepad", " Help Index", " Date/Time", " Events"},
     1},
};

TEST(PullDown, EachOpensUnderItsItemWithItsShadowAndLeavesThePatternBehind) {
  for (const PullDownRow& row : kPullDowns) {
    ShellRig rig;
    rig.console.Key(row.open_key).Esc().Key('Q');
    EXPECT_EQ(rig.Run(), 0) << row.name;
    ASSERT_EQ(rig.console.Snapshots().size(), 3u) << row.name;
    const VideoPage& open = rig.Wait(1);
    int width = row.x2 - row.x1 + 1;
    EXPECT_EQ(TextGrid(open, row.x1 - 1, 2, row.x2 + 1, row.y2 + 1), Framed(width, 1, row.lines))
        << row.name;
    // f the light green frame, w white and y yellow on blue, W white and Y yellow
    // on the green bar.
    const AttrLegend legend = {{0x1A, 'f'}, {0x1F, 'w'}, {0x1E, 'y'}, {0x2F, 'W'}, {0x2E, 'Y'}};
    Lines attrs = AttrMap(open, row.x1 - 1, 2, row.x2 + 1, row.y2 + 1, legend);
    auto cells = [](char letter, int n) {
      return std::string(static_cast<std::size_t>(n), letter);
    };
    EXPECT_EQ(attrs.front(), cells('f', width + 2)) << row.name;
    EXPECT_EQ(attrs.back(), cells('f', width + 2)) << row.name;
    // The first line highlighted in green, its marked letter yellow.
    EXPECT_EQ(attrs[1], "fWY" + cells('W', width - 2) + "f") << row.name;
    EXPECT_EQ(attrs[2], "f" + cells('w', row.second_mark) + "y" +
                            cells('w', width - row.second_mark - 1) + "f")
        << row.name;
    // The shadow: light grey shades one cell right of and below the frame.
    int right = row.x2 + 2, bottom = row.y2 + 2;
    EXPECT_EQ(RowText(open, bottom, row.x1, right), Glyphs("░", right - row.x1 + 1)) << row.name;
    EXPECT_EQ(AttrGrid(open, row.x1, bottom, right, bottom)[0], Attrs(0x07, right - row.x1 + 1))
        << row.name;
    for (int r = 3; r <= bottom; ++r)
      EXPECT_EQ(open.Attr(right, r), 0x07) << row.name << " shadow row " << r;
    EXPECT_EQ(open.Attr(right, 2), 0x0F) << row.name;
    EXPECT_EQ(open.Attr(row.x1 - 1, bottom), 0x0F) << row.name;
    // The bar item stays highlighted while the menu is open.
    int item_column = 7 + 14 * row.bar_item;
    EXPECT_EQ(open.Attr(item_column + 1, 1), 0x7F) << row.name;

    // After Esc: the desktop pattern everywhere below the bar, the bar on the same item.
    const VideoPage& after = rig.Wait(2);
    const VideoPage desktop = Desktop();
    EXPECT_EQ(TextGrid(after, 1, 2, 80, 24), TextGrid(desktop, 1, 2, 80, 24)) << row.name;
    EXPECT_EQ(AttrGrid(after, 1, 2, 80, 24), AttrGrid(desktop, 1, 2, 80, 24)) << row.name;
    EXPECT_EQ(after.Attr(item_column + 1, 1), 0x7F) << row.name;
  }
}

TEST(PullDown, HotLettersAsDerivedFromTheMarkedLines) {
  struct Row {
    char open_key;
    std::string keys;
    std::vector<std::pair<std::string, int16_t>> calls;
  } rows[] = {
      {'W', " ", {{"utility", 0}}},
      {'W', "{", {{"utility", 7}}},
      {'W', "M", {{"utility", 6}}},
      {'W', "w", {{"utility", 9}}},
      {'W', "rfk", {}},  // letters shown in yellow are not hot letters
      {'E', " {", {{"read menu file", 0}, {"editor", 0}, {"editor", 4}}},
      {'S', "{ ", {{"system", 4}, {"system", 0}}},
  };
  for (const Row& row : rows) {
    ShellRig rig;
    rig.console.Key(row.open_key).Type(row.keys).Esc().Key('Q');
    EXPECT_EQ(rig.Run(), 0) << row.open_key << " keys " << row.keys;
    std::vector<std::pair<std::string, int16_t>> calls;
    for (const RecordingActions::Call& call : rig.actions.calls)
      calls.emplace_back(call.what, call.index);
    EXPECT_EQ(calls, row.calls) << row.open_key << " keys " << row.keys;
  }
}

TEST(PullDown, LineAfterAnActionAndFirstLineAfterHelp) {
  ShellRig rig;
  // Utilities: down twice, take line 2; then down and F1, a key for the help window.
  rig.console.Key('W').Extended(scan::kDown).Extended(scan::kDown).Key(13);
  rig.console.Extended(scan::kDown).Extended(scan::kF1).Key('x').Esc().Key('Q');
  EXPECT_EQ(rig.Run(), 0);
  ASSERT_EQ(rig.actions.calls.size(), 1u);
  EXPECT_EQ(rig.actions.calls[0].index, 2);
  // Snapshots: 0 bar, 1-3 lines 0-2, 4 line 2 after the action, 5 line 3, 6 help, 7 line 0.
  ASSERT_EQ(rig.console.Snapshots().size(), 9u);
  EXPECT_EQ(rig.Wait(4).Attr(10, 5), 0x2F);
  EXPECT_EQ(rig.Wait(4).Attr(10, 4), 0x1F);
  EXPECT_EQ(RowText(rig.Wait(6), 16, 30, 75).substr(19, 7), "H E L P");
  EXPECT_EQ(rig.Wait(6).Attr(10, 3), 0x1F);  // no line highlighted under the help window
  EXPECT_EQ(rig.Wait(7).Attr(10, 3), 0x2F);
  EXPECT_EQ(rig.Wait(7).Attr(10, 6), 0x1F);
  EXPECT_EQ(rig.Wait(7).Attr(49, 16), 0x0F);  // the help window has gone
}

TEST(PullDown, EventsDoesNothingAndTheMenuStaysOpen) {
  ShellRig rig;
  rig.console.Key('S').Extended(scan::kEnd).Key(13).Esc().Key('Q');
  EXPECT_EQ(rig.Run(), 0);
  ASSERT_EQ(rig.console.Snapshots().size(), 5u);
  EXPECT_EQ(rig.Wait(3), rig.Wait(2));
}

TEST(PullDown, TheEditorMenuReadsTheMenuFileBeforeItOpens) {
  ShellRig rig;
  rig.console.Key('E').Esc().Key('Q');
  EXPECT_EQ(rig.Run(), 0);
  ASSERT_EQ(rig.actions.calls.size(), 1u);
  EXPECT_EQ(rig.actions.calls[0].what, "read menu file");
  EXPECT_EQ(rig.actions.calls[0].index, 0);                // no window open yet
  EXPECT_EQ(rig.actions.calls[0].page.Attr(55, 9), 0x0F);  // nor its shadow drawn
}

}  // namespace
}  // namespace pelmorix
