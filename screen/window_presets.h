#pragma once

#include <string_view>

#include "platform/video/pc_colours.h"
#include "screen/window_setup.h"

namespace pelmorix {

// The looks of the windows that the dialogues of both programs open alike, each
// at its own place: the caller gives the area (and the text where there is one)
// and may change a field of the setup returned, as a notepad menu does with its
// header lines.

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

// A dialogue: the message's look without a header line, for windows whose first
// row is written like the rest (fields typed, a question asked).
constexpr WindowSetup DialogueWindow(TextArea area) {
  WindowSetup setup = MessageWindow(area);
  setup.header_lines = 0;
  return setup;
}

// A list to choose from: white on blue in a single white frame, yellow marks,
// the current line on light green (the help index, the notepad's menus).
constexpr WindowSetup ChoiceWindow(TextArea area, std::string_view items) {
  using namespace pc_colours;
  return {.area = area,
          .frame_style = 1,
          .foreground = kWhite,
          .mark_foreground = kYellow,
          .background = kBlue,
          .bar_background = kLightGreen,
          .frame_foreground = kWhite,
          .frame_background = kBlue,
          .text = items};
}

// A help note or a note read: light grey on red in a light grey double frame,
// black marks.
constexpr WindowSetup AlertWindow(TextArea area) {
  using namespace pc_colours;
  return {.area = area,
          .frame_style = 2,
          .foreground = kLightGrey,
          .mark_foreground = kBlack,
          .background = kRed,
          .bar_background = kBlack,
          .frame_foreground = kLightGrey,
          .frame_background = kRed};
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
