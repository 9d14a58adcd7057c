#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/dos/dos_drives.h"
#include "platform/dos/host_drives.h"
#include "platform/dos/host_files.h"
#include "platform/doubles/fake_process.h"
#include "platform/doubles/faulty_ems.h"
#include "platform/doubles/faulty_files.h"
#include "platform/doubles/faulty_memory_block.h"
#include "platform/doubles/recorded_launch_log.h"
#include "platform/memory/arena.h"
#include "platform/memory/emulated_ems.h"
#include "platform/program/runtime.h"
#include "shell/engine/swap_engine.h"
#include "tests/support/temp_dir.h"

namespace pelmorix {

// Drives for the engine's free-space and current-drive questions: one answer for
// every drive, and a record of the drives asked about, selected and changed. The
// calls go to the host drives underneath.
class FreeSpaceDrives : public DosDrives {
 public:
  explicit FreeSpaceDrives(DosDrives& inner) : inner_(inner) {}
  int CurrentDrive() override { return inner_.CurrentDrive(); }
  DosError SelectDrive(int drive) override {
    selected.push_back(drive);
    return inner_.SelectDrive(drive);
  }
  DosResult<std::string> CurrentDirectoryText(int drive) override {
    return inner_.CurrentDirectoryText(drive);
  }
  DosError ChangeDirectory(std::string_view path) override {
    changed.emplace_back(path);
    return inner_.ChangeDirectory(path);
  }
  DiskFree FreeSpace(int drive) override {
    asked.push_back(drive);
    return free;
  }

  // 1 MiB free unless a test says otherwise.
  DiskFree free{1, 2048, 512, 4096};
  std::vector<int> asked;
  std::vector<int> selected;
  std::vector<std::string> changed;

 private:
  DosDrives& inner_;
};

// The engine on a real arena, the emulated driver and real files in a temporary
// directory (current while the test runs), each behind its fault-injecting double.
struct EngineRig {
  TempDir dir;
  bool cwd_set = (std::filesystem::current_path(dir.Path()), true);
  Runtime runtime;
  HostDrives host_drives{""};
  FreeSpaceDrives drives{host_drives};
  std::unique_ptr<EmulatedEms> real_ems = EmulatedEms::Create(64);
  FaultyEms ems{*real_ems};
  bool ems_device = true;
  HostFiles host_files{host_drives, [this] { return ems_device; }};
  FaultyFiles files{host_files};
  FakeProcess process;
  std::unique_ptr<Arena> arena = Arena::Create(4096, 1 << 20);
  FaultyMemoryBlock block{*arena};
  ResidentArea* resident = new (arena->Resident()) ResidentArea;
  EngineState state;
  RecordedLaunchLog log;
  SwapEngine engine{EngineServices{files, drives, process, &ems, block, runtime, &log}, state,
                    *resident};

  std::byte* Boundary() const { return arena->SwapBoundary(); }
  // The end address of an image of that many bytes.
  const std::byte* End(std::size_t size_bytes) const { return Boundary() + size_bytes; }
  uint16_t FreeEmsPages() { return real_ems->GetPageCounts().unallocated; }

  // Fills the image with a pattern that differs from page to page and block to block.
  void Fill(std::size_t size_bytes, uint8_t seed = 1) {
    for (std::size_t k = 0; k < size_bytes; ++k)
      Boundary()[k] = static_cast<std::byte>((k * 7 + k / 16384 + seed) & 0xFF);
  }
  bool Intact(std::size_t size_bytes, uint8_t seed = 1) const {
    for (std::size_t k = 0; k < size_bytes; ++k)
      if (Boundary()[k] != static_cast<std::byte>((k * 7 + k / 16384 + seed) & 0xFF)) return false;
    return true;
  }
};

// Whether every page of the range is out of memory, from mincore.
inline bool PagesReleased(const std::byte* start, std::size_t size_bytes) {
  std::size_t page_bytes = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> resident((size_bytes + page_bytes - 1) / page_bytes);
  if (mincore(const_cast<std::byte*>(start), size_bytes, resident.data()) != 0) return false;
  for (unsigned char page : resident)
    if (page & 1) return false;
  return true;
}

// The protection of the mapping that holds the address, as /proc/self/maps shows
// it ("rw-p", "---p").
inline std::string Protection(const void* address) {
  auto at = reinterpret_cast<uintptr_t>(address);
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    uintptr_t from = 0, to = 0;
    char perms[5] = {};
    if (std::sscanf(line.c_str(), "%lx-%lx %4s", &from, &to, perms) == 3 && at >= from && at < to)
      return perms;
  }
  return "";
}

}  // namespace pelmorix
