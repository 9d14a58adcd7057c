#pragma once

#include <filesystem>

namespace pelmorix {

// Descriptors open in this process now, to show that an operation left none
// behind.
inline int OpenDescriptorCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

}  // namespace pelmorix
