#pragma once

#include <string>
#include <vector>

#include "platform/video/video_page.h"

namespace pelmorix {

// A rectangle of a page as text (glyphs in UTF-8) and as attributes (two hex digits
// a cell), one string per row, for comparing screens in tests and end-to-end runs.
std::vector<std::string> TextGrid(const VideoPage& page, int x1, int y1, int x2, int y2);
std::vector<std::string> AttrGrid(const VideoPage& page, int x1, int y1, int x2, int y2);
// One row of the page between two columns, as UTF-8.
std::string RowText(const VideoPage& page, int row, int x1 = 1, int x2 = VideoPage::kColumns);

}  // namespace pelmorix
