#pragma once

#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_environment.h"
#include "platform/dos/dos_files.h"
#include "platform/program/runtime.h"
#include "shell/launcher.h"
#include "shell/menu_file.h"
#include "shell/saved_directory.h"

namespace pelmorix {

// What the menu actions reach: the launches, the menu item table and the editor
// setting with their files, the saved directory, and the DOS services. main builds
// one and hands it to the actions, which keep a copy: it is references only, and a
// temporary bundle handed in would not outlive them.
struct ShellServices {
  Launcher& launcher;
  MenuTable& menu;
  EditorSetting& editor;
  MenuFiles& menu_files;
  SavedDirectory& saved_directory;
  DosFiles& files;
  DosDrives& drives;
  DosEnvironment& environment;
  Runtime& runtime;
};

}  // namespace pelmorix
