#include "platform/memory/stack_heap.h"

#include <cstdio>
#include <cstdlib>

namespace pelmorix {

namespace {
std::size_t Rounded(std::size_t size_bytes, std::size_t align) {
  return (size_bytes + align - 1) / align * align;
}
}  // namespace

void* StackHeap::Allocate(std::size_t size_bytes) {
  std::size_t rounded = Rounded(size_bytes, kAlign);
  if (rounded > capacity_ - used_) return nullptr;
  void* block = base_ + used_;
  used_ += rounded;
  return block;
}

void StackHeap::Free(void* block, std::size_t size_bytes) {
  std::size_t rounded = Rounded(size_bytes, kAlign);
  // Blocks come back in reverse order; anything else is a caller's fault that would
  // corrupt the stack, so it is refused loudly.
  if (static_cast<std::byte*>(block) + rounded != base_ + used_) {
    std::fputs("heap: blocks freed out of order\n", stderr);
    std::abort();
  }
  used_ -= rounded;
}

}  // namespace pelmorix
