#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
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

// A letter for each attribute a test expects, so that the colours of a region
// read as a map beside its legend.
using AttrLegend = std::map<uint8_t, char>;

// The attributes of a region, one string a row, each cell as its letter in the
// legend or "?" when the legend has none.
inline std::vector<std::string> AttrMap(const VideoPage& page, int x1, int y1, int x2, int y2,
                                        const AttrLegend& legend) {
  std::vector<std::string> rows;
  for (int row = y1; row <= y2; ++row) {
    std::string cells;
    for (int column = x1; column <= x2; ++column) {
      auto letter = legend.find(page.Attr(column, row));
      cells.push_back(letter == legend.end() ? '?' : letter->second);
    }
    rows.push_back(cells);
  }
  return rows;
}

// The whole page as TextGrid and AttrGrid show it.
inline std::vector<std::string> WholeText(const VideoPage& page) {
  return TextGrid(page, 1, 1, 80, 25);
}
inline std::vector<std::string> WholeAttrs(const VideoPage& page) {
  return AttrGrid(page, 1, 1, 80, 25);
}

}  // namespace pelmorix
