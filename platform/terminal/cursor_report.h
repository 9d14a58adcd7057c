#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace pelmorix {

// A cursor position report (ESC [ row ; column R), the terminal's answer to
// ESC [ 6 n, found in what came from the terminal. Rows and columns as sent,
// counted from 1; begin and end bound the report in the input.
struct CursorReport {
  int row = 0;
  int column = 0;
  std::size_t begin = 0;
  std::size_t end = 0;
};

// The first report on that row in input; nullopt when there is none. Other
// bytes (keys typed meanwhile, a report on another row, which may as well be a
// key such as xterm's Alt-F3, ESC [ 1 ; 3 R) are not taken. Numbers of more than
// four digits are no report of a terminal's.
std::optional<CursorReport> FindCursorReport(std::string_view input, int row);

}  // namespace pelmorix
