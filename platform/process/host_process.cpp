#include "platform/process/host_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <ctime>

#include "platform/process/host_foreground.h"

namespace pelmorix {

namespace {

enum class Want { kAny, kDirectory, kNotDirectory };

bool Fits(const std::string& path, Want want) {
  struct stat info = {};
  if (stat(path.c_str(), &info) != 0) return false;
  bool directory = S_ISDIR(info.st_mode);
  return want == Want::kAny || (want == Want::kDirectory) == directory;
}

// The entry of `directory` named `name`, matched case-insensitively with the exact
// spelling first; among several spellings the lowest in byte order, so that the
// choice does not depend on the order the directory lists them.
bool FindEntry(const std::string& directory, std::string_view name, Want want, std::string& path) {
  std::string prefix = directory == "/" ? "/" : directory + "/";
  if (directory == ".") prefix.clear();
  std::string exact = prefix + std::string(name);
  if (Fits(exact, want)) {
    path = exact;
    return true;
  }
  DIR* listing = opendir(directory.c_str());
  if (!listing) return false;
  std::string best;
  while (const dirent* entry = readdir(listing)) {
    std::string_view entry_name = entry->d_name;
    if (!SameNameIgnoringCase(entry_name, name) || (!best.empty() && entry_name >= best)) continue;
    if (Fits(prefix + std::string(entry_name), want)) best = entry_name;
  }
  closedir(listing);
  if (best.empty()) return false;
  path = prefix + best;
  return true;
}

bool HasExtension(std::string_view name, std::string_view extension) {
  return name.size() > extension.size() &&
         SameNameIgnoringCase(name.substr(name.size() - extension.size()), extension);
}

DosError FromExecErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return DosError::kFileNotFound;
    case ELOOP:
    case ENAMETOOLONG:
      return DosError::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return DosError::kTooManyOpenFiles;
    case ENOMEM:
    case E2BIG:
    case EAGAIN:
      return DosError::kNotEnoughMemory;
    case ENOEXEC:
    case ELIBBAD:
    case EINVAL:
      return DosError::kBadFormat;
    default:
      return DosError::kAccessDenied;
  }
}

// What the child writes to its parent before it ends without a program: each a
// write of its own, which a pipe keeps whole.
struct ExecReport {
  enum What : int { kRan, kProgramFailed, kHandedToRunner, kRunnerFailed };
  What what = kRan;
  int error = 0;
};

// The next report, or kRan once the pipe is closed unwritten: the last execve
// succeeded.
ExecReport ReadReport(int fd) {
  ExecReport report;
  ssize_t got = 0;
  do {
    got = read(fd, &report, sizeof report);
  } while (got < 0 && errno == EINTR);
  if (got != static_cast<ssize_t>(sizeof report)) return {};
  return report;
}

constexpr std::chrono::milliseconds kHangUpWait{1000};

// The child's process group where it leads one, else the child alone.
void SignalChild(pid_t child, int signal_number) {
  if (kill(-child, signal_number) != 0) kill(child, signal_number);
}

void HangUp(pid_t child) {
  SignalChild(child, SIGHUP);
  SignalChild(child, SIGCONT);
}

// Waits for the child to end and gives its wait status (0 when none could be had).
// DOS has no job control: a child stopped (Ctrl-Z from the terminal, which the
// program ignores itself) would leave the program waiting for ever, so it goes on
// at once, with the rest of its group. A hang-up while the child runs (SIGHUP to
// the program, or the terminal closed, which the program learns of only when it
// is the session leader) hangs the child up too, since a child that does not read
// the terminal would never learn so, and it is waited for kHangUpWait at most;
// the program then ends.
int WaitForChild(pid_t child, const HostSignals* signals) {
  // Without the wake pipe (which SIGCHLD and SIGHUP write to) the wait just blocks.
  bool wakes = signals != nullptr && signals->WakeFd() >= 0;
  // The program's terminal, watched for its hang-up only (no input is taken).
  int terminal = wakes && isatty(STDIN_FILENO) ? STDIN_FILENO : -1;
  bool hung_up = false;
  std::chrono::steady_clock::time_point deadline;
  auto hang_up = [&] {
    HangUp(child);
    hung_up = true;
    deadline = std::chrono::steady_clock::now() + kHangUpWait;
  };
  for (;;) {
    if (wakes && !hung_up && signals->HungUp()) hang_up();
    int status = 0;
    pid_t waited = waitpid(child, &status, WUNTRACED | (wakes ? WNOHANG : 0));
    if (waited == child && WIFSTOPPED(status)) {
      SignalChild(child, SIGCONT);
    } else if (waited == child) {
      return status;
    } else if (waited < 0 && errno != EINTR) {
      // ECHILD only without the program's signals (signals null) and with SIGCHLD
      // ignored at start-up: the child is gone, its status with it.
      return 0;
    } else if (waited == 0) {
      int timeout_ms = -1;
      if (hung_up) {
        auto left = deadline - std::chrono::steady_clock::now();
        if (left <= left.zero()) return 0;
        timeout_ms = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
      }
      pollfd fds[2] = {{signals->WakeFd(), POLLIN, 0}, {hung_up ? -1 : terminal, 0, 0}};
      poll(fds, 2, timeout_ms);
      signals->Drain();
      if ((fds[1].revents & (POLLHUP | POLLERR)) != 0) hang_up();
    }
  }
}

}  // namespace

ProgramLookup FindProgram(const DriveTable& drives, DirectoryLookup& lookup,
                          std::string_view program_path) {
  // DOS names end at the first NUL; the host could not pass the rest anyway.
  program_path = program_path.substr(0, program_path.find('\0'));
  // The directory part (with its drive) goes through the drives' own name rules,
  // so that a program is found on every valid drive; the last part is the name.
  std::size_t cut = program_path.find_last_of("\\/");
  bool has_drive = program_path.size() >= 2 && program_path[1] == ':';
  std::size_t name_start = cut != std::string_view::npos ? cut + 1 : has_drive ? 2 : 0;
  std::string_view directory_part = program_path.substr(0, name_start);
  std::string host_name = drives.Names().ToHost(program_path.substr(name_start));
  std::string_view name = host_name;
  if (name.empty()) return {DosError::kFileNotFound, {}};
  DosResult<ResolvedName> directory =
      ResolveName(drives, lookup, directory_part, NameUse::kDirectory);
  // DOS's load and execute reports a drive that does not exist as a missing path.
  if (!directory.Ok()) return {DosError::kPathNotFound, {}};
  // A bare name lies in the host's current directory, which follows the current
  // drive's; the ./ only makes the child's argv[0] say where it was found.
  std::string where = directory_part.empty() ? "." : directory.value.host_path;
  std::string found;
  if (!FindEntry(where, name, Want::kAny, found)) {
    bool stands_in = (HasExtension(name, ".EXE") || HasExtension(name, ".COM")) &&
                     FindEntry(where, name.substr(0, name.size() - 4), Want::kNotDirectory, found);
    if (!stands_in) return {DosError::kFileNotFound, {}};
  }
  // execve never searches PATH.
  if (found.find('/') == std::string::npos) found = "./" + found;
  return {DosError::kNone, found};
}

std::vector<std::string> SplitCommandTail(std::string_view command_tail) {
  command_tail = command_tail.substr(0, command_tail.find('\0'));
  std::vector<std::string> arguments;
  std::string current;
  bool in_argument = false;
  bool quoted = false;
  for (char c : command_tail) {
    if (c == '"') {
      quoted = !quoted;
      in_argument = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (in_argument) arguments.push_back(std::move(current));
      current.clear();
      in_argument = false;
    } else {
      current += c;
      in_argument = true;
    }
  }
  if (in_argument) arguments.push_back(std::move(current));
  return arguments;
}

DosError HostProcess::Execute(std::string_view program_path, std::string_view command_tail) {
  if (log_ == nullptr) {
    LaunchRecord unused;
    return Run(program_path, command_tail, unused);
  }
  LaunchRecord record;
  record.started = std::time(nullptr);
  record.program = program_path;
  char directory[PATH_MAX];
  if (getcwd(directory, sizeof directory) != nullptr) record.directory = directory;
  auto start = std::chrono::steady_clock::now();
  record.result = Run(program_path, command_tail, record);
  record.duration = std::chrono::steady_clock::now() - start;
  record.child = last_child_;
  // "./name" says where the child's argv[0] points; the log names the file whole.
  if (record.host_path.starts_with("./") && !record.directory.empty())
    record.host_path = record.directory + record.host_path.substr(1);
  log_->Record(record);
  return record.result;
}

DosError HostProcess::Run(std::string_view program_path, std::string_view command_tail,
                          LaunchRecord& record) {
  start_failure_ = StartFailure::kNone;
  ProgramLookup program = FindProgram(drives_.Table(), drives_.Lookup(), program_path);
  if (program.error != DosError::kNone) return program.error;
  record.host_path = program.host_path;
  // The tail is split in code page 437 (the blanks and quotes are ASCII either
  // way); each argument then goes in the host's spelling.
  std::vector<std::string> arguments = SplitCommandTail(command_tail);
  for (std::string& argument : arguments) argument = drives_.Table().Names().ToHost(argument);
  std::vector<char*> argv;
  argv.push_back(program.host_path.data());
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  char* const* envp = environment_.Block();

  // What the child needs to hand a DOS program to the runner, made before the fork:
  // the child of a program with threads may not allocate.
  const bool dos_program = IsDosProgram(program.host_path);
  std::string program_whole = program.host_path;
  if (program_whole.starts_with("./")) {
    char directory[PATH_MAX];
    if (getcwd(directory, sizeof directory) != nullptr)
      program_whole = directory + program_whole.substr(1);
  }
  std::vector<std::string> runner_words;
  std::vector<char*> runner_argv;
  std::vector<std::string> runner_entries;
  std::vector<char*> runner_envp;
  if (dos_program && runner_ != nullptr) {
    runner_words = runner_->words;
    runner_words.push_back(program_whole);
    runner_words.insert(runner_words.end(), arguments.begin(), arguments.end());
    for (std::string& word : runner_words) runner_argv.push_back(word.data());
    runner_argv.push_back(nullptr);
    std::string drives_entry =
        std::string(kDriveMappingVariable) + "=" + DriveMappingText(drives_.Table());
    for (char* const* entry = envp; *entry != nullptr; ++entry) {
      if (!std::string_view(*entry).starts_with(std::string(kDriveMappingVariable) + "="))
        runner_entries.emplace_back(*entry);
    }
    runner_entries.push_back(drives_entry);
    for (std::string& entry : runner_entries) runner_envp.push_back(entry.data());
    runner_envp.push_back(nullptr);
  }

  // The child reports through this pipe: a failed execve of the program, a hand-over
  // to the runner, a failed execve of the runner. A successful execve closes it
  // (close-on-exec) with nothing more written.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    record.host_error = errno;
    return FromExecErrno(errno);
  }
  // No handler of the program may run in the child before its start-up
  // dispositions are back: signals wait, blocked, across the fork.
  sigset_t all_signals;
  sigset_t previous_mask;
  sigfillset(&all_signals);
  ChildForeground foreground;
  sigprocmask(SIG_SETMASK, &all_signals, &previous_mask);
  pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    foreground.EnterInChild();
    if (signals_) {
      signals_->RestoreStartupInChild();
    } else {
      sigprocmask(SIG_SETMASK, &previous_mask, nullptr);
    }
    execve(argv[0], argv.data(), envp);
    ExecReport failed{ExecReport::kProgramFailed, errno};
    if (!runner_argv.empty() && (failed.error == ENOEXEC || failed.error == EACCES)) {
      ExecReport handed{ExecReport::kHandedToRunner, failed.error};
      [[maybe_unused]] ssize_t n = write(report[1], &handed, sizeof handed);
      execve(runner_argv[0], runner_argv.data(), runner_envp.data());
      failed = {ExecReport::kRunnerFailed, errno};
    }
    [[maybe_unused]] ssize_t n = write(report[1], &failed, sizeof failed);
    _exit(127);
  }
  sigprocmask(SIG_SETMASK, &previous_mask, nullptr);
  if (child < 0) {
    record.host_error = errno;
    close(report[0]);
    close(report[1]);
    return DosError::kNotEnoughMemory;
  }
  close(report[1]);
  ExecReport got = ReadReport(report[0]);
  if (got.what == ExecReport::kHandedToRunner) {
    record.runner = runner_argv[0];
    got = ReadReport(report[0]);
  }
  close(report[0]);

  int status = WaitForChild(child, signals_);
  foreground.TakeBack();
  if (got.what == ExecReport::kProgramFailed || got.what == ExecReport::kRunnerFailed) {
    record.host_error = got.error;
    if (got.what == ExecReport::kRunnerFailed) {
      start_failure_ = StartFailure::kRunner;
    } else if (dos_program && (got.error == ENOEXEC || got.error == EACCES)) {
      start_failure_ = StartFailure::kDosProgram;
    }
    return FromExecErrno(got.error);
  }
  last_child_ = {};
  if (WIFEXITED(status)) last_child_.exit_code = static_cast<uint8_t>(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) last_child_.signal_number = WTERMSIG(status);
  return DosError::kNone;
}

uint32_t HostProcess::ProcessId() const {
  return static_cast<uint32_t>(getpid());
}

}  // namespace pelmorix
