/*
 * Passes file calls to a real DosFiles underneath, unless a rule set by the test makes the call
 * fail. Injected is the single place where calls are counted and rules matched, and an injected
 * error normally returns without the inner files being touched; Close and the block calls do some
 * real work even then. Calls by handle carry no file name, so handles_ remembers the name each
 * handle was opened, created, duplicated or locked under. Discard and GetAttributes are neither
 * counted nor made to fail.
 */
#include "platform/doubles/faulty_files.h"

#include "platform/dos/dos_names.h"

namespace pelmorix {
namespace {

// Cuts at the first NUL, then keeps what follows the last separator, so "C:\DATA\A.DAT" gives
// "A.DAT" and rules need no path.
std::string_view LastComponent(std::string_view name) {
  name = name.substr(0, name.find('\0'));
  std::size_t last = name.find_last_of("\\/:");
  return last == std::string_view::npos ? name : name.substr(last + 1);
}

}  // namespace

// Counts only calls that match this rule, from the moment it is added, and fails just the one:
// with n 2 the first and third go through. An empty file name matches any file. An n of 0 acts as
// FailAll, since 0 is the mark for every call.
void FaultyFiles::FailNth(FileCall call, int n, DosError error, std::string file_name) {
  rules_.push_back(Rule{call, n, 0, error, std::move(file_name)});
}

void FaultyFiles::FailAll(FileCall call, DosError error, std::string file_name) {
  rules_.push_back(Rule{call, 0, 0, error, std::move(file_name)});
}

DosError FaultyFiles::Injected(FileCall call, std::string_view name) {
  ++calls_[static_cast<int>(call)];
  DosError error = DosError::kNone;
  // The loop does not stop at the first hit, because each matching rule must count the call. With
  // rules for write 1 and write 2, both writes fail in turn; stopping early would move the second
  // failure to write 3. When several rules hit at once, the one added first gives the error.
  for (Rule& rule : rules_) {
    if (rule.call != call) continue;
    if (!rule.file_name.empty() && !SameNameIgnoringCase(LastComponent(name), rule.file_name)) {
      continue;
    }
    ++rule.seen;
    if ((rule.nth == 0 || rule.seen == rule.nth) && error == DosError::kNone) error = rule.error;
  }
  return error;
}

// An unknown handle gives an empty name, which rules without a file name still match.
std::string FaultyFiles::HandleName(DosHandle handle) const {
  auto found = handles_.find(handle);
  return found == handles_.end() ? std::string() : found->second.name;
}

DosResult<DosHandle> FaultyFiles::Open(std::string_view name, OpenAccess access) {
  if (DosError error = Injected(FileCall::kOpen, name); error != DosError::kNone) {
    return {0, error};
  }
  DosResult<DosHandle> opened = inner_.Open(name, access);
  if (opened.Ok()) handles_[opened.value] = Tracked{std::string(name), false};
  return opened;
}

DosResult<DosHandle> FaultyFiles::Create(std::string_view name, uint16_t attributes,
                                         CreateMode mode) {
  if (DosError error = Injected(FileCall::kCreate, name); error != DosError::kNone) {
    return {0, error};
  }
  DosResult<DosHandle> created = inner_.Create(name, attributes, mode);
  if (created.Ok()) {
    handles_[created.value] = Tracked{std::string(name), mode == CreateMode::kReplaceWhenClosed};
  }
  return created;
}

DosResult<std::size_t> FaultyFiles::Read(DosHandle handle, std::span<std::byte> buffer) {
  if (DosError error = Injected(FileCall::kRead, HandleName(handle)); error != DosError::kNone) {
    return {0, error};
  }
  return inner_.Read(handle, buffer);
}

DosResult<std::size_t> FaultyFiles::Write(DosHandle handle, std::span<const std::byte> data) {
  if (DosError error = Injected(FileCall::kWrite, HandleName(handle)); error != DosError::kNone) {
    return {0, error};
  }
  return inner_.Write(handle, data);
}

// Counts every piece as a call of its own, so a rule hits the same piece whether the caller uses
// single calls or blocks. If the second of three pieces is to fail, the first is really
// transferred and its byte count is returned together with the error. A real error during that
// partial transfer takes precedence.
template <typename Piece, typename Pass>
DosResult<std::size_t> FaultyFiles::Blocks(FileCall call, DosHandle handle,
                                           std::span<const Piece> pieces, Pass pass) {
  std::string name = HandleName(handle);
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    if (DosError error = Injected(call, name); error != DosError::kNone) {
      DosResult<std::size_t> done = k > 0 ? pass(pieces.first(k)) : DosResult<std::size_t>{};
      if (!done.Ok()) return done;
      return {done.value, error};
    }
  }
  return pass(pieces);
}

DosResult<std::size_t> FaultyFiles::WriteBlocks(
    DosHandle handle, std::span<const std::span<const std::byte>> pieces) {
  return Blocks(FileCall::kWrite, handle, pieces,
                [&](auto some) { return inner_.WriteBlocks(handle, some); });
}

DosResult<std::size_t> FaultyFiles::ReadBlocks(DosHandle handle,
                                               std::span<const std::span<std::byte>> pieces) {
  return Blocks(FileCall::kRead, handle, pieces,
                [&](auto some) { return inner_.ReadBlocks(handle, some); });
}

DosResult<uint32_t> FaultyFiles::Seek(DosHandle handle, int64_t offset, SeekOrigin origin) {
  if (DosError error = Injected(FileCall::kSeek, HandleName(handle)); error != DosError::kNone) {
    return {0, error};
  }
  return inner_.Seek(handle, offset, origin);
}

DosError FaultyFiles::Close(DosHandle handle) {
  // Locks skip the rules, so letting one go does not shift the count of closes a test relies on.
  if (handles_.contains(handle) && handles_[handle].lock) {
    handles_.erase(handle);
    return inner_.Close(handle);
  }
  std::string name = HandleName(handle);
  bool replacing = handles_.contains(handle) && handles_[handle].replacing;
  DosError error = Injected(FileCall::kClose, name);
  if (replacing) {
    // Closing a file made with kReplaceWhenClosed also counts as a rename, matched by the file's
    // own name. It is asked even when the close already failed, so rename counts stay in step; the
    // close error wins.
    DosError rename_error = Injected(FileCall::kRename, name);
    if (error == DosError::kNone) error = rename_error;
  }
  handles_.erase(handle);
  if (error != DosError::kNone) {
    // The real handle still has to be released, and discarding it does so without putting the new
    // file in place of the old.
    inner_.Discard(handle);
    return error;
  }
  return inner_.Close(handle);
}

DosError FaultyFiles::Discard(DosHandle handle) {
  handles_.erase(handle);
  return inner_.Discard(handle);
}

DosError FaultyFiles::Delete(std::string_view name) {
  if (DosError error = Injected(FileCall::kDelete, name); error != DosError::kNone) return error;
  return inner_.Delete(name);
}

// Rules are matched against the old name, not the new one.
DosError FaultyFiles::Rename(std::string_view from, std::string_view to) {
  if (DosError error = Injected(FileCall::kRename, from); error != DosError::kNone) return error;
  return inner_.Rename(from, to);
}

DosResult<uint16_t> FaultyFiles::GetAttributes(std::string_view name) {
  return inner_.GetAttributes(name);
}

DosError FaultyFiles::SetAttributes(std::string_view name, uint16_t attributes) {
  if (DosError error = Injected(FileCall::kSetAttributes, name); error != DosError::kNone) {
    return error;
  }
  return inner_.SetAttributes(name, attributes);
}

DosResult<DosHandle> FaultyFiles::Duplicate(DosHandle handle) {
  std::string name = HandleName(handle);
  if (DosError error = Injected(FileCall::kDuplicate, name); error != DosError::kNone) {
    return {0, error};
  }
  DosResult<DosHandle> copy = inner_.Duplicate(handle);
  // The copy is tracked as not replacing, so closing it consults only the close rules, while the
  // handle from Create still consults the rename rules too.
  if (copy.Ok()) handles_[copy.value] = Tracked{name, false};
  return copy;
}

DosError FaultyFiles::Commit(DosHandle handle) {
  if (DosError error = Injected(FileCall::kCommit, HandleName(handle)); error != DosError::kNone) {
    return error;
  }
  return inner_.Commit(handle);
}

// The error chosen decides what UpdateLock does: kSharingViolation makes it ask its LockWait
// whether to try again, and any other error stops the program.
LockAttempt FaultyFiles::LockForUpdate(std::string_view name) {
  if (DosError error = Injected(FileCall::kLock, name); error != DosError::kNone) {
    return {.error = error};
  }
  LockAttempt locked = inner_.LockForUpdate(name);
  if (locked.Held()) handles_[locked.handle] = Tracked{std::string(name), false, true};
  return locked;
}

}  // namespace pelmorix
