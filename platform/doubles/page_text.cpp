/*
 * Turns a rectangle of page cells into strings, with both end columns and both end rows included;
 * a range whose end lies below its start gives an empty result.
 */
#include "platform/doubles/page_text.h"

#include <cstdio>

#include "platform/video/cp437.h"

namespace pelmorix {

std::string RowText(const VideoPage& page, int row, int x1, int x2) {
  std::string text;
  for (int column = x1; column <= x2; ++column)
    AppendUtf8(text, Cp437ToUnicode(page.Char(column, row)));
  return text;
}

std::vector<std::string> TextGrid(const VideoPage& page, int x1, int y1, int x2, int y2) {
  std::vector<std::string> rows;
  for (int row = y1; row <= y2; ++row) rows.push_back(RowText(page, row, x1, x2));
  return rows;
}

std::vector<std::string> AttrGrid(const VideoPage& page, int x1, int y1, int x2, int y2) {
  std::vector<std::string> rows;
  for (int row = y1; row <= y2; ++row) {
    std::string line;
    for (int column = x1; column <= x2; ++column) {
      // Two digits and the closing zero: attribute 7 becomes "07", so each cell keeps two
      // characters and columns line up.
      char cell[3];
      std::snprintf(cell, sizeof cell, "%02X", page.Attr(column, row));
      line += cell;
    }
    rows.push_back(line);
  }
  return rows;
}

}  // namespace pelmorix
