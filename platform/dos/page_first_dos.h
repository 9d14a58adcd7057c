#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_files.h"

namespace pelmorix {

// The DOS file and drive services with the page put on the terminal before each
// call. On a PC a write to the screen is seen at once; the host shows the page at
// waits, so a line written before a slow file operation or directory change
// ("Writing n records.") would not be seen while it runs. Showing first costs
// nothing on the terminal when the page has not changed.
class PageFirstDos : public DosFiles, public DosDrives {
 public:
  using ShowPage = std::function<void()>;
  PageFirstDos(DosFiles& files, DosDrives& drives, ShowPage show_page)
      : files_(files), drives_(drives), show_page_(std::move(show_page)) {}

  DosResult<DosHandle> Open(std::string_view name, OpenAccess access) override;
  DosResult<DosHandle> Create(std::string_view name, uint16_t attributes, CreateMode mode) override;
  DosResult<std::size_t> Read(DosHandle handle, std::span<std::byte> buffer) override;
  DosResult<std::size_t> Write(DosHandle handle, std::span<const std::byte> data) override;
  // The page is shown once for all the pieces, which go to the wrapped files whole.
  DosResult<std::size_t> WriteBlocks(DosHandle handle,
                                     std::span<const std::span<const std::byte>> pieces) override;
  DosResult<std::size_t> ReadBlocks(DosHandle handle,
                                    std::span<const std::span<std::byte>> pieces) override;
  DosResult<uint32_t> Seek(DosHandle handle, int64_t offset, SeekOrigin origin) override;
  DosError Close(DosHandle handle) override;
  DosError Discard(DosHandle handle) override;
  DosError Delete(std::string_view name) override;
  DosError Rename(std::string_view from, std::string_view to) override;
  DosResult<uint16_t> GetAttributes(std::string_view name) override;
  DosError SetAttributes(std::string_view name, uint16_t attributes) override;
  DosResult<DosHandle> Duplicate(DosHandle handle) override;
  DosError Commit(DosHandle handle) override;
  LockAttempt LockForUpdate(std::string_view name) override;

  int CurrentDrive() override;
  DosError SelectDrive(int drive) override;
  DosResult<std::string> CurrentDirectoryText(int drive) override;
  DosError ChangeDirectory(std::string_view path) override;
  DiskFree FreeSpace(int drive) override;

 private:
  DosFiles& files_;
  DosDrives& drives_;
  ShowPage show_page_;
};

}  // namespace pelmorix
