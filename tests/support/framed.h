/*
 * Builds the expected text of a framed window, two rows taller than its inner lines, for
 * comparison with a screen region.
 */
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "tests/support/screen_grid.h"

namespace pelmorix {

// A framed box as TextGrid shows it: the inner lines padded to the width.
inline std::vector<std::string> Framed(int width, int style, std::vector<std::string> inner) {
  const char* h = style == 1 ? "─" : "═";
  const char* v = style == 1 ? "│" : "║";
  std::vector<std::string> rows{std::string(style == 1 ? "┌" : "╔") + Glyphs(h, width) +
                                (style == 1 ? "┐" : "╗")};
  for (std::string& line : inner) {
    std::size_t cells = 0;
    // UTF-8 continuation bytes are skipped, so a three-byte glyph counts as one cell.
    for (char c : line) cells += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    // The minimum keeps the unsigned subtraction from wrapping; an overlong line stays uncut.
    line.append(static_cast<std::size_t>(width) - std::min<std::size_t>(cells, width), ' ');
    rows.push_back(v + line + v);
  }
  rows.push_back(std::string(style == 1 ? "└" : "╚") + Glyphs(h, width) + (style == 1 ? "┘" : "╝"));
  return rows;
}

}  // namespace pelmorix
