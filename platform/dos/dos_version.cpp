/*
 * Reads up to two numbers from the front of a release string, using up the text as it goes, so
 * major must be read before minor.
 */
#include "platform/dos/dos_version.h"

#include <charconv>
#include <system_error>

namespace pelmorix {

DosVersion VersionFromRelease(std::string_view release) {
  auto number = [&release]() -> uint8_t {
    unsigned value = 0;
    auto [end, error] = std::from_chars(release.data(), release.data() + release.size(), value);
    // On overflow from_chars leaves value at 0 but still passes all the digits.
    if (error == std::errc::result_out_of_range) value = 255;
    std::size_t used = static_cast<std::size_t>(end - release.data());
    release.remove_prefix(used);
    return static_cast<uint8_t>(value > 255 ? 255 : value);
  };
  DosVersion version;
  version.major = number();
  if (!release.empty() && release.front() == '.') {
    release.remove_prefix(1);
    version.minor = number();
  }
  return version;
}

}  // namespace pelmorix
