#pragma once

#include <functional>

#include "platform/dos/clock.h"
#include "platform/dos/name_encoding.h"
#include "platform/program/host_signals.h"
#include "platform/program/runtime.h"
#include "platform/video/console_host.h"
#include "platform/video/text_screen.h"
#include "platform/video/video_page.h"

namespace pelmorix {

// What a program's main body gets from the host: the run-time support, the video
// page with its text-screen layer on the real terminal, the clock, the signals, and
// how DOS names are spelled on the host in the locale the program runs in.
struct ProgramServices {
  Runtime& runtime;
  VideoPage& page;
  ConsoleHost& console;
  TextScreen& screen;
  Clock& clock;
  HostSignals& signals;
  const NameEncoding& names;
};

// Runs a full-screen program on the real terminal: refuses with a one-line message
// when standard input or output is not a terminal, takes the terminal over, runs the
// body, and on every way out (return, ProgramEnded, Terminate, a signal) gives the
// terminal back as it was found and repeats on the main screen what the program
// wrote on its way out. Returns the exit code. A body that returns normally ends
// with exit code 0 through the exit handlers.
int RunHostProgram(const char* program_name, const std::function<void(ProgramServices&)>& body);

}  // namespace pelmorix
