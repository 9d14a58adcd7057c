#include "platform/program/runtime.h"

#include <string>

namespace pelmorix {

void Runtime::Finish(int exit_code, bool run_handlers) {
  exit_code_ = exit_code;
  ending_ = true;
  if (run_handlers) {
    // Each handler reinstalls the one before it; a handler that ends the program
    // again (a stop inside a handler) continues this same chain.
    while (exit_proc_) {
      ExitProcedure proc = std::move(exit_proc_);
      exit_proc_ = nullptr;
      proc();
    }
  }
  throw ProgramEnded{exit_code_};
}

void Runtime::Halt(int exit_code) {
  Finish(exit_code, true);
}

void Runtime::RunError(DosError code, std::string_view where) {
  if (ending_ && run_error_) throw ProgramEnded{exit_code_};
  run_error_ = true;
  pending_ = DosError::kNone;
  exit_code_ = Code(code);
  ending_ = true;
  try {
    Finish(Code(code), true);
  } catch (const ProgramEnded&) {
  }
  std::string line = "Runtime error " + std::to_string(Code(code));
  if (!where.empty()) {
    line += " at ";
    line += where;
  }
  if (line_writer_) line_writer_(line);
  throw ProgramEnded{exit_code_};
}

void Runtime::Terminate(int exit_code, std::string_view why) {
  exit_code_ = exit_code;
  ending_ = true;
  terminate_reason_ = why;
  if (terminate_witness_) terminate_witness_(exit_code, why);
  if (terminate_hook_) terminate_hook_(exit_code);
  throw ProgramEnded{exit_code};
}

}  // namespace pelmorix
