#include "platform/dos/host_leftover.h"

#include <pwd.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/dos/host_paths.h"

namespace pelmorix {
namespace {

// File systems whose every lock holder is a process of this machine, and so in
// its lock table.
bool LocksAreAllLocal(const std::string& directory) {
  struct statfs fs {};
  if (statfs(directory.c_str(), &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53:      // ext2, ext3, ext4
    case 0x01021994:  // tmpfs
    case 0x858458F6:  // ramfs
    case 0x58465342:  // xfs
    case 0x9123683E:  // btrfs
    case 0xF2F52010:  // f2fs
    case 0x2FC12FC1:  // zfs
    case 0x794C7630:  // overlayfs
    case 0x4D44:      // vfat
    case 0x2011BAB0:  // exfat
      return true;
    default:
      return false;
  }
}

// Whether any process of this machine holds a lock on the file: a line of
// /proc/locks names it as "MAJOR:MINOR:INODE" (major and minor in hex), waiters
// ("->") included. Unreadable counts as held.
bool LockedByAnyProcess(const struct stat& file) {
  std::ifstream table("/proc/locks");
  if (!table) return true;
  char wanted[64];
  std::snprintf(wanted, sizeof wanted, " %02x:%02x:%llu ", major(file.st_dev), minor(file.st_dev),
                static_cast<unsigned long long>(file.st_ino));
  for (std::string line; std::getline(table, line);) {
    if ((line + " ").find(wanted) != std::string::npos) return true;
  }
  return false;
}

std::string UserName(uid_t uid) {
  struct passwd entry {};
  struct passwd* found = nullptr;
  char buffer[1024];
  if (getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr) {
    return found->pw_name;
  }
  return "uid " + std::to_string(uid);
}

}  // namespace

LeftoverTakeOver TakeOverLeftover(const std::string& path) {
  struct stat file {};
  if (lstat(path.c_str(), &file) != 0 || !S_ISREG(file.st_mode) || file.st_uid == geteuid()) {
    return {false, {}};
  }
  const std::string directory = DirectoryOf(path);
  const std::string whose = "the swap file is " + UserName(file.st_uid) + "'s";
  if (!LocksAreAllLocal(directory)) {
    return {false, whose + ", on a file system where a shell on another machine may hold it"};
  }
  if (LockedByAnyProcess(file)) return {false, whose + ", held by a running shell"};
  // Between the look at the table and the removal a new shell of that user could
  // take the name; it then goes on with its image in the file it holds open,
  // which needs no name.
  if (unlink(path.c_str()) != 0) {
    int error = errno;
    struct stat place {};
    bool sticky = stat(directory.c_str(), &place) == 0 && (place.st_mode & S_ISVTX) != 0;
    return {false, whose + ", left by a shell that ended, and this user may not remove it: " +
                       (sticky && error == EPERM ? std::string("the directory is sticky")
                                                 : std::string(std::strerror(error)))};
  }
  return {true, {}};
}

}  // namespace pelmorix
