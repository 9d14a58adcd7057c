#pragma once

#include <fcntl.h>

#include <string>

namespace pelmorix {

// How every data file, lock file and temporary is opened: no child inherits it,
// it never becomes the controlling terminal, the open never waits (a FIFO with no
// writer would block), and a symbolic link of that name is refused (ELOOP).
inline constexpr int kDataOpenFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;

// The directory part of a host path: "." for a bare name, "/" for one in the root.
inline std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The last part of a host path.
inline std::string BaseOf(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}

}  // namespace pelmorix
