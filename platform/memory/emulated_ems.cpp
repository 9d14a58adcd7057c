#include "platform/memory/emulated_ems.h"

#include <fcntl.h>
#include <immintrin.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <string_view>

namespace pelmorix {

namespace {

constexpr std::size_t kFrameBytes = ExpandedMemory::kPageBytes * ExpandedMemory::kPhysicalPages;

// The driver's page copies: 16 KiB between page-aligned pages, two at each map
// that changes what a physical page shows (the buffer written back to the page it
// held, then filled from the next one), beside the program's own copy through
// the frame. The C library's memcpy moves a page with `rep movsb` on the
// processors measured here (AMD EPYC 7003, glibc 2.36), which for pages in the
// first two cache levels is slower than a loop of aligned AVX2 moves, 64 bytes a
// turn: the EMS round trip of a 64 KiB image took 2.37x memcpy against 2.51x. Wider
// turns gained nothing, and one fused pass over the three pages lost (2.66x).
void CopyPagePlain(std::byte* to, const std::byte* from) {
  std::memcpy(to, from, ExpandedMemory::kPageBytes);
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void CopyPageAvx2(std::byte* to, const std::byte* from) {
  for (std::size_t at = 0; at < ExpandedMemory::kPageBytes; at += 64) {
    __m256i low = _mm256_load_si256(reinterpret_cast<const __m256i*>(from + at));
    __m256i high = _mm256_load_si256(reinterpret_cast<const __m256i*>(from + at + 32));
    _mm256_store_si256(reinterpret_cast<__m256i*>(to + at), low);
    _mm256_store_si256(reinterpret_cast<__m256i*>(to + at + 32), high);
  }
}
#endif

// The AVX2 loop where the processor has the unit, the C library's copy elsewhere.
void (*FastestPageCopy())(std::byte*, const std::byte*) {
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx2")) return CopyPageAvx2;
#endif
  return CopyPagePlain;
}

}  // namespace

std::unique_ptr<EmulatedEms> EmulatedEms::Create(uint16_t total_pages) {
  int memory_fd = memfd_create("pelmorix-ems", MFD_CLOEXEC);
  if (memory_fd < 0) return nullptr;
  const std::size_t pool_bytes = static_cast<std::size_t>(total_pages) * kPageBytes;
  if (ftruncate(memory_fd, static_cast<off_t>(pool_bytes)) != 0) {
    close(memory_fd);
    return nullptr;
  }
  void* pool = mmap(nullptr, pool_bytes, PROT_READ | PROT_WRITE, MAP_SHARED, memory_fd, 0);
  if (pool == MAP_FAILED) {
    close(memory_fd);
    return nullptr;
  }
  // Populated now: the buffers are never given back, and a fault per host page at
  // the first map would cost more than the copy.
  void* frame = mmap(nullptr, kFrameBytes, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (frame == MAP_FAILED) {
    munmap(pool, pool_bytes);
    close(memory_fd);
    return nullptr;
  }
  return std::unique_ptr<EmulatedEms>(new EmulatedEms(memory_fd, static_cast<std::byte*>(pool),
                                                      static_cast<std::byte*>(frame), total_pages));
}

EmulatedEms::EmulatedEms(int memory_fd, std::byte* pool, std::byte* frame, uint16_t total_pages)
    : memory_fd_(memory_fd),
      pool_(pool),
      frame_(frame),
      total_pages_(total_pages),
      copy_page_(FastestPageCopy()) {
  // Lowest pages handed out first.
  for (int page = total_pages - 1; page >= 0; --page)
    free_pages_.push_back(static_cast<uint16_t>(page));
}

EmulatedEms::~EmulatedEms() {
  munmap(frame_, kFrameBytes);
  munmap(pool_, static_cast<std::size_t>(total_pages_) * kPageBytes);
  close(memory_fd_);
}

std::byte* EmulatedEms::FrameAt(int physical_page) const {
  return frame_ + static_cast<std::size_t>(physical_page) * kPageBytes;
}

std::byte* EmulatedEms::PoolAt(uint16_t pool_page) const {
  return pool_ + static_cast<std::size_t>(pool_page) * kPageBytes;
}

EmsFrame EmulatedEms::GetPageFrame() {
  return {EmsStatus::kOk, kFrameSegment, frame_};
}

EmsPageCounts EmulatedEms::GetPageCounts() {
  return {EmsStatus::kOk, static_cast<uint16_t>(free_pages_.size()), total_pages_};
}

EmsAllocation EmulatedEms::AllocatePages(uint16_t pages) {
  if (pages == 0) return {EmsStatus::kZeroPages, 0};
  if (pages > total_pages_) return {EmsStatus::kMoreThanTotal, 0};
  if (pages > free_pages_.size()) return {EmsStatus::kMoreThanFree, 0};
  for (uint16_t number = 1; number <= kMaxHandles; ++number) {
    Handle& handle = handles_[number];
    if (handle.allocated) continue;
    handle.allocated = true;
    handle.saved.reset();
    handle.pages.assign(free_pages_.rbegin(), free_pages_.rbegin() + pages);
    free_pages_.resize(free_pages_.size() - pages);
    // Backed now, so no copy waits for the host to find memory. Best effort: a
    // host that refuses gives the memory at the first touch instead.
    for (uint16_t page : handle.pages) {
      fallocate(memory_fd_, 0, static_cast<off_t>(page) * kPageBytes, kPageBytes);
    }
    return {EmsStatus::kOk, number};
  }
  return {EmsStatus::kNoHandlesLeft, 0};
}

EmulatedEms::Handle* EmulatedEms::Find(uint16_t handle) {
  if (handle == 0 || handle > kMaxHandles || !handles_[handle].allocated) return nullptr;
  return &handles_[handle];
}

void EmulatedEms::Release(int physical_page) {
  if (held_[physical_page] && !aliased_[physical_page])
    copy_page_(PoolAt(*held_[physical_page]), FrameAt(physical_page));
  held_[physical_page].reset();
}

bool EmulatedEms::Alias(int physical_page, uint16_t pool_page) {
  if (aliased_[physical_page] != pool_page) {
    void* mapped = mmap(FrameAt(physical_page), kPageBytes, PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_FIXED | MAP_POPULATE, memory_fd_,
                        static_cast<off_t>(pool_page) * kPageBytes);
    if (mapped == MAP_FAILED) return false;
    aliased_[physical_page] = pool_page;
  }
  held_[physical_page] = pool_page;
  return true;
}

bool EmulatedEms::OwnBuffer(int physical_page) {
  if (aliased_[physical_page]) {
    void* mapped = mmap(FrameAt(physical_page), kPageBytes, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED | MAP_POPULATE, -1, 0);
    if (mapped == MAP_FAILED) return false;
    aliased_[physical_page].reset();
  }
  held_[physical_page].reset();
  return true;
}

void EmulatedEms::Hide(int physical_page) {
  // Unmapping keeps the buffer tied to its page: no copy until another page is
  // shown there.
  shown_[physical_page].reset();
}

bool EmulatedEms::Show(int physical_page, uint16_t pool_page) {
  if (shown_[physical_page] == pool_page) return true;
  shown_[physical_page].reset();
  if (held_[physical_page] == pool_page) {
    shown_[physical_page] = pool_page;
    return true;
  }
  // The page held by another physical page: shown there too, both become one
  // memory; only tied to it, its buffer goes back to the page.
  bool together = false;
  for (int other = 0; other < kPhysicalPages; ++other) {
    if (other == physical_page || held_[other] != pool_page) continue;
    Release(other);
    if (shown_[other] == pool_page) {
      if (!Alias(other, pool_page)) return false;
      together = true;
    }
  }
  if (together) {
    Release(physical_page);
    if (!Alias(physical_page, pool_page)) return false;
  } else if (held_[physical_page] && !aliased_[physical_page]) {
    copy_page_(PoolAt(*held_[physical_page]), FrameAt(physical_page));
    copy_page_(FrameAt(physical_page), PoolAt(pool_page));
    held_[physical_page] = pool_page;
  } else {
    if (!OwnBuffer(physical_page)) return false;
    copy_page_(FrameAt(physical_page), PoolAt(pool_page));
    held_[physical_page] = pool_page;
  }
  shown_[physical_page] = pool_page;
  return true;
}

EmsStatus EmulatedEms::MapPage(uint16_t handle, uint8_t physical_page, uint16_t logical_page) {
  Handle* owner = Find(handle);
  if (!owner) return EmsStatus::kInvalidHandle;
  if (physical_page >= kPhysicalPages) return EmsStatus::kPhysicalPageOutOfRange;
  if (logical_page == kUnmap) {
    Hide(physical_page);
    return EmsStatus::kOk;
  }
  if (logical_page >= owner->pages.size()) return EmsStatus::kLogicalPageOutOfRange;
  return Show(physical_page, owner->pages[logical_page]) ? EmsStatus::kOk
                                                         : EmsStatus::kHardwareFault;
}

EmsStatus EmulatedEms::FreePages(uint16_t handle) {
  Handle* owner = Find(handle);
  if (!owner) return EmsStatus::kInvalidHandle;
  if (owner->saved) return EmsStatus::kMapContextError;
  // The frame must not go on showing, or holding for a write-back, pages that the
  // next allocation hands out.
  auto owned = [owner](std::optional<uint16_t> page) {
    return page && std::find(owner->pages.begin(), owner->pages.end(), *page) != owner->pages.end();
  };
  for (int physical = 0; physical < kPhysicalPages; ++physical) {
    if (owned(shown_[physical]) || owned(held_[physical]) || owned(aliased_[physical])) {
      shown_[physical].reset();
      held_[physical].reset();
      OwnBuffer(physical);
    }
  }
  // Freed pages are cleared, as a driver that hands out zeroed pages would; the
  // host gives the memory back too.
  for (uint16_t page : owner->pages) {
    fallocate(memory_fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE,
              static_cast<off_t>(page) * kPageBytes, kPageBytes);
    free_pages_.push_back(page);
  }
  std::sort(free_pages_.rbegin(), free_pages_.rend());
  owner->pages.clear();
  owner->allocated = false;
  return EmsStatus::kOk;
}

EmsStatus EmulatedEms::SavePageMap(uint16_t handle) {
  Handle* owner = Find(handle);
  if (!owner) return EmsStatus::kInvalidHandle;
  if (owner->saved) return EmsStatus::kMapAlreadySaved;
  owner->saved = shown_;
  return EmsStatus::kOk;
}

EmsStatus EmulatedEms::RestorePageMap(uint16_t handle) {
  Handle* owner = Find(handle);
  if (!owner) return EmsStatus::kInvalidHandle;
  if (!owner->saved) return EmsStatus::kNoMapSaved;
  PageMap saved = *owner->saved;
  owner->saved.reset();
  for (int physical = 0; physical < kPhysicalPages; ++physical) {
    if (saved[physical] == shown_[physical]) continue;
    if (!saved[physical]) {
      Hide(physical);
    } else if (!Show(physical, *saved[physical])) {
      return EmsStatus::kHardwareFault;
    }
  }
  return EmsStatus::kOk;
}

std::optional<uint16_t> EmsPagesFromSetting(const char* setting) {
  std::string_view text = setting ? setting : "";
  if (text.empty()) return EmulatedEms::kDefaultPages;
  if (text.size() == 3 && std::tolower(static_cast<unsigned char>(text[0])) == 'o' &&
      std::tolower(static_cast<unsigned char>(text[1])) == 'f' &&
      std::tolower(static_cast<unsigned char>(text[2])) == 'f') {
    return std::nullopt;
  }
  uint64_t kib = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), kib);
  if (end != text.data() + text.size()) return EmulatedEms::kDefaultPages;
  if (error == std::errc::result_out_of_range) kib = UINT64_MAX;
  uint64_t pages = std::min<uint64_t>(kib / (ExpandedMemory::kPageBytes / 1024), 0xFFFF);
  if (pages == 0) return std::nullopt;
  return static_cast<uint16_t>(pages);
}

std::unique_ptr<EmulatedEms> EmsFromSetting(const char* setting) {
  std::optional<uint16_t> pages = EmsPagesFromSetting(setting);
  return pages ? EmulatedEms::Create(*pages) : nullptr;
}

}  // namespace pelmorix
