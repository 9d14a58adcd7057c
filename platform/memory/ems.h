#pragma once

#include <cstddef>
#include <cstdint>

namespace pelmorix {

// LIM 4.0 status codes, as the driver returns them in AH.
enum class EmsStatus : uint8_t {
  kOk = 0x00,
  kSoftwareFault = 0x80,
  kHardwareFault = 0x81,
  kInvalidHandle = 0x83,
  kUndefinedFunction = 0x84,
  kNoHandlesLeft = 0x85,
  kMapContextError = 0x86,  // a saved page map is still held for the handle
  kMoreThanTotal = 0x87,
  kMoreThanFree = 0x88,
  kZeroPages = 0x89,
  kLogicalPageOutOfRange = 0x8A,
  kPhysicalPageOutOfRange = 0x8B,
  kMapSaveAreaFull = 0x8C,
  kMapAlreadySaved = 0x8D,
  kNoMapSaved = 0x8E,
};

constexpr int Code(EmsStatus s) {
  return static_cast<int>(s);
}

struct EmsFrame {
  EmsStatus status = EmsStatus::kOk;
  uint16_t segment = 0;          // what a PC would give: the frame's segment
  std::byte* address = nullptr;  // where the frame is on the host
};

struct EmsPageCounts {
  EmsStatus status = EmsStatus::kOk;
  uint16_t unallocated = 0;
  uint16_t total = 0;
};

struct EmsAllocation {
  EmsStatus status = EmsStatus::kOk;
  uint16_t handle = 0;
};

// An expanded-memory driver, with LIM's function numbers. Pages are 16 KiB; the
// page frame holds four physical pages. Like a real driver, the object lives
// outside the program's swap region: it is used while the image is copied out and
// back in.
class ExpandedMemory {
 public:
  static constexpr std::size_t kPageBytes = 16384;
  static constexpr int kPhysicalPages = 4;
  // Logical page number that unmaps a physical page (LIM 4.0).
  static constexpr uint16_t kUnmap = 0xFFFF;

  virtual ~ExpandedMemory() = default;
  virtual EmsStatus GetStatus() = 0;                                 // 40h
  virtual EmsFrame GetPageFrame() = 0;                               // 41h
  virtual EmsPageCounts GetPageCounts() = 0;                         // 42h
  virtual EmsAllocation AllocatePages(uint16_t pages) = 0;           // 43h
  virtual EmsStatus MapPage(uint16_t handle, uint8_t physical_page,  // 44h
                            uint16_t logical_page) = 0;
  virtual EmsStatus FreePages(uint16_t handle) = 0;       // 45h
  virtual EmsStatus SavePageMap(uint16_t handle) = 0;     // 47h
  virtual EmsStatus RestorePageMap(uint16_t handle) = 0;  // 48h
};

}  // namespace pelmorix
