#pragma once

#include "screen/toolkit.h"
#include "shell/menu_file.h"
#include "shell/shell_services.h"

namespace pelmorix {

// The operator's own text editor: defined once in pelmorix.edt, then run in its
// own directory with one parameter typed for each use.
class ExternalEditor {
 public:
  // The notice when the editor's directory cannot be made current (nine blanks).
  static constexpr std::string_view kNoDirectoryNotice = "         Use Define Editor Option";

  ExternalEditor(Toolkit& toolkit, const ShellServices& services)
      : toolkit_(toolkit),
        services_(services),
        editor_(services.editor),
        menu_files_(services.menu_files) {}

  // Asks for the editor's directory and file name and stores them.
  void DefineEditor();
  // Runs the defined editor with its directory current and the shell's again
  // afterwards.
  void UseEditor();

 private:
  Toolkit& toolkit_;
  ShellServices services_;
  EditorSetting& editor_;
  MenuFiles& menu_files_;
};

}  // namespace pelmorix
