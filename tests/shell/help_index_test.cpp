/*
 * Drives the shell's help index with scripted keys and compares the screens it put up, down to
 * single cells. Keys are queued first, then the shell runs to its end, and after that a test picks
 * the page that was up at a numbered key wait. One key more or less in a script shifts the number
 * of the waits behind it, so the tests count from the wait where the index first appears. The
 * scripts back out with Esc and quit with Q, so an exit code of 0 also covers the way out.
 */
#include <gtest/gtest.h>

#include "platform/terminal/key_decoder.h"
#include "tests/shell/shell_rig.h"

namespace pelmorix {
namespace {

using Lines = std::vector<std::string>;

// One page as it must appear. first_row counts the nine rows inside the frame from 1, with the
// title on row 1: at 2 the text follows directly, at 3 a blank row comes between. Seven lines from
// row 3 end on row 9, and so do eight lines from row 2.
struct Topic {
  std::string title;
  int first_row;
  Lines lines;
};

// The order must be that of the index lines, because the number of Down keys pressed is the
// subscript used here.
const Topic kTopics[] = {
    {"Wildcat Utilities",
     3,
     {
         " This menu is predefined.  Make sure Pelmorix is in your",
         "Wildcat Home Directory.  When a menu item is selected   ",
         "Pelmorix will look to EMS to swap itself out of memory  ",
         "If EMS is not found Pelmorix will swap itself to disk.  ",
         "This holds true for the user-defined menu as well.      ",
         "Desqview - Give Pelmorix enough memory to run your apps.",
         "DOS programs: see PELMORIX_DOS_RUNNER in the manual.    ",
     }},
    {"User Defined Menu",
     3,
     {
         " You can define up to 10 menu items on this menu. This  ",
         "is great for mail tossers,3rd party utilities etc..The  ",
         "User defined menu does not support BATCH FILES!.  It    ",
         "does however support 2 eight character parameters as you",
         "define them in the Editor Menu. If an item is selected  ",
         "that cannot be started, a message tells you why.        ",
     }},
    {"Editor Menu",
     2,
     {
         " This is where you will define your Menu items. It's    ",
         "pretty straight forward. There is no delete option for  ",
         "the menu records once you reach 10, simply edit existing",
         "records.  Also on this menu you can define your own text",
         "file viewer/editor. The menu data is held in a file     ",
         "called pelmorix.dat. The Editor is in Pelmorix.edt.     ",
         "The Menu name may be no longer than 15 chars.           ",
         "If another node is saving, a notice waits: Esc gives up.",
     }},
    {"System Menu",
     2,
     {
         " This menu will let you shell/swap to DOS. This index   ",
         "resides here. The Date & Time is also here. For kicks I ",
         "put in a notepad. You can write up to 10 - 255 character",
         "notes. The note pad is a separate file called Scriblet.exe",
         "It will not run outside of Pelmorix. All notes are kept in",
         "a file called pelmorix.msg. The Event option is not avail-",
         "able in this version.                                     ",
         "Notes wait while another node saves them: Esc gives up.",
     }},
    {"About",
     2,
     {
         " I run a 4-5 node Wildcat system on a Lan with 2 nodes  ",
         "going to a workstation that runs under Desqview. I wrote",
         "Pelmorix to have all my utiliies ready at my fingertips.",
         "I keep the shell in an open window at all times. It was ",
         "fun to write & my first real shot at OOP.  I hope you   ",
         "enjoy it & use it as much as I do.",
     }},
};

// Opens the help index from the system menu's third line.
void OpenIndex(ShellRig& rig) {
  // This queues keys without running anything. S opens the system menu on its first line, two
  // Downs reach the third and Enter (13) opens the index, so the call has to come before the keys
  // meant for the index.
  rig.console.Key('S').Extended(scan::kDown).Extended(scan::kDown).Key(13);
}
constexpr std::size_t kIndexWait = 4;  // bar, three lines of the system menu, then the index

// The index row of each topic shows highlighted (green) or not.
void ExpectIndexLine(const VideoPage& page, int line, const std::string& what) {
  // Column 12 is the second letter of a line. The first letter, in column 11, is yellow and would
  // match neither value. A line of -1 equals no k and so demands that no row is highlighted.
  for (int k = 0; k < 5; ++k)
    EXPECT_EQ(page.Attr(12, 5 + k), k == line ? 0x2F : 0x1F) << what << ", index row " << k;
}

TEST(HelpIndex, TheIndexWindow) {
  ShellRig rig;
  OpenIndex(rig);
  rig.console.Esc().Esc().Key('Q');
  EXPECT_EQ(rig.Run(), 0);
  const VideoPage& index = rig.Wait(kIndexWait);
  EXPECT_EQ(TextGrid(index, 9, 4, 24, 10),
            Framed(14, 1, {" Wc-Utils", " UserMenu", " Editor", " System", " About"}));
  // w white and y yellow on blue; W white and Y yellow on the green bar.
  const AttrLegend legend = {{0x1F, 'w'}, {0x1E, 'y'}, {0x2F, 'W'}, {0x2E, 'Y'}};
  // The map has one letter for a cell, frame included. In attrs[1], cell 0 is the frame, cell 1 a
  // blank and cell 2 the yellow W of Wc-Utils.
  Lines attrs = AttrMap(index, 9, 4, 24, 10, legend);
  EXPECT_EQ(attrs[0], "wwwwwwwwwwwwwwww");
  EXPECT_EQ(attrs[1], "wWYWWWWWWWWWWWWw");
  EXPECT_EQ(attrs[2], "wwywwwwwwwwwwwww");
  EXPECT_EQ(attrs[6], "wwwwwwwwwwwwwwww");
  // Esc leaves the index for the system menu, which is current again.
  EXPECT_EQ(rig.Wait(kIndexWait + 1).Char(12, 5), 0xB0);
  EXPECT_EQ(rig.Wait(kIndexWait + 1).Attr(12, 5), 0x0F);
  EXPECT_EQ(rig.Wait(kIndexWait + 1).Attr(52, 5), 0x2F);
}

TEST(HelpIndex, EachPageAndTheIndexBackOnItsLine) {
  for (int topic = 0; topic < 5; ++topic) {
    ShellRig rig;
    OpenIndex(rig);
    // A Down costs one wait. For topic 3 the index is up at waits 4 to 7, Enter is taken at 7, the
    // page stands at 8 and the index is back at 9.
    for (int k = 0; k < topic; ++k) rig.console.Extended(scan::kDown);
    rig.console.Key(13).Esc().Esc().Esc().Key('Q');
    EXPECT_EQ(rig.Run(), 0) << "topic " << topic;
    const Topic& expected = kTopics[topic];
    const VideoPage& shown = rig.Wait(kIndexWait + topic + 1);
    Lines inner(9);
    inner[0] = std::string((61 - expected.title.size()) / 2, ' ') + expected.title;
    for (std::size_t k = 0; k < expected.lines.size(); ++k)
      inner[expected.first_row - 1 + k] = " " + expected.lines[k];
    EXPECT_EQ(TextGrid(shown, 9, 13, 71, 23), Framed(61, 2, inner)) << "topic " << topic;
    // w white on blue, l the light green title.
    EXPECT_EQ(AttrMap(shown, 9, 13, 71, 23, {{0x1F, 'w'}, {0x1A, 'l'}}),
              (Lines{
                  "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
                  "wlllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllw",
                  "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
                  "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
                  "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
                  "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
                  "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
                  "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
                  "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
                  "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
                  "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
              }))
        << "topic " << topic;
    // Esc closed the page: the index is back with the same line highlighted.
    const VideoPage& back = rig.Wait(kIndexWait + topic + 2);
    ExpectIndexLine(back, topic, "topic " + std::to_string(topic));
    // This cell lies in the middle of the closed page, so the desktop shading there shows that the
    // page's whole window went.
    EXPECT_EQ(back.Char(40, 18), 0xB0) << "topic " << topic;
  }
}

TEST(HelpIndex, SpaceOpensTheFirstTopicAndTheLeftBraceTheLast) {
  struct Row {
    char key;
    std::string title_row;
  } rows[] = {{' ', "Wildcat Utilities"}, {'{', "About"}};
  for (const Row& row : rows) {
    ShellRig rig;
    OpenIndex(rig);
    // The x closes the page just as Esc does in the test above; the two Escs then leave the index
    // and the system menu.
    rig.console.Key(row.key).Key('x').Esc().Esc().Key('Q');
    EXPECT_EQ(rig.Run(), 0) << row.key;
    std::string title_row = RowText(rig.Wait(kIndexWait + 1), 14, 10, 70);
    EXPECT_NE(title_row.find(row.title_row), std::string::npos) << row.key << ": " << title_row;
  }
}

TEST(HelpIndex, F1OpensTheHelpWindowOnTopAndTheIndexComesBackOnItsFirstLine) {
  ShellRig rig;
  OpenIndex(rig);
  rig.console.Extended(scan::kDown).Extended(scan::kDown).Extended(scan::kF1).Key('x');
  rig.console.Esc().Esc().Key('Q');
  EXPECT_EQ(rig.Run(), 0);
  // The two Downs and F1 use up waits 4 to 6, which puts the help window at 7 and the index after
  // it at 8. The bar stood on the third line before F1, so finding it on the first shows that the
  // position is not kept.
  const VideoPage& help = rig.Wait(kIndexWait + 3);
  EXPECT_EQ(RowText(help, 16, 49, 55), "H E L P");
  EXPECT_EQ(RowText(help, 5, 10, 18), " Wc-Utils");  // the index stays below it
  ExpectIndexLine(help, -1, "under the help window");
  ExpectIndexLine(rig.Wait(kIndexWait + 4), 0, "after the help window");
}

TEST(HelpIndex, TopicsOutsideZeroToFourShowNothing) {
  ShellRig rig;
  const VideoPage before = rig.page;
  // The page routine is called directly, without a key in the script. An unchanged page alone
  // could hide a window opened and closed again, so the empty list of snapshots also rules out a
  // wait for a key.
  for (int16_t topic : {-1, 5, 187}) rig.shell.ShowHelpPage(topic);
  EXPECT_EQ(rig.page, before);
  EXPECT_EQ(rig.toolkit.Windows().Count, 0);
  EXPECT_TRUE(rig.console.Snapshots().empty());
}

}  // namespace
}  // namespace pelmorix
