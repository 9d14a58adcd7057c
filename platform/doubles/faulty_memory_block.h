#pragma once

#include "platform/memory/memory_block.h"

namespace pelmorix {

// Test double of the memory block: the real block underneath, with a shrink or a
// grow that a test tells to be refused, and a count of each.
class FaultyMemoryBlock : public MemoryBlock {
 public:
  explicit FaultyMemoryBlock(MemoryBlock& block) : block_(block) {}

  void RefuseShrink(bool refuse) { refuse_shrink_ = refuse; }
  void RefuseGrow(bool refuse) { refuse_grow_ = refuse; }
  int Shrinks() const { return shrinks_; }
  int Grows() const { return grows_; }

  std::byte* SwapBoundary() const override { return block_.SwapBoundary(); }
  DosError Shrink() override;
  DosError Grow() override;

 private:
  MemoryBlock& block_;
  bool refuse_shrink_ = false;
  bool refuse_grow_ = false;
  int shrinks_ = 0;
  int grows_ = 0;
};

}  // namespace pelmorix
