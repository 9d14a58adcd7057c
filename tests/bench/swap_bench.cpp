// The swap out and back in, beside a plain memcpy and a plain write and read of the
// same size; a whole launch without its pause; the memory held while a child runs.
// Run by hand: build-*/tests/bench/swap_bench.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/scripted_console.h"
#include "platform/text_screen.h"
#include "screen/toolkit.h"
#include "shell/launch.h"
#include "tests/shell/engine_rig.h"

namespace pelmorix {
namespace {

class NoVectors : public VectorsService {
 public:
  void ExchangeVectors() override {}
};

// Resident kilobytes of the whole process, from /proc/self/status.
long ProcessRssKib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

void SwapRoundTrip(benchmark::State& bench, bool in_ems) {
  auto size_bytes = static_cast<std::size_t>(bench.range(0));
  EngineRig rig;
  rig.ems_device = in_ems;
  rig.state.PreferEms = in_ems;
  if (!rig.engine.PrepareSwap(rig.End(size_bytes), "SWAP.$$$")) {
    bench.SkipWithError("no swap space");
    return;
  }
  rig.Fill(size_bytes);
  long rss_child_kib = 0;
  rig.process.SetChildAction(
      [&](std::string_view, std::string_view) { rss_child_kib = ProcessRssKib(); });
  for (auto _ : bench) benchmark::DoNotOptimize(rig.engine.RunSwapped("CHILD.EXE", ""));
  bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations() * size_bytes * 2));
  bench.counters["rss_idle_KiB"] = static_cast<double>(ProcessRssKib());
  bench.counters["rss_child_KiB"] = static_cast<double>(rss_child_kib);
}

void BM_SwapInEms(benchmark::State& bench) {
  SwapRoundTrip(bench, true);
}
void BM_SwapToDisk(benchmark::State& bench) {
  SwapRoundTrip(bench, false);
}

void BM_Memcpy(benchmark::State& bench) {
  auto size_bytes = static_cast<std::size_t>(bench.range(0));
  std::vector<char> image(size_bytes, 'x');
  std::vector<char> copy(size_bytes);
  for (auto _ : bench) {
    std::memcpy(copy.data(), image.data(), size_bytes);
    benchmark::ClobberMemory();
    std::memcpy(image.data(), copy.data(), size_bytes);
    benchmark::ClobberMemory();
  }
  bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations() * size_bytes * 2));
}

void BM_PlainWriteRead(benchmark::State& bench) {
  auto size_bytes = static_cast<std::size_t>(bench.range(0));
  TempDir dir;
  int fd = open((dir / "plain").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  std::vector<char> image(size_bytes, 'x');
  for (auto _ : bench) {
    benchmark::DoNotOptimize(pwrite(fd, image.data(), size_bytes, 0));
    benchmark::DoNotOptimize(pread(fd, image.data(), size_bytes, 0));
  }
  close(fd);
  bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations() * size_bytes * 2));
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
                                        rig.runtime, menu, saved_directory}};
  for (auto _ : bench) launcher.LaunchUtility("CHILD.EXE", "");
}

BENCHMARK(BM_SwapInEms)->Arg(16 << 10)->Arg(64 << 10)->Arg(512 << 10);
BENCHMARK(BM_SwapToDisk)->Arg(16 << 10)->Arg(64 << 10)->Arg(512 << 10);
BENCHMARK(BM_Memcpy)->Arg(16 << 10)->Arg(64 << 10)->Arg(512 << 10);
BENCHMARK(BM_PlainWriteRead)->Arg(16 << 10)->Arg(64 << 10)->Arg(512 << 10);
BENCHMARK(BM_LaunchBeyondPause);

}  // namespace
}  // namespace pelmorix

BENCHMARK_MAIN();
