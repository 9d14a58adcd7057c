/*
 * Locates the running executable through /proc/self/exe, to name a program beside it as a DOS path
 * or to compare it with another file.
 */
#include "platform/process/host_installed_program.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

namespace pelmorix {

std::string ProgramBesideSelf(std::string_view name, const NameEncoding& names) {
  char self[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return {};
  std::string path(self, static_cast<std::size_t>(length));
  // The slash is kept: "/usr/bin/pelmorix" becomes "/usr/bin/".
  path.resize(path.rfind('/') + 1);
  path += name;
  struct stat info = {};
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || access(path.c_str(), X_OK) != 0)
    return {};
  if (path.find('\\') != std::string::npos) return {};
  std::replace(path.begin(), path.end(), '/', '\\');
  return "C:" + names.ToDos(path);
}

bool IsRunningProgram(const std::string& host_path) {
  struct stat self = {};
  struct stat other = {};
  // Inode numbers repeat across file systems, so the device must match as well.
  return stat("/proc/self/exe", &self) == 0 && stat(host_path.c_str(), &other) == 0 &&
         self.st_dev == other.st_dev && self.st_ino == other.st_ino;
}

}  // namespace pelmorix
