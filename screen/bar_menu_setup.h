#pragma once

#include <cstdint>
#include <string_view>

namespace pelmorix {

// What InitBarMenu is asked for, member by member the bar's fields of the same
// names.
struct BarMenuSetup {
  int16_t row = 0;
  int16_t spacing = 0;       // 0: spread the items over the area
  int16_t start_column = 0;  // 0 is taken as 1
  int16_t foreground = 0;
  int16_t hot_foreground = 0;  // between "{" and "}"
  int16_t background = 0;
  int16_t bar_background = 0;   // the highlighted item
  std::string_view items = {};  // separated by "|"
};

}  // namespace pelmorix
