#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

#include "platform/memory/memory_block.h"
#include "platform/memory/stack_heap.h"
#include "platform/program/dos_error.h"

namespace pelmorix {

// The shell's memory block: one mapping made at start-up. First the resident part
// (one page, for the engine's resident area and private data), then the swap
// region: the shell's own data, placed at its bottom, and above it the heap, a
// stack over the rest of the region. The swap region runs from SwapBoundary() to
// the heap's Top(), which is the end address given to the swap preparation.
//
// On a PC the block begins with the program's code; on the host the code, the
// stack and this object stay where the host put them, outside the block, so they
// stay usable while the block is shrunk. Only what the shell places in the swap
// region is swapped out.
class Arena : public MemoryBlock {
 public:
  // The resident part is this much, or one host page where pages are larger.
  static constexpr std::size_t kResidentBytes = 4096;

  // data_bytes for the shell's objects, heap_bytes for its heap (both rounded up to
  // whole pages). Null when the host refuses the mapping.
  static std::unique_ptr<Arena> Create(std::size_t data_bytes, std::size_t heap_bytes);
  ~Arena() override;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  std::byte* Resident() const { return base_; }
  std::size_t ResidentBytes() const { return resident_bytes_; }
  std::byte* SwapBoundary() const override { return base_ + resident_bytes_; }
  // The first byte above the swap region's capacity.
  std::byte* End() const { return SwapBoundary() + swap_bytes_; }

  // Room for one of the shell's objects in the data part; null when it is full.
  void* PlaceData(std::size_t size_bytes, std::size_t align_bytes);
  // Constructs one of the shell's objects in the data part; null when it is full.
  template <typename T, typename... Args>
  T* Construct(Args&&... args) {
    void* room = PlaceData(sizeof(T), alignof(T));
    return room ? new (room) T(std::forward<Args>(args)...) : nullptr;
  }

  StackHeap& Heap() { return heap_; }

  // The memory the program holds really drops while shrunk; any touch of the swap
  // region faults until Grow. Shrinking or growing twice changes nothing.
  DosError Shrink() override;
  DosError Grow() override;
  bool Shrunk() const { return shrunk_; }

 private:
  Arena(std::byte* base, std::size_t resident_bytes, std::size_t data_bytes,
        std::size_t swap_bytes);

  std::byte* base_;
  std::size_t resident_bytes_;
  std::size_t data_bytes_;
  std::size_t swap_bytes_;
  std::size_t data_used_ = 0;
  StackHeap heap_;
  bool shrunk_ = false;
};

}  // namespace pelmorix
