#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/memory/ems.h"

namespace pelmorix {

// The emulated LIM 4.0 driver. Its pages live in an anonymous shared memory
// object; mapping a logical page maps that object's page over the physical page of
// the frame, so the frame really aliases the page, as on the hardware. An unmapped
// physical page is inaccessible (on a PC it would read as whatever the bus gives).
//
// Host calls are the cost here, not the copies: the pages are backed when they are
// allocated, a new mapping is filled in at once, and unmapping only takes the access
// away, so showing the same page again is one protection change.
class EmulatedEms : public ExpandedMemory {
 public:
  // The frame's segment as a PC would give it; the host address is in EmsFrame.
  static constexpr uint16_t kFrameSegment = 0xD000;
  static constexpr uint16_t kDefaultPages = 128;  // 2 MiB
  // Handles 1 to 254; 0 belongs to the operating system on a PC.
  static constexpr int kMaxHandles = 254;

  // Null when the host refuses the memory object or the frame.
  static std::unique_ptr<EmulatedEms> Create(uint16_t total_pages);
  ~EmulatedEms() override;
  EmulatedEms(const EmulatedEms&) = delete;
  EmulatedEms& operator=(const EmulatedEms&) = delete;

  EmsStatus GetStatus() override { return EmsStatus::kOk; }
  EmsFrame GetPageFrame() override;
  EmsPageCounts GetPageCounts() override;
  EmsAllocation AllocatePages(uint16_t pages) override;
  EmsStatus MapPage(uint16_t handle, uint8_t physical_page, uint16_t logical_page) override;
  EmsStatus FreePages(uint16_t handle) override;
  EmsStatus SavePageMap(uint16_t handle) override;
  EmsStatus RestorePageMap(uint16_t handle) override;

 private:
  // What a physical page of the frame shows: a page of the memory object, or none.
  using PageMap = std::array<std::optional<uint16_t>, kPhysicalPages>;
  struct Handle {
    bool allocated = false;
    std::vector<uint16_t> pages;  // pool page of each logical page
    std::optional<PageMap> saved;
  };

  EmulatedEms(int memory_fd, std::byte* frame, uint16_t total_pages);
  bool Show(int physical_page, std::optional<uint16_t> pool_page);
  // Replaces the physical page's mapping with an inaccessible one that aliases
  // nothing.
  bool Drop(int physical_page);
  Handle* Find(uint16_t handle);

  int memory_fd_;
  std::byte* frame_;
  uint16_t total_pages_;
  std::vector<uint16_t> free_pages_;
  std::array<Handle, kMaxHandles + 1> handles_;
  PageMap shown_;
  // The page each physical page's mapping aliases, accessible or not: an unmapped
  // physical page keeps its last mapping with no access, until its page is freed.
  PageMap backing_;
};

// The pool size the PELMORIX_EMS setting asks for, in pages: unset or empty gives
// the default 2 MiB; "off" (any case) or 0 switches the driver off (nullopt); a
// number is the pool in KiB, rounded down to whole 16 KiB pages and capped at the
// LIM maximum of 65,535 pages; anything else gives the default.
std::optional<uint16_t> EmsPagesFromSetting(const char* setting);
// The driver the setting asks for (the value of PELMORIX_EMS, or null when it is
// not set); null when it is switched off or the host refuses the memory.
std::unique_ptr<EmulatedEms> EmsFromSetting(const char* setting);

}  // namespace pelmorix
