// Any bytes as pelmorix.edt: ReadEditorFile never crashes and fills both fields
// within their capacity, with no line end in them; the lines written back read
// back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tests/fuzz/data_file_fuzz.h"
#include "tests/fuzz/menu_files_rig.h"
#include "tests/support/exit_code_of.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  pelmorix::EnterScratchDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pelmorix;
  WriteInput(kEditorFileName, data, size);
  MenuFilesRig rig;
  EditorSetting& editor = rig.editor;
  MenuFiles& menu_files = rig.menu_files;
  try {
    int code = ExitCodeOf([&] {
      menu_files.ReadEditorFile();
      for (std::string_view field : {editor.EditorPath.View(), editor.EditorExe.View()}) {
        if (field.find_first_of("\r\n") != std::string_view::npos) std::abort();
      }
      if (editor.EditorPath.Length() > 64 || editor.EditorExe.Length() > 12) std::abort();
      // A field with a Ctrl-Z reads back cut there, as DOS text files end at it.
      bool has_end_mark = editor.EditorPath.View().find('\x1a') != std::string_view::npos ||
                          editor.EditorExe.View().find('\x1a') != std::string_view::npos;
      EditorSetting before = editor;
      menu_files.WriteEditorFile();
      menu_files.ReadEditorFile();
      if (!has_end_mark && (editor.EditorPath.View() != before.EditorPath.View() ||
                            editor.EditorExe.View() != before.EditorExe.View()))
        std::abort();
    });
    if (code != kWentOn) std::abort();
  } catch (const ScriptExhausted&) {
  }
  return 0;
}
