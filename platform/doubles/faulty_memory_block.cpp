/*
 * Counts each shrink and grow, refused ones included; a refusal does not reach the real block.
 */
#include "platform/doubles/faulty_memory_block.h"

namespace pelmorix {

DosError FaultyMemoryBlock::Shrink() {
  ++shrinks_;
  return refuse_shrink_ ? DosError::kNotEnoughMemory : block_.Shrink();
}

DosError FaultyMemoryBlock::Grow() {
  ++grows_;
  return refuse_grow_ ? DosError::kNotEnoughMemory : block_.Grow();
}

}  // namespace pelmorix
