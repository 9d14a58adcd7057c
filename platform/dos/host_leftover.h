#pragma once

#include <string>

namespace pelmorix {

// What became of another user's private file (a swap file) found at a name this
// user wants for his own.
struct LeftoverTakeOver {
  bool removed = false;
  // Why it stays, for the launch log: empty when it was removed.
  std::string why;
};

// Removes another user's swap file left at `path` by a shell that ended without
// removing it (killed with SIGKILL while its child ran), so that a new one can be
// made there: only where no process holds its lock and the directory lets this
// user remove it. This user cannot open another's 0600 file to try its lock, so
// the kernel's lock table (/proc/locks) tells whether any process holds one; on a
// network file system a shell on another machine would not show there, so the
// file is left alone on anything but a local file system. A file of this user's
// own, or anything but a plain file, is never removed here.
LeftoverTakeOver TakeOverLeftover(const std::string& path);

}  // namespace pelmorix
