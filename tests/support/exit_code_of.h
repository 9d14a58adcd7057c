#pragma once

#include <utility>

#include "platform/program/runtime.h"

namespace pelmorix {

// What ExitCodeOf gives when the steps return without ending the program.
constexpr int kWentOn = -1;

// Runs the steps and gives the exit code with which they ended the program (a
// halt, a run-time stop, a break), or kWentOn when they returned.
template <typename Steps>
int ExitCodeOf(Steps&& steps) {
  try {
    std::forward<Steps>(steps)();
  } catch (const ProgramEnded& ended) {
    return ended.exit_code;
  }
  return kWentOn;
}

}  // namespace pelmorix
