// Any bytes as pelmorix.edt: ReadEditorFile never crashes and fills both fields
// within their capacity, with no line end in them; the lines written back read
// back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/heap.h"
#include "platform/host_drives.h"
#include "platform/host_files.h"
#include "platform/runtime.h"
#include "platform/scripted_console.h"
#include "platform/text_screen.h"
#include "platform/video_page.h"
#include "screen/toolkit.h"
#include "shell/menu_file.h"
#include "tests/fuzz/data_file_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  pelmorix::EnterScratchDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pelmorix;
  WriteInput(kEditorFileName, data, size);
  Runtime runtime;
  ScriptedConsole console(runtime);
  VideoPage page;
  TextScreen screen(page, console, runtime);
  std::vector<std::byte> heap_memory(4 * VideoPage::kPageSize);
  StackHeap heap(heap_memory.data(), heap_memory.size());
  Toolkit toolkit(screen, heap, runtime);
  HostDrives drives("");
  HostFiles files(drives, [] { return false; });
  MenuTable table;
  EditorSetting editor;
  MenuFiles menu_files(files, runtime, toolkit, table, editor);
  try {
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
  } catch (const ScriptExhausted&) {
  } catch (const ProgramEnded&) {
    std::abort();
  }
  return 0;
}
