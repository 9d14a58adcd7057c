#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/dos/dos_version.h"
#include "platform/dos/host_dos_environment.h"
#include "platform/dos/host_drives.h"
#include "platform/dos/host_files.h"
#include "platform/dos/page_first_dos.h"
#include "platform/memory/arena.h"
#include "platform/memory/emulated_ems.h"
#include "platform/process/host_dos_runner.h"
#include "platform/process/host_installed_program.h"
#include "platform/process/host_launch_log.h"
#include "platform/process/host_process.h"
#include "platform/process/host_vector_exchange.h"
#include "platform/terminal/host_program.h"
#include "screen/lock_wait_notice.h"
#include "screen/toolkit.h"
#include "shell/engine/swap_engine.h"
#include "shell/menu_actions.h"
#include "shell/menu_file.h"
#include "shell/saved_directory.h"
#include "shell/shell.h"
#include "shell/shell_actions.h"
#include "shell/shell_launcher.h"
#include "shell/shell_services.h"
#include "shell/usage.h"

namespace pelmorix {
namespace {

// The shell's own objects, and room for the screen copies of the nested windows.
constexpr std::size_t kDataBytes = 16 * 1024;
constexpr std::size_t kHeapBytes = 16 * 4096;
static_assert(sizeof(ResidentArea) <= Arena::kResidentBytes);

// An object placed in the arena: destroyed in place, its memory goes with the arena.
struct DestroyInPlace {
  template <typename T>
  void operator()(T* object) const {
    object->~T();
  }
};
template <typename T>
using Placed = std::unique_ptr<T, DestroyInPlace>;

template <typename T, typename... Args>
Placed<T> Place(Arena& arena, Runtime& runtime, Args&&... args) {
  T* object = arena.Construct<T>(std::forward<Args>(args)...);
  if (object == nullptr) runtime.RunError(DosError::kNotEnoughMemory, "data");
  return Placed<T>(object);
}

void RunShell(ProgramServices& services) {
  Runtime& runtime = services.runtime;
  // DOS's and the EMS driver's, not the program's: they live outside the swap
  // region and stay usable while a child runs.
  DosEnvironment environment = HostDosEnvironment(services.names);
  std::unique_ptr<EmulatedEms> ems = EmsFromSetting(std::getenv("PELMORIX_EMS"));
  HostDrives drives(HostDrives::MappingFromEnvironment(), services.names);
  HostFiles files(drives, [&ems] { return ems != nullptr; });
  std::unique_ptr<HostLaunchLog> launch_log =
      HostLaunchLog::FromSetting(std::getenv(kLaunchLogVariable), services.names);
  // A fault's handler removes the swap file, as the exit handlers would. Its name
  // is kept here, outside the image, for the log of an image lost in it.
  std::string swap_file;
  files.WatchPrivateFiles([&signals = services.signals, &swap_file](const char* host_path) {
    signals.SetFileToRemove(host_path);
    swap_file = host_path != nullptr ? host_path : "";
  });
  if (launch_log) {
    files.WatchRefusals([&launch_log](const std::string& host_path, const std::string& why) {
      launch_log->Note(host_path, "no swap file: " + why);
    });
    // Everything the log needs lives on the host's stack and heap, not in the image.
    runtime.WatchTerminate([&launch_log, &swap_file](int exit_code, std::string_view why) {
      launch_log->Note(swap_file, "the shell ended, exit code " + std::to_string(exit_code) + ": " +
                                      std::string(why));
    });
  }
  std::optional<HostDosRunner> dos_runner =
      HostDosRunner::FromSetting(std::getenv(kDosRunnerVariable));
  HostProcess process(environment, drives, &services.signals, launch_log.get(),
                      dos_runner ? &*dos_runner : nullptr);
  // What the shell writes before a file operation or a directory change is on the
  // terminal while it runs. The engine keeps the bare services: it works while the
  // terminal is handed over.
  PageFirstDos dos(files, drives, [&services] { services.screen.Present(); });
  HostVectorExchange vectors(services.screen, services.console, services.signals);

  // The shell's memory block: the resident area below the boundary, the shell's
  // objects and its heap above it.
  std::unique_ptr<Arena> arena = Arena::Create(kDataBytes, kHeapBytes);
  if (!arena) runtime.RunError(DosError::kNotEnoughMemory, "memory block");
  ResidentArea* resident = new (arena->Resident()) ResidentArea;

  // The toolkit first: everything after it draws through it, on the whole screen
  // as its start-up leaves the text area.
  Placed<Toolkit> toolkit =
      Place<Toolkit>(*arena, runtime, services.screen, arena->Heap(), runtime);
  // The engine before the shell: its exit hook is installed first, so it runs
  // last and gives the swap space back after the shell's handler has written.
  Placed<EngineState> engine_state = Place<EngineState>(*arena, runtime);
  EngineServices engine_services{.files = files,
                                 .drives = drives,
                                 .process = process,
                                 .ems = ems.get(),
                                 .block = *arena,
                                 .runtime = runtime,
                                 .log = launch_log.get()};
  Placed<SwapEngine> engine =
      Place<SwapEngine>(*arena, runtime, engine_services, *engine_state, *resident);
  engine->Start(&environment);

  Placed<MenuTable> menu = Place<MenuTable>(*arena, runtime);
  Placed<EditorSetting> editor = Place<EditorSetting>(*arena, runtime);
  Placed<SavedDirectory> saved_directory = Place<SavedDirectory>(*arena, runtime);
  // A change that waits for another node's lock shows it, and a wait given up is
  // logged.
  Placed<LockWaitNotice> lock_wait =
      Place<LockWaitNotice>(*arena, runtime, *toolkit, launch_log.get());
  Placed<MenuFiles> menu_files =
      Place<MenuFiles>(*arena, runtime, dos, runtime, *toolkit, *menu, *editor, *lock_wait);
  LaunchServices launch_services{.toolkit = *toolkit,
                                 .heap = arena->Heap(),
                                 .engine = *engine,
                                 .vectors = vectors,
                                 .drives = dos,
                                 .runtime = runtime,
                                 .menu = *menu,
                                 .saved_directory = *saved_directory,
                                 .process = process};
  Placed<ShellLauncher> launcher = Place<ShellLauncher>(*arena, runtime, launch_services);
  // The page-first services stand for both the files and the drives.
  ShellServices shell_services{.launcher = *launcher,
                               .menu = *menu,
                               .editor = *editor,
                               .menu_files = *menu_files,
                               .saved_directory = *saved_directory,
                               .files = dos,
                               .drives = dos,
                               .environment = environment,
                               .runtime = runtime};
  NotepadPlaces notepad{.found_here =
                            [&drives](std::string_view name) {
                              return FindProgram(drives.Table(), drives.Lookup(), name).error ==
                                     DosError::kNone;
                            },
                        .installed = ProgramBesideSelf("scriblet", services.names)};
  // The engine passes on no longer a program path than DOS takes.
  if (notepad.installed.size() > SwapEngine::kMaxPath) notepad.installed.clear();
  RunsSelf runs_self = [&drives](std::string_view name) {
    ProgramLookup program = FindProgram(drives.Table(), drives.Lookup(), name);
    return program.error == DosError::kNone && IsRunningProgram(program.host_path);
  };
  Placed<MenuActions> actions =
      Place<ShellActions>(*arena, runtime, *toolkit, shell_services, services.clock, HostDosVersion,
                          std::move(notepad), std::move(runs_self));
  // The shell's main body installs its exit handler over the engine's hook.
  Placed<Shell> shell = Place<Shell>(*arena, runtime, *toolkit, runtime, *actions);
  shell->Main();
}

// sshd hands a login shell the command of `ssh host command`, scp and rsync
// after -c, as su -c does: the shell of a menu account runs none of them.
bool AsksToRunCommand(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (argument == "--") break;
    if (argument == "-c") return true;
  }
  return false;
}

}  // namespace
}  // namespace pelmorix

int main(int argc, char** argv) {
  if (pelmorix::AsksToRunCommand(argc, argv)) {
    std::fputs("pelmorix: a menu account runs no commands (-c refused)\n", stderr);
    return 2;
  }
  if (auto answered = pelmorix::HandleStandardOptions(argc, argv, pelmorix::kShellProgram))
    return *answered;
  // Said before the screen starts, so that it stays on the terminal's main
  // screen; the shell goes on, and the log is tried again at each line.
  const char* log_setting = std::getenv(pelmorix::kLaunchLogVariable);
  std::string log_trouble = pelmorix::HostLaunchLog::Check(log_setting);
  if (!log_trouble.empty()) {
    std::fprintf(stderr, "pelmorix: cannot write the launch log %s: %s\n", log_setting,
                 log_trouble.c_str());
  }
  return pelmorix::RunHostProgram("pelmorix", pelmorix::RunShell);
}
