/*
 * Runs real scripts through HostProcess with a HostLaunchLog attached, then reads the log back and
 * compares it with the expected text. LogRig supplies a current temporary directory and the
 * environment, and the log writes to a file there or to a SystemLog that keeps its lines. Launches
 * are logged by Execute, while notes, refusals and lock waits are recorded by direct calls. Lines
 * appear in the order of those calls, which lets a test pair line i with row i. Other tests cover
 * the setting, the check of a path and the process identity.
 */
#include "platform/process/host_launch_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/process/host_process.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace pelmorix {
namespace {

namespace fs = std::filesystem;

// A final newline adds no empty entry, so the size of the result is the number of log lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Real programs run through the host's load and execute, logged to a file in a
// temporary directory that is current for the test.
struct LogRig {
  TempDir dir;
  // The comma expression changes directory while the members are being initialised: dir must
  // already exist, so it has to stay declared first. The value itself is just true.
  bool ready = (fs::current_path(dir.Path()), true);
  DosEnvironment environment{environ};

  // The mode is set after the write, so the umask takes no bits away from it.
  void Program(const std::string& name, const std::string& text, mode_t mode) const {
    dir.Write(name, text);
    chmod((dir / name).c_str(), mode);
  }
};

TEST(LaunchLog, OneLinePerLaunchSaysWhatRanAndWhyNothingDid) {
  LogRig rig;
  rig.Program("exits7", "#!/bin/sh\nexit 7\n", 0755);
  rig.Program("killed", "#!/bin/sh\nkill -TERM $$\n", 0755);
  rig.Program("noexec", "#!/bin/sh\n", 0644);
  // The literal ends at its first zero byte, so the file holds three bytes. It still begins with
  // MZ and has no interpreter line, which is why the host answers with an exec format error.
  rig.Program("game.exe", "MZ\x90\x00\x03\x00", 0755);
  rig.dir.MakeDirectory("sub");
  HostLaunchLog log(rig.dir / "launch.log",
                    {.user = "sysop", .terminal = "/dev/pts/7", .node = "2"});
  HostDrives drives("");
  HostProcess process(rig.environment, drives, nullptr, &log);
  const std::string here = "\"" + rig.dir.Path() + "\"";
  // The time is matched by its shape alone, while the process id and the identity must match
  // exactly.
  const std::string stamp = R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d [+-]\d{4} pelmorix\[)" +
                            std::to_string(getpid()) +
                            R"(\]: user=sysop terminal=/dev/pts/7 node=2: )";
  struct Row {
    const char* program;
    const char* tail;
    // This is a regular expression, so brackets and dots of the fixed text are escaped where they
    // matter. The duration is matched by pattern because it differs from run to run.
    std::string line;  // after the stamp
  };
  const Row rows[] = {
      {"EXITS7.EXE", "secret password",
       "\"EXITS7.EXE\" found \"" + rig.dir.Path() + "/exits7\" in " + here +
           R"(: ran, exit code 7, \d+\.\d{3} s$)"},
      {"killed", "", R"("killed" found ".*/killed" in .*: ran, ended by signal 15, .* s$)"},
      {"wcfile.exe", "",
       "\"wcfile.exe\" in " + here + R"(: not run, DOS error 2 \(file not found\)$)"},
      {"nodir\\x", "", R"("nodir\\x" in .*: not run, DOS error 3 \(path not found\)$)"},
      {"noexec", "",
       R"("noexec" found .*: not run, DOS error 5 \(access denied: Permission denied\)$)"},
      {"sub", "", R"("sub" found .*/sub" in .*: not run, DOS error 5 \(access denied: .*\)$)"},
      {"game.exe", "", R"(: not run, DOS error 11 \(bad format: Exec format error\)$)"},
      {"a\"b\x1b[2J", "", R"(^"a\\x22b\\x1B\[2J" in .*: not run, DOS error 2 )"},
  };
  // The results of Execute are not looked at here, because the log lines carry the same outcome.
  // The order of the rows fixes the order of the lines.
  for (const Row& row : rows) process.Execute(row.program, row.tail);
  // The runner a DOS program was handed to, and a runner that could not start.
  HostDosRunner runner{{rig.dir / "exits7"}};
  // game.exe is refused by the host as in the table above, but now the exits7 script receives it,
  // so the line reports exit code 7 and names both files.
  HostProcess with_runner(rig.environment, drives, nullptr, &log, &runner);
  with_runner.Execute("game.exe", "");
  HostDosRunner missing{{"/no/such/runner"}};
  HostProcess with_missing(rig.environment, drives, nullptr, &log, &missing);
  with_missing.Execute("game.exe", "");
  const std::string through[] = {
      "\"game.exe\" found \"" + rig.dir.Path() + "/game.exe\" through \"" + rig.dir.Path() +
          "/exits7\" in " + here + R"(: ran, exit code 7, \d+\.\d{3} s$)",
      R"("game.exe" found .* through "/no/such/runner" in .*: not run, DOS error 2 )"
      R"(\(file not found: No such file or directory\)$)"};

  std::vector<std::string> lines = Lines(rig.dir.Read("launch.log"));
  // The loop below indexes both tables by line number, so a wrong count has to end the test here.
  ASSERT_EQ(lines.size(), std::size(rows) + std::size(through));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::smatch stamp_match;
    ASSERT_TRUE(std::regex_search(lines[i], stamp_match, std::regex(stamp))) << lines[i];
    std::string rest = stamp_match.suffix();
    const std::string& wanted = i < std::size(rows) ? rows[i].line : through[i - std::size(rows)];
    EXPECT_TRUE(std::regex_search(rest, std::regex(wanted))) << rest;
  }
  // The first launch had "secret password" as its parameters. Parameters may hold passwords, so
  // they must not reach the log.
  EXPECT_EQ(rig.dir.Read("launch.log").find("secret"), std::string::npos);
  struct stat info = {};
  ASSERT_EQ(stat((rig.dir / "launch.log").c_str(), &info), 0);
  // The log names users and what they ran, so group and others get no access to it.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(LaunchLog, ANoteNamesItsFileAndCannotBreakTheLine) {
  TempDir dir;
  HostLaunchLog log(dir / "launch.log");
  log.Note("/srv/bbs/SWAP.$$$", "no swap file: the swap file is bob's, held by a running shell");
  // With an empty file name the line starts directly with the text, without quotes or a colon
  // before it.
  log.Note("", "the shell ended, exit code 253: expanded memory could not be read back");
  // The quote in the name and the newline in the text come out as \x22 and \x0A. That keeps the
  // note on one line, and the count of three below depends on it.
  log.Note("/srv/a\"b", "line\nbreak");
  std::vector<std::string> lines = Lines(dir.Read("launch.log"));
  ASSERT_EQ(lines.size(), 3u);
  // What follows the time, the process and who ran it.
  auto rest = [](const std::string& line) {
    // The search starts at the node field because an earlier colon and blank follow the process
    // id. The 2 added skips the colon and blank that end the identity.
    std::size_t node = line.find(" node=");
    return node == std::string::npos ? line : line.substr(line.find(": ", node) + 2);
  };
  EXPECT_EQ(rest(lines[0]),
            "\"/srv/bbs/SWAP.$$$\": no swap file: the swap file is bob's, held by a running shell");
  EXPECT_EQ(rest(lines[1]),
            "the shell ended, exit code 253: expanded memory could not be read back");
  EXPECT_EQ(rest(lines[2]), "\"/srv/a\\x22b\": line\\x0Abreak");
}

// A change given up for another node's lock: the writer, the file in the
// current directory, how long it waited and why, each on a line of its own,
// appended beside the launches.
TEST(LaunchLog, ALockWaitGivenUpSaysWhichFileAndWhy) {
  LogRig rig;
  HostLaunchLog log(
      rig.dir / "launch.log",
      {.user = "sysop", .terminal = "/dev/pts/7", .node = "2", .program = "scriblet"});
  // The program name given in the identity, scriblet, takes the place that pelmorix has in the
  // other tests.
  const std::string stamp = R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d [+-]\d{4} scriblet\[)" +
                            std::to_string(getpid()) +
                            R"(\]: user=sysop terminal=/dev/pts/7 node=2: "pelmorix.msg" in ")" +
                            rig.dir.Path() + R"(": change given up after )";
  struct Row {
    // The wait is written in seconds with three decimals, so 12400 ms gives 12.400 and 1020 ms
    // gives 1.020. Without a cause the line blames another node; a given cause is quoted instead.
    LockWaitRecord record;
    std::string rest;
  } rows[] = {
      {{.file = "pelmorix.msg", .waited = std::chrono::milliseconds(12400)},
       R"(12\.400 s waiting for its lock \(another node is changing it\)$)"},
      {{.file = "pelmorix.msg",
        .cause = ".pelmorix.msg.lock is a directory, not a file",
        .waited = std::chrono::milliseconds(1020)},
       R"(1\.020 s waiting for its lock \("\.pelmorix\.msg\.lock is a directory, not a file"\)$)"},
  };
  for (const Row& row : rows) log.RecordLockGivenUp(row.record);
  std::vector<std::string> lines = Lines(rig.dir.Read("launch.log"));
  ASSERT_EQ(lines.size(), std::size(rows));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_TRUE(std::regex_search(lines[i], std::regex(stamp + rows[i].rest))) << lines[i];
  }
}

TEST(LaunchLog, SettingAndAFileThatIsNoPlainFile) {
  LogRig rig;
  EXPECT_EQ(HostLaunchLog::FromSetting(nullptr), nullptr);
  EXPECT_EQ(HostLaunchLog::FromSetting(""), nullptr);
  EXPECT_EQ(HostLaunchLog::FromSetting("/var/log/x.log")->Path(), "/var/log/x.log");
  // A relative name stays where the shell started, whatever directory a launch is in.
  EXPECT_EQ(HostLaunchLog::FromSetting("logs/launch.log")->Path(), rig.dir / "logs/launch.log");

  rig.Program("true", "#!/bin/sh\n", 0755);
  rig.dir.Write("elsewhere", "");
  fs::create_symlink(rig.dir / "elsewhere", rig.dir / "link.log");
  // An ordinary write-only open of a FIFO waits until something reads from it, so a log that
  // opened this one that way would hang the test.
  ASSERT_EQ(mkfifo((rig.dir / "fifo.log").c_str(), 0600), 0);
  rig.dir.MakeDirectory("dir.log");
  for (const char* name : {"link.log", "fifo.log", "dir.log", "missing/x.log"}) {
    HostLaunchLog log(rig.dir / name);
    HostDrives drives("");
    HostProcess process(rig.environment, drives, nullptr, &log);
    // Nothing written, nothing blocked, the launch as without a log.
    EXPECT_EQ(process.Execute("true", ""), DosError::kNone) << name;
  }
  // The link's target stays empty, so the log did not write through the link, and the directory
  // for missing/x.log was not created either.
  EXPECT_EQ(rig.dir.Read("elsewhere"), "");
  EXPECT_FALSE(rig.dir.Exists("missing"));
}

// The system log's lines, kept for the test.
struct RecordedSystemLog : SystemLog {
  struct Line {
    Weight weight;
    std::string text;
  };
  std::vector<Line> lines;
  void Write(Weight weight, std::string_view text) override {
    // The text is copied because a string_view does not keep the caller's characters alive.
    lines.push_back({weight, std::string(text)});
  }
};

TEST(LaunchLog, RefusalsAndChangesGivenUpHaveLinesOfTheirOwnToAFileOrTheSystemLog) {
  LogRig rig;
  rig.Program("true", "#!/bin/sh\n", 0755);
  // The blank, quote and newline in the node must come out as \x20, \x22 and \x0A, or the node
  // would run into the fields and lines around it.
  const HostLaunchLog::Identity who{.user = "sysop", .terminal = "/dev/pts/7", .node = "4 b\"\n"};
  // DOS names are written in the locale's spelling.
  HostLaunchLog file(rig.dir / "launch.log", who, NameEncoding::Utf8());
  // Both logs get the same identity and encoding, so they differ just in where the lines go.
  RecordedSystemLog system;
  HostLaunchLog to_system(system, who, NameEncoding::Utf8());
  const std::string stamp = R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d [+-]\d{4} pelmorix\[)" +
                            std::to_string(getpid()) + R"(\]: )";
  const std::string lead = "user=sysop terminal=/dev/pts/7 node=4\\x20b\\x22\\x0A: ";
  // These are plain prefixes, not patterns. Byte 0x82 is é in code page 437 and is expected as the
  // UTF-8 pair C3 A9. The last prefix stops before the run time, which varies.
  const std::string expected[] = {
      lead + "\"caf\xC3\xA9.exe\" in \"" + rig.dir.Path() + "\": not run, no swap space",
      lead + "\"\xC3\xA9t\xC3\xA9.dat\" in \"" + rig.dir.Path() +
          "\": change given up after 12.400 s waiting for its lock (another node is changing it)",
      lead + "\"TRUE\" found \"./true\" in \"\": ran, exit code 0, ",
  };
  for (HostLaunchLog* log : {&file, &to_system}) {
    log->Refused("caf\x82.exe", "no swap space");
    log->RecordLockGivenUp({.file = "\x82t\x82.dat", .waited = std::chrono::milliseconds(12400)});
    HostDrives drives("");
    // This process has no log of its own, so the launch is logged once, by the direct call to
    // Record below.
    HostProcess process(rig.environment, drives, nullptr);
    ASSERT_EQ(process.Execute("TRUE", ""), DosError::kNone);
    log->Record(
        {.program = "TRUE", .host_path = "./true", .directory = "", .child = process.LastChild()});
  }
  std::vector<std::string> lines = Lines(rig.dir.Read("launch.log"));
  ASSERT_EQ(lines.size(), 3u);
  ASSERT_EQ(system.lines.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    std::smatch stamp_match;
    ASSERT_TRUE(std::regex_search(lines[i], stamp_match, std::regex(stamp))) << lines[i];
    EXPECT_EQ(std::string(stamp_match.suffix()).substr(0, expected[i].size()), expected[i]);
    // The same line, without what the system log adds itself.
    EXPECT_EQ(system.lines[i].text, stamp_match.suffix()) << i;
  }
  // A refusal and a change given up count as notices, while a launch that ran is mere information.
  EXPECT_EQ(system.lines[0].weight, SystemLog::Weight::kNotice);
  EXPECT_EQ(system.lines[1].weight, SystemLog::Weight::kNotice);
  EXPECT_EQ(system.lines[2].weight, SystemLog::Weight::kInfo);
}

TEST(LaunchLog, AFileThatCannotBeWrittenIsToldOnceAndTheWordSyslogIsTheSystemLog) {
  LogRig rig;
  rig.dir.MakeDirectory("dir.log");
  rig.dir.Write("kept.log", "");
  fs::create_symlink(rig.dir / "kept.log", rig.dir / "link.log");
  struct Row {
    std::string setting;
    std::string trouble;  // empty: writable
  } rows[] = {
      {"fresh.log", ""},
      {rig.dir / "missing/x.log", "No such file or directory"},
      {"kept.log", ""},
      {"dir.log", "not a plain file"},
      {"link.log", "not a plain file"},
      {"syslog", ""},
      {"", ""},
  };
  // Relative settings are tried against the rig's directory, which is current. The link is refused
  // even though its target kept.log is writable.
  for (const Row& row : rows)
    EXPECT_EQ(HostLaunchLog::Check(row.setting.c_str()), row.trouble) << row.setting;
  // Checking a path that does not exist yet must leave no file behind.
  EXPECT_FALSE(rig.dir.Exists("fresh.log"));
  EXPECT_EQ(HostLaunchLog::Check(nullptr), "");
  // The bare word syslog chooses the system log, which has no path. A file of that name has to be
  // written as ./syslog.
  EXPECT_EQ(HostLaunchLog::FromSetting("syslog")->Path(), "");
  EXPECT_EQ(HostLaunchLog::FromSetting("./syslog")->Path(), rig.dir / "./syslog");
}

TEST(LaunchLog, TheIdentityIsThisProcesss) {
  HostLaunchLog::Identity who = HostLaunchLog::ThisProcess();
  EXPECT_FALSE(who.user.empty());
  char terminal[256];
  // When standard input is no terminal, as in many automated runs, the field is expected to be
  // empty.
  EXPECT_EQ(who.terminal, ttyname_r(STDIN_FILENO, terminal, sizeof terminal) == 0 ? terminal : "");
}

}  // namespace
}  // namespace pelmorix
