/*
 * Checks the one memory block that holds a resident part, a data part and a heap, in that order.
 * Shrink takes away everything from SwapBoundary to End and gives its pages back to the system,
 * while Grow makes the same addresses usable again, filled with zeros. Two helpers observe this
 * from outside the arena: RssKib reads how much of a mapping is in memory, and TouchFaults lets a
 * child process try a write.
 */
#include "platform/memory/arena.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/doubles/faulty_memory_block.h"

namespace pelmorix {
namespace {

// Resident kilobytes of the mapping that holds `address`, from /proc/self/smaps.
long RssKib(const void* address) {
  std::ifstream smaps("/proc/self/smaps");
  auto at = reinterpret_cast<uintptr_t>(address);
  bool inside = false;
  for (std::string line; std::getline(smaps, line);) {
    uintptr_t start = 0, end = 0;
    // A line that opens a mapping starts with its address range. An address has at most 16 hex
    // digits, so the first dash stands at index 16 or lower.
    if (std::sscanf(line.c_str(), "%lx-%lx ", &start, &end) == 2 && line.find('-') < 17) {
      // The end address is exclusive. The Rss line that follows belongs to the mapping opened
      // last, hence the flag.
      inside = start <= at && at < end;
    } else if (inside && line.starts_with("Rss:")) {
      return std::stol(line.substr(4));
    }
  }
  ADD_FAILURE() << "no mapping holds the address";
  return -1;
}

// Whether writing one byte at `address` ends a forked child with SIGSEGV.
bool TouchFaults(std::byte* address) {
  // The write happens in a child so that a fault ends only the child and the test can go on.
  pid_t child = fork();
  if (child == 0) {
    // The sanitizer's own SEGV handler would report and exit; the plain default
    // lets the signal show.
    signal(SIGSEGV, SIG_DFL);
    *reinterpret_cast<volatile std::byte*>(address) = std::byte{1};
    // _exit leaves without running the exit handlers and stream flushes inherited from the test
    // process.
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV;
}

struct Table {
  int items[10];
  explicit Table(int first) : items{first} {}
};

TEST(ArenaTest, ResidentPartThenDataThenHeapInOneBlock) {
  std::unique_ptr<Arena> arena = Arena::Create(8192, 65536);
  ASSERT_NE(arena, nullptr);
  EXPECT_EQ(arena->SwapBoundary(), arena->Resident() + arena->ResidentBytes());

  Table* table = arena->Construct<Table>(42);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(reinterpret_cast<std::byte*>(table), arena->SwapBoundary());
  EXPECT_EQ(table->items[0], 42);
  char* text = static_cast<char*>(arena->PlaceData(3, 1));
  EXPECT_EQ(reinterpret_cast<std::byte*>(text), arena->SwapBoundary() + sizeof(Table));
  // Three bytes with alignment 1 leave the next free place at an odd address, so this request must
  // skip ahead to reach a multiple of 64.
  void* aligned = arena->PlaceData(8, 64);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 64, 0u);
  EXPECT_EQ(arena->PlaceData(8192, 1), nullptr);  // the data part is full

  // The heap lies above the data part; its top is the end of the swap region.
  StackHeap& heap = arena->Heap();
  EXPECT_EQ(heap.Top(), arena->SwapBoundary() + 8192);
  void* block = heap.Allocate(4000);
  // The heap starts at the full size of the data part, however little of it has been used.
  EXPECT_EQ(block, arena->SwapBoundary() + 8192);
  EXPECT_EQ(heap.Top(), arena->SwapBoundary() + 8192 + 4000);
  // 4000 of the 65536 bytes are taken, so the whole size no longer fits, and the heap answers with
  // null.
  EXPECT_EQ(heap.Allocate(65536), nullptr);
  EXPECT_EQ(arena->End(), arena->SwapBoundary() + 8192 + 65536);
}

TEST(ArenaTest, ShrinkFaultsEveryTouchAndGivesThePagesBackGrowMakesItUsableAgain) {
  const std::size_t heap_bytes = 8 << 20;
  std::unique_ptr<Arena> arena = Arena::Create(4096, heap_bytes);
  ASSERT_NE(arena, nullptr);
  std::byte* region = arena->SwapBoundary();
  std::memset(arena->Resident(), 0x11, arena->ResidentBytes());
  // Pages count as resident only once touched; without these writes the low figure after Shrink
  // would prove nothing.
  std::memset(region, 0x5A, 4096 + heap_bytes);
  EXPECT_GE(RssKib(region), static_cast<long>(heap_bytes / 1024));

  ASSERT_EQ(arena->Shrink(), DosError::kNone);
  EXPECT_TRUE(arena->Shrunk());
  EXPECT_LT(RssKib(region), 64);
  EXPECT_TRUE(TouchFaults(region));
  EXPECT_TRUE(TouchFaults(arena->End() - 1));
  EXPECT_FALSE(TouchFaults(arena->Resident()));
  // The last byte below the boundary keeps its value, so the cut falls exactly between the two
  // parts.
  EXPECT_EQ(arena->Resident()[arena->ResidentBytes() - 1], std::byte{0x11});
  EXPECT_EQ(arena->Shrink(), DosError::kNone);  // shrinking again changes nothing

  ASSERT_EQ(arena->Grow(), DosError::kNone);
  EXPECT_FALSE(arena->Shrunk());
  // The child's write stays in the child: the parent still reads 0 at this address below.
  EXPECT_FALSE(TouchFaults(region));
  // What was there is gone: the swap-in brings it back.
  EXPECT_EQ(region[0], std::byte{0});
  EXPECT_EQ(arena->End()[-1], std::byte{0});
  region[0] = std::byte{7};
  EXPECT_EQ(region[0], std::byte{7});
}

TEST(ArenaTest, ARefusedShrinkOrGrowGivesError8AndLeavesTheBlockAsItWas) {
  std::unique_ptr<Arena> arena = Arena::Create(4096, 4096);
  ASSERT_NE(arena, nullptr);
  // The wrapper answers a refused call itself and passes the others on to the arena.
  FaultyMemoryBlock block(*arena);
  arena->SwapBoundary()[0] = std::byte{9};
  block.RefuseShrink(true);
  EXPECT_EQ(block.Shrink(), DosError::kNotEnoughMemory);
  EXPECT_FALSE(arena->Shrunk());
  EXPECT_EQ(arena->SwapBoundary()[0], std::byte{9});
  block.RefuseShrink(false);
  EXPECT_EQ(block.Shrink(), DosError::kNone);
  block.RefuseGrow(true);
  EXPECT_EQ(block.Grow(), DosError::kNotEnoughMemory);
  EXPECT_TRUE(arena->Shrunk());
  // Refused calls are counted too: one refused and one carried out.
  EXPECT_EQ(block.Shrinks(), 2);
  EXPECT_EQ(block.Grows(), 1);
}

}  // namespace
}  // namespace pelmorix
