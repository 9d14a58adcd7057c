#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "platform/dos/dos_files.h"

namespace pelmorix {

// The kinds of file call that can be made to fail.
enum class FileCall {
  kOpen,
  kCreate,
  kRead,
  kWrite,
  kSeek,
  kClose,
  // Rename calls, and the close that puts a kReplaceWhenClosed file in place.
  kRename,
  kDelete,
  kSetAttributes,
  kDuplicate,
  kCommit,
  // Taking a data file's update lock; letting it go never fails.
  kLock,
};
inline constexpr int kFileCallKinds = 12;

// Fault injection over the file services: passes every call to the real ones
// unless a rule says it fails. A failing call does nothing, except a close, which
// still releases the handle (a replacement is dropped, the old file stays).
class FaultyFiles : public DosFiles {
 public:
  explicit FaultyFiles(DosFiles& inner) : inner_(inner) {}

  // The n-th call of the kind from now (1 = the next) fails with the error. With a
  // file name, only calls on that file count (its last component, without case).
  void FailNth(FileCall call, int n, DosError error, std::string file_name = {});
  // Every call of the kind fails, from now on.
  void FailAll(FileCall call, DosError error, std::string file_name = {});
  void Clear() { rules_.clear(); }
  // Calls of the kind made so far, failed or not.
  int Calls(FileCall call) const { return calls_[static_cast<int>(call)]; }

  DosResult<DosHandle> Open(std::string_view name, OpenAccess access) override;
  DosResult<DosHandle> Create(std::string_view name, uint16_t attributes, CreateMode mode) override;
  DosResult<std::size_t> Read(DosHandle handle, std::span<std::byte> buffer) override;
  DosResult<std::size_t> Write(DosHandle handle, std::span<const std::byte> data) override;
  // Each piece counts as one write or read, and fails as that call would: the
  // pieces before it go through, the rest are not made.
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

 private:
  struct Rule {
    FileCall call;
    int nth;  // the matching call that fails, from 1; 0 for every one
    int seen;
    DosError error;
    std::string file_name;
  };
  struct Tracked {
    std::string name;
    bool replacing = false;
    bool lock = false;
  };

  // Counts the call and gives the error it is to fail with (kNone: it goes through).
  DosError Injected(FileCall call, std::string_view name);
  std::string HandleName(DosHandle handle) const;
  // The pieces up to the first one a rule fails, passed on as one call.
  template <typename Piece, typename Pass>
  DosResult<std::size_t> Blocks(FileCall call, DosHandle handle, std::span<const Piece> pieces,
                                Pass pass);

  DosFiles& inner_;
  std::vector<Rule> rules_;
  std::array<int, kFileCallKinds> calls_ = {};
  std::map<DosHandle, Tracked> handles_;
};

}  // namespace pelmorix
