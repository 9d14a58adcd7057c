/*
 * Checks how a setting string becomes the command words for running DOS programs, which files
 * count as DOS programs, and how a drive table is written as text. The tests that need files build
 * them in a temporary directory, then compare results with a table of rows, so a new case is
 * usually just a new row. The lookup cases depend on the execute bits and the search order
 * arranged before the rows run.
 */
#include "platform/process/host_dos_runner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace pelmorix {
namespace {

struct SettingRow {
  const char* setting;
  std::vector<std::string> words;  // "<dir>" stands for the test's directory
};

// The setting splits as a command tail does and is never a shell's: the first word
// is found on PATH, or taken from the start directory, and the rest stay as typed.
TEST(DosRunnerSetting, SplitsIntoWordsAndFindsTheCommand) {
  TempDir dir;
  dir.MakeDirectory("bin");
  dir.MakeDirectory("other");
  for (const char* name : {"bin/run-dos", "other/run-dos", "other/plain"}) dir.Write(name, "");
  chmod((dir / "bin/run-dos").c_str(), 0755);
  chmod((dir / "other/run-dos").c_str(), 0755);
  // The search path opens with a directory that does not exist and a plain file, so both must be
  // passed over before bin is reached. bin and other both hold an executable run-dos, and bin wins
  // by coming first. The name "plain" exists in other but has no execute bit, so its word stays as
  // typed.
  const std::string search =
      dir / "none" + ":" + dir / "other/plain" + ":" + dir / "bin" + ":" + dir / "other";
  const std::vector<SettingRow> rows = {
      {"run-dos", {"<dir>/bin/run-dos"}},
      {"  run-dos  -fast \"two words\" $HOME;x",
       {"<dir>/bin/run-dos", "-fast", "two words", "$HOME;x"}},
      {"other/run-dos", {"<dir>/other/run-dos"}},
      {"/opt/dos/run it", {"/opt/dos/run", "it"}},
      {"no-such-runner x", {"no-such-runner", "x"}},
      {"plain", {"plain"}},
  };
  for (const SettingRow& row : rows) {
    std::optional<HostDosRunner> runner =
        HostDosRunner::FromSetting(row.setting, search.c_str(), dir.Path());
    ASSERT_TRUE(runner) << row.setting;
    std::vector<std::string> expected = row.words;
    if (expected[0].starts_with("<dir>")) expected[0].replace(0, 5, dir.Path());
    EXPECT_EQ(runner->words, expected) << row.setting;
  }
  for (const char* none : {"", "  \t "})
    EXPECT_FALSE(HostDosRunner::FromSetting(none, search.c_str(), dir.Path()))
        << '"' << none << '"';
  EXPECT_FALSE(HostDosRunner::FromSetting(nullptr, search.c_str(), dir.Path()));
}

TEST(DosRunnerSetting, TellsDosProgramsByHeaderOrName) {
  TempDir dir;
  // The explicit length keeps the zero bytes, where a bare literal would end at the first one.
  dir.Write("GAME.EXE", std::string("MZ\x90\x00\x03\x00", 6));
  dir.Write("old", std::string("ZM\x00\x00", 4));
  dir.Write("tool.com", std::string("\xb4\x09\xcd\x21", 4));
  dir.Write("RUN.Bat", "@echo off\r\n");
  dir.Write("script.exe", "#!/bin/sh\n");
  dir.Write("M", "M");
  dir.MakeDirectory("dir.com");
  struct Row {
    const char* name;
    bool dos;
  };
  const Row rows[] = {{"GAME.EXE", true}, {"old", true},         {"tool.com", true},
                      {"RUN.Bat", true},  {"script.exe", false}, {"M", false},
                      {"dir.com", false}, {"missing.com", false}};
  for (const Row& row : rows) EXPECT_EQ(IsDosProgram(dir / row.name), row.dos) << row.name;
}

TEST(DosRunnerSetting, DrivesWrittenAsTheirSetting) {
  EXPECT_EQ(DriveMappingText(DriveTable()), "C=/");
  // Drives count from 0 for A, so 3 is D and 25 is Z. C=/ appears although the list does not name
  // it.
  EXPECT_EQ(DriveMappingText(DriveTable({{3, "/srv/bbs"}, {0, "/mnt/a"}, {25, "/z"}})),
            "A=/mnt/a;C=/;D=/srv/bbs;Z=/z");
}

}  // namespace
}  // namespace pelmorix
