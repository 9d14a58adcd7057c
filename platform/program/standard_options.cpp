/*
 * Turns an argument list into one decision: run, or print something and exit with a code.
 * ReadCommandLine walks the arguments until the first help, version or faulty option and collects
 * the program's own options met before it, without printing. AnswerStandardOption then writes the
 * answer and picks the exit code. HandleStandardOptions chains the two with no own options, so
 * there an option other than help or version is a usage error.
 */
#include "platform/program/standard_options.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace pelmorix {

namespace {

const OwnOption* FindOwn(std::span<const OwnOption> own_options, std::string_view name) {
  auto found = std::find_if(own_options.begin(), own_options.end(),
                            [name](const OwnOption& option) { return option.name == name; });
  return found == own_options.end() ? nullptr : &*found;
}

// Writes all of text on stream; false when it could not.
bool WriteAll(std::string_view text, std::FILE* stream) {
  // Buffered text may fail only when flushed, so a full fwrite count alone proves nothing; the
  // flush runs even after a short write.
  bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
  return std::fflush(stream) == 0 && written && !std::ferror(stream);
}

}  // namespace

const GivenOption* CommandLine::Find(std::string_view name) const {
  // Searched from the back so that a repeated option's last value wins: "-c 1 -c 2" finds "2". The
  // pointer holds only while own is unchanged.
  for (auto given = own.rbegin(); given != own.rend(); ++given)
    if (given->name == name) return &*given;
  return nullptr;
}

CommandLine ReadCommandLine(int argc, const char* const* argv,
                            std::span<const OwnOption> own_options) {
  CommandLine line;
  auto fault = [&line](StandardOption option, std::string argument) {
    line.option = option;
    line.argument = std::move(argument);
  };
  for (int i = 1; i < argc && line.option == StandardOption::kNone; ++i) {
    std::string_view argument = argv[i];
    if (argument == "--") break;
    // The size test comes first: it skips "" and "-" and makes argument[1] below valid.
    if (argument.size() < 2 || argument[0] != '-') continue;
    if (argument[1] == '-') {
      // Cut at the first '=': "--name=a=b" gives "--name" and "a=b". "--name=" still counts as
      // having a value, an empty one.
      std::string_view name = argument.substr(0, argument.find('='));
      bool has_value = name.size() < argument.size();
      const OwnOption* own = FindOwn(own_options, name);
      if (!has_value && argument == "--help") {
        line.option = StandardOption::kHelp;
      } else if (!has_value && argument == "--version") {
        // "--help=x" matches neither test above and is unknown unless the program lists --help as
        // its own.
        line.option = StandardOption::kVersion;
      } else if (own == nullptr || (has_value && !own->takes_value)) {
        fault(StandardOption::kUnknown, std::string(argument));
      } else if (has_value) {
        line.own.push_back({std::string(name), std::string(argument.substr(name.size() + 1))});
      } else if (!own->takes_value) {
        line.own.push_back({std::string(name), ""});
      } else if (i + 1 < argc) {
        // The next argument is consumed whatever it looks like, even "--" or "-h".
        line.own.push_back({std::string(name), argv[++i]});
      } else {
        fault(StandardOption::kMissingValue, std::string(name));
      }
      continue;
    }
    // A cluster of short options: each letter in turn, up to one that takes a
    // value, which is the rest of the cluster or else the next argument.
    for (std::size_t k = 1; k < argument.size() && line.option == StandardOption::kNone; ++k) {
      std::string name = {'-', argument[k]};
      const OwnOption* own = FindOwn(own_options, name);
      if (argument[k] == 'h') {
        line.option = StandardOption::kHelp;
      } else if (argument[k] == 'V') {
        line.option = StandardOption::kVersion;
      } else if (own == nullptr) {
        fault(StandardOption::kUnknown, name);
      } else if (!own->takes_value) {
        line.own.push_back({name, ""});
      } else {
        // With -a plain and -o taking a value, "-aofile" records -a, then -o with "file"; the
        // break keeps "file" from being read as options.
        if (k + 1 < argument.size())
          line.own.push_back({name, std::string(argument.substr(k + 1))});
        else if (i + 1 < argc)
          line.own.push_back({name, argv[++i]});
        else
          fault(StandardOption::kMissingValue, name);
        break;
      }
    }
  }
  return line;
}

std::optional<int> AnswerStandardOption(const CommandLine& line, const ProgramInfo& info,
                                        std::FILE* out, std::FILE* err) {
  std::string name(info.name);
  // With no line end in help, npos + 1 wraps to 0 and the usage is empty.
  std::string_view usage = info.help.substr(0, info.help.find('\n') + 1);
  switch (line.option) {
    case StandardOption::kNone:
      return std::nullopt;
    case StandardOption::kUnknown:
    case StandardOption::kMissingValue: {
      std::string fault = line.option == StandardOption::kUnknown
                              ? "unknown option \"" + line.argument + "\""
                              : "option \"" + line.argument + "\" needs a value";
      WriteAll(name + ": " + fault + "\n" + std::string(usage), err);
      return 2;
    }
    case StandardOption::kHelp:
    case StandardOption::kVersion:
      break;
  }
  std::string text = line.option == StandardOption::kHelp
                         ? std::string(info.help)
                         : name + " " + std::string(info.version) + "\n";
  // Cleared so that an older error is not reported as the reason; if it stays 0, the message gives
  // none.
  errno = 0;
  if (WriteAll(text, out)) return 0;
  int error = errno;
  std::fprintf(err, "%s: write error%s%s\n", name.c_str(), error ? ": " : "",
               error ? std::strerror(error) : "");
  return 1;
}

std::optional<int> HandleStandardOptions(int argc, const char* const* argv,
                                         const ProgramInfo& info) {
  return AnswerStandardOption(ReadCommandLine(argc, argv), info, stdout, stderr);
}

}  // namespace pelmorix
