#pragma once

#include <cstdint>
#include <string_view>

namespace pelmorix {

// DOS function 30h: the version as two bytes.
struct DosVersion {
  uint8_t major = 0;
  uint8_t minor = 0;
  bool operator==(const DosVersion&) const = default;
};

// The major and minor numbers at the start of a kernel release ("6.1.0-18-amd64"
// gives 6.1); a missing or unreadable number is 0, a number above 255 is 255.
DosVersion VersionFromRelease(std::string_view release);
// The host kernel's release numbers (uname).
DosVersion HostDosVersion();

}  // namespace pelmorix
