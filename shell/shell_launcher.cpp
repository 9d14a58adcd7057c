#include "shell/shell_launcher.h"

#include <algorithm>
#include <string>

#include "platform/video/pc_colours.h"
#include "screen/window_presets.h"

namespace pelmorix {

namespace {

using namespace pc_colours;

constexpr int16_t kUtilityForeground = kBlack;
constexpr int16_t kProgramForeground = kLightGrey;
constexpr uint32_t kSwapBoxMs = 1000;

// RunSwapped's result for a child that ran, and for one the image could not be
// swapped out for.
constexpr uint16_t kRan = 0;
constexpr uint16_t kNotSwapped = 1;

// The failed-start message: at most the screen's width inside its frame, at least
// as wide as the swap box.
constexpr int16_t kMessageMinWidth = 41;
constexpr int16_t kMessageMaxWidth = 78;
constexpr std::string_view kCouldNotStart = "Could not start ";
constexpr std::string_view kPressAnyKey = "Press any key to continue";

// What a DOS error means for a program that was to be started.
std::string DosErrorWords(uint16_t code) {
  switch (static_cast<DosError>(code)) {
    case DosError::kFileNotFound:
      return "not found";
    case DosError::kPathNotFound:
      return "path not found";
    case DosError::kTooManyOpenFiles:
      return "too many open files";
    case DosError::kAccessDenied:
      return "not executable";
    case DosError::kNotEnoughMemory:
      return "not enough memory";
    case DosError::kBadFormat:
      return "not a program this system can run";
    default:
      return "DOS error " + std::to_string(code);
  }
}

// The box that says how the image is swapped, and the notice of a missing path
// in the same colours: black on light grey in a double frame, white on light grey.
constexpr WindowSetup SwapBox(TextArea area, std::string_view text) {
  return {.area = area,
          .frame_style = 2,
          .header_lines = 1,
          .foreground = kBlack,
          .mark_foreground = kBlack,
          .background = kLightGrey,
          .bar_background = kBlack,
          .frame_foreground = kWhite,
          .frame_background = kLightGrey,
          .text = text};
}

}  // namespace

// The wording and the leading blanks depend on the item number k + 1: k = 4 is item 5, without the
// word "to", while k = 5 is item 6, with seven blanks in place of six.
std::string_view ShellLauncher::NoSwapText(int16_t k) {
  switch (k + 1) {
    case 5:
    case 10:
      return "      Unable to swap EMS";
    case 6:
    case 7:
    case 9:
      return "       Unable to swap to EMS";
    default:
      return "      Unable to swap to EMS";
  }
}

// Items 6, 7 and 9 take seven blanks here as in NoSwapText; 5 and 10 take the usual six.
std::string_view ShellLauncher::SwapLeadIn(int16_t k) {
  switch (k + 1) {
    case 6:
    case 7:
    case 9:
      return "       Swapping ";
    default:
      return "      Swapping ";
  }
}

// The window covers the whole 80 by 25 screen, so closing it brings back what the menus had drawn.
void ShellLauncher::OpenBlankScreen(int16_t foreground) {
  services_.toolkit.OpenWindow({.area = {1, 1, 80, 25},
                                .foreground = foreground,
                                .mark_foreground = kBlack,
                                .background = kBlack,
                                .bar_background = kBlack,
                                .frame_foreground = kWhite,
                                .frame_background = kBlack});
}

void ShellLauncher::OpenSwapBox() {
  services_.toolkit.OpenWindow(SwapBox({20, 10, 60, 12}, ""));
}

bool ShellLauncher::Prepare() {
  // The preference has to be set before PrepareSwap is called. The heap's top is passed as the end
  // of the memory to swap.
  services_.engine.State().PreferEms = true;
  return services_.engine.PrepareSwap(services_.heap.Top(), kSwapFileName);
}

void ShellLauncher::WriteSwapLine(std::string_view lead_in) {
  TextScreen& screen = services_.toolkit.Screen();
  const EngineState& state = services_.engine.State();
  screen.WriteText(lead_in);
  screen.WriteNumber(state.SwapSize);
  screen.WriteText(" bytes ");
  // Entry 1 names the place when the image is held in EMS, entry 0 when it is not.
  screen.WriteText(state.SwapPlaceText[state.HeldInEms ? 1 : 0].View());
  screen.NewLine();
}

std::string ShellLauncher::FailureReason(uint16_t result, StartFailure failure) {
  if (result == kNotSwapped) return "the shell could not be swapped out";
  switch (failure) {
    case StartFailure::kDosProgram:
      return "a DOS program, and no PELMORIX_DOS_RUNNER is set";
    case StartFailure::kRunner:
      return "its DOS runner: " + DosErrorWords(result);
    case StartFailure::kNone:
      break;
  }
  return DosErrorWords(result);
}

uint16_t ShellLauncher::RunChild(std::string_view program_path, std::string_view command_line) {
  services_.vectors.ExchangeVectors();
  uint16_t result = services_.engine.RunSwapped(program_path, command_line);
  services_.vectors.ExchangeVectors();
  return result;
}

void ShellLauncher::TellFailedStart(std::string_view program_path, uint16_t result) {
  Toolkit& toolkit = services_.toolkit;
  TextScreen& screen = toolkit.Screen();
  std::string reason = FailureReason(result, services_.process.LastStartFailure());
  // A name too long for the screen keeps its end, where the program's own name is.
  std::string name(program_path);
  std::size_t room = kMessageMaxWidth - 2 - kCouldNotStart.size();
  if (name.size() > room) name = "..." + name.substr(name.size() - (room - 3));
  std::string first = std::string(kCouldNotStart) + name;
  int16_t width = std::max<int16_t>(
      kMessageMinWidth, static_cast<int16_t>(std::max(first.size(), reason.size()) + 2));
  width = std::min(width, kMessageMaxWidth);
  auto x1 = static_cast<int16_t>((80 - width) / 2 + 1);
  toolkit.OpenWindow(MessageWindow({x1, 10, static_cast<int16_t>(x1 + width - 1), 13}));
  toolkit.WriteCentered(1, first);
  screen.SetForeground(kYellow);
  toolkit.WriteCentered(2, reason.substr(0, static_cast<std::size_t>(width)));
  screen.SetForeground(kLightGreen);
  toolkit.WriteCentered(4, kPressAnyKey);
  // Keys typed for the program that did not start have no one to go to: they
  // neither dismiss the message unseen nor act on the menu after it.
  screen.FlushKeyboard();
  toolkit.WaitWholeKey();
  toolkit.CloseWindow();
}

void ShellLauncher::Launch(int16_t blank_foreground, std::string_view program_path,
                           std::string_view command_line) {
  // Each launch works on its own copies of the texts.
  std::string path(program_path);
  std::string line(command_line);
  Toolkit& toolkit = services_.toolkit;
  OpenBlankScreen(blank_foreground);
  OpenSwapBox();
  bool prepared = Prepare();
  if (!prepared) toolkit.WriteCentered(1, kNoSwapText);
  toolkit.Screen().NewLine();
  WriteSwapLine("      Swapping ");
  toolkit.Screen().Pause(kSwapBoxMs);
  toolkit.CloseWindow();
  uint16_t result = RunChild(path, line);
  toolkit.CloseWindow();
  toolkit.HideCursor();
  if (prepared && result != kRan && !path.empty()) TellFailedStart(path, result);
}

void ShellLauncher::LaunchUtility(std::string_view program_path, std::string_view command_line) {
  Launch(kUtilityForeground, program_path, command_line);
}

void ShellLauncher::LaunchProgram(std::string_view program_path, std::string_view command_line) {
  // The cursor is shown for the program, and Launch hides it again at the end.
  services_.toolkit.ShowCursor();
  Launch(kProgramForeground, program_path, command_line);
}

void ShellLauncher::LaunchMenuItem(int16_t k) {
  Toolkit& toolkit = services_.toolkit;
  TextScreen& screen = toolkit.Screen();
  toolkit.ShowCursor();
  services_.saved_directory.Save(services_.drives);
  // k is 0 to 9; anything else names no slot and runs nothing.
  if (k < 0 || k >= MenuTable::kMaxItems) {
    toolkit.HideCursor();
    return;
  }
  const MenuItem& item = services_.menu.MenuItems[k + 1];
  DosError changed = DosError::kNone;
  if (k + 1 <= services_.menu.ItemCount)
    changed = MakePathCurrent(services_.drives, item.Path.View());
  if (changed != DosError::kNone) {
    toolkit.OpenWindow(SwapBox({30, 10, 50, 10}, kPathNotFound));
    screen.Pause(kSwapBoxMs);
    toolkit.HideCursor();
    toolkit.CloseWindow();
    services_.saved_directory.Restore(services_.drives, services_.runtime);
    return;
  }
  // Copies: the slot lies in the swap region, which is given away during the run.
  std::string exe_name = item.ExeName.Str();
  std::string parameter = item.Parameter.Str();
  OpenBlankScreen(kUtilityForeground);
  OpenSwapBox();
  bool prepared = Prepare();
  if (!prepared) {
    screen.WriteText(NoSwapText(k));
    screen.NewLine();
  }
  WriteSwapLine(SwapLeadIn(k));
  screen.Pause(kSwapBoxMs);
  toolkit.CloseWindow();
  uint16_t result = RunChild(exe_name, parameter);
  toolkit.HideCursor();
  toolkit.CloseWindow();
  services_.saved_directory.Restore(services_.drives, services_.runtime);
  if (prepared && result != kRan && !exe_name.empty()) TellFailedStart(exe_name, result);
}

}  // namespace pelmorix
