#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_environment.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/short_string.h"
#include "platform/memory/ems.h"
#include "platform/memory/memory_block.h"
#include "platform/process/dos_process.h"
#include "platform/process/launch_log.h"
#include "platform/process/shell_presence.h"
#include "platform/program/runtime.h"
#include "shell/engine/resident_area.h"

namespace pelmorix {

// The engine's state in the shell's data (the swap region); the launchers read and
// set it.
struct EngineState {
  bool PreferEms = true;
  int32_t SwapSize = 0;
  bool HeldInEms = false;
  bool HeldInFile = false;
  uint16_t SwapEmsHandle = 0;
  uint16_t SwapEmsFrame = 0;
  DosHandle SwapFileHandle = 0;
  // The name as given, then a NUL.
  ShortString<80> SwapFileSpec;
  // Indexed by HeldInEms.
  std::array<ShortString<7>, 2> SwapPlaceText{ShortString<7>("to disk"), ShortString<7>("in EMS")};
};

// What the engine reaches of DOS, the EMS driver and the memory block. All of it
// lives outside the swap region, as DOS and the driver do on a PC.
struct EngineServices {
  DosFiles& files;
  DosDrives& drives;
  DosProcess& process;
  ExpandedMemory* ems;  // null: no driver
  MemoryBlock& block;
  Runtime& runtime;
  // Told of each launch given up before load and execute; null: none. Load and
  // execute logs the rest itself.
  LaunchLog* log = nullptr;
};

// Swap and execute: the shell's image above the swap boundary goes to expanded
// memory or a swap file, the block shrinks to its resident part, the child runs,
// and the block grows back and the image comes back in.
class SwapEngine {
 public:
  static constexpr std::size_t kEmsPageBytes = 16384;
  static constexpr std::size_t kFileBlockBytes = 32768;
  // The file's blocks go to DOS this many at a time, in one call of the vectored
  // write or read: each host call costs more than a block's copy.
  static constexpr std::size_t kBlocksPerCall = 32;
  static constexpr std::size_t kMaxPath = 63;
  static constexpr std::size_t kMaxTail = 126;
  static constexpr uint16_t kSwapFileAttributes = attribute::kHidden | attribute::kSystem;

  // state lives in the swap region, resident in the resident part, below the
  // boundary.
  SwapEngine(const EngineServices& services, EngineState& state, ResidentArea& resident);
  SwapEngine(const SwapEngine&) = delete;
  SwapEngine& operator=(const SwapEngine&) = delete;

  // The engine's start-up: installs SwapExitHook over the exit handler in force and,
  // when an environment is given, names this shell to its children.
  void Start(DosEnvironment* environment);

  // True when swap space is held afterwards. The first success measures the image
  // (end_address minus the boundary) and obtains the space; later calls change
  // nothing.
  bool PrepareSwap(const std::byte* end_address, std::string_view name);
  // 0 when the child ran, the DOS error of the load, or 1 when nothing was run.
  uint16_t RunSwapped(std::string_view program_path, std::string_view command_line);
  // Gives the swap space back: frees the EMS pages or closes and deletes the file.
  void ReleaseSwap();

  EngineState& State() { return state_; }
  const ResidentArea& Resident() const { return resident_; }

 private:
  bool EmsPresent();
  bool PrepareEms();
  bool PrepareFile(std::string_view name);
  std::string_view SwapFileName() const;
  // The name with the directory current now, so that the exit deletes the file made
  // here whatever directory is current then (the first launch may be a user-menu
  // item's, from its own directory).
  std::string FullName(std::string_view name);
  void SwapExitHook();

  EngineServices services_;
  EngineState& state_;
  ResidentArea& resident_;
  // Where the page frame is on the host; the state keeps its PC segment.
  std::byte* frame_address_ = nullptr;
  Runtime::ExitProcedure saved_exit_proc_;
  // The swap file as made, for its deletion.
  std::string swap_file_path_;
  // The end address of the latest preparation. The space is measured once; a run
  // with more of the heap in use than was measured is refused, since the memory
  // above the measured image would not be saved and the shrink would lose it.
  const std::byte* prepared_end_ = nullptr;
};

}  // namespace pelmorix
