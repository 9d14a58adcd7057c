#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/memory/ems.h"

namespace pelmorix {

// The emulated LIM 4.0 driver. Its pages live in an anonymous shared memory
// object, which the driver maps once, whole. Each physical page of the frame is a
// buffer of the driver's own, tied to one page at a time: mapping a page fills the
// buffer from it, and the page's contents come back from the buffer when another
// page is shown there. So the frame shows the mapped page and writes through it
// land there, as a program that maps a page, uses it and maps the next one sees on
// the hardware.
//
// Changing the host's page tables costs more than copying a page (a protection
// change or a mapping is some microseconds, a 16 KiB copy a fraction of one), so
// the common case changes none. Only a page shown in two physical pages at once
// has both mapped over the page itself, so that they are one memory; a physical
// page left that way gets a buffer again when another page is shown there.
// Unmapping leaves the buffer tied to its page, so that the same page mapped again
// costs nothing: an unmapped physical page reads as the page it last showed and
// writes to it still reach that page, where a PC gives whatever the bus gives and
// loses the writes. Nothing may rely on either.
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

  EmulatedEms(int memory_fd, std::byte* pool, std::byte* frame, uint16_t total_pages);
  std::byte* FrameAt(int physical_page) const;
  std::byte* PoolAt(uint16_t pool_page) const;
  // The pool page shown at the physical page; false when the host refuses the
  // mapping that showing it takes. A plain number: an optional page built at each
  // map was read back whole from its two separate stores, a stall on every call.
  bool Show(int physical_page, uint16_t pool_page);
  // The physical page left showing nothing.
  void Hide(int physical_page);
  // Unties the physical page from the page it holds, writing its buffer back.
  void Release(int physical_page);
  // The physical page mapped over its pool page, or back on a buffer of its own
  // that holds no page.
  bool Alias(int physical_page, uint16_t pool_page);
  bool OwnBuffer(int physical_page);
  Handle* Find(uint16_t handle);

  int memory_fd_;
  std::byte* pool_;  // the whole memory object
  std::byte* frame_;
  uint16_t total_pages_;
  std::vector<uint16_t> free_pages_;
  std::array<Handle, kMaxHandles + 1> handles_;
  PageMap shown_;
  // The page whose contents each physical page holds, shown or not (unmapped): a
  // buffer's page gets them back when another page is shown there.
  PageMap held_;
  // The pool page each physical page is mapped over, when it is not a buffer.
  PageMap aliased_;
  // Copies one whole page; the fastest this processor has, chosen once.
  void (*copy_page_)(std::byte* to, const std::byte* from);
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
