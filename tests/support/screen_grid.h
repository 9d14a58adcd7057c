#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/doubles/page_text.h"
#include "platform/video/video_page.h"

namespace pelmorix {

// n copies of a glyph, as TextGrid shows it.
inline std::string Glyphs(std::string_view glyph, int n) {
  std::string text;
  for (int k = 0; k < n; ++k) text += glyph;
  return text;
}

// n cells of one attribute, as AttrGrid shows them.
inline std::string Attrs(uint8_t attr, int n) {
  char cell[3];
  std::snprintf(cell, sizeof cell, "%02X", attr);
  std::string text;
  for (int k = 0; k < n; ++k) text += cell;
  return text;
}

// The whole page as TextGrid and AttrGrid show it.
inline std::vector<std::string> WholeText(const VideoPage& page) {
  return TextGrid(page, 1, 1, 80, 25);
}
inline std::vector<std::string> WholeAttrs(const VideoPage& page) {
  return AttrGrid(page, 1, 1, 80, 25);
}

}  // namespace pelmorix
