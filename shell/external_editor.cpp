#include "shell/external_editor.h"

#include <string>

#include "platform/dos/short_string.h"
#include "platform/video/pc_colours.h"
#include "screen/ask_field.h"
#include "screen/file_exists.h"
#include "screen/window_presets.h"

namespace pelmorix {

namespace {
using namespace pc_colours;
}  // namespace

void ExternalEditor::DefineEditor() {
  TextScreen& screen = toolkit_.Screen();
  toolkit_.OpenWindow(TitleWindow({10, 12, 70, 16}));
  toolkit_.WriteCentered(1, "Editor to use");
  toolkit_.ShowCursor();
  // Each value is typed in its label's colour.
  AskField(toolkit_,
           {.y = 2,
            .label = "PATH TO EDITOR <Including DRIVE >          : ",
            .label_colour = kLightGreen},
           editor_.EditorPath);
  AskField(
      toolkit_,
      {.y = 3, .label = "EXENAME FOR EDITOR  <Including \" ext \" >   : ", .label_colour = kYellow},
      editor_.EditorExe);
  screen.SetForeground(kWhite);
  menu_files_.WriteEditorFile();
  toolkit_.CloseWindow();
  toolkit_.HideCursor();
}

void ExternalEditor::UseEditor() {
  TextScreen& screen = toolkit_.Screen();
  if (!FileExists(services_.files, kEditorFileName)) {
    menu_files_.ShowEditorNotice(kDefineEditorNotice);
    return;
  }
  menu_files_.ReadEditorFile();
  services_.saved_directory.Save(services_.drives);
  if (MakePathCurrent(services_.drives, editor_.EditorPath.View()) != DosError::kNone) {
    // A drive letter may have made another drive current before the directory
    // failed; the shell's own comes back first, since its data files are looked
    // up in the current directory.
    services_.saved_directory.Restore(services_.drives, services_.runtime);
    menu_files_.ShowEditorNotice(kNoDirectoryNotice);
    return;
  }
  toolkit_.ShowCursor();
  MenuFiles::OpenEditorNotice(toolkit_);
  toolkit_.WriteMarked(1, 1, "Parameter ? <Enter for none> ");
  ShortString<12> parameter;
  parameter.Assign(screen.ReadField(decltype(parameter)::kCapacity));
  toolkit_.CloseWindow();
  toolkit_.HideCursor();
  // The program is looked for in the editor's directory, now current, and a file
  // named as its parameter is relative to it too.
  services_.launcher.LaunchProgram(editor_.EditorExe.View(), parameter.View());
  services_.saved_directory.Restore(services_.drives, services_.runtime);
}

}  // namespace pelmorix
