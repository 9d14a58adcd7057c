#pragma once

#include <string_view>

#include "platform/video/pc_colours.h"
#include "screen/window_setup.h"

namespace pelmorix {

// The windows that several of the shell's dialogues open alike, each at its own
// place.

// A one-row notice, black on light grey with no frame, that says what happens
// next.
constexpr WindowSetup NoticeBar(TextArea area, std::string_view text) {
  using namespace pc_colours;
  return {.area = area,
          .header_lines = 1,
          .foreground = kBlack,
          .mark_foreground = kBlack,
          .background = kLightGrey,
          .bar_background = kBlack,
          .frame_foreground = kWhite,
          .frame_background = kWhite,
          .text = text};
}

// A pull-down menu under the menu bar: white on blue in a single frame, yellow
// marks, the current line on green.
constexpr WindowSetup PullDownWindow(TextArea area, std::string_view items) {
  using namespace pc_colours;
  return {.area = area,
          .frame_style = 1,
          .foreground = kWhite,
          .mark_foreground = kYellow,
          .background = kBlue,
          .bar_background = kGreen,
          .frame_foreground = kLightGreen,
          .frame_background = kBlue,
          .text = items};
}

// A message: white on blue in a double frame, one header line, black marks.
constexpr WindowSetup MessageWindow(TextArea area) {
  using namespace pc_colours;
  return {.area = area,
          .frame_style = 2,
          .header_lines = 1,
          .foreground = kWhite,
          .mark_foreground = kBlack,
          .background = kBlue,
          .bar_background = kBlack,
          .frame_foreground = kWhite,
          .frame_background = kBlue};
}

// A titled box: white on blue in a light green double frame, one header line,
// yellow marks.
constexpr WindowSetup TitleWindow(TextArea area) {
  using namespace pc_colours;
  return {.area = area,
          .frame_style = 2,
          .header_lines = 1,
          .foreground = kWhite,
          .mark_foreground = kYellow,
          .background = kBlue,
          .bar_background = kGreen,
          .frame_foreground = kLightGreen,
          .frame_background = kBlue};
}

}  // namespace pelmorix
