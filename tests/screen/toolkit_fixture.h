#pragma once

#include <gtest/gtest.h>

#include "platform/doubles/page_text.h"
#include "platform/video/video_page.h"
#include "tests/support/screen_grid.h"
#include "tests/support/screen_rig.h"

namespace pelmorix {

// A program's screen on the test doubles, with a heap that has room for the ten
// windows.
struct ToolkitFixture : ::testing::Test, ScreenRig {
  ToolkitFixture() : ScreenRig(11 * VideoPage::kPageSize) {}
};

}  // namespace pelmorix
