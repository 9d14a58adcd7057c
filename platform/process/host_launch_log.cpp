#include "platform/process/host_launch_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>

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

// The text with every control character as \xHH, and a double quote too where
// it stands between quotes.
std::string Escaped(const std::string& text, bool in_quotes) {
  std::string escaped;
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f || (in_quotes && c == '"')) {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      escaped += escape;
    } else {
      escaped += c;
    }
  }
  return escaped;
}

std::string Quoted(const std::string& text) {
  return "\"" + Escaped(text, true) + "\"";
}

// What every line starts with: the time and the process.
std::string Heading(std::time_t when) {
  char stamp[64] = "";
  struct tm local = {};
  if (localtime_r(&when, &local) != nullptr)
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S %z", &local);
  return std::string(stamp) + " pelmorix[" + std::to_string(getpid()) + "]: ";
}

// The line written for a record, without its line end.
std::string Line(const LaunchRecord& record) {
  std::string line = Heading(record.started) + Quoted(record.program);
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

}  // namespace

std::unique_ptr<HostLaunchLog> HostLaunchLog::FromSetting(const char* setting) {
  if (setting == nullptr || *setting == '\0') return nullptr;
  std::string path = setting;
  if (path.front() != '/') {
    char directory[PATH_MAX];
    if (getcwd(directory, sizeof directory) == nullptr) return nullptr;
    path = std::string(directory) + "/" + path;
  }
  return std::make_unique<HostLaunchLog>(std::move(path));
}

void HostLaunchLog::Record(const LaunchRecord& record) {
  Append(Line(record) + "\n");
}

void HostLaunchLog::Note(std::time_t when, const std::string& file, const std::string& text) {
  std::string about = file.empty() ? std::string() : Quoted(file) + ": ";
  Append(Heading(when) + about + Escaped(text, false) + "\n");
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
