#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/dos/clock.h"
#include "platform/dos/dos_environment.h"
#include "platform/dos/dos_version.h"
#include "shell/shell.h"
#include "shell/shell_services.h"

namespace pelmorix {

// The command interpreter: COMSPEC cut to 80 characters, or "\command.com" (the
// root of the current drive) when it is empty or missing.
std::string CommandInterpreter(const DosEnvironment& environment);

// Where Notepad finds the notepad. A PC loads "scriblet.exe" from the current
// directory only; an installed system keeps the notepad beside the shell, so that
// one is started when the current directory has none.
struct NotepadPlaces {
  // Whether the loader finds a program of this name in the current directory.
  std::function<bool(std::string_view)> found_here;
  // The DOS name of the notepad beside the running shell; empty when there is none.
  std::string installed;
};

// Whether a DOS program name would start this very shell: Shell to DOS does not
// start a second Pelmorix where SHELL or COMSPEC names it (Pelmorix as the login
// shell), but the host's own command shell.
using RunsSelf = std::function<bool(std::string_view)>;
inline constexpr std::string_view kHostCommandShell = "/bin/sh";

// The system menu's lines (system_line in menu_lines.h): the DOS command shell, the
// notepad, the help index, the system information window, and Events, which does
// nothing. Any other index does nothing.
class SystemActions {
 public:
  // dos_version is DOS function 30h; on the host, the kernel's release numbers.
  SystemActions(const ShellServices& services, Clock& clock,
                std::function<DosVersion()> dos_version, NotepadPlaces notepad = {},
                RunsSelf runs_self = {})
      : services_(services),
        clock_(clock),
        dos_version_(std::move(dos_version)),
        notepad_(std::move(notepad)),
        runs_self_(std::move(runs_self)) {}

  void SystemMenuAction(Shell& shell, int16_t index);

 private:
  void DosShell(Toolkit& toolkit);
  void Notepad(Toolkit& toolkit);
  void SystemInformation(Toolkit& toolkit);

  ShellServices services_;
  Clock& clock_;
  std::function<DosVersion()> dos_version_;
  NotepadPlaces notepad_;
  RunsSelf runs_self_;
};

}  // namespace pelmorix
