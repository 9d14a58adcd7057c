/*
 * Turns a help or version request on the command line into printed text and an exit code: the scan
 * picks the option, and the answer counts as given only once the stream has been flushed.
 */
#include "platform/program/standard_options.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace pelmorix {

StandardOption FindStandardOption(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (argument == "--") break;
    if (argument == "--help" || argument == "-h") return StandardOption::kHelp;
    if (argument == "--version") return StandardOption::kVersion;
  }
  return StandardOption::kNone;
}

int AnswerStandardOption(StandardOption option, const ProgramInfo& info, std::FILE* out,
                         std::FILE* err) {
  std::string text = option == StandardOption::kHelp
                         ? std::string(info.help)
                         : std::string(info.name) + " " + std::string(info.version) + "\n";
  // Cleared so that an error left by an earlier call is not reported as the reason for this one.
  errno = 0;
  bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  // Buffered output may fail only when flushed, as on a full disk; the flush comes first in the
  // condition so that it runs even after a short write.
  written = std::fflush(out) == 0 && written && !std::ferror(out);
  if (written) return 0;
  int error = errno;
  // The name is a string_view, which need not end in a NUL, so its length is passed as the
  // precision.
  std::fprintf(err, "%.*s: write error%s%s\n", static_cast<int>(info.name.size()), info.name.data(),
               error ? ": " : "", error ? std::strerror(error) : "");
  return 1;
}

std::optional<int> HandleStandardOptions(int argc, const char* const* argv,
                                         const ProgramInfo& info) {
  StandardOption option = FindStandardOption(argc, argv);
  if (option == StandardOption::kNone) return std::nullopt;
  return AnswerStandardOption(option, info, stdout, stderr);
}

}  // namespace pelmorix
