// The swap out and back in of each route, beside a plain memcpy and a plain write and
// read of the same size; the file route's image check alone and as its share; the block's shrink
// and grow alone; a whole launch without its pause; the memory held while a child runs. Run by
// hand, pinned to two cores, with bench/swap_bench.py (which builds it and prints the ratios
// with their spread), or:
//   taskset -c 0,1 build-perf/tests/bench/swap_bench --benchmark_repetitions=5
//
// BM_FileCopies is the file route as a launch runs it: the digest of the image at the
// swap-out and again at the swap-in included.
// Each route is timed twice through the real engine. "Copies" keeps the block mapped
// while the child runs: the swap out and back in alone, what the targets compare.
// "Whole" shrinks and grows the real arena as the shell does: the copies plus giving
// the pages back and obtaining them again. Each route line also carries its ratio to
// its baseline, both timed in the same process the same way (the best of a few
// batches). The routes run on the real file services and driver.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "platform/doubles/scripted_console.h"
#include "platform/video/text_screen.h"
#include "screen/toolkit.h"
#include "shell/engine/image_digest.h"
#include "shell/shell_launcher.h"
#include "tests/shell/engine_rig.h"

namespace pelmorix {
namespace {

class NoVectors : public VectorExchange {
 public:
  void ExchangeVectors() override {}
};

// The child of the timed launches: nothing run and nothing kept. The rig's fake
// process records every call, a list that grows without end over a benchmark's
// millions of iterations, whose reallocations and page faults were timed with
// the routes. `during` runs in the child's place when set.
class StubChild : public DosProcess {
 public:
  DosError Execute(std::string_view, std::string_view) override {
    if (during) during();
    return DosError::kNone;
  }
  ChildStatus LastChild() const override { return {}; }
  uint32_t ProcessId() const override { return 1; }

  std::function<void()> during;
};

// The arena's block with its shrink and grow left out: the region stays mapped and
// resident while the child runs.
class KeptBlock : public MemoryBlock {
 public:
  explicit KeptBlock(MemoryBlock& block) : block_(block) {}
  std::byte* SwapBoundary() const override { return block_.SwapBoundary(); }
  DosError Shrink() override { return DosError::kNone; }
  DosError Grow() override { return DosError::kNone; }

 private:
  MemoryBlock& block_;
};

// Resident kilobytes of the whole process, from /proc/self/status.
long ProcessRssKib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// Page-aligned memory, as the arena and the frame are. Buffers that are not
// mutually aligned copy several times slower on some hosts, which would flatter
// the routes.
class Pages {
 public:
  explicit Pages(std::size_t size_bytes)
      : size_(size_bytes),
        data_(static_cast<std::byte*>(mmap(nullptr, size_bytes, PROT_READ | PROT_WRITE,
                                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0))) {
    std::memset(data_, 'x', size_);
  }
  ~Pages() { munmap(data_, size_); }
  Pages(const Pages&) = delete;
  Pages& operator=(const Pages&) = delete;
  std::byte* data() const { return data_; }

 private:
  std::size_t size_;
  std::byte* data_;
};

// Nanoseconds of one call of `round_trip`: the best mean of a few batches, so that
// a stray interruption does not count.
template <typename F>
double BestNs(F&& round_trip) {
  double best = 1e18;
  for (int batch = 0; batch < 5; ++batch) {
    auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < 200; ++k) round_trip();
    std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    best = std::min(best, spent.count() / 200);
  }
  return best;
}

// The baselines, one round trip each: the image copied out and back in.
struct MemcpyBaseline {
  explicit MemcpyBaseline(std::size_t size_bytes)
      : size(size_bytes), image(size_bytes), copy(size_bytes) {}
  void operator()() {
    std::memcpy(copy.data(), image.data(), size);
    benchmark::ClobberMemory();
    std::memcpy(image.data(), copy.data(), size);
    benchmark::ClobberMemory();
  }
  std::size_t size;
  Pages image;
  Pages copy;
};

struct PlainIoBaseline {
  explicit PlainIoBaseline(std::size_t size_bytes)
      : size(size_bytes),
        image(size_bytes),
        fd(open((dir / "plain").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600)) {}
  ~PlainIoBaseline() { close(fd); }
  PlainIoBaseline(const PlainIoBaseline&) = delete;
  PlainIoBaseline& operator=(const PlainIoBaseline&) = delete;
  void operator()() {
    benchmark::DoNotOptimize(pwrite(fd, image.data(), size, 0));
    benchmark::DoNotOptimize(pread(fd, image.data(), size, 0));
  }
  std::size_t size;
  TempDir dir;
  Pages image;
  int fd;
};

// The file route's image check alone: the digest taken at the swap-out and again
// at the swap-in.
struct DigestTwice {
  explicit DigestTwice(std::size_t size_bytes) : size(size_bytes), image(size_bytes) {}
  void operator()() {
    std::span<const std::byte> bytes(image.data(), size);
    benchmark::DoNotOptimize(ImageDigest(bytes));
    benchmark::DoNotOptimize(ImageDigest(bytes));
  }
  std::size_t size;
  Pages image;
};

enum class Route { kEms, kFile };
enum class Run { kCopies, kWhole };

void SwapRoundTrip(benchmark::State& bench, Route route, Run run) {
  auto size_bytes = static_cast<std::size_t>(bench.range(0));
  EngineRig rig;
  KeptBlock kept{rig.block};
  MemoryBlock& block = run == Run::kWhole ? static_cast<MemoryBlock&>(rig.block) : kept;
  EngineState state;
  state.PreferEms = route == Route::kEms;
  rig.ems_device = route == Route::kEms;
  // The real file services and driver, as in the shell, not the rig's fault
  // injection over them.
  StubChild child;
  SwapEngine engine{
      EngineServices{rig.host_files, rig.drives, child, rig.real_ems.get(), block, rig.runtime},
      state, *rig.resident};
  // The image ends at the heap's top, as in the shell: the data part, then the heap.
  const std::size_t data_bytes = static_cast<std::size_t>(rig.arena->Heap().Top() - rig.Boundary());
  if (size_bytes < data_bytes || !rig.arena->Heap().Allocate(size_bytes - data_bytes) ||
      !engine.PrepareSwap(rig.arena->Heap().Top(), "SWAP.$$$") ||
      state.HeldInEms != (route == Route::kEms)) {
    bench.SkipWithError("no swap space");
    return;
  }
  rig.Fill(size_bytes);
  // The memory held is read in one launch before the timing: reading it costs more
  // than a small swap.
  long rss_child_kib = 0;
  child.during = [&] { rss_child_kib = ProcessRssKib(); };
  engine.RunSwapped("CHILD.EXE", "");
  const long rss_idle_kib = ProcessRssKib();
  child.during = nullptr;
  for (auto _ : bench) benchmark::DoNotOptimize(engine.RunSwapped("CHILD.EXE", ""));
  // Timed as the baseline is, so that the ratio compares like with like.
  const double route_ns = BestNs([&] { engine.RunSwapped("CHILD.EXE", ""); });
  if (!rig.Intact(size_bytes)) bench.SkipWithError("image not brought back");
  engine.ReleaseSwap();

  bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations() * size_bytes * 2));
  if (route == Route::kEms) {
    bench.counters["x_memcpy"] = route_ns / BestNs(MemcpyBaseline(size_bytes));
  } else {
    bench.counters["x_plain_io"] = route_ns / BestNs(PlainIoBaseline(size_bytes));
    // The image check of the file route, one digest out and one in, as a share of
    // the whole round trip.
    bench.counters["check_pct"] = 100 * BestNs(DigestTwice(size_bytes)) / route_ns;
  }
  if (run == Run::kWhole) {
    bench.counters["rss_idle_KiB"] = static_cast<double>(rss_idle_kib);
    bench.counters["rss_child_KiB"] = static_cast<double>(rss_child_kib);
  }
}

void BM_EmsCopies(benchmark::State& bench) {
  SwapRoundTrip(bench, Route::kEms, Run::kCopies);
}
void BM_FileCopies(benchmark::State& bench) {
  SwapRoundTrip(bench, Route::kFile, Run::kCopies);
}
void BM_EmsWhole(benchmark::State& bench) {
  SwapRoundTrip(bench, Route::kEms, Run::kWhole);
}
void BM_FileWhole(benchmark::State& bench) {
  SwapRoundTrip(bench, Route::kFile, Run::kWhole);
}

void BM_Memcpy(benchmark::State& bench) {
  MemcpyBaseline round_trip(static_cast<std::size_t>(bench.range(0)));
  for (auto _ : bench) round_trip();
  bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations() * round_trip.size * 2));
}

void BM_PlainWriteRead(benchmark::State& bench) {
  PlainIoBaseline round_trip(static_cast<std::size_t>(bench.range(0)));
  for (auto _ : bench) round_trip();
  bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations() * round_trip.size * 2));
}

void BM_ImageCheck(benchmark::State& bench) {
  DigestTwice check(static_cast<std::size_t>(bench.range(0)));
  for (auto _ : bench) check();
  bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations() * check.size * 2));
}

// The arena's shrink and grow alone, with the one touch per page that the swap-in
// makes: the price of giving the image's memory back while a child runs.
void BM_ShrinkGrow(benchmark::State& bench) {
  auto size_bytes = static_cast<std::size_t>(bench.range(0));
  std::unique_ptr<Arena> arena = Arena::Create(4096, 1 << 20);
  arena->Heap().Allocate(size_bytes - 4096);
  std::byte* region = arena->SwapBoundary();
  std::memset(region, 1, size_bytes);
  for (auto _ : bench) {
    arena->Shrink();
    arena->Grow();
    for (std::size_t k = 0; k < size_bytes; k += 4096) region[k] = std::byte{1};
    benchmark::ClobberMemory();
  }
}

// LaunchUtility with its pause made instant: what a launch adds beyond the second.
void BM_LaunchBeyondPause(benchmark::State& bench) {
  EngineRig rig;
  VideoPage page;
  ScriptedConsole console{rig.runtime};
  TextScreen screen{page, console, rig.runtime};
  Toolkit toolkit{screen, rig.arena->Heap(), rig.runtime};
  NoVectors vectors;
  MenuTable menu;
  SavedDirectory saved_directory;
  ShellLauncher launcher{LaunchServices{toolkit, rig.arena->Heap(), rig.engine, vectors, rig.drives,
                                        rig.runtime, menu, saved_directory, rig.process}};
  for (auto _ : bench) launcher.LaunchUtility("CHILD.EXE", "");
  bench.counters["image_bytes"] = static_cast<double>(rig.state.SwapSize);
}

constexpr int64_t kSizes[] = {16 << 10, 64 << 10, 512 << 10};

void Sizes(benchmark::internal::Benchmark* bench) {
  for (int64_t size : kSizes) bench->Arg(size);
}

BENCHMARK(BM_EmsCopies)->Apply(Sizes);
BENCHMARK(BM_FileCopies)->Apply(Sizes);
BENCHMARK(BM_EmsWhole)->Apply(Sizes);
BENCHMARK(BM_FileWhole)->Apply(Sizes);
BENCHMARK(BM_Memcpy)->Apply(Sizes);
BENCHMARK(BM_PlainWriteRead)->Apply(Sizes);
BENCHMARK(BM_ImageCheck)->Apply(Sizes);
BENCHMARK(BM_ShrinkGrow)->Apply(Sizes);
BENCHMARK(BM_LaunchBeyondPause);

}  // namespace
}  // namespace pelmorix

BENCHMARK_MAIN();
