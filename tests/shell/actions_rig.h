#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos/dos_environment.h"
#include "platform/dos/host_drives.h"
#include "platform/dos/host_files.h"
#include "platform/doubles/virtual_clock.h"
#include "shell/launcher.h"
#include "shell/menu_file.h"
#include "shell/saved_directory.h"
#include "shell/shell_actions.h"
#include "shell/shell_services.h"
#include "tests/shell/shell_rig.h"
#include "tests/support/exit_code_of.h"
#include "tests/support/screen_rig.h"
#include "tests/support/temp_dir.h"

namespace pelmorix {

// Records every launch with what the child would have found: the current drive and
// directory, and whether the cursor was shown. A test can act during the launch as
// a child would, for example by changing directory.
class RecordingLauncher : public Launcher {
 public:
  struct Launch {
    std::string kind;  // "utility", "program" or "item"
    std::string program;
    std::string tail;
    std::string directory;
    bool cursor_visible = false;
    int open_windows = 0;
  };

  RecordingLauncher(DosDrives& drives, Toolkit& toolkit) : drives_(drives), toolkit_(toolkit) {}

  void LaunchUtility(std::string_view program_path, std::string_view command_line) override {
    Record("utility", program_path, command_line);
  }
  void LaunchProgram(std::string_view program_path, std::string_view command_line) override {
    Record("program", program_path, command_line);
  }
  void LaunchMenuItem(int16_t k) override { Record("item", std::to_string(k), ""); }

  std::vector<Launch> launches;
  std::function<void()> during;

 private:
  void Record(const char* kind, std::string_view program, std::string_view tail) {
    launches.push_back({kind, std::string(program), std::string(tail),
                        drives_.CurrentDirectoryText(0).value, toolkit_.Screen().CursorVisible(),
                        toolkit_.Windows().Count});
    if (during) during();
  }

  DosDrives& drives_;
  Toolkit& toolkit_;
};

// A host directory as a DOS name on drive C:, which is the host root.
inline std::string DosName(const std::string& host_path) {
  std::string name = "C:" + host_path;
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

// The actions on the test doubles: scripted keys, a virtual clock, an injected DOS
// version and a recording launcher, with real files and drives in a temporary
// directory that is current while the test runs. Drive D: is its subdirectory d.
struct ActionsRig : ScreenRig {
  ActionsRig() : ScreenRig(16 * VideoPage::kPageSize) {}

  TempDir dir;
  bool ready = (dir.MakeDirectory("d"), std::filesystem::current_path(dir.Path()), true);
  HostDrives drives{"D=" + dir.Path() + "/d"};
  HostFiles files{drives, [] { return false; }};
  std::vector<const char*> host_environ = {"COMSPEC=/stub/sh", nullptr};
  DosEnvironment environment{host_environ.data()};
  VirtualClock clock;
  DosVersion version{3, 30};
  MenuTable menu;
  EditorSetting editor;
  SavedDirectory saved_directory;
  LockWaitNotice lock_wait{toolkit, nullptr};
  MenuFiles menu_files{files, runtime, toolkit, menu, editor, lock_wait};
  RecordingLauncher launcher{drives, toolkit};
  ShellServices services{launcher, menu,   editor,      menu_files, saved_directory,
                         files,    drives, environment, runtime};
  ShellActions actions{toolkit, services, clock, [this] { return version; }};
  Shell shell{toolkit, runtime, actions};

  // Runs an action; the exit code when it ended the program, else kWentOn (-1).
  int Do(const std::function<void()>& action) {
    try {
      return ExitCodeOf(action);
    } catch (const ScriptExhausted&) {
      ADD_FAILURE() << "the action waited for a key after the script ran out";
    }
    return kWentOn;
  }
  std::string Cwd() { return drives.CurrentDirectoryText(0).value; }
  // The desktop pattern on the page, so that what an action leaves behind shows.
  void PaintDesktop() { page = Desktop(); }
};

}  // namespace pelmorix
