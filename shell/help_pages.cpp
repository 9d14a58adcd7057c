/*
 * Shows the help topics in a small menu and, for a chosen topic, a page of fixed text in a second
 * window. HelpIndex loops over the menu and hands the chosen line number to ShowHelpPage, which
 * uses it directly as the index into the page table. The page is drawn over the menu and closed on
 * a key, so control returns to the still open menu until escape is chosen. The texts are
 * constants, and the current choice is a local variable of the loop.
 */
#include <array>
#include <string_view>

#include "platform/video/pc_colours.h"
#include "screen/window_presets.h"
#include "shell/shell.h"

namespace pelmorix {

namespace {

using namespace pc_colours;

// One help page: its title and its lines, written from column 2 of consecutive
// rows starting at first_row.
struct HelpPage {
  std::string_view title;
  // At least 2, since the title is written on row 1.
  int16_t first_row;
  // At most 8, the size of lines: the drawing loop trusts this count, and entries beyond it are
  // never shown.
  int16_t line_count;
  std::array<std::string_view, 8> lines;
};

constexpr std::array<HelpPage, 5> kHelpPages = {{
    {"Wildcat Utilities",
     3,
     7,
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
     6,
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
     8,
     {
         " This is where you will define your Menu items. It's    ",
         "pretty straight forward. There is no delete option for  ",
         "the menu records once you reach 10, simply edit existing",
         "records.  Also on this menu you can define your own text",
         "file viewer/editor. The menu data is held in a file     ",
         "called pelmorix.dat. The Editor is in Pelmorix.edt.     ",
         "The Menu name may be no longer than 15 chars.           ",
         // On the free last row: what a change does while another node saves.
         "If another node is saving, a notice waits: Esc gives up.",
     }},
    {"System Menu",
     2,
     8,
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
     6,
     {
         " I run a 4-5 node Wildcat system on a Lan with 2 nodes  ",
         "going to a workstation that runs under Desqview. I wrote",
         "Pelmorix to have all my utiliies ready at my fingertips.",
         "I keep the shell in an open window at all times. It was ",
         "fun to write & my first real shot at OOP.  I hope you   ",
         "enjoy it & use it as much as I do.",
     }},
}};

// The bars separate the choices and the braces mark the highlighted letters. A new topic needs a
// page at the same position and a taller menu window, which now has five rows (5 to 9).
constexpr std::string_view kHelpTopics = " {W}c-Utils| {U}serMenu| {E}ditor| {S}ystem| {A}bout";

}  // namespace

void Shell::HelpIndex() {
  toolkit_.OpenWindow(ChoiceWindow({10, 5, 23, 9}, kHelpTopics));
  int16_t choice = 0;
  do {
    choice = toolkit_.ChooseLine(choice);
    if (choice == kMenuHelp) {
      HelpScreen();
      // ChooseLine takes the line to start on, so the help code must not be passed back to it.
      choice = 0;
    } else if (choice >= 0) {
      // The choice is kept, so the menu comes back on the topic just read.
      ShowHelpPage(choice);
    }
  } while (choice != kMenuEscape);
  toolkit_.CloseWindow();
}

void Shell::ShowHelpPage(int16_t topic) {
  // Rejected before the window opens, so this early return leaves no window to close.
  if (topic < 0 || topic >= static_cast<int16_t>(kHelpPages.size())) return;
  const HelpPage& page = kHelpPages[topic];
  toolkit_.OpenWindow(MessageWindow({10, 14, 70, 22}));
  screen_.SetForeground(kLightGreen);
  toolkit_.WriteCentered(1, page.title);
  screen_.SetForeground(kWhite);
  // With first_row 2 and eight lines, the last line lands on row 9, the bottom row of an area
  // spanning screen rows 14 to 22.
  for (int16_t k = 0; k < page.line_count; ++k)
    toolkit_.WriteMarked(2, static_cast<int16_t>(page.first_row + k), page.lines[k]);
  // Holds the page on screen until a key arrives; which key it was is ignored.
  screen_.ReadKeyboard();
  toolkit_.CloseWindow();
}

}  // namespace pelmorix
