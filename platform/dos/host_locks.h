#pragma once

#include <sys/types.h>

#include <string>

namespace pelmorix {

// What a lock attempt came to. For kFailed, errno tells why.
enum class LockTry { kHeld, kBusy, kFailed };

// An exclusive record lock on the whole of an open file, taken without waiting.
//
// These are Linux's open-file-description locks: fcntl record locks, which a
// network file system honours and which go away with the process that held them.
// Unlike classic POSIX locks, two opens in one process exclude each other, as two
// nodes do.
LockTry TryLockWhole(int fd);

// Whether `path` still names the open file: neither removed nor replaced since
// it was opened. A lock taken on a file whose name has moved on guards nothing.
bool NamesOpenFile(const std::string& path, int fd);

// Creates a new file for a rewrite beside `target`, under a name that no other
// process can guess or share (".NAME.new-" and 16 random hex digits), exclusively
// and never through a link, with no more than `mode` from its first moment; the
// caller widens it to `mode` where the umask took bits away. Gives the descriptor
// and sets `name`, or -1 with errno.
int CreateUnpredictable(const std::string& target, mode_t mode, std::string& name);

// The prefix of every such name beside `target`.
std::string TemporaryPrefix(const std::string& target);
// The name of the lock file beside `target`: ".NAME.lock".
std::string LockFileName(const std::string& target);

// What one try at a data file's update lock came to.
struct UpdateLockHold {
  enum class Outcome {
    kHeld,    // fd holds the lock
    kBusy,    // not had this time: another node holds it, or see cause
    kNoLock,  // no lock file can be made (a directory this user may not write)
    kFailed,  // error tells why (no descriptor left)
  };
  Outcome outcome = Outcome::kFailed;
  int fd = -1;
  std::string lock_path;
  // For kBusy where no other node is known to hold the lock: why the lock file
  // cannot be had ("is a directory", "cannot be opened: mode 0600, owner bob").
  std::string cause{};
  int error = 0;  // errno, for kFailed
};

// One try, without waiting, at the lock file that guards the rewrites of
// `target`: ".NAME.lock" beside it, made when missing with the data file's
// permissions (widened again by its owner where the umask took bits away),
// locked and checked to be still the file of that name: its holder removes it
// before letting go (LetGoUpdateLock), so that it stays only while in use, and a
// taker that finds it removed opens it anew.
//
// A lock that cannot be had is never passed over: anything but a plain file of
// that name, one this user may not open, and one whose file system refuses the
// lock are busy, with the cause, as a lock that another node holds. The one
// outcome without a lock, kNoLock, is where no file can be made beside `target`
// at all, so that the rewrite meets the same refusal.
UpdateLockHold HoldUpdateLock(const std::string& target);
// Removes the lock file, still locked, and then lets go.
void LetGoUpdateLock(int fd, const std::string& lock_path);

}  // namespace pelmorix
