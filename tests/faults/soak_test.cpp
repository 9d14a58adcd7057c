// A thousand launches in one run, through EMS and through the swap file, of
// programs that are missing, that fail and that succeed: the open descriptors, the
// resident memory and the swap size stay as they were after the first round.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>

#include "platform/dos/dos_environment.h"
#include "platform/dos/host_drives.h"
#include "platform/dos/host_files.h"
#include "platform/memory/arena.h"
#include "platform/memory/emulated_ems.h"
#include "platform/process/host_process.h"
#include "platform/program/runtime.h"
#include "shell/engine/swap_engine.h"
#include "tests/support/descriptor_count.h"
#include "tests/support/temp_dir.h"

namespace pelmorix {
namespace {

constexpr std::size_t kImage = 48 * 1024;

long ResidentKib() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * sysconf(_SC_PAGESIZE) / 1024;
}

// One route: its own memory block, resident area and engine state.
struct Route {
  Route(DosFiles& files, DosDrives& drives, DosProcess& process, ExpandedMemory& ems,
        Runtime& runtime, bool in_ems)
      : arena(Arena::Create(4096, 1 << 20)),
        resident(new (arena->Resident()) ResidentArea),
        engine(EngineServices{files, drives, process, &ems, *arena, runtime}, state, *resident) {
    state.PreferEms = in_ems;
  }
  void Fill(uint8_t seed) {
    for (std::size_t k = 0; k < kImage; ++k)
      arena->SwapBoundary()[k] = static_cast<std::byte>((k * 13 + seed) & 0xFF);
  }
  bool Intact(uint8_t seed) const {
    for (std::size_t k = 0; k < kImage; ++k)
      if (arena->SwapBoundary()[k] != static_cast<std::byte>((k * 13 + seed) & 0xFF)) return false;
    return true;
  }

  std::unique_ptr<Arena> arena;
  ResidentArea* resident;
  EngineState state;
  SwapEngine engine;
};

struct Launch {
  const char* program;
  uint16_t result;
};

TEST(Soak, AThousandLaunchesLeaveNothingBehind) {
  TempDir dir;
  std::filesystem::current_path(dir.Path());
  Runtime runtime;
  DosEnvironment environment(environ);
  std::unique_ptr<EmulatedEms> ems = EmulatedEms::Create(64);
  HostDrives drives("");
  HostFiles files(drives, [] { return true; });
  HostProcess process(environment, drives, nullptr);
  Route routes[] = {Route(files, drives, process, *ems, runtime, true),
                    Route(files, drives, process, *ems, runtime, false)};
  for (Route& route : routes)
    ASSERT_TRUE(route.engine.PrepareSwap(route.arena->SwapBoundary() + kImage, "SWAP.$$$"));
  ASSERT_TRUE(routes[0].state.HeldInEms);
  ASSERT_TRUE(routes[1].state.HeldInFile);

  const Launch launches[] = {{"C:\\bin\\true", 0}, {"C:\\bin\\false", 0}, {"NOSUCH.EXE", 2}};
  int fds_after_first = 0;
  long rss_after_first = 0;
  constexpr int kLaunches = 1002;
  for (int n = 0; n < kLaunches; ++n) {
    Route& route = routes[n % 2];
    const Launch& launch = launches[(n / 2) % 3];
    auto seed = static_cast<uint8_t>(n);
    route.Fill(seed);
    ASSERT_EQ(route.engine.RunSwapped(launch.program, "one two"), launch.result)
        << "launch " << n << " of " << launch.program;
    ASSERT_TRUE(route.Intact(seed)) << "launch " << n;
    // The first round: each route has run each program once.
    if (n == 5) {
      fds_after_first = OpenDescriptorCount();
      rss_after_first = ResidentKib();
    }
  }
  EXPECT_EQ(OpenDescriptorCount(), fds_after_first);
  // A leak of 32 bytes a launch would show. AddressSanitizer keeps freed memory in
  // quarantine, so the figure means nothing there.
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_LE(ResidentKib(), rss_after_first + 32) << "from " << rss_after_first << " KiB";
#endif
  for (Route& route : routes) EXPECT_EQ(route.state.SwapSize, static_cast<int32_t>(kImage));
  EXPECT_EQ(std::filesystem::file_size(dir / "SWAP.$$$"), kImage);
  RecordProperty("descriptors", fds_after_first);
  RecordProperty("rss_kib_after_first", static_cast<int>(rss_after_first));
  RecordProperty("rss_kib_at_end", static_cast<int>(ResidentKib()));

  uint16_t free_pages = ems->GetPageCounts().unallocated;
  for (Route& route : routes) route.engine.ReleaseSwap();
  EXPECT_GT(ems->GetPageCounts().unallocated, free_pages);
  EXPECT_FALSE(dir.Exists("SWAP.$$$"));
  EXPECT_EQ(files.OpenCount(), 0);
}

}  // namespace
}  // namespace pelmorix
