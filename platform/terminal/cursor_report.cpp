/*
 * Scans terminal input for a cursor report on the wanted row, trying each Esc in turn until one
 * parses in full.
 */
#include "platform/terminal/cursor_report.h"

namespace pelmorix {

namespace {

constexpr std::size_t kMaxDigits = 4;

// The number at input[at], its digits stepped over; -1 when there is none.
int ReadNumber(std::string_view input, std::size_t& at) {
  std::size_t start = at;
  int value = 0;
  // A fifth digit stays unread, so the caller's check for ';' or 'R' fails and 12345 is no match.
  while (at < input.size() && input[at] >= '0' && input[at] <= '9' && at - start < kMaxDigits)
    value = value * 10 + (input[at++] - '0');
  return at == start ? -1 : value;
}

}  // namespace

std::optional<CursorReport> FindCursorReport(std::string_view input, int row) {
  // Resuming one byte past the last Esc lets ESC ESC [ 5 ; 1 R still match row 5.
  for (std::size_t begin = input.find('\x1b'); begin != std::string_view::npos;
       begin = input.find('\x1b', begin + 1)) {
    std::size_t at = begin + 1;
    if (at >= input.size() || input[at++] != '[') continue;
    int report_row = ReadNumber(input, at);
    if (report_row < 0 || at >= input.size() || input[at++] != ';') continue;
    int column = ReadNumber(input, at);
    if (column < 0 || at >= input.size() || input[at++] != 'R') continue;
    if (report_row == row)
      return CursorReport{.row = report_row, .column = column, .begin = begin, .end = at};
  }
  return std::nullopt;
}

}  // namespace pelmorix
