#include "shell/engine/image_digest.h"

#include <bit>
#include <cstring>

namespace pelmorix {
namespace {

// Eight lanes of multiply-rotate mixing over 64-byte stripes, then the tail; the
// constants are large odd primes that spread every input bit over the word. The
// lanes are independent, so that the multiplications overlap.
constexpr int kLanes = 8;
constexpr std::size_t kStripe = 8 * kLanes;
constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ULL;
constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr uint64_t kPrime3 = 0x165667B19E3779F9ULL;
constexpr uint64_t kPrime4 = 0x85EBCA77C2B2AE63ULL;
constexpr uint64_t kPrime5 = 0x27D4EB2F165667C5ULL;

uint64_t Load64(const std::byte* at) {
  uint64_t value = 0;
  std::memcpy(&value, at, sizeof value);
  return value;
}

uint32_t Load32(const std::byte* at) {
  uint32_t value = 0;
  std::memcpy(&value, at, sizeof value);
  return value;
}

uint64_t Round(uint64_t lane, uint64_t input) {
  lane += input * kPrime2;
  return std::rotl(lane, 31) * kPrime1;
}

uint64_t Merge(uint64_t digest, uint64_t lane) {
  digest ^= Round(0, lane);
  return digest * kPrime1 + kPrime4;
}

}  // namespace

uint64_t ImageDigest(std::span<const std::byte> image) {
  const std::byte* at = image.data();
  const std::byte* end = at + image.size();
  uint64_t digest = 0;
  if (image.size() >= kStripe) {
    uint64_t lanes[kLanes];
    for (int k = 0; k < kLanes; ++k) lanes[k] = kPrime1 * static_cast<uint64_t>(k + 1) + kPrime2;
    for (; end - at >= static_cast<std::ptrdiff_t>(kStripe); at += kStripe) {
      for (int k = 0; k < kLanes; ++k) lanes[k] = Round(lanes[k], Load64(at + 8 * k));
    }
    for (int k = 0; k < kLanes; ++k) digest += std::rotl(lanes[k], 1 + 7 * k);
    for (uint64_t lane : lanes) digest = Merge(digest, lane);
  } else {
    digest = kPrime5;
  }
  digest += static_cast<uint64_t>(image.size());
  for (; end - at >= 8; at += 8)
    digest = std::rotl(digest ^ Round(0, Load64(at)), 27) * kPrime1 + kPrime4;
  if (end - at >= 4) {
    digest = std::rotl(digest ^ (Load32(at) * kPrime1), 23) * kPrime2 + kPrime3;
    at += 4;
  }
  for (; at < end; ++at) {
    digest = std::rotl(digest ^ (static_cast<uint64_t>(*at) * kPrime5), 11) * kPrime1;
  }
  digest ^= digest >> 33;
  digest *= kPrime2;
  digest ^= digest >> 29;
  digest *= kPrime3;
  return digest ^ (digest >> 32);
}

}  // namespace pelmorix
