#include "platform/dos/host_locks.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <thread>

#include "platform/dos/host_paths.h"

namespace pelmorix {
namespace {

// A rewrite holds its lock for milliseconds; a wait polls at this pace so that a
// holder that died is followed at once.
constexpr std::chrono::milliseconds kPollInterval{5};
constexpr int kNameAttempts = 16;

std::string RandomHex() {
  uint64_t bits = 0;
  // getrandom without flags waits only until the pool is first seeded, at boot.
  if (getrandom(&bits, sizeof bits, 0) != static_cast<ssize_t>(sizeof bits)) {
    // No entropy call (a very old kernel): the clock's nanoseconds and the pid
    // still differ between nodes; the exclusive create settles any clash.
    bits = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
           (static_cast<uint64_t>(getpid()) << 40);
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(bits));
  return text;
}

}  // namespace

LockTry TryLockWhole(int fd) {
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  whole.l_start = 0;
  whole.l_len = 0;  // to the end, however long the file grows
  if (fcntl(fd, F_OFD_SETLK, &whole) == 0) return LockTry::kHeld;
  return errno == EAGAIN || errno == EACCES ? LockTry::kBusy : LockTry::kFailed;
}

LockTry LockWhole(int fd, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    LockTry got = TryLockWhole(fd);
    if (got != LockTry::kBusy || std::chrono::steady_clock::now() >= deadline) return got;
    std::this_thread::sleep_for(kPollInterval);
  }
}

bool NamesOpenFile(const std::string& path, int fd) {
  struct stat named {};
  struct stat open {};
  return lstat(path.c_str(), &named) == 0 && fstat(fd, &open) == 0 && named.st_dev == open.st_dev &&
         named.st_ino == open.st_ino;
}

std::string TemporaryPrefix(const std::string& target) {
  return "." + BaseOf(target) + ".new-";
}

std::string LockFileName(const std::string& target) {
  return "." + BaseOf(target) + ".lock";
}

int CreateUnpredictable(const std::string& target, mode_t mode, std::string& name) {
  std::string stem = DirectoryOf(target) + "/" + TemporaryPrefix(target);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string candidate = stem + RandomHex();
    int fd = open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | kDataOpenFlags, mode);
    if (fd >= 0) {
      name = std::move(candidate);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

int HoldUpdateLock(const std::string& target, std::chrono::milliseconds limit,
                   std::string& lock_path) {
  lock_path = DirectoryOf(target) + "/" + LockFileName(target);
  // Whoever may rewrite the data file may take its lock: the lock file has the
  // data file's read and write bits. The umask narrows a new one, so its owner
  // widens it again, as one an older run left narrower.
  struct stat data {};
  mode_t mode = stat(target.c_str(), &data) == 0 ? (data.st_mode & 0666) : 0666;
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int fd = open(lock_path.c_str(), O_RDWR | O_CREAT | kDataOpenFlags, mode);
    if (fd < 0 && errno == EACCES) {
      // One that exists but that this user may not open is another's, too narrow
      // until its owner takes it again: held, as far as this user can tell.
      struct stat existing {};
      if (lstat(lock_path.c_str(), &existing) != 0 || !S_ISREG(existing.st_mode)) return -2;
      if (std::chrono::steady_clock::now() >= deadline) {
        errno = EAGAIN;
        return -1;
      }
      std::this_thread::sleep_for(kPollInterval);
      continue;
    }
    if (fd < 0) return errno == EMFILE || errno == ENFILE ? -1 : -2;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      close(fd);
      return -2;
    }
    if (info.st_uid == geteuid() && (info.st_mode & 07777) != mode) fchmod(fd, mode);
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    LockTry got = LockWhole(fd, std::max(left, std::chrono::milliseconds{0}));
    if (got == LockTry::kHeld && NamesOpenFile(lock_path, fd)) return fd;
    int error = got == LockTry::kBusy ? EAGAIN : errno;
    close(fd);
    // Held, but the holder before removed it meanwhile: the next one is made anew,
    // within the same wait.
    if (got == LockTry::kHeld && std::chrono::steady_clock::now() < deadline) continue;
    errno = got == LockTry::kHeld ? EAGAIN : error;
    return -1;
  }
}

void LetGoUpdateLock(int fd, const std::string& lock_path) {
  unlink(lock_path.c_str());
  close(fd);
}

}  // namespace pelmorix
