/*
 * Checks the emulated expanded memory driver, the setting that sizes it, and the FaultyEms wrapper
 * that injects failures. A caller allocates logical pages under a handle, maps them into the four
 * physical pages of the frame, and reads or writes them through the frame's address. The tests
 * cover the status codes, the sharing of one page between several places in the frame, saved maps
 * and the contents of pages across mapping and unmapping. Many steps depend on the mappings left
 * by the steps before them.
 */
#include "platform/memory/emulated_ems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/doubles/faulty_ems.h"

namespace pelmorix {
namespace {

constexpr std::size_t kPage = ExpandedMemory::kPageBytes;

std::unique_ptr<EmulatedEms> Driver(uint16_t total_pages) {
  std::unique_ptr<EmulatedEms> driver = EmulatedEms::Create(total_pages);
  EXPECT_NE(driver, nullptr);
  return driver;
}

TEST(EmulatedEmsTest, FunctionsGiveLimStatusCodes) {
  std::unique_ptr<EmulatedEms> ems = Driver(8);
  EXPECT_EQ(ems->GetStatus(), EmsStatus::kOk);
  EmsFrame frame = ems->GetPageFrame();
  EXPECT_EQ(frame.status, EmsStatus::kOk);
  EXPECT_EQ(frame.segment, 0xD000);
  EXPECT_NE(frame.address, nullptr);

  EmsAllocation five = ems->AllocatePages(5);
  ASSERT_EQ(five.status, EmsStatus::kOk);
  EXPECT_NE(five.handle, 0);
  EmsPageCounts counts = ems->GetPageCounts();
  EXPECT_EQ(counts.status, EmsStatus::kOk);
  EXPECT_EQ(counts.unallocated, 3);
  EXPECT_EQ(counts.total, 8);
  const uint16_t h = five.handle;
  // Only one handle has been given out, so the next number belongs to nobody.
  const uint16_t unknown = static_cast<uint16_t>(h + 1);

  struct Row {
    const char* call;
    // Held as a function so that the call happens in the loop below and not while the table is
    // built.
    std::function<EmsStatus()> run;
    EmsStatus status;
  };
  // The rows share one driver and must keep their order. The handle holds 5 of 8 pages, so 9
  // exceeds the total, 4 exceeds the 3 free, and logical pages run from 0 to 4. A saved map blocks
  // both a second save and the free until it is restored; after the free the same handle is
  // unknown. The last row gets all 8 pages only if the refused allocations took none and the free
  // gave back its 5.
  const Row rows[] = {
      {"43h more than total", [&] { return ems->AllocatePages(9).status; },
       EmsStatus::kMoreThanTotal},
      {"43h more than free", [&] { return ems->AllocatePages(4).status; },
       EmsStatus::kMoreThanFree},
      {"43h zero pages", [&] { return ems->AllocatePages(0).status; }, EmsStatus::kZeroPages},
      {"44h last logical page", [&] { return ems->MapPage(h, 3, 4); }, EmsStatus::kOk},
      {"44h logical page beyond", [&] { return ems->MapPage(h, 0, 5); },
       EmsStatus::kLogicalPageOutOfRange},
      {"44h physical page beyond", [&] { return ems->MapPage(h, 4, 0); },
       EmsStatus::kPhysicalPageOutOfRange},
      {"44h unknown handle", [&] { return ems->MapPage(unknown, 0, 0); },
       EmsStatus::kInvalidHandle},
      {"44h handle 0", [&] { return ems->MapPage(0, 0, 0); }, EmsStatus::kInvalidHandle},
      {"44h unmap", [&] { return ems->MapPage(h, 3, ExpandedMemory::kUnmap); }, EmsStatus::kOk},
      {"45h unknown handle", [&] { return ems->FreePages(unknown); }, EmsStatus::kInvalidHandle},
      {"47h unknown handle", [&] { return ems->SavePageMap(unknown); }, EmsStatus::kInvalidHandle},
      {"48h none saved", [&] { return ems->RestorePageMap(h); }, EmsStatus::kNoMapSaved},
      {"47h save", [&] { return ems->SavePageMap(h); }, EmsStatus::kOk},
      {"47h already saved", [&] { return ems->SavePageMap(h); }, EmsStatus::kMapAlreadySaved},
      {"45h with a saved map", [&] { return ems->FreePages(h); }, EmsStatus::kMapContextError},
      {"48h restore", [&] { return ems->RestorePageMap(h); }, EmsStatus::kOk},
      {"45h free", [&] { return ems->FreePages(h); }, EmsStatus::kOk},
      {"45h freed twice", [&] { return ems->FreePages(h); }, EmsStatus::kInvalidHandle},
      {"43h all pages again", [&] { return ems->AllocatePages(8).status; }, EmsStatus::kOk},
  };
  for (const Row& row : rows) EXPECT_EQ(Code(row.run()), Code(row.status)) << row.call;
  EXPECT_EQ(ems->GetPageCounts().unallocated, 0);
}

TEST(EmulatedEmsTest, FrameAliasesTheLogicalPagesAndTheMapIsSavedAndRestored) {
  std::unique_ptr<EmulatedEms> ems = Driver(4);
  std::byte* frame = ems->GetPageFrame().address;
  uint16_t handle = ems->AllocatePages(3).handle;
  // Each page is filled through physical page 0: logical 0 with 'a', 1 with 'b', 2 with 'c'. The
  // loop leaves physical 0 showing logical 2, which the saved map relies on below.
  for (uint16_t logical = 0; logical < 3; ++logical) {
    ASSERT_EQ(ems->MapPage(handle, 0, logical), EmsStatus::kOk);
    std::memset(frame, 'a' + logical, kPage);
  }
  // The same logical page in two physical pages is one memory: a write through one
  // shows in the other.
  ASSERT_EQ(ems->MapPage(handle, 1, 1), EmsStatus::kOk);
  ASSERT_EQ(ems->MapPage(handle, 2, 1), EmsStatus::kOk);
  EXPECT_EQ(frame[kPage + 100], std::byte{'b'});
  frame[kPage + 100] = std::byte{'X'};
  EXPECT_EQ(frame[2 * kPage + 100], std::byte{'X'});

  // The map saved here is physical 0 to logical 2, and physical 1 and 2 both to logical 1. The
  // next two calls change physical 0 and 1, so the restore has something to undo.
  ASSERT_EQ(ems->SavePageMap(handle), EmsStatus::kOk);
  ASSERT_EQ(ems->MapPage(handle, 1, 2), EmsStatus::kOk);
  ASSERT_EQ(ems->MapPage(handle, 0, 0), EmsStatus::kOk);
  EXPECT_EQ(frame[kPage], std::byte{'c'});
  ASSERT_EQ(ems->RestorePageMap(handle), EmsStatus::kOk);
  EXPECT_EQ(frame[0], std::byte{'c'});  // physical 0 showed logical 2 when saved
  EXPECT_EQ(frame[kPage + 100], std::byte{'X'});
  // The last byte of physical page 1: only byte 100 of that logical page was overwritten, so the
  // rest is still 'b'.
  EXPECT_EQ(frame[kPage + kPage - 1], std::byte{'b'});

  // Freed pages are not left showing in the frame, and come back cleared.
  ASSERT_EQ(ems->FreePages(handle), EmsStatus::kOk);
  // Asks for the whole pool, so the three freed pages must be among those handed out again.
  uint16_t again = ems->AllocatePages(4).handle;
  ASSERT_EQ(ems->MapPage(again, 3, 1), EmsStatus::kOk);
  EXPECT_EQ(frame[3 * kPage], std::byte{0});
}

// The image's way through the driver: each page written whole through physical
// page 0, one after another, then read back whole the same way, twice over. Every
// byte of every page comes back, the first and last of each 64-byte turn of the
// page copy included; a page's bytes depend on their place and the page.
TEST(EmulatedEmsTest, EveryByteOfEachPageComesBackThroughPhysicalPageZero) {
  constexpr uint16_t kPages = 5;
  std::unique_ptr<EmulatedEms> ems = Driver(kPages);
  uint16_t handle = ems->AllocatePages(kPages).handle;
  std::byte* frame = ems->GetPageFrame().address;
  // The at / 251 term keeps the pattern from repeating every 256 bytes, as at * 7 alone would: in
  // page 0, round 0, byte 0 is 0 and byte 256 is 1792 + 1, which is 1 after the mask. Page and
  // round shift the whole pattern, so a page shown in place of another, or left over from the
  // first round, differs too.
  auto pattern = [](uint16_t page, uint32_t round) {
    std::vector<std::byte> bytes(kPage);
    for (std::size_t at = 0; at < kPage; ++at)
      bytes[at] = static_cast<std::byte>((at * 7 + at / 251 + page * 31 + round * 101) & 0xFF);
    return bytes;
  };
  for (uint32_t round = 0; round < 2; ++round) {
    for (uint16_t page = 0; page < kPages; ++page) {
      ASSERT_EQ(ems->MapPage(handle, 0, page), EmsStatus::kOk);
      std::memcpy(frame, pattern(page, round).data(), kPage);
    }
    // Reading starts only after all pages are written, so a page that a later one overwrote is
    // noticed.
    for (uint16_t page = 0; page < kPages; ++page) {
      ASSERT_EQ(ems->MapPage(handle, 0, page), EmsStatus::kOk);
      std::vector<std::byte> expected = pattern(page, round);
      // The index of the first differing byte, or kPage when the whole page matches; a failure
      // thus tells where the copy went wrong.
      std::size_t first_wrong =
          std::mismatch(expected.begin(), expected.end(), frame).first - expected.begin();
      EXPECT_EQ(first_wrong, kPage) << "round " << round << ", page " << page;
    }
  }
}

// An unmapped physical page stays tied to the page it showed: what was written
// through it reaches that page wherever the page is shown next, and the page
// mapped again there shows it, one memory with every other physical page that
// maps it.
TEST(EmulatedEmsTest, WritesBeforeAnUnmapReachThePageWhereverItIsShownNext) {
  std::unique_ptr<EmulatedEms> ems = Driver(2);
  uint16_t handle = ems->AllocatePages(2).handle;
  std::byte* frame = ems->GetPageFrame().address;
  ASSERT_EQ(ems->MapPage(handle, 0, 0), EmsStatus::kOk);
  frame[0] = std::byte{1};
  ASSERT_EQ(ems->MapPage(handle, 0, ExpandedMemory::kUnmap), EmsStatus::kOk);
  ASSERT_EQ(ems->MapPage(handle, 1, 0), EmsStatus::kOk);
  EXPECT_EQ(frame[kPage], std::byte{1});
  frame[kPage] = std::byte{2};

  // The page was changed to 2 through physical 1 while physical 0 was unmapped, so mapping it here
  // again must show 2 and not the 1 that was written here earlier.
  ASSERT_EQ(ems->MapPage(handle, 0, 0), EmsStatus::kOk);
  EXPECT_EQ(frame[0], std::byte{2});
  frame[0] = std::byte{3};
  EXPECT_EQ(frame[kPage], std::byte{3});

  // Shown once more on its own, through a physical page that held another page.
  ASSERT_EQ(ems->MapPage(handle, 2, 1), EmsStatus::kOk);
  frame[2 * kPage] = std::byte{4};
  ASSERT_EQ(ems->MapPage(handle, 0, ExpandedMemory::kUnmap), EmsStatus::kOk);
  ASSERT_EQ(ems->MapPage(handle, 1, ExpandedMemory::kUnmap), EmsStatus::kOk);
  // Physical 2 still shows logical 1 with its 4. Switching it to logical 0 must bring up the 3
  // written through physical 0, and must not lose the 4, which is looked for through physical 3
  // below.
  ASSERT_EQ(ems->MapPage(handle, 2, 0), EmsStatus::kOk);
  EXPECT_EQ(frame[2 * kPage], std::byte{3});
  ASSERT_EQ(ems->MapPage(handle, 3, 1), EmsStatus::kOk);
  EXPECT_EQ(frame[3 * kPage], std::byte{4});
}

TEST(EmsSettingTest, OffOrAPoolInKilobytes) {
  struct Row {
    const char* setting;
    std::optional<uint16_t> pages;
  };
  // Kilobytes are divided by 16 and rounded down: 100 gives 6 pages, and 8 gives none, which
  // counts as off. An unset or empty setting and "-16" give 128 pages. Results too large for 16
  // bits are held at 0xFFFF: 2000000 / 16 would be 125000.
  const Row rows[] = {
      {nullptr, 128},
      {"", 128},
      {"off", std::nullopt},
      {"OFF", std::nullopt},
      {"0", std::nullopt},
      {"8", std::nullopt},
      {"16", 1},
      {"4096", 256},
      {"100", 6},
      {"2048k", 128},
      {"-16", 128},
      {"99999999999999999999999", 0xFFFF},
      {"2000000", 0xFFFF},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(EmsPagesFromSetting(row.setting), row.pages)
        << (row.setting ? row.setting : "(unset)");
  }
  // Off means no driver at all, a null pointer, and not a driver with an empty pool.
  EXPECT_EQ(EmsFromSetting("off"), nullptr);
  std::unique_ptr<EmulatedEms> sized = EmsFromSetting("64");
  ASSERT_NE(sized, nullptr);
  EXPECT_EQ(sized->GetPageCounts().total, 4);
}

TEST(FaultyEmsTest, InjectedFailuresAndTheCallLog) {
  std::unique_ptr<EmulatedEms> driver = Driver(4);
  FaultyEms ems(*driver);
  ems.Inject().allocate = EmsStatus::kMoreThanFree;
  EXPECT_EQ(ems.AllocatePages(1).status, EmsStatus::kMoreThanFree);
  // An injected failure stays in force until it is reset, so without this the next allocation
  // would be refused as well.
  ems.Inject().allocate.reset();
  EmsAllocation allocation = ems.AllocatePages(2);
  ASSERT_EQ(allocation.status, EmsStatus::kOk);

  ems.Inject().get_frame = EmsStatus::kHardwareFault;
  EXPECT_EQ(ems.GetPageFrame().status, EmsStatus::kHardwareFault);
  ems.Inject().get_frame.reset();
  // The call reports success but gives segment 0, a case that a caller looking only at the status
  // would miss.
  ems.Inject().frame_segment_zero = true;
  EmsFrame frame = ems.GetPageFrame();
  EXPECT_EQ(frame.status, EmsStatus::kOk);
  EXPECT_EQ(frame.segment, 0);

  // Logical page 1 fails only once two mappings have succeeded: the second pass.
  ems.Inject().map_logical_page = 1;
  // Both conditions must hold. The second call is for page 1 but only one mapping came before it;
  // the third has two before it but is for page 0; the fourth meets both and fails.
  ems.Inject().map_calls_before = 2;
  EXPECT_EQ(ems.MapPage(allocation.handle, 0, 0), EmsStatus::kOk);
  EXPECT_EQ(ems.MapPage(allocation.handle, 0, 1), EmsStatus::kOk);
  EXPECT_EQ(ems.MapPage(allocation.handle, 0, 0), EmsStatus::kOk);
  EXPECT_EQ(ems.MapPage(allocation.handle, 0, 1), EmsStatus::kHardwareFault);
  EXPECT_EQ(ems.FreePages(allocation.handle), EmsStatus::kOk);
  // The log holds failed calls too: the refused 43h and 41h each stand before the one that
  // succeeded, and the last of the four 44h is the injected fault.
  EXPECT_EQ(ems.Calls(),
            (std::vector<uint8_t>{0x43, 0x43, 0x41, 0x41, 0x44, 0x44, 0x44, 0x44, 0x45}));
}

}  // namespace
}  // namespace pelmorix
