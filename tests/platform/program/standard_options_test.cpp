/*
 * Tests a command line in two stages: ReadCommandLine turns the arguments into a CommandLine, and
 * AnswerStandardOption turns that into output and an exit code. The reading tests go through Read,
 * with or without a program's own options, and compare the deciding option, the argument at fault
 * and the values collected. The answering tests build a CommandLine by hand with Asking, so they
 * do not depend on the parser, and capture both streams in temporary files. The last one makes the
 * output stream fail.
 */
#include "platform/program/standard_options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pelmorix {
namespace {

// The usage text has a line after the first on purpose: help prints all of it, while a usage error
// repeats only the first line.
constexpr ProgramInfo kInfo{"demo", "3.1", "Usage: demo [-h | --help] [-V | --version]\n\nMore.\n"};

// The options of a program that handles -c COMMAND, -q and --log=FILE itself.
constexpr OwnOption kOwn[] = {
    {.name = "-c", .takes_value = true},
    {.name = "-q"},
    {.name = "--log", .takes_value = true},
};

// Labels a failed row with its arguments, each after a space; an empty list gives an empty string.
std::string Shown(const std::vector<const char*>& arguments) {
  std::string shown;
  for (const char* argument : arguments) shown += std::string(" ") + argument;
  return shown;
}

// Puts the program name in front as argv[0], so the cases list only what follows it. With no own
// options given, anything but the standard ones is unknown.
CommandLine Read(std::vector<const char*> arguments, std::span<const OwnOption> own = {}) {
  arguments.insert(arguments.begin(), "demo");
  return ReadCommandLine(static_cast<int>(arguments.size()), arguments.data(), own);
}

// The first option that decides ends the reading, also within a cluster of letters: "-hx" is help
// because h comes before x, while "-xh" stops at x and reports "-x". That is also why "-help"
// counts as help.
TEST(StandardOptionsTest, TheFirstOfHelpVersionAndAUsageErrorInOrder) {
  struct Case {
    std::vector<const char*> arguments;
    StandardOption expected;
    // Rows that leave this out still check that no argument is reported.
    const char* at_fault = "";
  };
  const std::vector<Case> cases = {
      {{}, StandardOption::kNone},
      {{"--help"}, StandardOption::kHelp},
      {{"-h"}, StandardOption::kHelp},
      {{"--version"}, StandardOption::kVersion},
      {{"-V"}, StandardOption::kVersion},
      {{"-h", "--version"}, StandardOption::kHelp},
      {{"--version", "--help"}, StandardOption::kVersion},
      {{"-hV"}, StandardOption::kHelp},
      {{"-Vh"}, StandardOption::kVersion},
      // Arguments that are no options are ignored, before options and after.
      {{"file.txt", "-", "--help"}, StandardOption::kHelp},
      {{"file.txt"}, StandardOption::kNone},
      // An unknown option is a usage error where it stands.
      {{"--bogus"}, StandardOption::kUnknown, "--bogus"},
      {{"file.txt", "-x", "--help"}, StandardOption::kUnknown, "-x"},
      {{"--help", "-x"}, StandardOption::kHelp},
      {{"-hx"}, StandardOption::kHelp},
      {{"-xh"}, StandardOption::kUnknown, "-x"},
      {{"-Vx"}, StandardOption::kVersion},
      // Only the exact options count: no abbreviations, no other spellings.
      {{"--hel"}, StandardOption::kUnknown, "--hel"},
      {{"--versions"}, StandardOption::kUnknown, "--versions"},
      {{"-help"}, StandardOption::kHelp},
      {{"-v"}, StandardOption::kUnknown, "-v"},
      {{"-H"}, StandardOption::kUnknown, "-H"},
      {{"--HELP"}, StandardOption::kUnknown, "--HELP"},
      {{"--help=x"}, StandardOption::kUnknown, "--help=x"},
      // Another program's own options are unknown here.
      {{"-c", "ls"}, StandardOption::kUnknown, "-c"},
      // After "--" nothing is an option.
      {{"--", "--help"}, StandardOption::kNone},
      {{"--", "--bogus"}, StandardOption::kNone},
      {{"--version", "--"}, StandardOption::kVersion},
  };
  for (const Case& c : cases) {
    CommandLine line = Read(c.arguments);
    EXPECT_EQ(line.option, c.expected) << "arguments:" << Shown(c.arguments);
    EXPECT_EQ(line.argument, c.at_fault) << "arguments:" << Shown(c.arguments);
  }
}

// Own options do not end the reading; they are collected until something does, and those found
// before an error stay in the list. In "-q=x", q takes no value, so it is recorded and the "=" is
// read as the next letter, which gives the unknown option "-=".
TEST(StandardOptionsTest, AProgramsOwnOptionsComeBackWithTheirValues) {
  struct Case {
    std::vector<const char*> arguments;
    StandardOption expected;
    std::string given;  // name=value of each own option, in order
    const char* at_fault = "";
  };
  const std::vector<Case> cases = {
      {{"-c", "ls -l"}, StandardOption::kNone, "-c=ls -l"},
      {{"-cls"}, StandardOption::kNone, "-c=ls"},
      {{"-qc", "ls"}, StandardOption::kNone, "-q= -c=ls"},
      // The value is taken whatever it looks like.
      {{"-c", "--help"}, StandardOption::kNone, "-c=--help"},
      {{"-c", "-x"}, StandardOption::kNone, "-c=-x"},
      {{"--log=/tmp/x", "--log", "y"}, StandardOption::kNone, "--log=/tmp/x --log=y"},
      {{"--log="}, StandardOption::kNone, "--log="},
      {{"-c"}, StandardOption::kMissingValue, "", "-c"},
      {{"-qc"}, StandardOption::kMissingValue, "-q=", "-c"},
      {{"--log"}, StandardOption::kMissingValue, "", "--log"},
      {{"-q=x"}, StandardOption::kUnknown, "-q=", "-="},
      {{"--q"}, StandardOption::kUnknown, "", "--q"},
      {{"-q", "-z", "-c", "ls"}, StandardOption::kUnknown, "-q=", "-z"},
      {{"-c", "ls", "-h"}, StandardOption::kHelp, "-c=ls"},
  };
  for (const Case& c : cases) {
    CommandLine line = Read(c.arguments, kOwn);
    std::string given;
    // An option without a value still gets its "=", so "-qc ls" reads "-q= -c=ls".
    for (const GivenOption& option : line.own)
      given += (given.empty() ? "" : " ") + option.name + "=" + option.value;
    EXPECT_EQ(line.option, c.expected) << "arguments:" << Shown(c.arguments);
    EXPECT_EQ(given, c.given) << "arguments:" << Shown(c.arguments);
    EXPECT_EQ(line.argument, c.at_fault) << "arguments:" << Shown(c.arguments);
  }
  // For a repeated option Find gives the last value, and for one that was not given a null
  // pointer.
  CommandLine line = Read({"-c", "one", "-q", "-c", "two"}, kOwn);
  ASSERT_NE(line.Find("-c"), nullptr);
  EXPECT_EQ(line.Find("-c")->value, "two");
  EXPECT_EQ(line.Find("--log"), nullptr);
}

// An empty exit_code means there was nothing to answer and the program carries on.
struct Answered {
  std::optional<int> exit_code;
  std::string out;
  std::string err;
};

// Takes over the stream and closes it, so it can be called once per file. The rewind is needed
// because writing left the position at the end. At most 256 bytes come back; a longer answer would
// be cut and fail its comparison.
std::string ReadBack(std::FILE* stream) {
  std::string text(256, '\0');
  std::rewind(stream);
  text.resize(std::fread(text.data(), 1, text.size(), stream));
  std::fclose(stream);
  return text;
}

CommandLine Asking(StandardOption option, std::string argument = "") {
  CommandLine line;
  line.option = option;
  line.argument = std::move(argument);
  return line;
}

// Both files are read only after the answer is complete, and ReadBack closes them.
Answered Answer(const CommandLine& line) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  Answered answered;
  answered.exit_code = AnswerStandardOption(line, kInfo, out, err);
  answered.out = ReadBack(out);
  answered.err = ReadBack(err);
  return answered;
}

// Each row fixes both streams, so text that lands on the wrong one fails too: help and version
// leave the error stream empty, and usage errors leave the output empty and exit with 2.
TEST(StandardOptionsTest, AnswersOnOutputOrAUsageErrorOnTheErrorStream) {
  struct Case {
    CommandLine line;
    std::optional<int> exit_code;
    const char* out;
    const char* err;
  };
  const Case cases[] = {
      {Asking(StandardOption::kNone), std::nullopt, "", ""},
      {Asking(StandardOption::kHelp), 0, "Usage: demo [-h | --help] [-V | --version]\n\nMore.\n",
       ""},
      {Asking(StandardOption::kVersion), 0, "demo 3.1\n", ""},
      {Asking(StandardOption::kUnknown, "--bogus"), 2, "",
       "demo: unknown option \"--bogus\"\nUsage: demo [-h | --help] [-V | --version]\n"},
      {Asking(StandardOption::kMissingValue, "-c"), 2, "",
       "demo: option \"-c\" needs a value\nUsage: demo [-h | --help] [-V | --version]\n"},
  };
  for (const Case& c : cases) {
    Answered answered = Answer(c.line);
    EXPECT_EQ(answered.exit_code, c.exit_code) << "option " << int(c.line.option);
    EXPECT_EQ(answered.out, c.out) << "option " << int(c.line.option);
    EXPECT_EQ(answered.err, c.err) << "option " << int(c.line.option);
  }
}

// /dev/full opens normally but refuses every write for lack of space. Since stdio buffers a short
// text, the error may show only when the stream is flushed, so the result 1 depends on the answer
// noticing a failure at that point as well.
TEST(StandardOptionsTest, AnAnswerThatCannotBeWrittenFailsWithAMessage) {
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  std::FILE* err = std::tmpfile();
  EXPECT_EQ(AnswerStandardOption(Asking(StandardOption::kHelp), kInfo, full, err), 1);
  std::fclose(full);
  std::string message = ReadBack(err);
  // Searching backwards from position 0 can match only at the start, so this checks the prefix and
  // leaves the rest of the message open.
  EXPECT_EQ(message.rfind("demo: write error", 0), 0u) << message;
}

}  // namespace
}  // namespace pelmorix
