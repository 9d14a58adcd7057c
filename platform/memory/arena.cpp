#include "platform/memory/arena.h"

#include <sys/mman.h>
#include <unistd.h>

namespace pelmorix {

namespace {

// Linux 5.14 and later; older kernels refuse it and the pages come at first touch.
#ifdef MADV_POPULATE_WRITE
constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
constexpr int kPopulateWrite = 23;
#endif

std::size_t WholePages(std::size_t size_bytes) {
  std::size_t page_bytes = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return (size_bytes + page_bytes - 1) / page_bytes * page_bytes;
}

}  // namespace

std::unique_ptr<Arena> Arena::Create(std::size_t data_bytes, std::size_t heap_bytes) {
  // Protection works on whole host pages, so each part is made of them.
  std::size_t resident_bytes = WholePages(kResidentBytes);
  data_bytes = WholePages(data_bytes);
  std::size_t swap_bytes = data_bytes + WholePages(heap_bytes);
  void* base = mmap(nullptr, resident_bytes + swap_bytes, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (base == MAP_FAILED) return nullptr;
  return std::unique_ptr<Arena>(
      new Arena(static_cast<std::byte*>(base), resident_bytes, data_bytes, swap_bytes));
}

Arena::Arena(std::byte* base, std::size_t resident_bytes, std::size_t data_bytes,
             std::size_t swap_bytes)
    : base_(base),
      resident_bytes_(resident_bytes),
      data_bytes_(data_bytes),
      swap_bytes_(swap_bytes),
      heap_(base + resident_bytes + data_bytes, swap_bytes - data_bytes) {}

Arena::~Arena() {
  munmap(base_, resident_bytes_ + swap_bytes_);
}

void* Arena::PlaceData(std::size_t size_bytes, std::size_t align_bytes) {
  std::size_t start = (data_used_ + align_bytes - 1) / align_bytes * align_bytes;
  if (start > data_bytes_ || size_bytes > data_bytes_ - start) return nullptr;
  data_used_ = start + size_bytes;
  return SwapBoundary() + start;
}

DosError Arena::Shrink() {
  if (shrunk_) return DosError::kNone;
  // Protection first: a refusal then loses nothing, and the image stays intact.
  if (mprotect(SwapBoundary(), swap_bytes_, PROT_NONE) != 0) {
    mprotect(SwapBoundary(), swap_bytes_, PROT_READ | PROT_WRITE);
    return DosError::kNotEnoughMemory;
  }
  // The pages go back to the host; touched again after Grow they read as zeros.
  madvise(SwapBoundary(), swap_bytes_, MADV_DONTNEED);
  shrunk_ = true;
  return DosError::kNone;
}

DosError Arena::Grow() {
  if (!shrunk_) return DosError::kNone;
  if (mprotect(SwapBoundary(), swap_bytes_, PROT_READ | PROT_WRITE) != 0) {
    return DosError::kNotEnoughMemory;
  }
  // The swap-in writes every page up to the heap's top, so they are all obtained
  // now in one call rather than by a fault each. Pages above stay unobtained.
  std::size_t in_use = WholePages(static_cast<std::size_t>(heap_.Top() - SwapBoundary()));
  madvise(SwapBoundary(), in_use, kPopulateWrite);
  shrunk_ = false;
  return DosError::kNone;
}

}  // namespace pelmorix
