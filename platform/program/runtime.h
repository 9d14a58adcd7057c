#pragma once

// Area program: what every program has from start to end.
// Interface: runtime.h (this file: exit chain, exit code, run-time errors),
// standard_options.h (--help and --version), dos_error.h (DOS's error codes,
// which run-time errors carry).
// Host adapters: host_signals.h (the signal dispositions).
// Doubles: none; tests use the real Runtime.

#include <csignal>
#include <functional>
#include <string>
#include <string_view>

#include "platform/program/dos_error.h"

namespace pelmorix {

// Thrown once the program has ended (exit handlers already run, where they run at
// all); main catches it, gives the terminal back and returns the code.
struct ProgramEnded {
  int exit_code = 0;
};

// The run-time support of a program: the exit-handler chain, the exit code, the
// pending I/O error, run-time stops, and the events (Ctrl-Break, termination
// signals) that the host raises and the text-screen layer notices.
class Runtime {
 public:
  using ExitProcedure = std::function<void()>;
  // Writes one line on the program's screen at the cursor; set by the text-screen layer.
  using LineWriter = std::function<void(std::string_view)>;

  // The exit handler in force. A program installs its own by remembering this one
  // and putting its own in place; its own makes the remembered one current again
  // when it runs, so that handlers installed earlier run after it.
  const ExitProcedure& ExitProc() const { return exit_proc_; }
  void SetExitProc(ExitProcedure proc) { exit_proc_ = std::move(proc); }

  int ExitCode() const { return exit_code_; }
  // True while the program is ending through a run-time stop.
  bool EndedByRunError() const { return run_error_; }
  // True from the moment the program starts ending.
  bool Ending() const { return ending_; }

  // Ends the program with an exit code through its exit handlers.
  [[noreturn]] void Halt(int exit_code);
  // Run-time stop: the exit handlers run, then the line "Runtime error <code> at
  // <where>" is written, and the code becomes the exit code.
  [[noreturn]] void RunError(DosError code, std::string_view where);
  // Ends the program at once with no exit handler (DOS function 4Ch from code that
  // can no longer rely on the program's own state). `why` is told once the
  // terminal is given back (on standard error on the host), and to the witness.
  [[noreturn]] void Terminate(int exit_code, std::string_view why = {});
  // Told of every Terminate before the program ends, for a log. It runs with the
  // program's state possibly lost: it must reach only what lives outside it.
  using TerminateWitness = std::function<void(int exit_code, std::string_view why)>;
  void WatchTerminate(TerminateWitness witness) { terminate_witness_ = std::move(witness); }
  // The `why` of the Terminate that ended the program; empty when none was given.
  const std::string& TerminateReason() const { return terminate_reason_; }
  // The host replaces the default (throwing ProgramEnded) so that Terminate gives
  // the terminal back and leaves the process without unwinding.
  void SetTerminateHook(std::function<void(int)> hook) { terminate_hook_ = std::move(hook); }

  // The pending I/O error: set by an operation whose failure the caller handles,
  // taken (and so cleared) by asking.
  void SetPendingError(DosError e) {
    if (pending_ == DosError::kNone) pending_ = e;
  }
  bool ErrorPending() const { return pending_ != DosError::kNone; }
  DosError PendingError() const { return pending_; }
  DosError TakePendingError() {
    DosError e = pending_;
    pending_ = DosError::kNone;
    return e;
  }

  // Raised by the host (from a signal handler too: plain flags only).
  void RaiseBreak() { break_raised_ = 1; }
  void RaiseTermination(int signal_number) { termination_signal_ = signal_number; }
  bool EventPending() const { return break_raised_ != 0 || termination_signal_ != 0; }
  bool TerminationPending() const { return termination_signal_ != 0; }
  bool TakeBreak() {
    bool raised = break_raised_ != 0;
    break_raised_ = 0;
    return raised;
  }
  int TakeTermination() {
    int s = termination_signal_;
    termination_signal_ = 0;
    return s;
  }

  void SetLineWriter(LineWriter writer) { line_writer_ = std::move(writer); }

  // What the program wrote on its way out (and what it chose to keep before, such as
  // a refusal): the host repeats it on the terminal's main screen after giving the
  // terminal back, since the alternate screen the program drew on goes away.
  void KeepOnExit(bool keep) { keep_on_exit_ = keep; }
  bool KeepingOnExit() const { return keep_on_exit_ || ending_; }
  void AppendFarewell(std::string_view cp437) { farewell_ += cp437; }
  const std::string& Farewell() const { return farewell_; }

 private:
  [[noreturn]] void Finish(int exit_code, bool run_handlers);

  ExitProcedure exit_proc_;
  LineWriter line_writer_;
  std::function<void(int)> terminate_hook_;
  TerminateWitness terminate_witness_;
  std::string terminate_reason_;
  int exit_code_ = 0;
  bool run_error_ = false;
  bool ending_ = false;
  bool keep_on_exit_ = false;
  DosError pending_ = DosError::kNone;
  volatile std::sig_atomic_t break_raised_ = 0;
  volatile std::sig_atomic_t termination_signal_ = 0;
  std::string farewell_;
};

}  // namespace pelmorix
