/*
 * Logs the function number of each call before anything else, so calls failed by injection are in
 * the log too, then answers with the injected fault or passes the call to the driver underneath.
 */
#include "platform/doubles/faulty_ems.h"

namespace pelmorix {

EmsStatus FaultyEms::GetStatus() {
  calls_.push_back(0x40);
  return driver_.GetStatus();
}

EmsFrame FaultyEms::GetPageFrame() {
  calls_.push_back(0x41);
  if (faults_.get_frame) return {*faults_.get_frame, 0, nullptr};
  EmsFrame frame = driver_.GetPageFrame();
  if (faults_.frame_segment_zero) frame.segment = 0;
  return frame;
}

EmsPageCounts FaultyEms::GetPageCounts() {
  calls_.push_back(0x42);
  return driver_.GetPageCounts();
}

EmsAllocation FaultyEms::AllocatePages(uint16_t pages) {
  calls_.push_back(0x43);
  if (faults_.allocate) return {*faults_.allocate, 0};
  return driver_.AllocatePages(pages);
}

EmsStatus FaultyEms::MapPage(uint16_t handle, uint8_t physical_page, uint16_t logical_page) {
  calls_.push_back(0x44);
  // Both conditions must hold: with map_calls_before at 4, a map of the chosen page goes through
  // until four maps of whatever page have succeeded.
  if (faults_.map_logical_page && *faults_.map_logical_page == logical_page &&
      maps_done_ >= faults_.map_calls_before) {
    return faults_.map_status;
  }
  EmsStatus status = driver_.MapPage(handle, physical_page, logical_page);
  // Injected failures are not counted, so they do not move the threshold.
  if (status == EmsStatus::kOk) ++maps_done_;
  return status;
}

EmsStatus FaultyEms::FreePages(uint16_t handle) {
  calls_.push_back(0x45);
  return driver_.FreePages(handle);
}

EmsStatus FaultyEms::SavePageMap(uint16_t handle) {
  calls_.push_back(0x47);
  return driver_.SavePageMap(handle);
}

EmsStatus FaultyEms::RestorePageMap(uint16_t handle) {
  calls_.push_back(0x48);
  return driver_.RestorePageMap(handle);
}

}  // namespace pelmorix
