#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/memory/ems.h"

namespace pelmorix {

// Test double of the expanded-memory driver: the real driver underneath, with
// failures that a test injects, and a log of the functions called.
class FaultyEms : public ExpandedMemory {
 public:
  struct Faults {
    // 43h refused with this status.
    std::optional<EmsStatus> allocate;
    // 41h fails with this status.
    std::optional<EmsStatus> get_frame;
    // 41h succeeds but gives segment 0.
    bool frame_segment_zero = false;
    // 44h fails for this logical page, once that many 44h calls have succeeded
    // (0: from the first), so that a failure can hit the swap-in and not the
    // swap-out.
    std::optional<uint16_t> map_logical_page;
    int map_calls_before = 0;
    EmsStatus map_status = EmsStatus::kHardwareFault;
  };

  explicit FaultyEms(ExpandedMemory& driver) : driver_(driver) {}

  Faults& Inject() { return faults_; }
  // Function numbers (40h to 48h) in the order called.
  const std::vector<uint8_t>& Calls() const { return calls_; }

  EmsStatus GetStatus() override;
  EmsFrame GetPageFrame() override;
  EmsPageCounts GetPageCounts() override;
  EmsAllocation AllocatePages(uint16_t pages) override;
  EmsStatus MapPage(uint16_t handle, uint8_t physical_page, uint16_t logical_page) override;
  EmsStatus FreePages(uint16_t handle) override;
  EmsStatus SavePageMap(uint16_t handle) override;
  EmsStatus RestorePageMap(uint16_t handle) override;

 private:
  ExpandedMemory& driver_;
  Faults faults_;
  int maps_done_ = 0;
  std::vector<uint8_t> calls_;
};

}  // namespace pelmorix
