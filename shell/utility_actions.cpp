#include "shell/utility_actions.h"

#include <array>
#include <string>
#include <string_view>

#include "platform/video/pc_colours.h"
#include "screen/window_presets.h"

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

void WriteExampleBat(Toolkit& toolkit) {
  for (int16_t k = 0; k < static_cast<int16_t>(kExampleBat.size()); ++k)
    toolkit.WriteCentered(static_cast<int16_t>(7 + k), kExampleBat[k]);
}

void WcPro(Toolkit& toolkit, Launcher& launcher) {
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
  launcher.LaunchUtility("wcpro.exe", parameter);
}

void WildcatLocal(Toolkit& toolkit, Launcher& launcher) {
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
  launcher.LaunchUtility("wildcat.exe", "/b /local");
}

void WcreNum(Toolkit& toolkit, Launcher& launcher) {
  TextScreen& screen = toolkit.Screen();
  toolkit.ShowCursor();
  toolkit.OpenWindow(MessageWindow({30, 14, 65, 15}));
  toolkit.WriteCentered(1, kParameterPrompt);
  screen.SetForeground(kLightGreen);
  std::string parameter = screen.ReadField(kParameterCapacity);
  toolkit.CloseWindow();
  toolkit.HideCursor();
  launcher.LaunchUtility("wcrenum.exe", parameter);
}

}  // namespace

void UtilityMenuAction(Toolkit& toolkit, Launcher& launcher, int16_t index) {
  switch (index) {
    case 0:
      launcher.LaunchUtility("makewild.exe", "");
      break;
    case 1:
      launcher.LaunchUtility("makewild.exe", "/Ro");
      break;
    case 2:
      launcher.LaunchUtility("wcfile.exe", "");
      break;
    case 3:
      launcher.LaunchUtility("wcmodem.exe", "");
      break;
    case 4:
      WcPro(toolkit, launcher);
      break;
    case 5:
      launcher.LaunchUtility("mkwctext.exe", "");
      break;
    case 6:
      launcher.LaunchUtility("makeques.exe", "");
      break;
    case 7:
      WildcatLocal(toolkit, launcher);
      break;
    case 8:
      launcher.LaunchUtility("wcrepair.exe", "");
      break;
    case 9:
      WcreNum(toolkit, launcher);
      break;
    default:
      break;
  }
}

}  // namespace pelmorix
