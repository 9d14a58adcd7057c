#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos/dos_drives.h"
#include "platform/memory/heap.h"
#include "platform/process/dos_process.h"
#include "platform/process/vector_exchange.h"
#include "platform/program/runtime.h"
#include "screen/toolkit.h"
#include "shell/engine/swap_engine.h"
#include "shell/launcher.h"
#include "shell/menu_file.h"
#include "shell/saved_directory.h"

namespace pelmorix {

// What the launches work with.
struct LaunchServices {
  Toolkit& toolkit;
  Heap& heap;  // its Top() is the end of the image
  SwapEngine& engine;
  VectorExchange& vectors;
  DosDrives& drives;
  Runtime& runtime;
  MenuTable& menu;
  SavedDirectory& saved_directory;
  DosProcess& process;  // asked why a start failed, once the image is back
};

// The three launches behind the blank screen and the swap box. A program that
// could not be started, once swap space was had, is told in a message that waits
// for a key: the program's name as the caller gave it and the reason in words.
// Where nothing was started for a reason the screens already tell (no swap space,
// a missing item path) or nothing was named (an empty menu slot), no message
// follows.
class ShellLauncher : public Launcher {
 public:
  static constexpr std::string_view kSwapFileName = "SWAP.$$$";
  static constexpr std::string_view kNoSwapText = "Unable to allocate swap space";
  static constexpr std::string_view kPathNotFound = "   PATH NOT FOUND!";

  explicit ShellLauncher(const LaunchServices& services) : services_(services) {}

  void LaunchUtility(std::string_view program_path, std::string_view command_line) override;
  void LaunchProgram(std::string_view program_path, std::string_view command_line) override;
  void LaunchMenuItem(int16_t k) override;

  // The no-swap text and the swap line's lead-in of item k + 1.
  static std::string_view NoSwapText(int16_t k);
  static std::string_view SwapLeadIn(int16_t k);
  // The reason the message gives for a start that failed: RunSwapped's result (a
  // DOS error, or 1 when the image could not be swapped out) and what the process
  // knows more.
  static std::string FailureReason(uint16_t result, StartFailure failure);

 private:
  void Launch(int16_t blank_foreground, std::string_view program_path,
              std::string_view command_line);
  bool Prepare();
  void WriteSwapLine(std::string_view lead_in);
  // RunSwapped's result.
  uint16_t RunChild(std::string_view program_path, std::string_view command_line);
  void TellFailedStart(std::string_view program_path, uint16_t result);
  void OpenBlankScreen(int16_t foreground);
  void OpenSwapBox();

  LaunchServices services_;
};

}  // namespace pelmorix
