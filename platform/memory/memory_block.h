#pragma once

// Area memory: the program's memory block, its heap and expanded memory.
// Interface: memory_block.h (this file: DOS function 4Ah), heap.h, ems.h; plain
// logic in stack_heap.h.
// Host adapters: arena.h (the block as one host mapping) and emulated_ems.h (the
// EMS driver over shared memory), both mapping host memory.
// Doubles: platform/doubles/faulty_memory_block.h, platform/doubles/faulty_ems.h.

#include <cstddef>

#include "platform/program/dos_error.h"

namespace pelmorix {

// DOS function 4Ah on the program's own block, as the swap engine uses it.
class MemoryBlock {
 public:
  virtual ~MemoryBlock() = default;
  // The first byte of the swap region, above the resident part.
  virtual std::byte* SwapBoundary() const = 0;
  // Down to the resident part: the swap region becomes inaccessible and its
  // memory goes back to the host. kNotEnoughMemory when refused.
  virtual DosError Shrink() = 0;
  // Back to the whole block; the region reads as zeros until the image is copied
  // back. kNotEnoughMemory when refused.
  virtual DosError Grow() = 0;
};

}  // namespace pelmorix
