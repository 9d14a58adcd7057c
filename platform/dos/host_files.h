#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/dos_files.h"
#include "platform/dos/host_drives.h"

namespace pelmorix {

// DOS's own handle table holds 20 handles, the first five taken by the standard
// devices.
inline constexpr int kDosHandleLimit = 20;
inline constexpr DosHandle kFirstFileHandle = 5;

// The DOS file services on POSIX files.
//
// Where the host differs from DOS:
// - A file without its owner's write permission is read-only: it cannot be opened
//   for writing, created over or deleted, even by root, who could on the host.
// - Hidden, system and archive attributes have no host meaning: accepted, ignored.
// - Host descriptors are close-on-exec: a child gets no handle of its parent.
// - A file created with kReplaceWhenClosed is written under a temporary name
//   beside its target (".NAME.new-" and 16 random hex digits, made exclusively)
//   and renamed over it on close; other handles on the same name see the old
//   file until then. After a failed write the close drops it and gives that
//   write's error: DOS would leave a cut file.
// - LockForUpdate locks ".NAME.lock" beside the file, which stays while the file
//   itself is replaced, and removes it again when closed. It does not wait: a lock
//   another node holds, and one whose lock file cannot be had (not a plain file,
//   not this user's to open, a file system without locks), give error 32 with
//   the cause. Only where no file can be made beside the data file (a directory
//   this user may not write) does the handle lock nothing, and the rewrite meets
//   the same refusal. Temporaries found beside
//   the file once the lock is held are of a rewrite that died: every rewrite
//   holds that lock while its temporary exists.
// - The swap file (kPrivate) is locked while its handle is open; one that another
//   process holds cannot be created (error 32) nor deleted (error 32), as under
//   SHARE. One that nobody holds (left by a process that was killed) is taken over:
//   another user's where the directory lets this user remove it (TakeOverLeftover).
// - Locks are fcntl record locks: a network file system honours them, and they go
//   with a process that dies.
// - Only plain files open or are rewritten: a FIFO, a device or a socket of a data
//   file's name is refused (error 5) without waiting on it.
// - Symbolic links are followed by the rules of ResolveFinalFile: a file is changed
//   through a link only the running user owns, a link with no file behind it gets
//   no new file, and in a world-writable sticky directory only the user's or the
//   directory owner's links are followed at all (error 5 otherwise).
// - A rewrite of a file this user could not open for writing in place is refused
//   (error 5), even where the directory would let a new file be renamed over it.
// - A duplicate handle shares the descriptor and the position of its original,
//   with no host call, as on DOS.
// - A write of no bytes writes nothing (DOS would cut the file there); nothing
//   in the programs relies on that.
class HostFiles : public DosFiles {
 public:
  // Whether the expanded-memory driver is there, and so the device "EMMXXXX0".
  using DevicePresent = std::function<bool()>;

  HostFiles(HostDrives& drives, DevicePresent ems_present, int handle_limit = kDosHandleLimit);
  // The exit path: files whose replacement was not closed are dropped, the old
  // files stay; every other handle is closed.
  ~HostFiles() override;
  HostFiles(const HostFiles&) = delete;
  HostFiles& operator=(const HostFiles&) = delete;

  DosResult<DosHandle> Open(std::string_view name, OpenAccess access) override;
  DosResult<DosHandle> Create(std::string_view name, uint16_t attributes, CreateMode mode) override;
  DosResult<std::size_t> Read(DosHandle handle, std::span<std::byte> buffer) override;
  DosResult<std::size_t> Write(DosHandle handle, std::span<const std::byte> data) override;
  // One pwritev or preadv for all the pieces (more where the host limits a call).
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

  // Handles open now.
  int OpenCount() const;

  // Told the host path of each private file made (the swap file), and null once it
  // is deleted, so that a fault's handler can remove it.
  using PrivateFileWatcher = std::function<void(const char* host_path)>;
  void WatchPrivateFiles(PrivateFileWatcher watcher) { private_watcher_ = std::move(watcher); }
  // Told why another user's private file could not be taken over (held by a
  // running shell, a sticky directory), for the launch log.
  using RefusalWatcher = std::function<void(const std::string& host_path, const std::string& why)>;
  void WatchRefusals(RefusalWatcher watcher) { refusal_watcher_ = std::move(watcher); }

 private:
  // The file position. Only plain files open, so it is kept here and every
  // transfer names it (pread, pwritev...), which spares a host call for each DOS
  // seek.
  struct Position {
    int64_t offset = 0;
  };
  struct OpenFile {
    int fd = -1;  // -1 for the EMS device
    OpenAccess access = OpenAccess::kReadWrite;
    // For a replacement: the temporary being written and the file it replaces.
    std::string temporary;
    std::string target;
    // For an update lock: its lock file, removed when it is let go.
    std::string lock_file{};
    // A write that failed: the replacement is incomplete and must never go in place.
    DosError failed = DosError::kNone;
    // Shared by the handles on one open file, as DOS's handles share one entry of
    // its file table: a duplicate takes the same descriptor, and the last handle
    // closed closes it.
    std::shared_ptr<Position> position = std::make_shared<Position>();
  };

  OpenFile* Find(DosHandle handle);
  DosResult<DosHandle> Add(OpenFile file);
  bool HasFreeHandle() const;
  bool IsEmsDevice(std::string_view name) const;
  DosResult<OpenFile> CreateInPlace(const std::string& host_path, uint16_t attributes);
  DosResult<OpenFile> CreateReplacement(const std::string& host_path, uint16_t attributes);
  DosResult<OpenFile> CreatePrivate(const std::string& host_path);
  void NoteRefusal(const std::string& host_path, const std::string& why);
  // Temporaries of rewrites that ended before their close (a killed process),
  // removed while the update lock is held, when no other rewrite can be running.
  void RemoveStaleTemporaries(const std::string& target);
  DosError Finish(OpenFile& file, bool complete);

  HostDrives& drives_;
  DevicePresent ems_present_;
  std::vector<std::optional<OpenFile>> handles_;
  PrivateFileWatcher private_watcher_;
  RefusalWatcher refusal_watcher_;
  std::string watched_private_;
};

}  // namespace pelmorix
