#include "shell/engine/swap_engine.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "shell/engine/image_digest.h"

namespace pelmorix {

namespace {

FarPointer FarOf(const ResidentArea& area, const void* field) {
  auto offset = static_cast<const std::byte*>(field) - reinterpret_cast<const std::byte*>(&area);
  return FarPointer{static_cast<uint16_t>(offset), 0};
}

// The copy steps of a run. They work on the resident area, the services and the
// addresses handed in only: the run calls them while nothing in the swap region,
// the engine included, may be touched.

// On a PC the path and the command line are read after the shrink, from the
// released memory that DOS leaves untouched. On the host released memory faults,
// so they are copied in now and the far pointers name the copies.
void CopyNamesIn(ResidentArea& area, std::string_view program_path, std::string_view command_line) {
  std::size_t path_length = std::min(program_path.size(), SwapEngine::kMaxPath);
  std::memcpy(area.ProgramPath, program_path.data(), path_length);
  area.ProgramPath[path_length] = '\0';
  std::size_t tail_length = std::min(command_line.size(), SwapEngine::kMaxTail);
  area.CommandTail[0] = static_cast<uint8_t>(tail_length);
  std::memcpy(area.CommandTail + 1, command_line.data(), tail_length);
  area.CommandTail[tail_length + 1] = 13;
  area.PathPointer = FarOf(area, area.ProgramPath);
  area.CommandPointer = FarOf(area, area.CommandTail);
}

// The image out to the EMS pages, page by page through the frame; false when a
// page cannot be mapped.
bool CopyOutToEms(ResidentArea& area, ExpandedMemory& ems, const std::byte* boundary,
                  std::byte* frame) {
  ems.SavePageMap(area.HandleCopy);
  for (uint16_t page = 0; area.Remaining > 0; ++page) {
    if (ems.MapPage(area.HandleCopy, 0, page) != EmsStatus::kOk) {
      // The driver is left with no saved map of ours.
      ems.RestorePageMap(area.HandleCopy);
      return false;
    }
    std::size_t n = std::min<std::size_t>(area.Remaining, SwapEngine::kEmsPageBytes);
    // One straight copy; a PC moves 16-bit words and a last odd byte.
    std::memcpy(frame, boundary + SwapEngine::kEmsPageBytes * page, n);
    area.Remaining -= static_cast<uint32_t>(n);
  }
  ems.RestorePageMap(area.HandleCopy);
  area.ImagePlace = 1;
  return true;
}

// The blocks of one vectored call, from `block` on: at most kBlocksPerCall of them
// and `remaining` bytes in all, as spans of the image into `blocks`; `block` moves
// past them.
struct BlockRun {
  std::size_t count = 0;
  std::size_t bytes = 0;
};
template <typename Byte>
BlockRun NextBlocks(std::array<std::span<Byte>, SwapEngine::kBlocksPerCall>& blocks, Byte* boundary,
                    std::size_t& block, std::size_t remaining) {
  BlockRun run;
  for (; run.count < blocks.size() && remaining > run.bytes; ++run.count, ++block) {
    std::size_t piece = std::min<std::size_t>(remaining - run.bytes, SwapEngine::kFileBlockBytes);
    blocks[run.count] = std::span(boundary + SwapEngine::kFileBlockBytes * block, piece);
    run.bytes += piece;
  }
  return run;
}

// The image out to the swap file from its start, block by block; false when a
// block cannot be written whole.
bool CopyOutToFile(ResidentArea& area, DosFiles& files, const std::byte* boundary) {
  if (!files.Seek(area.FileCopy, 0, SeekOrigin::kStart).Ok()) return false;
  std::array<std::span<const std::byte>, SwapEngine::kBlocksPerCall> blocks;
  for (std::size_t block = 0; area.Remaining > 0;) {
    BlockRun run = NextBlocks(blocks, boundary, block, area.Remaining);
    DosResult<std::size_t> written =
        files.WriteBlocks(area.FileCopy, std::span(blocks.data(), run.count));
    if (!written.Ok() || written.value < run.bytes) return false;
    area.Remaining -= static_cast<uint32_t>(run.bytes);
  }
  area.ImagePlace = 0;
  // Committed without closing: a duplicate handle, closed again.
  DosResult<DosHandle> duplicate = files.Duplicate(area.FileCopy);
  if (duplicate.Ok()) files.Close(duplicate.value);
  return true;
}

// The parameter block of the load, pointing into the resident area.
void FillParameterBlock(ResidentArea& area) {
  // The environment segment 0 gives the child the program's own environment; on
  // the host that is the block the DOS environment object holds, which the
  // process service hands to the child.
  area.ParameterBlock.EnvironmentSegment = 0;
  area.ParameterBlock.CommandTail = FarOf(area, area.CommandTail);
  // The host passes the tail as an argument list and has no use for the file
  // control blocks DOS parses from it; they are kept, empty.
  std::memset(area.FirstFcb, 0, sizeof area.FirstFcb);
  std::memset(area.SecondFcb, 0, sizeof area.SecondFcb);
  area.ParameterBlock.FirstFcb = FarOf(area, area.FirstFcb);
  area.ParameterBlock.SecondFcb = FarOf(area, area.SecondFcb);
}

// The image back from the EMS pages; a page that cannot be mapped loses the image
// and ends the program at once (253).
void CopyInFromEms(ResidentArea& area, ExpandedMemory& ems, std::byte* boundary,
                   const std::byte* frame, Runtime& runtime) {
  ems.SavePageMap(area.HandleCopy);
  for (uint16_t page = 0; area.Remaining > 0; ++page) {
    if (ems.MapPage(area.HandleCopy, 0, page) != EmsStatus::kOk) {
      runtime.Terminate(253, "expanded memory could not be read back");
    }
    std::size_t n = std::min<std::size_t>(area.Remaining, SwapEngine::kEmsPageBytes);
    std::memcpy(boundary + SwapEngine::kEmsPageBytes * page, frame, n);
    area.Remaining -= static_cast<uint32_t>(n);
  }
  ems.RestorePageMap(area.HandleCopy);
}

// The image back from the swap file; a failed seek, a short read, or an image
// that is not the one written (its digest differs) loses the image and ends the
// program at once (254).
void CopyInFromFile(ResidentArea& area, DosFiles& files, std::byte* boundary,
                    uint64_t written_digest, Runtime& runtime) {
  constexpr std::string_view kUnreadable = "the swap file could not be read back";
  if (!files.Seek(area.FileCopy, 0, SeekOrigin::kStart).Ok()) runtime.Terminate(254, kUnreadable);
  std::array<std::span<std::byte>, SwapEngine::kBlocksPerCall> blocks;
  for (std::size_t block = 0; area.Remaining > 0;) {
    BlockRun run = NextBlocks(blocks, boundary, block, area.Remaining);
    DosResult<std::size_t> got =
        files.ReadBlocks(area.FileCopy, std::span(blocks.data(), run.count));
    if (!got.Ok() || got.value < run.bytes) runtime.Terminate(254, kUnreadable);
    area.Remaining -= static_cast<uint32_t>(run.bytes);
  }
  // A file altered, cut and refilled, or written over by another process: the
  // same end as one that cannot be read back, before anything of it is used.
  if (ImageDigest(std::span<const std::byte>(boundary, area.SizeCopy)) != written_digest) {
    runtime.Terminate(254, "the swap file was changed or cut while the program ran");
  }
}

}  // namespace

SwapEngine::SwapEngine(const EngineServices& services, EngineState& state, ResidentArea& resident)
    : services_(services), state_(state), resident_(resident) {}

void SwapEngine::Start(DosEnvironment* environment) {
  saved_exit_proc_ = services_.runtime.ExitProc();
  services_.runtime.SetExitProc([this] { SwapExitHook(); });
  // On a PC a child finds the swap file or trusts nothing. On the host the image
  // may be in expanded memory or the file elsewhere, so the shell also names
  // itself (its process id) to its children, for the notepad's start-up guard.
  if (environment) environment->Set(kShellVariable, std::to_string(services_.process.ProcessId()));
}

void SwapEngine::SwapExitHook() {
  services_.runtime.SetExitProc(saved_exit_proc_);
  ReleaseSwap();
}

bool SwapEngine::EmsPresent() {
  if (services_.ems == nullptr) return false;
  std::string_view device(resident_.DriverName, std::strlen(resident_.DriverName));
  DosResult<DosHandle> opened = services_.files.Open(device, OpenAccess::kReadWrite);
  if (!opened.Ok()) return false;
  services_.files.Close(opened.value);
  return true;
}

bool SwapEngine::PrepareEms() {
  ExpandedMemory& ems = *services_.ems;
  int64_t pages = (static_cast<int64_t>(state_.SwapSize) + kEmsPageBytes - 1) / kEmsPageBytes;
  // More pages than LIM can count is the same as a refusal.
  if (pages > 0xFFFF) return false;
  EmsAllocation allocation = ems.AllocatePages(static_cast<uint16_t>(pages));
  if (allocation.status != EmsStatus::kOk) return false;
  state_.SwapEmsHandle = allocation.handle;
  state_.HeldInEms = true;
  EmsFrame frame = ems.GetPageFrame();
  if (frame.status != EmsStatus::kOk || frame.segment == 0) {
    ems.FreePages(state_.SwapEmsHandle);
    state_.HeldInEms = false;
    return false;
  }
  state_.SwapEmsFrame = frame.segment;
  frame_address_ = frame.address;
  return true;
}

std::string_view SwapEngine::SwapFileName() const {
  std::string_view file_spec = state_.SwapFileSpec.View();
  return file_spec.substr(0, file_spec.find('\0'));
}

std::string SwapEngine::FullName(std::string_view name) {
  bool has_drive = name.size() >= 2 && name[1] == ':';
  std::string_view rest = has_drive ? name.substr(2) : name;
  if (!rest.empty() && (rest[0] == '\\' || rest[0] == '/')) return std::string(name);
  int drive = has_drive ? std::toupper(static_cast<unsigned char>(name[0])) - 'A' + 1 : 0;
  DosResult<std::string> directory = services_.drives.CurrentDirectoryText(drive);
  if (!directory.Ok() || directory.value.empty()) return std::string(name);
  std::string full = directory.value;
  if (full.back() != '\\') full.push_back('\\');
  return full.append(rest);
}

bool SwapEngine::PrepareFile(std::string_view name) {
  if (name.empty()) return false;
  std::string file_spec(name.substr(0, decltype(state_.SwapFileSpec)::kCapacity - 1));
  file_spec.push_back('\0');
  state_.SwapFileSpec.Assign(file_spec);

  // The drive named in front of the file, else the current one.
  char letter = name.find(':') == 1
                    ? static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])))
                    : static_cast<char>('A' + services_.drives.CurrentDrive());
  DiskFree disk = services_.drives.FreeSpace(letter - 64);
  int32_t free_bytes = -1;
  if (disk.sectors_per_cluster != 0xFFFF) {
    auto cluster_bytes = static_cast<uint16_t>(disk.sectors_per_cluster * disk.bytes_per_sector);
    free_bytes = static_cast<int32_t>(static_cast<uint32_t>(cluster_bytes) * disk.free_clusters);
  }
  if (free_bytes <= state_.SwapSize) return false;

  // On the host the file is private (0600) and never made through a symbolic
  // link; hidden and system have no meaning there.
  DosResult<DosHandle> created =
      services_.files.Create(SwapFileName(), kSwapFileAttributes, CreateMode::kPrivate);
  state_.HeldInFile = created.Ok();
  if (created.Ok()) {
    state_.SwapFileHandle = created.value;
    swap_file_path_ = FullName(SwapFileName());
  }
  return state_.HeldInFile;
}

bool SwapEngine::PrepareSwap(const std::byte* end_address, std::string_view name) {
  prepared_end_ = end_address;
  if (state_.HeldInEms || state_.HeldInFile) return true;
  int64_t size_bytes = end_address - services_.block.SwapBoundary();
  state_.SwapSize = static_cast<int32_t>(std::clamp<int64_t>(size_bytes, -1, INT32_MAX));
  if (state_.SwapSize <= 0) return false;
  if (state_.PreferEms && EmsPresent() && PrepareEms()) return true;
  return PrepareFile(name);
}

uint16_t SwapEngine::RunSwapped(std::string_view program_path, std::string_view command_line) {
  // Everything the run needs from here to the image's return is copied to the
  // resident area or to locals first: once the block is shrunk, nothing in the swap
  // region, this object included, may be touched.
  ResidentArea& area = resident_;
  EngineServices services = services_;
  std::byte* boundary = services.block.SwapBoundary();
  std::byte* frame = frame_address_;
  const bool in_ems = state_.HeldInEms;
  const bool in_file = state_.HeldInFile;
  if (prepared_end_ != nullptr && prepared_end_ - boundary > state_.SwapSize) {
    if (services.log) services.log->Refused(program_path, "the image outgrew its swap space");
    return 1;
  }

  area.Result = 1;
  area.SizeCopy = static_cast<uint32_t>(state_.SwapSize);
  area.HandleCopy = state_.SwapEmsHandle;
  area.FrameCopy = state_.SwapEmsFrame;
  area.FileCopy = state_.SwapFileHandle;
  // The host has no program segment prefix: the block starts at segment 0.
  area.PrefixSegment = 0;
  area.Remaining = area.SizeCopy;

  CopyNamesIn(area, program_path, command_line);

  // What the image is, kept on the host's stack, outside the image: the swap file
  // lies in a directory that other processes share, and what comes back from it
  // runs only if it is the image written.
  uint64_t image_digest = 0;
  bool swapped_out = false;
  if (in_ems) {
    swapped_out = CopyOutToEms(area, *services.ems, boundary, frame);
  } else if (in_file) {
    image_digest = ImageDigest(std::span<const std::byte>(boundary, area.SizeCopy));
    swapped_out = CopyOutToFile(area, services.files, boundary);
  }
  if (!swapped_out) {
    if (services.log) {
      services.log->Refused(
          program_path, in_ems || in_file ? "the image could not be swapped out" : "no swap space");
    }
    return area.Result;
  }

  // The block up to the end of the image, in paragraphs. On the host Grow gives the
  // whole block back by itself; the size is kept as a PC keeps it.
  auto block_bytes =
      static_cast<std::size_t>(boundary - reinterpret_cast<std::byte*>(&area)) + area.SizeCopy;
  area.BlockSize = static_cast<uint16_t>(std::min<std::size_t>((block_bytes + 15) / 16, 0xFFFF));

  // A PC switches to the private stack here. The host's stack is not part of the
  // image, so the run stays on it.
  if (services.block.Shrink() != DosError::kNone) {
    if (services.log) services.log->Refused(program_path, "the image could not be swapped out");
    return area.Result;
  }

  FillParameterBlock(area);
  DosError loaded = services.process.Execute(
      std::string_view(area.ProgramPath, std::strlen(area.ProgramPath)),
      std::string_view(reinterpret_cast<const char*>(area.CommandTail + 1), area.CommandTail[0]));
  area.Result = static_cast<uint16_t>(Code(loaded));

  // The image can no longer be brought back from here on: these ends go straight
  // to the host with no exit handler, which would run in the lost image.
  if (services.block.Grow() != DosError::kNone) {
    services.runtime.Terminate(255, "the shell's memory could not be taken back");
  }

  area.Remaining = area.SizeCopy;
  if (area.ImagePlace == 1)
    CopyInFromEms(area, *services.ems, boundary, frame, services.runtime);
  else
    CopyInFromFile(area, services.files, boundary, image_digest, services.runtime);
  return area.Result;
}

void SwapEngine::ReleaseSwap() {
  if (state_.HeldInEms) {
    services_.ems->FreePages(state_.SwapEmsHandle);
    state_.HeldInEms = false;
  } else if (state_.HeldInFile) {
    services_.files.Close(state_.SwapFileHandle);
    services_.files.SetAttributes(swap_file_path_, 0);
    services_.files.Delete(swap_file_path_);
    state_.HeldInFile = false;
  }
}

}  // namespace pelmorix
