#include "platform/dos/host_locks.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/dos/host_paths.h"

namespace pelmorix {
namespace {

constexpr int kNameAttempts = 16;
// A lock file removed by its holder between this open and this lock is opened
// anew; past this many rounds it counts as busy, and the caller tries again.
constexpr int kOpenRounds = 8;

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

// What a name that is not a plain file is, as the lock-wait notice says it.
std::string KindText(mode_t mode) {
  if (S_ISDIR(mode)) return " is a directory, not a file";
  if (S_ISFIFO(mode)) return " is a FIFO, not a file";
  if (S_ISLNK(mode)) return " is a symbolic link, not a file";
  if (S_ISSOCK(mode)) return " is a socket, not a file";
  return " is a device, not a file";
}

// "mode 0600, owner bob": the owner by name where the name is plain ASCII (the
// notice shows code page 437), by number otherwise.
std::string ModeAndOwner(const struct stat& info) {
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
  std::string owner = std::to_string(info.st_uid);
  struct passwd entry {};
  struct passwd* found = nullptr;
  char buffer[1024];
  if (getpwuid_r(info.st_uid, &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr) {
    std::string name = found->pw_name;
    bool plain = !name.empty() &&
                 std::all_of(name.begin(), name.end(), [](char c) { return c > ' ' && c < 0x7f; });
    if (plain) owner = name;
  }
  return std::string("mode ") + mode + ", owner " + owner;
}

// Whether this user may make a file in the directory (write and search it).
bool CanMakeFilesIn(const std::string& directory) {
  return faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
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

UpdateLockHold HoldUpdateLock(const std::string& target) {
  using Outcome = UpdateLockHold::Outcome;
  const std::string lock_name = LockFileName(target);
  UpdateLockHold hold{.lock_path = DirectoryOf(target) + "/" + lock_name};
  auto busy = [&hold](std::string cause) {
    hold.outcome = Outcome::kBusy;
    hold.cause = std::move(cause);
    return hold;
  };
  // Whoever may rewrite the data file may take its lock: the lock file has the
  // data file's read and write bits. The umask narrows a new one, so its owner
  // widens it again, as one an older run left narrower.
  struct stat data {};
  mode_t mode = stat(target.c_str(), &data) == 0 ? (data.st_mode & 0666) : 0666;
  for (int round = 0; round < kOpenRounds; ++round) {
    int fd = open(hold.lock_path.c_str(), O_RDWR | O_CREAT | kDataOpenFlags, mode);
    if (fd < 0) {
      int error = errno;
      if (error == EMFILE || error == ENFILE || error == ENOMEM) {
        hold.error = error;
        return hold;
      }
      // Where no file can be made in the directory, the rewrite cannot be made
      // either, and needs no lock.
      if (!CanMakeFilesIn(DirectoryOf(target))) {
        hold.outcome = Outcome::kNoLock;
        return hold;
      }
      struct stat existing {};
      if (lstat(hold.lock_path.c_str(), &existing) == 0) {
        if (!S_ISREG(existing.st_mode)) return busy(lock_name + KindText(existing.st_mode));
        // Another user's, too narrow for this one: held, as far as this user can
        // tell, until its owner takes it again and lets go.
        return busy(lock_name + " cannot be opened: " + ModeAndOwner(existing));
      }
      // The one that was there went between the open and the look at it. Anything
      // else (a full disk) is a failure.
      if (error == EACCES || error == ENOENT) continue;
      hold.error = error;
      return hold;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      close(fd);
      return busy(lock_name + KindText(info.st_mode));
    }
    if (info.st_uid == geteuid() && (info.st_mode & 07777) != mode) fchmod(fd, mode);
    LockTry got = TryLockWhole(fd);
    if (got == LockTry::kHeld && NamesOpenFile(hold.lock_path, fd)) {
      hold.outcome = Outcome::kHeld;
      hold.fd = fd;
      return hold;
    }
    int error = errno;
    close(fd);
    if (got == LockTry::kBusy) return busy("");
    // A file system that takes no record locks: no node can hold this one, and
    // none may go on without it.
    if (got == LockTry::kFailed)
      return busy(lock_name + " cannot be locked: " + std::strerror(error));
    // Held, but the holder before removed it meanwhile: the next one is made anew.
  }
  return busy("");
}

void LetGoUpdateLock(int fd, const std::string& lock_path) {
  unlink(lock_path.c_str());
  close(fd);
}

}  // namespace pelmorix
