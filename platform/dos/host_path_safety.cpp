/*
 * Follows a host path link by link, checking each link's ownership first, and probes whether a
 * file can be written. Only the path's last part is walked by hand; links among its directories
 * are left to the kernel. The probe judges the file by its descriptor, so the type tested is that
 * of the file opened.
 */
#include "platform/dos/host_path_safety.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/dos/host_errno.h"
#include "platform/dos/host_paths.h"

namespace pelmorix {
namespace {

// A chain of 39 links still resolves, as the last round must look at the file itself; a loop ends
// in kPathNotFound.
constexpr int kMaxLinkDepth = 40;

// In a root-owned directory of mode 1777, user 1000 reads through root's links but not user
// 1001's.
bool MayFollow(const std::string& link_path, const struct stat& link, PathUse use) {
  uid_t user = geteuid();
  if (use == PathUse::kChange && link.st_uid != user) return false;
  struct stat directory {};
  if (stat(DirectoryOf(link_path).c_str(), &directory) != 0) return false;
  bool shared = (directory.st_mode & S_ISVTX) != 0 && (directory.st_mode & S_IWOTH) != 0;
  return !shared || link.st_uid == user || link.st_uid == directory.st_uid;
}

}  // namespace

DosResult<FinalFile> ResolveFinalFile(std::string path, PathUse use) {
  FinalFile file;
  for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
    if (lstat(path.c_str(), &file.info) != 0) {
      // A missing name is no error: through_link then tells a dangling link from a new name.
      if (errno != ENOENT) return {{}, DosErrorFromErrno(errno, HostCall::kOpen)};
      file.path = std::move(path);
      return {std::move(file), DosError::kNone};
    }
    if (!S_ISLNK(file.info.st_mode)) {
      file.path = std::move(path);
      file.exists = true;
      return {std::move(file), DosError::kNone};
    }
    if (!MayFollow(path, file.info, use)) return {{}, DosError::kAccessDenied};
    std::string link(PATH_MAX, '\0');
    ssize_t length = readlink(path.c_str(), link.data(), link.size());
    if (length < 0) return {{}, DosErrorFromErrno(errno, HostCall::kOpen)};
    link.resize(static_cast<std::size_t>(length));
    // A relative target counts from the link's directory: /a/b pointing to c gives /a/c.
    path = link.starts_with('/') ? link : DirectoryOf(path).append("/").append(link);
    file.through_link = true;
  }
  return {{}, DosError::kPathNotFound};
}

DosError WritableInPlace(const std::string& path) {
  int fd = open(path.c_str(), O_WRONLY | kDataOpenFlags);
  if (fd < 0) {
    // O_NOFOLLOW gives ELOOP for a link, and a FIFO without a reader gives ENXIO.
    return errno == ELOOP || errno == ENXIO ? DosError::kAccessDenied
                                            : DosErrorFromErrno(errno, HostCall::kOpen);
  }
  bool regular = IsRegularFile(fd);
  close(fd);
  return regular ? DosError::kNone : DosError::kAccessDenied;
}

bool IsRegularFile(int fd) {
  struct stat info {};
  return fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace pelmorix
