#pragma once

#include <sys/types.h>

#include <chrono>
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

// The same, waiting for a holder to let go for up to `limit`.
LockTry LockWhole(int fd, std::chrono::milliseconds limit);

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

// The lock file that guards the rewrites of `target`: ".NAME.lock" beside it,
// made when missing with the data file's permissions (widened again by its owner
// where the umask took bits away), locked (waiting up to `limit`) and checked to
// be still the file of that name: its holder removes it before letting go
// (LetGoUpdateLock), so that it stays only while in use, and a taker that finds
// it removed starts again. One that exists but that this user may not open is
// waited for as a held one. Gives the descriptor holding the lock; -2 when no
// lock file can be made there (a directory this user may not write, where no
// rewrite can be made either); or -1 with errno (EAGAIN: still held by another,
// or still closed to this user, when the wait ended).
int HoldUpdateLock(const std::string& target, std::chrono::milliseconds limit,
                   std::string& lock_path);
// Removes the lock file, still locked, and then lets go.
void LetGoUpdateLock(int fd, const std::string& lock_path);

}  // namespace pelmorix
