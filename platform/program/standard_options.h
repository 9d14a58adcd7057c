#pragma once

#include <cstdio>
#include <optional>
#include <string_view>

namespace pelmorix {

// What a program says of itself on the command line.
struct ProgramInfo {
  std::string_view name;
  std::string_view version;
  // The whole --help text, ending in a line end.
  std::string_view help;
};

enum class StandardOption { kNone, kHelp, kVersion };

// The first --help (or -h) or --version among the arguments (argv[0] excluded);
// "--" ends the options. Every other argument is ignored, as the programs take none.
StandardOption FindStandardOption(int argc, const char* const* argv);

// Writes the answer to an option on out: the help text, or the name and version.
// Returns the exit code: 0, or 1 with a message on err when out cannot take it.
int AnswerStandardOption(StandardOption option, const ProgramInfo& info, std::FILE* out,
                         std::FILE* err);

// Answers --help or --version on standard output before anything else is touched;
// the exit code when one was given, nothing when the program is to run.
std::optional<int> HandleStandardOptions(int argc, const char* const* argv,
                                         const ProgramInfo& info);

}  // namespace pelmorix
