#pragma once

#include <cstddef>
#include <vector>

#include "platform/doubles/scripted_console.h"
#include "platform/memory/stack_heap.h"
#include "platform/program/runtime.h"
#include "platform/video/text_screen.h"
#include "platform/video/video_page.h"
#include "screen/toolkit.h"

namespace pelmorix {

// What every rig of a program on the test doubles holds: the run-time, the page
// with scripted keys, a stack heap of the size asked for and the toolkit over
// them.
struct ScreenRig {
  explicit ScreenRig(std::size_t heap_bytes) : heap_memory(heap_bytes) {}
  ScreenRig(const ScreenRig&) = delete;
  ScreenRig& operator=(const ScreenRig&) = delete;

  // The page at the k-th key wait or pause, and at the last one.
  const VideoPage& Wait(std::size_t k) const { return console.Snapshots().at(k).page; }
  const VideoPage& LastWait() const { return console.Snapshots().back().page; }

  Runtime runtime;
  VideoPage page;
  ScriptedConsole console{runtime};
  TextScreen screen{page, console, runtime};
  std::vector<std::byte> heap_memory;
  StackHeap heap{heap_memory.data(), heap_memory.size()};
  Toolkit toolkit{screen, heap, runtime};
};

}  // namespace pelmorix
