/*
 * Builds one line of text for each launch, refusal, note or abandoned lock wait and sends it to a
 * file or to the system log. FromSetting picks the destination and has ThisProcess collect the
 * identity once, so a log's lines carry the same user, terminal and node throughout. The recording
 * methods put Who() before their escaped details and pass the line to Write, which alone deals
 * with the destination. Check is separate: it looks at the file beforehand and returns a reason as
 * text, where Write would drop the line without a word.
 */
#include "platform/process/host_launch_log.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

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
    // Outcome prints the error's number beside this text, so a code not listed above can still be
    // told apart.
    default:
      return "error";
  }
}

// Text with a double quote, every control character and, where asked, a blank
// as \xHH, so that it can neither end a line nor look like another field.
std::string Escaped(std::string_view text, bool blanks) {
  std::string escaped;
  for (char c : text) {
    // Where char is signed, bytes from 0x80 up would compare as less than 0x20; as unsigned they
    // pass through, which keeps UTF-8 names readable.
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f || c == '"' || (blanks && c == ' ')) {
      // Room for four characters and the terminator: a newline becomes \x0A.
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      escaped += escape;
    } else {
      escaped += c;
    }
  }
  return escaped;
}

std::string Quoted(std::string_view text) {
  return "\"" + Escaped(text, false) + "\"";
}

std::string Field(std::string_view text) {
  // These values stand unquoted between blanks, so a blank inside one is escaped ("a b" gives
  // a\x20b) and an empty one becomes "-" to keep its place.
  return text.empty() ? "-" : Escaped(text, true);
}

std::string Stamp(std::time_t when) {
  char stamp[64] = "";
  struct tm local = {};
  if (localtime_r(&when, &local) != nullptr)
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S %z", &local);
  return stamp;
}

// What a record says after the program's name.
std::string Outcome(const LaunchRecord& record) {
  std::string line;
  if (record.result == DosError::kNone) {
    line += "ran, ";
    // A signal takes the place of the exit code, which is then not printed.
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
    // The host's reason follows the DOS wording when there is one, as in "(file not found: No such
    // file or directory)".
    if (record.host_error != 0) line += ": " + std::string(std::strerror(record.host_error));
    line += ")";
  }
  return line;
}

std::string CurrentDirectory() {
  char directory[PATH_MAX];
  return getcwd(directory, sizeof directory) != nullptr ? directory : "";
}

// The file a setting names, whole; empty for none or the system log.
std::string FilePath(const char* setting) {
  // The left side is a string_view, so this compares characters, not pointers.
  if (setting == nullptr || *setting == '\0' || HostLaunchLog::kSystemLogSetting == setting)
    return "";
  std::string path = setting;
  if (path.front() == '/') return path;
  std::string directory = CurrentDirectory();
  // An unreadable current directory also gives an empty path, and FromSetting then returns no log.
  return directory.empty() ? "" : directory + "/" + path;
}

// The log file opened for one line: non-blocking, so that a FIFO of that name
// cannot hold the shell up; -1 with errno set, or EINVAL for anything but a
// plain file.
int OpenLogFile(const std::string& path) {
  // The mode counts only when the file is created; an existing log keeps its own. O_NOFOLLOW
  // refuses a link in the last part of the path only.
  int fd =
      open(path.c_str(),
           O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  struct stat info = {};
  // Asked of the open descriptor, so the file checked is the very one that will be written.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    // Set after close, which may change errno itself.
    errno = EINVAL;
    return -1;
  }
  return fd;
}

}  // namespace

HostLaunchLog::Identity HostLaunchLog::ThisProcess(std::string program) {
  Identity identity;
  identity.program = std::move(program);
  uid_t uid = geteuid();
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when there is no fixed limit; 16384 bytes are used then.
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry = {};
  passwd* found = nullptr;
  // A user without an entry gives a return of 0 and a null result, hence both tests. The name
  // points into the buffer, so it is copied into the identity here.
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
    identity.user = found->pw_name;
  else
    identity.user = std::to_string(uid);
  char terminal[PATH_MAX];
  if (ttyname_r(STDIN_FILENO, terminal, sizeof terminal) == 0) identity.terminal = terminal;
  // The mixed-case spelling wins when both variables are set.
  const char* node = std::getenv("Wcnodeid");
  if (node == nullptr) node = std::getenv("WCNODEID");
  if (node != nullptr) identity.node = node;
  return identity;
}

std::unique_ptr<HostLaunchLog> HostLaunchLog::FromSetting(const char* setting, NameEncoding names,
                                                          std::string program) {
  if (setting == nullptr || *setting == '\0') return nullptr;
  if (kSystemLogSetting == setting) {
    // Takes a copy of the program name, since the next statement moves it away.
    auto system_log = std::make_unique<HostSystemLog>(program);
    auto log = std::make_unique<HostLaunchLog>(*system_log, ThisProcess(std::move(program)),
                                               std::move(names));
    // The log refers to this object by address. Moving the unique_ptr leaves the object where it
    // is, and owning it makes it last as long as the log.
    log->own_system_log_ = std::move(system_log);
    return log;
  }
  // Made absolute once, here, so a launch that changes the directory does not move the log.
  std::string path = FilePath(setting);
  if (path.empty()) return nullptr;
  return std::make_unique<HostLaunchLog>(std::move(path), ThisProcess(std::move(program)),
                                         std::move(names));
}

std::string HostLaunchLog::Check(const char* setting) {
  std::string path = FilePath(setting);
  if (path.empty()) return "";
  // Nothing is created yet: the program may still refuse to start (no terminal).
  struct stat info = {};
  // lstat sees a symbolic link as itself, so a link is reported here just as OpenLogFile would
  // refuse it.
  if (lstat(path.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) return "not a plain file";
    return access(path.c_str(), W_OK) == 0 ? "" : std::strerror(errno);
  }
  if (errno != ENOENT) return std::strerror(errno);
  // A new file needs a directory it can be made in.
  std::string directory = path.substr(0, std::max<std::size_t>(path.rfind('/'), 1));
  // For "/shell.log" rfind gives 0, and the minimum length of 1 makes the directory "/" instead of
  // an empty string.
  if (access(directory.c_str(), W_OK | X_OK) != 0) return std::strerror(errno);
  return "";
}

HostLaunchLog::HostLaunchLog(std::string path, Identity identity, NameEncoding names)
    : path_(std::move(path)), identity_(std::move(identity)), names_(std::move(names)) {}

// path_ stays empty here; Write chooses by whether system_log_ is set.
HostLaunchLog::HostLaunchLog(SystemLog& system_log, Identity identity, NameEncoding names)
    : system_log_(&system_log), identity_(std::move(identity)), names_(std::move(names)) {}

std::string HostLaunchLog::Who() const {
  return "user=" + Field(identity_.user) + " terminal=" + Field(identity_.terminal) +
         " node=" + Field(identity_.node) + ": ";
}

void HostLaunchLog::Record(const LaunchRecord& record) {
  // The program is a DOS name and is converted to the host's encoding; the host path, runner and
  // directory are written as they come, apart from escaping.
  std::string line = Who() + Quoted(names_.ToHost(record.program));
  if (!record.host_path.empty()) line += " found " + Quoted(record.host_path);
  if (!record.runner.empty()) line += " through " + Quoted(record.runner);
  line += " in " + Quoted(record.directory) + ": " + Outcome(record);
  // The weight follows the start alone: a child that ran and ended with a nonzero exit code or a
  // signal is still kInfo.
  Write(record.result == DosError::kNone ? SystemLog::Weight::kInfo : SystemLog::Weight::kNotice,
        record.started, line);
}

void HostLaunchLog::Refused(std::string_view program, std::string_view reason) {
  Write(SystemLog::Weight::kNotice, std::time(nullptr),
        Who() + Quoted(names_.ToHost(program)) + " in " + Quoted(CurrentDirectory()) +
            ": not run, " + Escaped(reason, false));
}

void HostLaunchLog::Note(std::string_view host_file, std::string_view text) {
  // Without a file the text follows the identity directly, with no empty quotes.
  std::string about = host_file.empty() ? std::string() : Quoted(host_file) + ": ";
  Write(SystemLog::Weight::kNotice, std::time(nullptr), Who() + about + Escaped(text, false));
}

void HostLaunchLog::RecordLockGivenUp(const LockWaitRecord& record) {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.3f s",
                std::chrono::duration<double>(record.waited).count());
  Write(SystemLog::Weight::kNotice, std::time(nullptr),
        Who() + Quoted(names_.ToHost(record.file)) + " in " + Quoted(CurrentDirectory()) +
            ": change given up after " + seconds + " waiting for its lock (" +
            (record.cause.empty() ? std::string("another node is changing it")
                                  : Quoted(names_.ToHost(record.cause))) +
            ")");
}

void HostLaunchLog::Write(SystemLog::Weight weight, std::time_t when, const std::string& line) {
  // The time and process id are added only for a file, so `when` has no effect on this branch.
  if (system_log_ != nullptr) {
    system_log_->Write(weight, line);
    return;
  }
  std::string whole =
      Stamp(when) + " " + identity_.program + "[" + std::to_string(getpid()) + "]: " + line + "\n";
  int fd = OpenLogFile(path_);
  if (fd < 0) return;
  // One write, so that the lines of several shells sharing a log do not mix.
  [[maybe_unused]] ssize_t written = write(fd, whole.data(), whole.size());
  close(fd);
}

}  // namespace pelmorix
