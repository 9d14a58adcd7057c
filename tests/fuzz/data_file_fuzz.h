#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace pelmorix {

// The data-file fuzz targets read their input as a real file in a scratch
// directory of their own, made current once and removed at the end of the run.
inline void EnterScratchDirectory() {
  static const std::filesystem::path kDir = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "pelmorix-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return std::filesystem::path(pattern);
  }();
  std::filesystem::current_path(kDir);
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(kDir, ignored);
  });
}

// Puts the bytes in the current directory under the name.
inline void WriteInput(std::string_view name, const uint8_t* data, size_t size) {
  std::ofstream out{std::string(name), std::ios::binary | std::ios::trunc};
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) std::abort();
}

}  // namespace pelmorix
