#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/doubles/page_text.h"
#include "platform/doubles/scripted_console.h"
#include "platform/memory/stack_heap.h"
#include "platform/program/runtime.h"
#include "platform/video/text_screen.h"
#include "platform/video/video_page.h"
#include "screen/toolkit.h"
#include "tests/screen/screen_cells.h"

namespace pelmorix {

// A program's screen on the test doubles: scripted keys, the page, a stack heap
// with room for the ten windows and the toolkit over them.
struct ToolkitFixture : ::testing::Test {
  Runtime runtime;
  VideoPage page;
  ScriptedConsole console{runtime};
  TextScreen screen{page, console, runtime};
  std::vector<std::byte> heap_memory = std::vector<std::byte>(11 * VideoPage::kPageSize);
  StackHeap heap{heap_memory.data(), heap_memory.size()};
  Toolkit toolkit{screen, heap, runtime};
};

}  // namespace pelmorix
