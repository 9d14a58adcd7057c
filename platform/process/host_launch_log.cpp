#include "platform/process/host_launch_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace pelmorix {

namespace {

// The DOS errors load and execute gives, in the words the README uses.
const char* DosErrorText(DosError error) {
  switch (error) {
    case DosError::kFileNotFound:
      return "file not found";
    case DosError::kPathNotFound:
      return "path not found";
    case DosError::kTooManyOpenFiles:
      return "too many open files";
    case DosError::kAccessDenied:
      return "access denied";
    case DosError::kNotEnoughMemory:
      return "not enough memory";
    case DosError::kBadFormat:
      return "bad format";
    default:
      return "error";
  }
}

std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f || c == '"') {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

// The time and the program that every line begins with.
std::string Stamp(std::time_t at, const std::string& program) {
  char stamp[64] = "";
  struct tm local = {};
  if (localtime_r(&at, &local) != nullptr)
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S %z", &local);
  return std::string(stamp) + " " + program + "[" + std::to_string(getpid()) + "]: ";
}

// The line written for a record, without its line end.
std::string Line(const LaunchRecord& record, const std::string& program) {
  std::string line = Stamp(record.started, program) + Quoted(record.program);
  if (!record.host_path.empty()) line += " found " + Quoted(record.host_path);
  line += " in " + Quoted(record.directory) + ": ";
  if (record.result == DosError::kNone) {
    line += "ran, ";
    if (record.child.signal_number != 0) {
      line += "ended by signal " + std::to_string(record.child.signal_number);
    } else {
      line += "exit code " + std::to_string(record.child.exit_code);
    }
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, ", %.3f s",
                  std::chrono::duration<double>(record.duration).count());
    line += seconds;
  } else {
    line += "not run, DOS error " + std::to_string(Code(record.result)) + " (" +
            DosErrorText(record.result);
    if (record.host_error != 0) line += ": " + std::string(std::strerror(record.host_error));
    line += ")";
  }
  return line;
}

// The line of a lock wait given up, for example
//   ... scriblet[812]: "pelmorix.msg" in "/srv/bbs": change given up after
//   12.400 s waiting for its lock (another node is changing it)
std::string LockLine(const LockWaitRecord& record, const std::string& program) {
  char directory[PATH_MAX] = "";
  if (getcwd(directory, sizeof directory) == nullptr) directory[0] = '\0';
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.3f s",
                std::chrono::duration<double>(record.waited).count());
  return Stamp(std::time(nullptr), program) + Quoted(record.file) + " in " + Quoted(directory) +
         ": change given up after " + seconds + " waiting for its lock (" +
         (record.cause.empty() ? "another node is changing it" : Quoted(record.cause)) + ")";
}

}  // namespace

std::unique_ptr<HostLaunchLog> HostLaunchLog::FromSetting(const char* setting,
                                                          std::string program) {
  if (setting == nullptr || *setting == '\0') return nullptr;
  std::string path = setting;
  if (path.front() != '/') {
    char directory[PATH_MAX];
    if (getcwd(directory, sizeof directory) == nullptr) return nullptr;
    path = std::string(directory) + "/" + path;
  }
  return std::make_unique<HostLaunchLog>(std::move(path), std::move(program));
}

void HostLaunchLog::Record(const LaunchRecord& record) {
  Append(Line(record, program_) + "\n");
}

void HostLaunchLog::RecordLockGivenUp(const LockWaitRecord& record) {
  Append(LockLine(record, program_) + "\n");
}

void HostLaunchLog::Append(const std::string& line) {
  // Non-blocking, so that a FIFO of that name cannot hold the shell up; only a
  // plain file is written to.
  int fd =
      open(path_.c_str(),
           O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return;
  struct stat info = {};
  // One write, so that the lines of several shells sharing a log do not mix.
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    [[maybe_unused]] ssize_t written = write(fd, line.data(), line.size());
  }
  close(fd);
}

}  // namespace pelmorix
