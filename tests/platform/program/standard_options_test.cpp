/*
 * Checks the recognition of the help and version options and the answers given to them. Find and
 * Answer wrap the two functions under test: one builds an argument list as main receives it, the
 * other captures output in temporary files. The last test makes the output fail and expects exit
 * code 1 with a message.
 */
#include "platform/program/standard_options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace pelmorix {
namespace {

constexpr ProgramInfo kInfo{"demo", "3.1", "Usage: demo [--help] [--version]\n"};

// The scan expects the program's name in front, so "demo" is inserted into the by-value copy:
// {"-h"} is passed as two arguments and an empty list as one.
StandardOption Find(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "demo");
  return FindStandardOption(static_cast<int>(arguments.size()), arguments.data());
}

TEST(StandardOptionsTest, FindsTheFirstOptionAndIgnoresEverythingElse) {
  struct Case {
    std::vector<const char*> arguments;
    StandardOption expected;
  };
  const std::vector<Case> cases = {
      {{}, StandardOption::kNone},
      {{"--help"}, StandardOption::kHelp},
      {{"-h"}, StandardOption::kHelp},
      {{"--version"}, StandardOption::kVersion},
      {{"-h", "--version"}, StandardOption::kHelp},
      {{"file.txt", "-x", "--help"}, StandardOption::kHelp},
      {{"--version", "--help"}, StandardOption::kVersion},
      {{"--help", "--version"}, StandardOption::kHelp},
      // Only the exact options count: no abbreviations, no other spellings.
      {{"--hel", "--versions", "-help", "--HELP", "help", "--help=x", "-H", "-hv", "-v"},
       StandardOption::kNone},
      // After "--" nothing is an option.
      {{"--", "--help"}, StandardOption::kNone},
      {{"--", "-h"}, StandardOption::kNone},
      {{"--version", "--"}, StandardOption::kVersion},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const char* argument : c.arguments) shown += std::string(" ") + argument;
    EXPECT_EQ(Find(c.arguments), c.expected) << "arguments:" << shown;
  }
}

std::string Answer(StandardOption option, int& exit_code) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  exit_code = AnswerStandardOption(option, kInfo, out, err);
  std::string text(256, '\0');
  // The write left the position at the end of the file, and C requires a repositioning between
  // writing and reading the same stream.
  std::rewind(out);
  text.resize(std::fread(text.data(), 1, text.size(), out));
  std::rewind(err);
  EXPECT_EQ(std::fgetc(err), EOF) << "nothing goes to the error stream";
  std::fclose(out);
  std::fclose(err);
  return text;
}

TEST(StandardOptionsTest, AnswersWithTheHelpTextOrTheNameAndVersion) {
  // Starts at -1, so the 0 checked below must come from the call.
  int exit_code = -1;
  EXPECT_EQ(Answer(StandardOption::kHelp, exit_code), "Usage: demo [--help] [--version]\n");
  EXPECT_EQ(exit_code, 0);
  EXPECT_EQ(Answer(StandardOption::kVersion, exit_code), "demo 3.1\n");
  EXPECT_EQ(exit_code, 0);
}

TEST(StandardOptionsTest, AnAnswerThatCannotBeWrittenFailsWithAMessage) {
  // Writes to this device fail as if the disk were full. The help text is short enough to wait in
  // the stream's buffer, so the error shows up when the buffer is flushed.
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  std::FILE* err = std::tmpfile();
  EXPECT_EQ(AnswerStandardOption(StandardOption::kHelp, kInfo, full, err), 1);
  std::fclose(full);
  std::string message(256, '\0');
  std::rewind(err);
  message.resize(std::fread(message.data(), 1, message.size(), err));
  std::fclose(err);
  // rfind from position 0 tests the beginning alone, leaving the rest of the message free.
  EXPECT_EQ(message.rfind("demo: write error", 0), 0u) << message;
}

}  // namespace
}  // namespace pelmorix
