// Line input over any keys: ReadLine, ReadNumber and ReadAnswer never crash, keep
// within their limits and leave the cursor inside the text area.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/doubles/scripted_console.h"
#include "platform/program/runtime.h"
#include "platform/video/text_screen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  pelmorix::Runtime runtime;
  pelmorix::ScriptedConsole console(runtime);
  pelmorix::VideoPage page;
  pelmorix::TextScreen screen(page, console, runtime);
  // The first bytes choose the operation and the text area.
  int x1 = 1 + data[1] % 80, y1 = 1 + data[2] % 25;
  screen.SetArea(x1, y1, x1 + data[3] % (81 - x1), y1 + data[4] % (26 - y1));
  for (size_t i = 5; i < size; ++i) {
    if (data[i] == 0 && i + 1 < size)
      console.Extended(data[++i]);
    else
      console.Key(data[i]);
  }
  try {
    for (;;) {
      switch (data[0] % 3) {
        case 0:
          if (screen.ReadLine().size() > pelmorix::TextScreen::kMaxLine) std::abort();
          break;
        case 1:
          if (auto number = screen.ReadNumber(); number && (*number < -32768 || *number > 32767))
            std::abort();
          break;
        default:
          screen.ReadAnswer();
          break;
      }
      if (screen.CursorColumn() < 1 || screen.CursorColumn() > screen.AreaWidth() ||
          screen.CursorRow() < 1 || screen.CursorRow() > screen.AreaHeight())
        std::abort();
    }
  } catch (const pelmorix::ScriptExhausted&) {
  } catch (const pelmorix::ProgramEnded&) {
  }
  return 0;
}
