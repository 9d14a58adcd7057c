#include "shell/system_actions.h"

#include "platform/video/pc_colours.h"
#include "screen/date_time.h"
#include "screen/window_presets.h"
#include "shell/menu_lines.h"

namespace pelmorix {

namespace {

using namespace pc_colours;

constexpr std::size_t kInterpreterCapacity = 80;
constexpr uint32_t kNoticeMs = 2000;

// The one-row bar, black on light grey, that announces a swap to a child.
void ShowSwapNotice(Toolkit& toolkit, std::string_view text) {
  toolkit.OpenWindow(NoticeBar({20, 10, 60, 10}, text));
  toolkit.Screen().Pause(kNoticeMs);
  toolkit.CloseWindow();
}

}  // namespace

void SystemActions::DosShell(Toolkit& toolkit) {
  toolkit.ShowCursor();
  services_.saved_directory.Save(services_.drives);
  std::string interpreter = CommandInterpreter(services_.environment);
  if (runs_self_ && runs_self_(interpreter)) interpreter = kHostCommandShell;
  ShowSwapNotice(toolkit, "     Type EXIT to return to Pelmorix");
  services_.launcher.LaunchProgram(interpreter, "");
  toolkit.HideCursor();
  // Whatever drive and directory the operator left the command shell in, the
  // shell's own come back; a failure is a run-time stop.
  services_.saved_directory.Restore(services_.drives, services_.runtime);
}

void SystemActions::Notepad(Toolkit& toolkit) {
  toolkit.ShowCursor();
  ShowSwapNotice(toolkit, "          Swapping to Notepad");
  // A notepad in the current directory wins, as on a PC.
  std::string notepad = "scriblet.exe";
  if (!notepad_.installed.empty() && notepad_.found_here && !notepad_.found_here(notepad))
    notepad = notepad_.installed;
  services_.launcher.LaunchProgram(notepad, "");
  toolkit.HideCursor();
}

void SystemActions::SystemInformation(Toolkit& toolkit) {
  TextScreen& screen = toolkit.Screen();
  toolkit.OpenWindow(DialogueWindow({20, 13, 60, 19}));
  DosVersion version = dos_version_ ? dos_version_() : DosVersion{};
  toolkit.WriteCentered(1, "System Info");
  screen.SetForeground(kLightGreen);
  toolkit.WriteMarked(5, 3, "Today is    : ");
  screen.WriteText(DateText(clock_));
  toolkit.WriteMarked(5, 4, "Time now is : ");
  // Row 9 lies outside this seven-row window, so the time follows the label.
  WriteTime(screen, clock_);
  toolkit.WriteMarked(5, 5, "Dos Version : ");
  screen.WriteNumber(version.major);
  screen.WriteText(".");
  screen.WriteNumber(version.minor);
  screen.NewLine();
  screen.SetForeground(kWhite);
  toolkit.WriteCentered(7, "Press enter key");
  screen.ReadLine();
  toolkit.CloseWindow();
}

std::string CommandInterpreter(const DosEnvironment& environment) {
  std::string interpreter = environment.Get("COMSPEC").value_or("");
  if (interpreter.size() > kInterpreterCapacity) interpreter.resize(kInterpreterCapacity);
  // On the host "\command.com" is /command.com on drive C:, which is rarely there;
  // the platform fills a COMSPEC that is not set at all from SHELL, so only an
  // empty one comes here.
  if (interpreter.empty()) interpreter = "\\command.com";
  return interpreter;
}

void SystemActions::SystemMenuAction(Shell& shell, int16_t index) {
  Toolkit& toolkit = shell.Tools();
  switch (index) {
    case system_line::kShellToDos:
      DosShell(toolkit);
      break;
    case system_line::kNotepad:
      Notepad(toolkit);
      break;
    case system_line::kHelpIndex:
      shell.HelpIndex();
      break;
    case system_line::kDateTime:
      SystemInformation(toolkit);
      break;
    default:
      // Events and any other line do nothing.
      break;
  }
}

}  // namespace pelmorix
