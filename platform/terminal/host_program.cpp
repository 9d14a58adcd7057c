#include "platform/terminal/host_program.h"

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "platform/dos/host_clock.h"
#include "platform/terminal/curses_console.h"
#include "platform/terminal/host_locale_names.h"

namespace pelmorix {

int RunHostProgram(const char* program_name, const std::function<void(ProgramServices&)>& body) {
  // A full-screen program needs a terminal to read keys from and draw on; anything
  // else (a pipe, a file) is refused before anything is touched.
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fprintf(stderr, "%s: standard input and output must be a terminal\n", program_name);
    return 2;
  }
  std::setlocale(LC_ALL, "");
  const NameEncoding names = HostLocaleNames();

  Runtime runtime;
  VideoPage page;
  HostSignals signals;
  // The program's own dispositions go in before curses starts, so that curses
  // installs none of its own for the same signals.
  signals.Install(runtime);
  CursesConsole console(runtime, signals, program_name);
  std::string error;
  if (!console.Start(error)) {
    signals.Uninstall();
    std::fprintf(stderr, "%s: %s\n", program_name, error.c_str());
    return 2;
  }
  TextScreen screen(page, console, runtime);
  HostClock clock;
  ProgramServices services{.runtime = runtime,
                           .page = page,
                           .console = console,
                           .screen = screen,
                           .clock = clock,
                           .signals = signals,
                           .names = names};

  runtime.SetTerminateHook([&](int exit_code) {
    console.Shutdown();
    signals.Uninstall();
    // Through the console, which gives up on a stuck terminal.
    console.WriteAfterShutdown(runtime.Farewell());
    // Why, on standard error: the page the program drew has gone with the
    // alternate screen, and nothing else would say it.
    if (!runtime.TerminateReason().empty()) {
      std::string told = std::string(program_name) + ": " + runtime.TerminateReason() +
                         " (exit code " + std::to_string(exit_code) + ")\n";
      [[maybe_unused]] ssize_t written = write(STDERR_FILENO, told.data(), told.size());
    }
    _exit(exit_code);
  });

  int exit_code = 0;
  try {
    body(services);
    runtime.Halt(0);
  } catch (const ProgramEnded& ended) {
    exit_code = ended.exit_code;
  } catch (...) {
    // Not a way a program ends, but the terminal is still given back first.
    console.Shutdown();
    signals.Uninstall();
    throw;
  }
  console.Shutdown();
  signals.Uninstall();
  console.WriteAfterShutdown(runtime.Farewell());
  return exit_code;
}

}  // namespace pelmorix
