#pragma once

#include <cstddef>
#include <cstdint>

namespace pelmorix {

// A DOS far pointer: offset, then segment. Host addresses do not fit in one, so on
// the host the engine's far pointers point only into the resident area, which the
// shell places at its block's first byte: segment 0, the offset from there.
#pragma pack(push, 1)
struct FarPointer {
  uint16_t Offset = 0;
  uint16_t Segment = 0;
};

// The DOS load-and-execute parameter block.
struct ExecParameterBlock {
  uint16_t EnvironmentSegment = 0;
  FarPointer CommandTail;
  FarPointer FirstFcb;
  FarPointer SecondFcb;
};

// The engine's private data in the resident part: everything the run needs while
// the swap region is given away lies here or on the stack.
struct ResidentArea {
  static constexpr std::size_t kTailBytes = 128;
  static constexpr std::size_t kPathBytes = 64;
  static constexpr std::size_t kFcbBytes = 16;
  static constexpr std::size_t kStackBytes = 128;

  char DriverName[9] = {'E', 'M', 'M', 'X', 'X', 'X', 'X', '0', '\0'};
  uint8_t ImagePlace = 0;  // 1: the image is in EMS, 0: in the file
  uint32_t SizeCopy = 0;
  uint16_t HandleCopy = 0;
  uint16_t FrameCopy = 0;
  uint16_t FileCopy = 0;
  uint16_t PrefixSegment = 0;
  uint16_t Result = 0;
  uint32_t Remaining = 0;
  // On a PC the run switches to the private stack below; on the host the stack is
  // the host's own, outside the image, so it is never switched and these stay 0.
  uint16_t SavedStackPointer = 0;
  uint16_t SavedStackSegment = 0;
  FarPointer PathPointer;
  FarPointer CommandPointer;
  uint16_t BlockSize = 0;  // paragraphs
  uint8_t CommandTail[kTailBytes] = {};
  char ProgramPath[kPathBytes] = {};
  uint8_t FirstFcb[kFcbBytes] = {};
  uint8_t SecondFcb[kFcbBytes] = {};
  ExecParameterBlock ParameterBlock;
  uint8_t PrivateStack[kStackBytes] = {};
};
#pragma pack(pop)

static_assert(sizeof(FarPointer) == 4);
static_assert(sizeof(ExecParameterBlock) == 14);
static_assert(sizeof(ResidentArea) == 408);
static_assert(offsetof(ResidentArea, CommandTail) == 42);
static_assert(offsetof(ResidentArea, PrivateStack) == 280);

}  // namespace pelmorix
