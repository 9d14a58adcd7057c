#pragma once

#include <cstddef>

#include "platform/memory/heap.h"

namespace pelmorix {

// A stack heap over memory owned by someone else (the swap region of the arena, or
// a plain buffer in tests).
class StackHeap : public Heap {
 public:
  StackHeap(std::byte* base, std::size_t capacity_bytes) : base_(base), capacity_(capacity_bytes) {}
  void* Allocate(std::size_t size_bytes) override;
  void Free(void* block, std::size_t size_bytes) override;
  const std::byte* Top() const override { return base_ + used_; }
  std::size_t Used() const { return used_; }
  std::size_t Capacity() const { return capacity_; }

 private:
  static constexpr std::size_t kAlign = 16;
  std::byte* base_;
  std::size_t capacity_;
  std::size_t used_ = 0;
};

}  // namespace pelmorix
