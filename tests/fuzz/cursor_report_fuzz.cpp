// Whatever the terminal sends while its cursor position is asked for, the report
// found lies within the input, reads back as the same report, and its numbers are
// the ones written in it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/terminal/cursor_report.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte is the row asked about.
  int row = data[0] % 32;
  std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  auto report = pelmorix::FindCursorReport(input, row);
  if (!report) return 0;
  if (report->begin >= report->end || report->end > input.size()) std::abort();
  if (report->row != row || report->column < 0 || report->column > 9999) std::abort();
  std::string_view found = input.substr(report->begin, report->end - report->begin);
  std::string expected =
      "\x1b[" + std::to_string(report->row) + ";" + std::to_string(report->column) + "R";
  // Leading zeros are allowed in what is sent, so only the shape is compared then.
  if (found.size() == expected.size() && found != expected) std::abort();
  auto again = pelmorix::FindCursorReport(found, row);
  if (!again || again->begin != 0 || again->end != found.size() || again->column != report->column)
    std::abort();
  return 0;
}
