#pragma once

#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pelmorix {

// What a program says of itself on the command line.
struct ProgramInfo {
  std::string_view name;
  std::string_view version;
  // The whole --help text, ending in a line end; its first line is the usage line
  // that a usage error repeats.
  std::string_view help;
};

// What the command line asks of every program: nothing (run), the help text, the
// version, or a usage error (an option the program does not know, or one of its
// own options without the value it takes).
enum class StandardOption { kNone, kHelp, kVersion, kUnknown, kMissingValue };

// An option a program handles itself, which the rule for unknown options leaves
// alone: "-c" or "--name"; one that takes a value has it in the next argument (or
// after "=" for a long one, or in the rest of a short option's cluster).
struct OwnOption {
  std::string_view name;
  bool takes_value = false;
};

// One of the program's own options as given.
struct GivenOption {
  std::string name;
  std::string value;
};

struct CommandLine {
  // The first of --help, --version and a usage error, in the order given.
  StandardOption option = StandardOption::kNone;
  // The option at fault for a usage error, as the user wrote it.
  std::string argument;
  // The program's own options given before that, in order.
  std::vector<GivenOption> own;

  // The last given of the program's own options of that name; nullptr if none.
  const GivenOption* Find(std::string_view name) const;
};

// Reads the options as the peers do: argv[0] excluded; -h or --help, -V or
// --version, and the program's own options; short ones may be clustered ("-hV");
// "--" ends the options and "-" is no option. Other arguments are ignored, as the
// programs take none; an option that is none of these is a usage error. Only the
// exact names count: no abbreviations.
CommandLine ReadCommandLine(int argc, const char* const* argv,
                            std::span<const OwnOption> own_options = {});

// Answers what the command line asks: the help text or the name and version on
// out (exit code 0, or 1 with a message on err when out cannot take it), or for
// a usage error a message and the usage line on err (exit code 2). nullopt when
// the program is to run.
std::optional<int> AnswerStandardOption(const CommandLine& line, const ProgramInfo& info,
                                        std::FILE* out, std::FILE* err);

// Reads and answers the standard options on standard output and error before
// anything else is touched; the exit code when the program is not to run.
std::optional<int> HandleStandardOptions(int argc, const char* const* argv,
                                         const ProgramInfo& info);

}  // namespace pelmorix
