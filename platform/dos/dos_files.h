#pragma once

// Area dos: the DOS services the programs call, with DOS's own error codes
// (platform/program/dos_error.h).
// Interface: dos_files.h (this file: files and directories), dos_drives.h,
// clock.h, dos_environment.h, dos_version.h; plain logic in
// dos_names.h (name resolution), name_encoding.h (names and command lines in
// the host's encoding and back), pascal_file.h (the run-time's file variables)
// and short_string.h (length-prefixed fields of the data files); update_lock.h
// (a data file's lock held for one change) and lock_wait.h (what a change does
// while another node holds it), page_first_dos.h (the page shown before each
// call).
// Host adapters: host_files.h, host_drives.h, host_errno.h, host_clock.h,
// host_dos_environment.h, host_dos_version.cpp, host_locks.h (record locks and
// unpredictable temporary names), host_path_safety.h (links and file kinds a
// shared directory may hold).
// Doubles: platform/doubles/faulty_files.h, platform/doubles/virtual_clock.h,
// platform/doubles/counting_lock_wait.h.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/program/dos_error.h"

namespace pelmorix {

// The result of a DOS call that gives a value: the value is meaningful only when
// the error is kNone.
template <typename T>
struct DosResult {
  T value{};
  DosError error = DosError::kNone;
  bool Ok() const { return error == DosError::kNone; }
};

// A DOS file handle. As on DOS, 0 to 4 are the standard devices and files get the
// numbers above them.
using DosHandle = uint16_t;

// What one try at a data file's update lock came to (DosFiles::LockForUpdate).
struct LockAttempt {
  DosHandle handle = 0;  // the lock, when error is kNone
  // kSharingViolation: not had this time; a later try may have it. Any other
  // error: no lock can be taken at all (no handle left, no such drive).
  DosError error = DosError::kNone;
  // With kSharingViolation, where no other node is known to hold the lock: why
  // its lock file cannot be had ("... is a directory, not a file"). Empty while
  // another node holds it.
  std::string cause{};
  bool Held() const { return error == DosError::kNone; }
};

// Access modes of DOS function 3Dh (the low bits of AL).
enum class OpenAccess : uint8_t { kRead = 0, kWrite = 1, kReadWrite = 2 };

// Methods of DOS function 42h.
enum class SeekOrigin : uint8_t { kStart = 0, kCurrent = 1, kEnd = 2 };

// How DOS function 3Ch creates a file on the host.
enum class CreateMode : uint8_t {
  // The file is truncated and written where it is (DOS's own behaviour).
  kTruncateInPlace,
  // A data file rewritten whole: written beside it and moved over it on close,
  // once complete and flushed, so that it is always either old or new, never cut.
  kReplaceWhenClosed,
  // A private file (the swap file): permissions 0600, never through a symbolic
  // link or into a file owned by someone else; an existing one is truncated.
  kPrivate,
};

// File attribute bits of DOS function 43h.
namespace attribute {
inline constexpr uint16_t kReadOnly = 0x01;
inline constexpr uint16_t kHidden = 0x02;
inline constexpr uint16_t kSystem = 0x04;
inline constexpr uint16_t kVolumeLabel = 0x08;
inline constexpr uint16_t kDirectory = 0x10;
inline constexpr uint16_t kArchive = 0x20;
}  // namespace attribute

// The DOS file services (interrupt 21h). Names are DOS names: an optional drive
// letter and colon, components separated by `\` or `/`, cut at a NUL as DOS takes
// them. Every call reports a DOS error code.
class DosFiles {
 public:
  virtual ~DosFiles() = default;

  // 3Dh: opens an existing file.
  virtual DosResult<DosHandle> Open(std::string_view name, OpenAccess access) = 0;
  // 3Ch: creates a file, or truncates an existing one; the handle reads and writes.
  virtual DosResult<DosHandle> Create(std::string_view name, uint16_t attributes,
                                      CreateMode mode) = 0;
  // 3Fh: reads up to buffer.size() bytes; fewer at the end of the file, 0 at its end.
  virtual DosResult<std::size_t> Read(DosHandle handle, std::span<std::byte> buffer) = 0;
  // 40h: writes the bytes; a count below data.size() comes with an error.
  virtual DosResult<std::size_t> Write(DosHandle handle, std::span<const std::byte> data) = 0;
  // 40h for each piece in turn, as one host call where the host has one: the bytes
  // written in all, with the error of the first piece that fails or is written
  // short.
  virtual DosResult<std::size_t> WriteBlocks(DosHandle handle,
                                             std::span<const std::span<const std::byte>> pieces) {
    DosResult<std::size_t> total;
    for (std::span<const std::byte> piece : pieces) {
      DosResult<std::size_t> written = Write(handle, piece);
      total.value += written.value;
      if (!written.Ok() || written.value < piece.size()) return {total.value, written.error};
    }
    return total;
  }
  // 3Fh for each piece in turn, likewise; it stops at the first piece read short
  // (the end of the file).
  virtual DosResult<std::size_t> ReadBlocks(DosHandle handle,
                                            std::span<const std::span<std::byte>> pieces) {
    DosResult<std::size_t> total;
    for (std::span<std::byte> piece : pieces) {
      DosResult<std::size_t> got = Read(handle, piece);
      total.value += got.value;
      if (!got.Ok() || got.value < piece.size()) return {total.value, got.error};
    }
    return total;
  }
  // 42h: moves the file position and gives the new one from the start.
  virtual DosResult<uint32_t> Seek(DosHandle handle, int64_t offset, SeekOrigin origin) = 0;
  // 3Eh: closes the handle. For a file created with kReplaceWhenClosed this puts
  // the new file in place; if that fails the old file stays and the error is given.
  virtual DosError Close(DosHandle handle) = 0;
  // Closes the handle without putting a replacement in place: a file created with
  // kReplaceWhenClosed is dropped and the old one stays. What DOS does with the
  // files of a program that ends, for files whose writing was not finished.
  virtual DosError Discard(DosHandle handle) = 0;
  // 41h: deletes a file.
  virtual DosError Delete(std::string_view name) = 0;
  // 56h: renames a file; the new name must not exist.
  virtual DosError Rename(std::string_view from, std::string_view to) = 0;
  // 43h, subfunctions 0 and 1.
  virtual DosResult<uint16_t> GetAttributes(std::string_view name) = 0;
  virtual DosError SetAttributes(std::string_view name, uint16_t attributes) = 0;
  // 45h: a second handle on the same open file, sharing its position.
  virtual DosResult<DosHandle> Duplicate(DosHandle handle) = 0;
  // 68h: flushes the file to the disk.
  virtual DosError Commit(DosHandle handle) = 0;
  // For a data file that several nodes read, change and write whole: one try,
  // without waiting, at an exclusive lock on that name, held until the handle is
  // closed (DOS networks do this with a deny-write open under SHARE). While it is
  // held, nobody else rewrites or erases the file, so what is read now is what the
  // change applies to. The handle is for Close only. Waiting for another holder
  // is the caller's (UpdateLock).
  virtual LockAttempt LockForUpdate(std::string_view name) = 0;
};

}  // namespace pelmorix
