/*
 * Runs another program while the shell's own memory image is swapped out. A launch covers the
 * screen with a blank window, reports the swap in a box on top of it, closes the box, runs the
 * child and then closes the blank window to bring the menus back. Prepare must run before
 * WriteSwapLine, which reports the size and place that the engine's state then holds. A menu item
 * launch also changes the current directory and restores it afterwards.
 */
#include "shell/shell_launcher.h"

#include <string>

#include "platform/video/pc_colours.h"

namespace pelmorix {

namespace {

using namespace pc_colours;

constexpr int16_t kUtilityForeground = kBlack;
constexpr int16_t kProgramForeground = kLightGrey;
constexpr uint32_t kSwapBoxMs = 1000;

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

void ShellLauncher::RunChild(std::string_view program_path, std::string_view command_line) {
  // The two exchanges form a pair around the run: the first sets the shell's interrupt vectors
  // aside for the child, the second brings them back. A path that skipped one would leave the
  // shell with the wrong set.
  services_.vectors.ExchangeVectors();
  services_.engine.RunSwapped(program_path, command_line);
  services_.vectors.ExchangeVectors();
}

void ShellLauncher::Launch(int16_t blank_foreground, std::string_view program_path,
                           std::string_view command_line) {
  // Each launch works on its own copies of the texts.
  std::string path(program_path);
  std::string line(command_line);
  Toolkit& toolkit = services_.toolkit;
  OpenBlankScreen(blank_foreground);
  OpenSwapBox();
  // A failure is reported in the first line of the box and does not end the launch; the swap line
  // follows below it.
  if (!Prepare()) toolkit.WriteCentered(1, kNoSwapText);
  toolkit.Screen().NewLine();
  WriteSwapLine("      Swapping ");
  toolkit.Screen().Pause(kSwapBoxMs);
  // This closes the box and leaves the blank window for the child; the close after the run removes
  // that one.
  toolkit.CloseWindow();
  RunChild(path, line);
  toolkit.CloseWindow();
  toolkit.HideCursor();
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
  // Saving comes before MakePathCurrent, which may change both drive and directory.
  services_.saved_directory.Save(services_.drives);
  // k is 0 to 9; anything else names no slot and runs nothing.
  if (k < 0 || k >= MenuTable::kMaxItems) {
    toolkit.HideCursor();
    return;
  }
  // Slot 0 holds the file header, so k = 0 is slot 1 and k = 9 is slot 10.
  const MenuItem& item = services_.menu.MenuItems[k + 1];
  DosError changed = DosError::kNone;
  if (k + 1 <= services_.menu.ItemCount)
    changed = MakePathCurrent(services_.drives, item.Path.View());
  if (changed != DosError::kNone) {
    toolkit.OpenWindow(SwapBox({30, 10, 50, 10}, kPathNotFound));
    screen.Pause(kSwapBoxMs);
    toolkit.HideCursor();
    toolkit.CloseWindow();
    // Restoring is needed even though the path failed, because its drive may already have been
    // selected.
    services_.saved_directory.Restore(services_.drives, services_.runtime);
    return;
  }
  // Copies: the slot lies in the swap region, which is given away during the run.
  std::string exe_name = item.ExeName.Str();
  std::string parameter = item.Parameter.Str();
  OpenBlankScreen(kUtilityForeground);
  OpenSwapBox();
  if (!Prepare()) {
    screen.WriteText(NoSwapText(k));
    screen.NewLine();
  }
  WriteSwapLine(SwapLeadIn(k));
  screen.Pause(kSwapBoxMs);
  toolkit.CloseWindow();
  // The name has no directory in front; the child is found through the item's path, made current
  // above.
  RunChild(exe_name, parameter);
  toolkit.HideCursor();
  toolkit.CloseWindow();
  // Restoring comes last, as a failure stops the program, and by then both launch windows are
  // closed.
  services_.saved_directory.Restore(services_.drives, services_.runtime);
}

}  // namespace pelmorix
