#pragma once

#include <cstdint>
#include <string_view>

namespace pelmorix {

// The three ways the shell starts a child program, each behind the blank screen and
// the swap box, with the shell's image swapped out for the run. None of them tells
// its caller whether the child ran.
class Launcher {
 public:
  virtual ~Launcher() = default;
  // A BBS utility: the screen cleared black on black for it.
  virtual void LaunchUtility(std::string_view program_path, std::string_view command_line) = 0;
  // The command shell, the notepad, the external editor: cursor shown, the screen
  // cleared light grey on black so that a child writing plain text shows it.
  virtual void LaunchProgram(std::string_view program_path, std::string_view command_line) = 0;
  // Item k + 1 of the user-defined menu, run in the item's own directory.
  virtual void LaunchMenuItem(int16_t k) = 0;
};

}  // namespace pelmorix
