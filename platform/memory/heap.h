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
