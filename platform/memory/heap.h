#pragma once

#include <cstddef>
#include <cstdint>

namespace pelmorix {

// The program's heap. Windows nest strictly, so blocks are freed in the reverse
// order of allocation and a stack is all the heap needs to be.
class Heap {
 public:
  virtual ~Heap() = default;
  // Null when the heap is full; the caller stops the program (run-time error 203).
  virtual void* Allocate(std::size_t size_bytes) = 0;
  virtual void Free(void* block, std::size_t size_bytes) = 0;
  // The first byte above the blocks in use (the end address of the swap region).
  virtual const std::byte* Top() const = 0;
};

}  // namespace pelmorix
