/*
 * Exercises finding, starting and waiting for programs by DOS rules: failures come back as a
 * DosError, and the way a child ended is read from LastChild. ProcessTest gives a test a fresh
 * current directory, where small shell scripts write what they saw, such as arguments, environment
 * or signal masks, to a file. Execute returns once the child has ended, so the test can read that
 * file straight afterwards. The current directory and the signal dispositions belong to the whole
 * process, so they are put back after use.
 */
#include "platform/process/host_process.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos/host_drives.h"
#include "platform/program/runtime.h"

extern char** environ;

namespace pelmorix {
namespace {

namespace fs = std::filesystem;

// A temporary directory made current for the test, with small programs in it.
class ProcessTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "pelmorix-proc-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer and the final
    // name is in pattern afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    previous_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    // Tests may have moved to a subdirectory, so the process goes back to where it started before
    // the tree is deleted.
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }

  static void Write(const fs::path& path, const std::string& text, mode_t mode) {
    // A bare name has an empty parent path, which create_directories does not take as a directory,
    // so "." stands in for it.
    fs::create_directories(fs::path(path).parent_path().empty() ? "." : path.parent_path());
    std::ofstream(path) << text;
    chmod(path.c_str(), mode);
  }
  static void Script(const fs::path& path, const std::string& body) {
    Write(path, "#!/bin/sh\n" + body + "\n", 0755);
  }
  // A file that does not exist gives an empty list, so a script that never ran shows up as a
  // failed comparison.
  static std::vector<std::string> Lines(const fs::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  fs::path dir_;
  fs::path previous_;
};

struct LookupRow {
  const char* program_path;
  DosError error;
  const char* found;  // relative to the test directory; "" for RunMe
};

TEST_F(ProcessTest, FindsProgramsByTheDosRulesOnEveryDriveWithoutSearchPath) {
  Script("RunMe", "exit 0");
  Script("dir/Tool", "exit 0");
  // Dup and DUP differ only in case, so the test needs a case-sensitive file system. For "dup"
  // neither spelling is exact, and DUP wins because U (0x55) sorts before u (0x75).
  Script("Dup", "exit 0");
  Script("DUP", "exit 0");
  fs::create_directory("sub");
  // RUNME is deliberately in the wrong case, so the absolute path and its C: form also have to be
  // matched to RunMe.
  const std::string absolute = (dir_ / "RUNME").string();
  std::string drive_c = "C:" + absolute;
  std::replace(drive_c.begin(), drive_c.end(), '/', '\\');
  // D: is the test directory, E: its subdirectory "dir"; F: is not mapped.
  HostDrives drives("D=" + dir_.string() + ";E=" + (dir_ / "dir").string());
  ASSERT_EQ(drives.ChangeDirectory("E:\\"), DosError::kNone);
  // A host program without an extension answers to .EXE and .COM but not to .BAT. The directory
  // sub is found by its own name, yet sub.exe does not lead to it.
  const LookupRow rows[] = {
      {"runme", DosError::kNone, "RunMe"},
      {"RUNME.EXE", DosError::kNone, "RunMe"},
      {"runme.com", DosError::kNone, "RunMe"},
      {"RunMe.bat", DosError::kFileNotFound, ""},
      {"DIR\\TOOL", DosError::kNone, "dir/Tool"},
      {"./dir//tool.exe", DosError::kNone, "dir/Tool"},
      {"Dup", DosError::kNone, "Dup"},  // the exact spelling first
      {"dup", DosError::kNone, "DUP"},  // else the lowest in byte order
      {"missing", DosError::kFileNotFound, ""},
      {"", DosError::kFileNotFound, ""},
      {"sh", DosError::kFileNotFound, ""},  // PATH is never searched
      {"nodir\\tool", DosError::kPathNotFound, ""},
      {"runme\\tool", DosError::kPathNotFound, ""},
      {"sub", DosError::kNone, "sub"},  // found; executing it gives 5
      {"sub.exe", DosError::kFileNotFound, ""},
      {absolute.c_str(), DosError::kNone, ""},
      {drive_c.c_str(), DosError::kNone, ""},
      // Every mapped drive, from its root or its current directory.
      {"D:\\RUNME", DosError::kNone, ""},
      {"d:runme.exe", DosError::kNone, ""},
      {"D:\\Dir\\tool", DosError::kNone, "dir/Tool"},
      {"E:tool.com", DosError::kNone, "dir/Tool"},
      {"E:\\TOOL", DosError::kNone, "dir/Tool"},
      {"E:\\..\\RunMe", DosError::kPathNotFound, ""},  // never above the root
      {"F:\\RUNME", DosError::kPathNotFound, ""},
      {"D:", DosError::kFileNotFound, ""},
  };
  for (const LookupRow& row : rows) {
    ProgramLookup lookup = FindProgram(drives.Table(), drives.Lookup(), row.program_path);
    EXPECT_EQ(lookup.error, row.error) << row.program_path;
    // Only a successful lookup has a host path to compare.
    if (row.error != DosError::kNone) continue;
    // The comparison is by file identity, so the path may be spelled in different ways, while Dup
    // and DUP still count as two files.
    EXPECT_TRUE(fs::equivalent(lookup.host_path, dir_ / (*row.found ? row.found : "RunMe")))
        << row.program_path << " found " << lookup.host_path;
    // A bare name is named from the current directory, never searched for.
    if (std::string_view(row.program_path).find_first_of("\\/:") == std::string_view::npos) {
      EXPECT_EQ(lookup.host_path.substr(0, 2), "./") << row.program_path;
    }
  }
}

struct ExecRow {
  const char* program_path;
  DosError error;
};

TEST_F(ProcessTest, LoadFailuresGiveDosCodesAndARunKeepsTheChildsExitCode) {
  Script("exits7", "exit 7");
  Script("killed", "kill -TERM $$");
  Write("noexec", "#!/bin/sh\nexit 0\n", 0644);
  // The kernel refuses a text file without an interpreter line. execvp would then try it with
  // /bin/sh, so the bad format expected below also shows that no such second attempt is made.
  Write("notes.txt", "just text, no interpreter line\n", 0755);
  // The script exists, but the kernel reports "no such file" for its interpreter, and that becomes
  // kFileNotFound.
  Write("badinterp", "#!/no/such/interpreter\n", 0755);
  fs::create_directory("sub");
  DosEnvironment environment(environ);
  HostDrives drives("");
  HostProcess process(environment, drives, nullptr);
  // EXITS7.EXE has to stay last, because the checks after the loop read the child of the latest
  // run.
  const ExecRow rows[] = {
      {"missing.exe", DosError::kFileNotFound}, {"nodir/x", DosError::kPathNotFound},
      {"noexec", DosError::kAccessDenied},      {"sub", DosError::kAccessDenied},
      {"notes.txt", DosError::kBadFormat},      {"badinterp", DosError::kFileNotFound},
      {"EXITS7.EXE", DosError::kNone},
  };
  for (const ExecRow& row : rows)
    EXPECT_EQ(process.Execute(row.program_path, ""), row.error) << row.program_path;
  EXPECT_EQ(process.LastChild().exit_code, 7);
  EXPECT_EQ(process.LastChild().signal_number, 0);

  // A program that started counts as run even when a signal ended it, so the error is kNone and
  // the signal is found in LastChild.
  EXPECT_EQ(process.Execute("killed", ""), DosError::kNone);
  EXPECT_EQ(process.LastChild().signal_number, SIGTERM);
}

// The DOS error alone cannot tell a program that was not found from a runner that was not found,
// so a row also states the kind of start failure.
struct RunnerRow {
  const char* program_path;
  const HostDosRunner* runner;
  DosError error;
  StartFailure failure;
};

// A DOS program the host refuses goes to the runner, in the same directory, with its
// parameters as words and the drives in its environment; a program the host runs
// itself, or a file that is no DOS program, never does. Without a runner, or with one
// that cannot start, the start fails and says why.
TEST_F(ProcessTest, DosProgramsTheHostCannotExecuteGoToTheRunner) {
  // The braces gather the directory, the bracketed parameters and the drives into one file. Exit
  // code 3 shows that the runner, and not the DOS program, was what ran.
  Script("runner",
         "{ pwd; printf '[%s]\\n' \"$@\"; echo \"$PELMORIX_DRIVES\"; } > runner.out\n"
         "exit 3");
  Write("work/GAME.EXE", std::string("MZ\x90\x00\x03\x00", 6), 0755);
  // TOOL.COM has no execute bit, so the host denies access rather than reporting a bad format. It
  // must go to the runner all the same.
  Write("work/TOOL.COM", std::string("\xb4\x09\xcd\x21", 4), 0644);
  Write("work/GO.BAT", "@echo off\r\n", 0755);
  Write("work/notes.txt", "just text\n", 0755);
  // Despite its .exe name this is a script with an interpreter line, so the host can run it and
  // the runner stays out of it.
  Script("work/native.exe", "echo native > native.out");
  DosEnvironment environment(environ);
  // The child must see the mapping of the drives object, C=/ and D= with the work directory, in
  // place of this old value.
  environment.Set("PELMORIX_DRIVES", "stale");
  const fs::path work = dir_ / "work";
  HostDrives drives("D=" + work.string());
  HostDosRunner runner{{(dir_ / "runner").string(), "-x"}};
  HostProcess process(environment, drives, nullptr, nullptr, &runner);
  fs::current_path(work);

  // The first of a pair is what is typed, the second the spelling on disk that the runner must be
  // given.
  const std::vector<std::pair<std::string, std::string>> handed = {
      {"game.exe", "GAME.EXE"}, {"D:\\TOOL.COM", "TOOL.COM"}, {"go.bat", "GO.BAT"}};
  for (const auto& [program_path, file] : handed) {
    ASSERT_EQ(process.Execute(program_path, "/N:1 \"a b\""), DosError::kNone) << program_path;
    EXPECT_EQ(process.LastChild().exit_code, 3);
    // The runner's own word -x comes first, then the host path of the program, then the tail split
    // into /N:1 and "a b" without its quotes.
    EXPECT_EQ(Lines("runner.out"),
              (std::vector<std::string>{work.string(), "[-x]", "[" + (work / file).string() + "]",
                                        "[/N:1]", "[a b]", "C=/;D=" + work.string()}))
        << program_path;
    // Without this, output left from one round could satisfy the next one.
    fs::remove("runner.out");
  }
  EXPECT_EQ(process.Execute("native.exe", ""), DosError::kNone);
  EXPECT_EQ(Lines("native.out"), std::vector<std::string>{"native"});

  HostDosRunner missing{{"/no/such/runner"}};
  // Without a runner the host's own refusal remains: bad format for game.exe, access denied for
  // tool.com. The error kFileNotFound appears twice, and kRunner marks the row where it concerns
  // the runner.
  const RunnerRow rows[] = {
      {"notes.txt", &runner, DosError::kBadFormat, StartFailure::kNone},
      {"game.exe", nullptr, DosError::kBadFormat, StartFailure::kDosProgram},
      {"tool.com", nullptr, DosError::kAccessDenied, StartFailure::kDosProgram},
      {"game.exe", &missing, DosError::kFileNotFound, StartFailure::kRunner},
      {"gone.exe", &runner, DosError::kFileNotFound, StartFailure::kNone},
  };
  for (const RunnerRow& row : rows) {
    HostProcess without(environment, drives, nullptr, nullptr, row.runner);
    EXPECT_EQ(without.Execute(row.program_path, ""), row.error) << row.program_path;
    EXPECT_EQ(without.LastStartFailure(), row.failure) << row.program_path;
  }
  // The runner is given in two of the rows, but neither notes.txt nor gone.exe may reach it.
  EXPECT_FALSE(fs::exists("runner.out"));
}

struct TailRow {
  const char* tail;
  std::vector<std::string> arguments;
};

TEST(CommandTailTest, SplitsAtBlanksAndTabsWithQuotesGrouping) {
  // Quotes group blanks without ending a word, so a"b c"d is the single word ab cd. An empty pair
  // of quotes still makes an empty word, and an unclosed quote runs to the end of the tail.
  const TailRow rows[] = {
      {"", {}},
      {"   \t ", {}},
      {"one", {"one"}},
      {"  one  two\tthree ", {"one", "two", "three"}},
      {"\"two words\" x", {"two words", "x"}},
      {"a\"b c\"d", {"ab cd"}},
      {"\"\" x", {"", "x"}},
      {"\"open quote runs on", {"open quote runs on"}},
      {"C:\\WC\\NODE1 /N:1", {"C:\\WC\\NODE1", "/N:1"}},
      {std::string_view("a\0b", 3).data(), {"a"}},
  };
  for (const TailRow& row : rows) EXPECT_EQ(SplitCommandTail(row.tail), row.arguments) << row.tail;
  // The view is seven characters long with a zero after "a b", so the split itself has to stop at
  // the zero; no C string conversion shortens the text first.
  EXPECT_EQ(SplitCommandTail(std::string_view("a b\0c d", 7)),
            (std::vector<std::string>{"a", "b"}));
}

TEST_F(ProcessTest, ShellCharactersReachTheChildAsPlainText) {
  // Each argument is printed on a line of its own, which makes the word boundaries visible to the
  // test.
  Script("args", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > args.out");
  DosEnvironment environment(environ);
  HostDrives drives("");
  HostProcess process(environment, drives, nullptr);
  ASSERT_EQ(process.Execute("ARGS.EXE", "a;b |c &d $HOME `touch hacked` \"x  y\" > out"),
            DosError::kNone);
  EXPECT_EQ(Lines("args.out"), (std::vector<std::string>{"a;b", "|c", "&d", "$HOME", "`touch",
                                                         "hacked`", "x  y", ">", "out"}));
  // If a shell had read the tail, the redirection would have made out and the backquotes would
  // have made hacked.
  EXPECT_FALSE(fs::exists("out"));
  EXPECT_FALSE(fs::exists("hacked"));
}

TEST_F(ProcessTest, ChildInheritsEnvironmentWithComspecAndTheCurrentDirectory) {
  Script("bin/showenv",
         "printf '%s\\n' \"$PELMORIX_TEST_VAR\" \"$COMSPEC\" \"$PELMORIX_SHELL\" \"$(pwd)\" > "
         "env.out");
  fs::create_directory("work");
  // The environment is the test's own with SHELL replaced and COMSPEC left out, so the /bin/dash
  // expected in COMSPEC can only come from SHELL.
  std::vector<std::string> host_entries = {"PELMORIX_TEST_VAR=inherited", "SHELL=/bin/dash"};
  for (char** entry = environ; *entry; ++entry) {
    std::string_view text = *entry;
    if (!text.starts_with("COMSPEC=") && !text.starts_with("SHELL="))
      host_entries.emplace_back(text);
  }
  // These pointers refer to the strings in host_entries, which must not change from here on until
  // the environment has been built. The list ends with a null pointer, as environ does.
  std::vector<const char*> host;
  for (const std::string& entry : host_entries) host.push_back(entry.c_str());
  host.push_back(nullptr);
  DosEnvironment environment(host.data());
  environment.Set("PELMORIX_SHELL", "4321");
  fs::current_path("work");
  HostDrives drives("");
  HostProcess process(environment, drives, nullptr);
  // The name is upper case, relative and without an extension, and it must lead from work to
  // bin/showenv while the child stays in work.
  ASSERT_EQ(process.Execute("..\\BIN\\SHOWENV", ""), DosError::kNone);
  EXPECT_EQ(Lines("env.out"),
            (std::vector<std::string>{"inherited", "/bin/dash", "4321", (dir_ / "work").string()}));
}

// What the sysop types in code page 437 (an item's directory, program and
// parameters) reaches the child in the locale's encoding, byte for byte.
TEST_F(ProcessTest, NamesArgumentsAndEnvironmentCrossInTheLocalesEncoding) {
  const std::string cafe = "caf\xC3\xA9";
  // The arguments are dumped as hexadecimal bytes, so the test sees the encoding itself. Output
  // goes one directory up because the script runs inside the accented one.
  Script(cafe + "/Show\xC3\xA9",
         "for a in \"$@\"; do printf '%s' \"$a\" | od -An -tx1 | tr -d '\\n'; echo; done > "
         "../show.out\n"
         "pwd >> ../show.out\nprintf '%s\\n' \"$PELMORIX_TEST_NAME\" >> ../show.out");
  // The value holds an é, which code page 437 has, and a euro sign, which it lacks. DOS therefore
  // sees byte 0x82 for the first and %E2%82%AC for the second.
  std::string host_value = "PELMORIX_TEST_HOST=/opt/" + cafe + "/\xE2\x82\xAC";
  const char* host[] = {host_value.c_str(), nullptr};
  DosEnvironment environment(host, NameEncoding::Utf8());
  environment.Set("PELMORIX_TEST_NAME", "\x82t\x82");
  // A host value comes to DOS in code page 437, and goes back as it was.
  EXPECT_EQ(environment.Get("PELMORIX_TEST_HOST"), "/opt/caf\x82/%E2%82%AC");
  HostDrives drives("D=" + dir_.string(), NameEncoding::Utf8());
  HostProcess process(environment, drives, nullptr);
  ASSERT_EQ(drives.ChangeDirectory("D:\\CAF\x82"), DosError::kNone);
  // Drive 3 is D. Selecting it makes the accented directory current, so the bare program name is
  // looked up there.
  ASSERT_EQ(drives.SelectDrive(3), DosError::kNone);
  // Byte 0x9C is the pound sign and arrives as C2 A3. The percent sequence turns back into the
  // three bytes of the euro sign, while the lone percent sign after 100 stays as it is.
  ASSERT_EQ(process.Execute("SHOW\x82.EXE", "caf\x82 \x9C \"%E2%82%AC x\" 100%"), DosError::kNone);
  EXPECT_EQ(
      Lines(dir_ / "show.out"),
      (std::vector<std::string>{" 63 61 66 c3 a9", " c2 a3", " e2 82 ac 20 78", " 31 30 30 25",
                                (dir_ / cafe).string(), "\xC3\xA9t\xC3\xA9"}));
}

// The signal bits of a /proc status mask line such as "SigIgn:\t0000000000001000".
uint64_t Mask(const std::vector<std::string>& lines, const std::string& name) {
  for (const std::string& line : lines) {
    if (line.starts_with(name + ":")) return std::stoull(line.substr(name.size() + 1), nullptr, 16);
  }
  // ADD_FAILURE lets the function go on to return a value, which the ASSERT macros do not allow in
  // a function that is not void.
  ADD_FAILURE() << name << " not found";
  return 0;
}

// Signal n is bit n - 1, so SIGTERM, number 15, gives 0x4000.
uint64_t Bit(int signal_number) {
  return uint64_t{1} << (signal_number - 1);
}

TEST_F(ProcessTest, ChildGetsTheStartUpDispositionsWhileTheProgramIgnoresAndRecords) {
  // The script first saves the signal state it was given, then signals the waiting parent twice,
  // and its exit code 3 shows that the wait went on to the end.
  Script("sigs", "cat /proc/self/status > child.status\nkill -INT $PPID\nkill -TERM $PPID\nexit 3");
  // This has to be read before Install changes the dispositions, because it is what the child is
  // compared with later.
  std::ifstream own("/proc/self/status");
  std::vector<std::string> startup;
  for (std::string line; std::getline(own, line);) startup.push_back(line);
  Runtime runtime;
  HostSignals signals;
  // The order matters: Install, then HandOver before the child runs, then TakeOver and Uninstall
  // once it has ended.
  signals.Install(runtime);
  signals.HandOver();
  sigset_t block;
  sigemptyset(&block);
  // Blocking SIGHUP makes the test's mask differ from the one at start-up, so a child that merely
  // inherited the mask would be noticed.
  sigaddset(&block, SIGHUP);
  sigprocmask(SIG_BLOCK, &block, nullptr);
  DosEnvironment environment(environ);
  HostDrives drives("");
  HostProcess process(environment, drives, &signals);

  DosError result = process.Execute("sigs", "");
  sigprocmask(SIG_UNBLOCK, &block, nullptr);
  signals.TakeOver();
  signals.Uninstall();

  // The program ignored SIGINT and only recorded SIGTERM, which also interrupted
  // its wait without ending it.
  EXPECT_EQ(result, DosError::kNone);
  EXPECT_EQ(process.LastChild().exit_code, 3);
  EXPECT_FALSE(runtime.TakeBreak());
  EXPECT_EQ(runtime.TakeTermination(), SIGTERM);
  // The child (cat, which inherits what the script got) has what was found at
  // start-up, not the program's own ignores and mask.
  std::vector<std::string> child = Lines("child.status");
  // The comparison is limited to these four signals, so differences in others do not decide the
  // test.
  uint64_t watched = Bit(SIGINT) | Bit(SIGQUIT) | Bit(SIGTSTP) | Bit(SIGHUP);
  EXPECT_EQ(Mask(child, "SigIgn") & watched, Mask(startup, "SigIgn") & watched);
  EXPECT_EQ(Mask(child, "SigBlk") & watched, Mask(startup, "SigBlk") & watched);
}

TEST_F(ProcessTest, AStoppedChildIsContinuedRatherThanLeftHanging) {
  // The script stops itself with SIGSTOP. It can reach exit 4 only if the waiting side notices the
  // stop and continues it.
  Script("stops", "kill -STOP $$\nexit 4");
  DosEnvironment environment(environ);
  HostDrives drives("");
  HostProcess process(environment, drives, nullptr);
  ASSERT_EQ(process.Execute("stops", ""), DosError::kNone);
  EXPECT_EQ(process.LastChild().exit_code, 4);
}

TEST_F(ProcessTest, TheChildHasAGroupAndTheForegroundOfItsOwnAndTheProgramTakesItBack) {
  // The child notes its process, group and the terminal's foreground group, then
  // leaves a group of its own making in the foreground, as a job-control shell
  // killed while its job runs does.
  Script("grouped",
         "read -r stat < /proc/$$/stat; set -- $stat; echo \"$1 $5 $8\" > group.out\n"
         "python3 -c 'import os, signal\n"
         "signal.signal(signal.SIGTTOU, signal.SIG_IGN); os.setpgid(0, 0)\n"
         "os.tcsetpgrp(0, os.getpid())'");
  // The program runs in a session of its own on a pseudo-terminal, in its
  // foreground; it exits 0 when the foreground is its own again.
  int master = -1;
  pid_t program = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(program, 0);
  if (program == 0) {
    DosEnvironment environment(environ);
    HostDrives drives("");
    HostProcess process(environment, drives, nullptr);
    bool ran = process.Execute("grouped", "") == DosError::kNone;
    // _exit ends the forked copy at once, without running the exit handlers it shares with the
    // test program. Status 1 covers both a failed start and a foreground that was not taken back.
    _exit(ran && tcgetpgrp(STDIN_FILENO) == getpgrp() ? 0 : 1);
  }
  int status = 0;
  // The master side stays open until the program has ended, since closing it earlier would hang up
  // the terminal under it.
  ASSERT_EQ(waitpid(program, &status, 0), program);
  close(master);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the foreground was not taken back";
  std::vector<std::string> noted = Lines("group.out");
  ASSERT_EQ(noted.size(), 1u);
  std::istringstream fields(noted[0]);
  pid_t pid = 0, group = 0, foreground = 0;
  fields >> pid >> group >> foreground;
  EXPECT_EQ(group, pid) << "not in a group of its own";
  EXPECT_EQ(foreground, pid) << "not in the foreground";
  // forkpty makes the program leader of its session and group, so its group id equals its process
  // id, and the child's group must be a different one.
  EXPECT_NE(group, program);
}

}  // namespace
}  // namespace pelmorix
