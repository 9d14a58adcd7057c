#pragma once

#include <cstdint>
#include <string_view>

#include "platform/video/text_screen.h"

namespace pelmorix {

// What OpenWindow is asked for, member by member the window's fields of the same
// names. The area is the window's text area in screen coordinates; a frame lies
// one cell outside it.
struct WindowSetup {
  TextArea area;
  int16_t frame_style = 0;   // 0 none, 1 single line, 2 double line
  int16_t header_lines = 0;  // text lines above the first choice
  int16_t foreground = 0;
  int16_t mark_foreground = 0;  // between "{" and "}"
  int16_t background = 0;
  int16_t bar_background = 0;  // the highlighted choice line
  int16_t frame_foreground = 0;
  int16_t frame_background = 0;
  std::string_view text = {};  // the initial contents, written marked
};

}  // namespace pelmorix
