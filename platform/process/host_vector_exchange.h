#pragma once

#include "platform/process/vector_exchange.h"
#include "platform/program/host_signals.h"
#include "platform/video/console_host.h"
#include "platform/video/text_screen.h"

namespace pelmorix {

// The vectors on the host are the terminal mode and the signal dispositions:
// handing them back gives the child the terminal in its start-up mode (line mode,
// echo, main screen) and makes the program deaf to terminal-generated SIGINT and
// SIGQUIT, with every end request (SIGTERM, SIGHUP and the others of HostSignals'
// kEndRequests) only recorded on the Runtime (the program ends through its exit
// handlers once the child has ended); taking them over again reinstalls the
// program's own.
class HostVectorExchange : public VectorExchange {
 public:
  HostVectorExchange(TextScreen& screen, ConsoleHost& console, HostSignals& signals)
      : screen_(screen), console_(console), signals_(signals) {}

  void ExchangeVectors() override;
  // True between the call before a run and the call after it.
  bool HandedBack() const { return handed_back_; }

 private:
  TextScreen& screen_;
  ConsoleHost& console_;
  HostSignals& signals_;
  bool handed_back_ = false;
};

}  // namespace pelmorix
