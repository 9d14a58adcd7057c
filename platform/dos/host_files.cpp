#include "platform/dos/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>

#include "platform/dos/host_errno.h"
#include "platform/dos/host_leftover.h"
#include "platform/dos/host_locks.h"
#include "platform/dos/host_path_safety.h"
#include "platform/dos/host_paths.h"

namespace pelmorix {
namespace {

bool OwnerMayWrite(const struct stat& info) {
  return (info.st_mode & S_IWUSR) != 0;
}

// A file opened without waiting (a FIFO with no writer would block) behaves as a
// plain file from here on.
void ClearNonBlocking(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
}

// As under SHARE, a file that another process holds locked (a shell's swap file)
// is not deleted. The lock is taken for the unlink, so that no process takes the
// file between the test and the removal.
DosError DeleteUnlessHeld(const std::string& path) {
  int fd = open(path.c_str(), O_RDWR | kDataOpenFlags);
  if (fd >= 0) {
    struct stat info {};
    bool plain = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (plain && TryLockWhole(fd) == LockTry::kBusy) {
      close(fd);
      return DosError::kSharingViolation;
    }
  }
  DosError error =
      unlink(path.c_str()) == 0 ? DosError::kNone : DosErrorFromErrno(errno, HostCall::kName);
  if (fd >= 0) close(fd);
  return error;
}

// The lock on a private file while it is held. One that another process holds
// is its own (a shell's image is in it); one that nobody holds is a leftover of a
// process that was killed, and ours now. A name that the process letting go of
// it removed between the open and the lock is refused this time, as a held one.
DosError HoldPrivate(const std::string& path, int fd) {
  LockTry locked = TryLockWhole(fd);
  if (locked == LockTry::kFailed) return DosErrorFromErrno(errno, HostCall::kCreate);
  if (locked == LockTry::kBusy || !NamesOpenFile(path, fd)) return DosError::kSharingViolation;
  return DosError::kNone;
}

// Gives a rewrite's new file the owner and group of the file it replaces: both
// where this user may (root), else the group alone, which a user may give a file
// of his own when he is in that group. False when the group could not be kept
// and mattered: when it gave its members more than everyone else has, which the
// new file of another group would take from them. The file is made by this user,
// with his group or the directory's (setgid).
bool KeepOwnerAndGroup(int fd, const struct stat& old) {
  struct stat made {};
  if (fstat(fd, &made) != 0) return false;
  if (made.st_uid == old.st_uid && made.st_gid == old.st_gid) return true;
  if (fchown(fd, old.st_uid, old.st_gid) == 0) return true;
  if (made.st_gid == old.st_gid || fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0) return true;
  const mode_t group_only = (old.st_mode >> 3) & ~old.st_mode & 07;
  return group_only == 0;
}

void SyncDirectory(const std::string& directory) {
  int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // Best effort: the rename is already done; some file systems refuse fsync on a
  // directory, which does not make the new file any less complete.
  fsync(fd);
  close(fd);
}

}  // namespace

HostFiles::HostFiles(HostDrives& drives, DevicePresent ems_present, int handle_limit)
    : drives_(drives),
      ems_present_(std::move(ems_present)),
      handles_(static_cast<std::size_t>(handle_limit > kFirstFileHandle ? handle_limit
                                                                        : kFirstFileHandle)) {}

HostFiles::~HostFiles() {
  for (std::optional<OpenFile>& file : handles_) {
    if (file) Finish(*file, false);
  }
}

int HostFiles::OpenCount() const {
  int count = 0;
  for (const std::optional<OpenFile>& file : handles_) count += file ? 1 : 0;
  return count;
}

HostFiles::OpenFile* HostFiles::Find(DosHandle handle) {
  if (handle >= handles_.size() || !handles_[handle]) return nullptr;
  return &*handles_[handle];
}

bool HostFiles::HasFreeHandle() const {
  for (std::size_t h = kFirstFileHandle; h < handles_.size(); ++h) {
    if (!handles_[h]) return true;
  }
  return false;
}

DosResult<DosHandle> HostFiles::Add(OpenFile file) {
  for (std::size_t h = kFirstFileHandle; h < handles_.size(); ++h) {
    if (!handles_[h]) {
      handles_[h] = std::move(file);
      return {static_cast<DosHandle>(h), DosError::kNone};
    }
  }
  Finish(file, false);
  return {0, DosError::kTooManyOpenFiles};
}

bool HostFiles::IsEmsDevice(std::string_view name) const {
  // A device name means the device in any directory, in any case.
  name = name.substr(0, name.find('\0'));
  std::size_t last = name.find_last_of("\\/:");
  std::string_view base = last == std::string_view::npos ? name : name.substr(last + 1);
  return SameNameIgnoringCase(base, "EMMXXXX0");
}

DosResult<DosHandle> HostFiles::Open(std::string_view name, OpenAccess access) {
  if (IsEmsDevice(name)) {
    if (!ems_present_ || !ems_present_()) return {0, DosError::kFileNotFound};
    return Add(OpenFile{-1, access, {}, {}});
  }
  DosResult<ResolvedName> resolved = drives_.Resolve(name, NameUse::kFile);
  if (!resolved.Ok()) return {0, resolved.error};
  if (!HasFreeHandle()) return {0, DosError::kTooManyOpenFiles};
  PathUse use = access == OpenAccess::kRead ? PathUse::kRead : PathUse::kChange;
  DosResult<FinalFile> final_file = ResolveFinalFile(resolved.value.host_path, use);
  if (!final_file.Ok()) return {0, final_file.error};
  const FinalFile& file = final_file.value;
  if (!file.exists) return {0, DosErrorFromErrno(ENOENT, HostCall::kOpen)};
  // A directory, a FIFO or a device is no data file: refused as a failed open,
  // before an open that could block or act on a device.
  if (!S_ISREG(file.info.st_mode)) return {0, DosError::kAccessDenied};
  // Read-only on DOS is the missing owner write bit here, for root as well.
  if (access != OpenAccess::kRead && !OwnerMayWrite(file.info)) return {0, DosError::kAccessDenied};
  int mode = access == OpenAccess::kRead    ? O_RDONLY
             : access == OpenAccess::kWrite ? O_WRONLY
                                            : O_RDWR;
  // The links are followed already; a link put in the file's place since is refused.
  int fd = open(file.path.c_str(), mode | kDataOpenFlags);
  if (fd < 0) {
    if (errno == ELOOP) return {0, DosError::kAccessDenied};
    return {0, DosErrorFromErrno(errno, HostCall::kOpen)};
  }
  ClearNonBlocking(fd);
  if (!IsRegularFile(fd)) {
    close(fd);
    return {0, DosError::kAccessDenied};
  }
  return Add(OpenFile{fd, access, {}, {}});
}

DosResult<DosHandle> HostFiles::Create(std::string_view name, uint16_t attributes,
                                       CreateMode mode) {
  if ((attributes & (attribute::kDirectory | attribute::kVolumeLabel)) != 0) {
    return {0, DosError::kAccessDenied};
  }
  DosResult<ResolvedName> resolved = drives_.Resolve(name, NameUse::kFile);
  if (!resolved.Ok()) return {0, resolved.error};
  if (!HasFreeHandle()) return {0, DosError::kTooManyOpenFiles};
  const std::string& path = resolved.value.host_path;
  DosResult<OpenFile> made = mode == CreateMode::kTruncateInPlace ? CreateInPlace(path, attributes)
                             : mode == CreateMode::kReplaceWhenClosed
                                 ? CreateReplacement(path, attributes)
                                 : CreatePrivate(path);
  if (!made.Ok()) return {0, made.error};
  return Add(std::move(made.value));
}

DosResult<HostFiles::OpenFile> HostFiles::CreateInPlace(const std::string& path,
                                                        uint16_t attributes) {
  DosResult<FinalFile> final_file = ResolveFinalFile(path, PathUse::kChange);
  if (!final_file.Ok()) return {{}, final_file.error};
  const FinalFile& file = final_file.value;
  // Never a new file at a link's target, and nothing but a plain file truncated.
  if (file.exists ? !S_ISREG(file.info.st_mode) || !OwnerMayWrite(file.info) : file.through_link) {
    return {{}, DosError::kAccessDenied};
  }
  int fd = open(file.path.c_str(), O_RDWR | O_CREAT | O_TRUNC | kDataOpenFlags, 0666);
  if (fd < 0) {
    if (errno == ELOOP) return {{}, DosError::kAccessDenied};
    return {{}, DosErrorFromErrno(errno, HostCall::kCreate)};
  }
  if (!IsRegularFile(fd)) {
    close(fd);
    return {{}, DosError::kAccessDenied};
  }
  ClearNonBlocking(fd);
  // As on DOS, a file created read-only is read-only for later opens only.
  struct stat info {};
  if ((attributes & attribute::kReadOnly) != 0 && fstat(fd, &info) == 0) {
    fchmod(fd, info.st_mode & 07555);
  }
  return {OpenFile{fd, OpenAccess::kReadWrite, {}, {}}, DosError::kNone};
}

DosResult<HostFiles::OpenFile> HostFiles::CreateReplacement(const std::string& path,
                                                            uint16_t attributes) {
  DosResult<FinalFile> final_file = ResolveFinalFile(path, PathUse::kChange);
  if (!final_file.Ok()) return {{}, final_file.error};
  std::string target = final_file.value.path;
  const struct stat& old = final_file.value.info;
  bool exists = final_file.value.exists;
  // A rewrite is refused where DOS refuses the write: a file this user could not
  // write in place (another user's file in a shared directory, where renaming a
  // new file over it would otherwise succeed), a read-only file, a directory or
  // anything else that is not a plain file. A link with no file behind it gets no
  // new file at its target.
  if (exists ? !S_ISREG(old.st_mode) || !OwnerMayWrite(old) : final_file.value.through_link) {
    return {{}, DosError::kAccessDenied};
  }
  if (DosError refused = exists ? WritableInPlace(target) : DosError::kNone;
      refused != DosError::kNone) {
    return {{}, refused};
  }
  // Made with no more than the old file's permissions from its first moment, then
  // given them whole where the umask took some away; a new file gets 0666 less
  // the umask, as any created file does.
  mode_t mode = exists ? (old.st_mode & 07777) : 0666;
  std::string temporary;
  int fd = CreateUnpredictable(target, mode, temporary);
  if (fd < 0) return {{}, DosErrorFromErrno(errno, HostCall::kCreate)};
  ClearNonBlocking(fd);
  // The new file takes the old one's place with its group and mode, so that every
  // user who could write the old file can write the new one, and with its owner
  // where this user may give it away (root). A user who is not in the old file's
  // group cannot give the new one that group: where the group could do more with
  // the file than others, his save would shut it out, so it is refused before
  // anything is replaced.
  if (exists) {
    if (!KeepOwnerAndGroup(fd, old)) {
      close(fd);
      unlink(temporary.c_str());
      return {{}, DosError::kAccessDenied};
    }
    fchmod(fd, mode);
  }
  struct stat made {};
  if ((attributes & attribute::kReadOnly) != 0 && fstat(fd, &made) == 0) {
    fchmod(fd, made.st_mode & 07555);
  }
  return {OpenFile{fd, OpenAccess::kReadWrite, std::move(temporary), std::move(target)},
          DosError::kNone};
}

DosResult<HostFiles::OpenFile> HostFiles::CreatePrivate(const std::string& path) {
  // Never through a symbolic link: O_NOFOLLOW refuses one of that name (ELOOP),
  // and the checks below refuse anything but a plain file of our own with no
  // second name, before it is truncated.
  int fd = open(path.c_str(), O_RDWR | O_CREAT | kDataOpenFlags, 0600);
  // Another user's file, which this user cannot open, is a leftover where nobody
  // holds it: removed where the directory allows, and made anew.
  if (fd < 0 && errno == EACCES) {
    LeftoverTakeOver leftover = TakeOverLeftover(path);
    if (leftover.removed) {
      fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | kDataOpenFlags, 0600);
    } else {
      NoteRefusal(path, leftover.why);
      errno = EACCES;
    }
  }
  if (fd < 0) {
    if (errno == ELOOP) return {{}, DosError::kAccessDenied};
    return {{}, DosErrorFromErrno(errno, HostCall::kCreate)};
  }
  ClearNonBlocking(fd);
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid() ||
      info.st_nlink != 1 || !OwnerMayWrite(info)) {
    close(fd);
    return {{}, DosError::kAccessDenied};
  }
  if (DosError held = HoldPrivate(path, fd); held != DosError::kNone) {
    close(fd);
    return {{}, held};
  }
  if (fchmod(fd, 0600) != 0 || ftruncate(fd, 0) != 0) {
    DosError error = DosErrorFromErrno(errno, HostCall::kCreate);
    close(fd);
    return {{}, error};
  }
  if (private_watcher_) {
    watched_private_ = path;
    private_watcher_(path.c_str());
  }
  return {OpenFile{fd, OpenAccess::kReadWrite, {}, {}}, DosError::kNone};
}

void HostFiles::NoteRefusal(const std::string& path, const std::string& why) {
  if (refusal_watcher_ && !why.empty()) refusal_watcher_(path, why);
}

void HostFiles::RemoveStaleTemporaries(const std::string& target) {
  std::string prefix = TemporaryPrefix(target);
  std::string directory = DirectoryOf(target);
  for (const std::string& entry : drives_.Lookup().List(directory)) {
    if (!entry.starts_with(prefix)) continue;
    std::string full = directory;
    full.append("/").append(entry);
    bool ours_open = false;
    for (const std::optional<OpenFile>& file : handles_) {
      ours_open = ours_open || (file && file->temporary == full);
    }
    if (!ours_open) unlink(full.c_str());
  }
}

LockAttempt HostFiles::LockForUpdate(std::string_view name) {
  DosResult<ResolvedName> resolved = drives_.Resolve(name, NameUse::kFile);
  if (!resolved.Ok()) return {.error = resolved.error};
  if (!HasFreeHandle()) return {.error = DosError::kTooManyOpenFiles};
  auto no_lock = [this] {
    DosResult<DosHandle> added = Add(OpenFile{-1, OpenAccess::kRead, {}, {}});
    return LockAttempt{.handle = added.value, .error = added.error};
  };
  // The lock lies beside the file that a rewrite replaces: a link's target. A link
  // that a rewrite may not follow gets no lock beside its target: the handle locks
  // nothing, and the rewrite meets the refusal.
  DosResult<FinalFile> final_file = ResolveFinalFile(resolved.value.host_path, PathUse::kChange);
  if (final_file.error == DosError::kAccessDenied) return no_lock();
  if (!final_file.Ok()) return {.error = final_file.error};
  const std::string& target = final_file.value.path;
  UpdateLockHold hold = HoldUpdateLock(target);
  switch (hold.outcome) {
    case UpdateLockHold::Outcome::kHeld:
      break;
    case UpdateLockHold::Outcome::kBusy:
      return {.error = DosError::kSharingViolation, .cause = std::move(hold.cause)};
    case UpdateLockHold::Outcome::kNoLock:
      return no_lock();
    case UpdateLockHold::Outcome::kFailed:
      return {.error = DosErrorFromErrno(hold.error, HostCall::kCreate)};
  }
  RemoveStaleTemporaries(target);
  OpenFile lock{hold.fd, OpenAccess::kRead, {}, {}};
  lock.lock_file = std::move(hold.lock_path);
  DosResult<DosHandle> added = Add(std::move(lock));
  return {.handle = added.value, .error = added.error};
}

DosError HostFiles::Finish(OpenFile& file, bool complete) {
  if (file.fd < 0) return DosError::kNone;
  int fd = file.fd;
  file.fd = -1;
  // Other handles on the descriptor keep it open.
  const bool last = file.position.use_count() == 1;
  file.position.reset();
  if (!file.lock_file.empty()) {
    if (last) LetGoUpdateLock(fd, file.lock_file);
    return DosError::kNone;
  }
  auto close_last = [last](int descriptor) { return last ? close(descriptor) : 0; };
  if (file.temporary.empty()) {
    return close_last(fd) == 0 ? DosError::kNone : DosErrorFromErrno(errno, HostCall::kClose);
  }
  // The new file goes in place only once all of it is on the disk.
  DosError error = DosError::kNone;
  if (!complete) {
    close_last(fd);
  } else if (fsync(fd) != 0) {
    error = DosErrorFromErrno(errno, HostCall::kCommit);
    close_last(fd);
  } else if (close_last(fd) != 0) {
    error = DosErrorFromErrno(errno, HostCall::kClose);
  } else if (rename(file.temporary.c_str(), file.target.c_str()) != 0) {
    error = DosErrorFromErrno(errno, HostCall::kClose);
  } else {
    SyncDirectory(DirectoryOf(file.target));
    return DosError::kNone;
  }
  unlink(file.temporary.c_str());
  return complete ? error : DosError::kNone;
}

DosResult<std::size_t> HostFiles::Read(DosHandle handle, std::span<std::byte> buffer) {
  OpenFile* file = Find(handle);
  if (!file) return {0, DosError::kInvalidHandle};
  if (file->access == OpenAccess::kWrite) return {0, DosError::kAccessDenied};
  if (file->fd < 0) return {0, DosError::kNone};
  std::size_t done = 0;
  while (done < buffer.size()) {
    Position& at = *file->position;
    ssize_t n = pread(file->fd, buffer.data() + done, buffer.size() - done, at.offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {done, DosErrorFromErrno(errno, HostCall::kRead)};
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
    at.offset += n;
  }
  return {done, DosError::kNone};
}

DosResult<std::size_t> HostFiles::Write(DosHandle handle, std::span<const std::byte> data) {
  OpenFile* file = Find(handle);
  if (!file) return {0, DosError::kInvalidHandle};
  if (file->access == OpenAccess::kRead) return {0, DosError::kAccessDenied};
  if (file->fd < 0) return {data.size(), DosError::kNone};
  std::size_t done = 0;
  while (done < data.size()) {
    Position& at = *file->position;
    ssize_t n = pwrite(file->fd, data.data() + done, data.size() - done, at.offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      DosError error = n < 0 ? DosErrorFromErrno(errno, HostCall::kWrite) : DosError::kDiskWrite;
      if (file->failed == DosError::kNone) file->failed = error;
      return {done, error};
    }
    done += static_cast<std::size_t>(n);
    at.offset += n;
  }
  return {done, DosError::kNone};
}

namespace {

// Runs pwritev or preadv over the pieces until all are done, the end of the file
// (preadv giving 0) or an error: what one 40h or 3Fh call would do for each piece.
// The pieces go to the host this many at a time, from the stack.
constexpr std::size_t kPiecesPerCall = 64;

struct VectorCalls {
  ssize_t (*at)(int, const iovec*, int, off_t);
  HostCall what;
};
constexpr VectorCalls kWriting{pwritev, HostCall::kWrite};
constexpr VectorCalls kReading{preadv, HostCall::kRead};

template <typename Piece, typename Position>
DosResult<std::size_t> Vectored(int fd, Position& position, std::span<const Piece> pieces,
                                const VectorCalls& calls) {
  const HostCall what = calls.what;
  std::array<iovec, kPiecesPerCall> vector;
  std::size_t done = 0;
  for (std::size_t start = 0; start < pieces.size(); start += kPiecesPerCall) {
    std::size_t count = 0;
    for (const Piece& piece :
         pieces.subspan(start, std::min(kPiecesPerCall, pieces.size() - start)))
      if (!piece.empty()) vector[count++] = {const_cast<std::byte*>(piece.data()), piece.size()};
    std::size_t first = 0;
    while (first < count) {
      int left_count = static_cast<int>(count - first);
      ssize_t n = calls.at(fd, vector.data() + first, left_count, position.offset);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return {done, DosErrorFromErrno(errno, what)};
      if (n == 0) return {done, what == HostCall::kWrite ? DosError::kDiskWrite : DosError::kNone};
      done += static_cast<std::size_t>(n);
      position.offset += n;
      // Past what was done: whole pieces, then into a piece done in part.
      auto left = static_cast<std::size_t>(n);
      while (first < count && left >= vector[first].iov_len) left -= vector[first++].iov_len;
      if (left > 0) {
        vector[first].iov_base = static_cast<std::byte*>(vector[first].iov_base) + left;
        vector[first].iov_len -= left;
      }
    }
  }
  return {done, DosError::kNone};
}

}  // namespace

DosResult<std::size_t> HostFiles::WriteBlocks(DosHandle handle,
                                              std::span<const std::span<const std::byte>> pieces) {
  OpenFile* file = Find(handle);
  if (!file) return {0, DosError::kInvalidHandle};
  if (file->access == OpenAccess::kRead) return {0, DosError::kAccessDenied};
  if (file->fd < 0) {
    std::size_t total = 0;
    for (std::span<const std::byte> piece : pieces) total += piece.size();
    return {total, DosError::kNone};
  }
  DosResult<std::size_t> written = Vectored(file->fd, *file->position, pieces, kWriting);
  if (!written.Ok() && file->failed == DosError::kNone) file->failed = written.error;
  return written;
}

DosResult<std::size_t> HostFiles::ReadBlocks(DosHandle handle,
                                             std::span<const std::span<std::byte>> pieces) {
  OpenFile* file = Find(handle);
  if (!file) return {0, DosError::kInvalidHandle};
  if (file->access == OpenAccess::kWrite) return {0, DosError::kAccessDenied};
  if (file->fd < 0) return {0, DosError::kNone};
  return Vectored(file->fd, *file->position, pieces, kReading);
}

DosResult<uint32_t> HostFiles::Seek(DosHandle handle, int64_t offset, SeekOrigin origin) {
  OpenFile* file = Find(handle);
  if (!file) return {0, DosError::kInvalidHandle};
  if (file->fd < 0) return {0, DosError::kNone};
  Position& at = *file->position;
  int64_t base = at.offset;
  struct stat info {};
  if (origin == SeekOrigin::kStart) {
    base = 0;
  } else if (origin == SeekOrigin::kEnd) {
    if (fstat(file->fd, &info) != 0) return {0, DosErrorFromErrno(errno, HostCall::kSeek)};
    base = info.st_size;
  }
  int64_t position = base + offset;
  if (position < 0) return {0, DosErrorFromErrno(EINVAL, HostCall::kSeek)};
  at.offset = position;
  // DOS positions are 32 bits.
  if (position > static_cast<int64_t>(UINT32_MAX)) return {0, DosError::kInvalidFunction};
  return {static_cast<uint32_t>(position), DosError::kNone};
}

DosError HostFiles::Close(DosHandle handle) {
  OpenFile* file = Find(handle);
  if (!file) return DosError::kInvalidHandle;
  bool complete = file->temporary.empty() || file->failed == DosError::kNone;
  DosError error = Finish(*file, complete);
  if (!complete) error = file->failed;
  handles_[handle].reset();
  return error;
}

DosError HostFiles::Discard(DosHandle handle) {
  OpenFile* file = Find(handle);
  if (!file) return DosError::kInvalidHandle;
  DosError error = Finish(*file, false);
  handles_[handle].reset();
  return error;
}

DosError HostFiles::Delete(std::string_view name) {
  DosResult<ResolvedName> resolved = drives_.Resolve(name, NameUse::kFile);
  if (!resolved.Ok()) return resolved.error;
  const std::string& path = resolved.value.host_path;
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return DosErrorFromErrno(errno, HostCall::kOpen);
  // DOS deletes no directory and no read-only file. A symbolic link is deleted
  // itself, never its target.
  if (S_ISDIR(info.st_mode) || (!S_ISLNK(info.st_mode) && !OwnerMayWrite(info))) {
    return DosError::kAccessDenied;
  }
  DosError error = S_ISREG(info.st_mode)       ? DeleteUnlessHeld(path)
                   : unlink(path.c_str()) == 0 ? DosError::kNone
                                               : DosErrorFromErrno(errno, HostCall::kName);
  if (error == DosError::kNone && private_watcher_ && path == watched_private_) {
    watched_private_.clear();
    private_watcher_(nullptr);
  }
  return error;
}

DosError HostFiles::Rename(std::string_view from, std::string_view to) {
  DosResult<ResolvedName> source = drives_.Resolve(from, NameUse::kFile);
  if (!source.Ok()) return source.error;
  DosResult<ResolvedName> destination = drives_.Resolve(to, NameUse::kFile);
  if (!destination.Ok()) return destination.error;
  struct stat info {};
  if (lstat(source.value.host_path.c_str(), &info) != 0) {
    return DosErrorFromErrno(errno, HostCall::kOpen);
  }
  // DOS renames over nothing: an existing new name is refused. A name differing
  // only in case is the same file, renamed to the new spelling.
  bool same_file = source.value.host_path == destination.value.host_path;
  if (!same_file && lstat(destination.value.host_path.c_str(), &info) == 0) {
    return DosError::kAccessDenied;
  }
  std::string new_path = destination.value.host_path;
  if (same_file) {
    new_path = DirectoryOf(new_path) + "/" + destination.value.last_as_given;
  }
  if (rename(source.value.host_path.c_str(), new_path.c_str()) != 0) {
    return DosErrorFromErrno(errno, HostCall::kName);
  }
  return DosError::kNone;
}

DosResult<uint16_t> HostFiles::GetAttributes(std::string_view name) {
  DosResult<ResolvedName> resolved = drives_.Resolve(name, NameUse::kFile);
  if (!resolved.Ok()) return {0, resolved.error};
  struct stat info {};
  if (stat(resolved.value.host_path.c_str(), &info) != 0) {
    return {0, DosErrorFromErrno(errno, HostCall::kOpen)};
  }
  uint16_t attributes = 0;
  if (S_ISDIR(info.st_mode)) attributes |= attribute::kDirectory;
  if (!OwnerMayWrite(info)) attributes |= attribute::kReadOnly;
  return {attributes, DosError::kNone};
}

DosError HostFiles::SetAttributes(std::string_view name, uint16_t attributes) {
  if ((attributes & (attribute::kDirectory | attribute::kVolumeLabel)) != 0) {
    return DosError::kAccessDenied;
  }
  DosResult<ResolvedName> resolved = drives_.Resolve(name, NameUse::kFile);
  if (!resolved.Ok()) return resolved.error;
  DosResult<FinalFile> final_file = ResolveFinalFile(resolved.value.host_path, PathUse::kChange);
  if (!final_file.Ok()) return final_file.error;
  if (!final_file.value.exists) return DosErrorFromErrno(ENOENT, HostCall::kOpen);
  const std::string& path = final_file.value.path;
  const struct stat& info = final_file.value.info;
  if (S_ISDIR(info.st_mode)) return DosError::kAccessDenied;
  // Only read-only has a host meaning: it takes every write bit away; clearing it
  // gives the owner's back.
  mode_t mode = info.st_mode & 07777;
  mode_t wanted = (attributes & attribute::kReadOnly) != 0 ? (mode & 07555) : (mode | S_IWUSR);
  if (wanted != mode && chmod(path.c_str(), wanted) != 0) {
    return DosErrorFromErrno(errno, HostCall::kName);
  }
  return DosError::kNone;
}

DosResult<DosHandle> HostFiles::Duplicate(DosHandle handle) {
  OpenFile* file = Find(handle);
  if (!file) return {0, DosError::kInvalidHandle};
  if (!HasFreeHandle()) return {0, DosError::kTooManyOpenFiles};
  OpenFile copy{file->fd, file->access, {}, {}};
  copy.position = file->position;
  // The replacement is completed by the original handle only.
  return Add(std::move(copy));
}

DosError HostFiles::Commit(DosHandle handle) {
  OpenFile* file = Find(handle);
  if (!file) return DosError::kInvalidHandle;
  if (file->fd < 0) return DosError::kNone;
  return fsync(file->fd) == 0 ? DosError::kNone : DosErrorFromErrno(errno, HostCall::kCommit);
}

}  // namespace pelmorix
