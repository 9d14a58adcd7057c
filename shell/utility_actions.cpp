#include "shell/utility_actions.h"

#include <array>
#include <string>
#include <string_view>

#include "platform/video/pc_colours.h"
#include "screen/window_presets.h"
#include "shell/menu_lines.h"

namespace pelmorix {

namespace {

using namespace pc_colours;

// The typed parameter is a short string of 12 characters.
constexpr std::size_t kParameterCapacity = 12;

constexpr std::string_view kParameterPrompt = "Parameter ===>";

// The rows both warnings share.
constexpr std::string_view kWarningRow1 = " Make sure you have used a batch file to start     ";
constexpr std::string_view kWarningRow3 = " so may cause database damage!!!. Use the Wildcat  ";
constexpr std::string_view kWarningRow4 = " environment variables such as:  Set Wcnodeid=4    ";
constexpr std::array<std::string_view, 3> kExampleBat = {" Set Wcnodeid=4 ", " Set Wcportid=0 ",
                                                         " Pelmorix "};

// Both warnings break lines 2, 5 and 6 differently.
struct WarningText {
  // Each row is padded with spaces to 51 characters, the full width of columns 28 to 78, so
  // centring leaves the text where it was laid out. Keep that length when rewording a row.
  std::string_view row2;
  std::string_view row5;
  std::string_view row6;
};
constexpr WarningText kWcProWarning = {" PELMORIX, if you have any nodes up.  Failure to do",
                                       " where 4 is a dummy node. Same holds true for WC in",
                                       " Local mode. Example bat:                          "};
constexpr WarningText kLocalWarning = {" PELMORIX, if you have any nodes up. Failure to do ",
                                       " where 4 is a dummy node. Same holds true for WC   ",
                                       " in Local mode. Example bat:                       "};

// The window both warnings open.
constexpr TextArea kWarningArea = {28, 11, 78, 22};

void WriteWarningLines(Toolkit& toolkit, const WarningText& text) {
  toolkit.WriteCentered(1, kWarningRow1);
  toolkit.WriteCentered(2, text.row2);
  toolkit.WriteCentered(3, kWarningRow3);
  toolkit.WriteCentered(4, kWarningRow4);
  toolkit.WriteCentered(5, text.row5);
  toolkit.WriteCentered(6, text.row6);
}

// The three lines go to rows 7 to 9, right below the six warning rows (k = 2 gives row 9), which
// leaves rows 10 and 11 for the callers' prompts. A fourth line would collide with the hint WcPro
// writes on row 10.
void WriteExampleBat(Toolkit& toolkit) {
  for (int16_t k = 0; k < static_cast<int16_t>(kExampleBat.size()); ++k)
    toolkit.WriteCentered(static_cast<int16_t>(7 + k), kExampleBat[k]);
}

// The dialogues before a utility starts. Each is given the row's parameter and
// gives the one the utility starts with.
using Dialogue = std::string (*)(Toolkit& toolkit, std::string_view parameter);

// The warning about the node variables, then a parameter typed at the prompt.
std::string WcProDialogue(Toolkit& toolkit, std::string_view) {
  TextScreen& screen = toolkit.Screen();
  toolkit.OpenWindow(MessageWindow(kWarningArea));
  screen.SetForeground(kLightGreen);
  WriteWarningLines(toolkit, kWcProWarning);
  WriteExampleBat(toolkit);
  screen.SetForeground(kYellow);
  toolkit.ShowCursor();
  toolkit.WriteCentered(10, "<Enter for none>");
  toolkit.WriteCentered(11, kParameterPrompt);
  // The parameter echoes black on blue right behind the prompt.
  screen.SetForeground(kBlack);
  std::string parameter = screen.ReadField(kParameterCapacity);
  toolkit.CloseWindow();
  toolkit.HideCursor();
  return parameter;
}

// The warning about the node variables, until a key; the parameter stays.
std::string LocalWarning(Toolkit& toolkit, std::string_view parameter) {
  TextScreen& screen = toolkit.Screen();
  toolkit.OpenWindow(MessageWindow(kWarningArea));
  screen.SetForeground(kLightGreen);
  WriteWarningLines(toolkit, kLocalWarning);
  screen.SetForeground(kWhite);
  WriteExampleBat(toolkit);
  toolkit.HideCursor();
  screen.SetForeground(kLightGreen);
  toolkit.WriteCentered(11, "Press any key to continue");
  // The whole key: an arrow's scan code left pending would be read in the
  // utilities submenu as a hot letter and start a second utility (Right, 77, "M").
  toolkit.WaitWholeKey();
  toolkit.CloseWindow();
  return std::string(parameter);
}

// A parameter typed in a small window of its own.
std::string ParameterDialogue(Toolkit& toolkit, std::string_view) {
  TextScreen& screen = toolkit.Screen();
  toolkit.ShowCursor();
  toolkit.OpenWindow(MessageWindow({30, 14, 65, 15}));
  toolkit.WriteCentered(1, kParameterPrompt);
  screen.SetForeground(kLightGreen);
  std::string parameter = screen.ReadField(kParameterCapacity);
  toolkit.CloseWindow();
  toolkit.HideCursor();
  return parameter;
}

// What a line of the utilities menu starts: the utility by its bare file name,
// with the parameter, after the dialogue where there is one.
struct UtilityRow {
  int16_t line;
  std::string_view program;
  std::string_view parameter = "";
  Dialogue dialogue = nullptr;
};

constexpr UtilityRow kUtilities[] = {
    {.line = utility_line::kMakewild, .program = "makewild.exe"},
    {.line = utility_line::kMakewildRo, .program = "makewild.exe", .parameter = "/Ro"},
    {.line = utility_line::kWcFile, .program = "wcfile.exe"},
    {.line = utility_line::kWcModem, .program = "wcmodem.exe"},
    {.line = utility_line::kWcPro, .program = "wcpro.exe", .dialogue = WcProDialogue},
    {.line = utility_line::kMkWcText, .program = "mkwctext.exe"},
    {.line = utility_line::kMakeQues, .program = "makeques.exe"},
    {.line = utility_line::kWildcatLocal,
     .program = "wildcat.exe",
     .parameter = "/b /local",
     .dialogue = LocalWarning},
    {.line = utility_line::kWcRepair, .program = "wcrepair.exe"},
    {.line = utility_line::kWcreNum, .program = "wcrenum.exe", .dialogue = ParameterDialogue},
};

// The table is indexed by line: each row stands at its own line's index.
constexpr bool RowsInLineOrder() {
  for (std::size_t k = 0; k < std::size(kUtilities); ++k)
    if (kUtilities[k].line != static_cast<int16_t>(k)) return false;
  return std::size(kUtilities) == utility_line::kCount;
}
static_assert(RowsInLineOrder());

}  // namespace

void UtilityMenuAction(Toolkit& toolkit, Launcher& launcher, int16_t index) {
  if (index < 0 || index >= utility_line::kCount) return;
  const UtilityRow& row = kUtilities[index];
  std::string parameter =
      row.dialogue ? row.dialogue(toolkit, row.parameter) : std::string(row.parameter);
  launcher.LaunchUtility(row.program, parameter);
}

}  // namespace pelmorix
