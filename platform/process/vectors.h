#pragma once

#include "platform/terminal/console_host.h"
#include "platform/program/host_signals.h"

namespace pelmorix {

// What a PC program does by swapping the interrupt vectors it took over at
// start-up with the values found then. On the host those are the terminal mode and
// the signal dispositions: handing them back gives the child the terminal in its
// start-up mode (line mode, echo, main screen) and makes the program deaf to
// terminal-generated SIGINT and SIGQUIT, with SIGTERM and SIGHUP only recorded on
// the Runtime (the program ends through its exit handlers once the child has
// ended); taking them over again reinstalls the program's own.
class VectorExchange {
 public:
  VectorExchange(ConsoleHost& console, HostSignals& signals)
      : console_(console), signals_(signals) {}

  // Called once before and once after each run, each call swapping the two sets.
  void Exchange();
  // True between the call before a run and the call after it.
  bool HandedBack() const { return handed_back_; }

 private:
  ConsoleHost& console_;
  HostSignals& signals_;
  bool handed_back_ = false;
};

}  // namespace pelmorix
