// Any command line is read without a crash: the arguments are the input cut at
// NUL bytes. A usage error names an option as written, every own option given is
// one the program named, and the answer is an exit code of 0 or 2, or none.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/program/standard_options.h"

namespace {

constexpr pelmorix::OwnOption kOwn[] = {
    {.name = "-c", .takes_value = true},
    {.name = "-q"},
    {.name = "--log", .takes_value = true},
};
constexpr pelmorix::ProgramInfo kInfo{"demo", "1.0", "Usage: demo [-h] [-V]\n"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> arguments = {"demo"};
  std::string current;
  for (std::size_t k = 0; k < size; ++k) {
    if (data[k] == 0) {
      arguments.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[k]);
    }
  }
  arguments.push_back(current);
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);

  pelmorix::CommandLine line =
      pelmorix::ReadCommandLine(static_cast<int>(arguments.size()), argv.data(), kOwn);
  bool fault = line.option == pelmorix::StandardOption::kUnknown ||
               line.option == pelmorix::StandardOption::kMissingValue;
  if (fault != (!line.argument.empty() && line.argument[0] == '-')) std::abort();
  for (const pelmorix::GivenOption& given : line.own)
    if (given.name != "-c" && given.name != "-q" && given.name != "--log") std::abort();
  std::FILE* out = std::fopen("/dev/null", "w");
  std::FILE* err = std::fopen("/dev/null", "w");
  if (out == nullptr || err == nullptr) std::abort();
  std::optional<int> code = pelmorix::AnswerStandardOption(line, kInfo, out, err);
  std::fclose(out);
  std::fclose(err);
  if (code && *code != 0 && *code != 2) std::abort();
  if (code.has_value() != (line.option != pelmorix::StandardOption::kNone)) std::abort();
  return 0;
}
