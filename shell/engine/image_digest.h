#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace pelmorix {

// A 64-bit digest of the shell's image, taken as it goes out to the swap file and
// again when it has come back: any change of size or content shows as a
// different value. It guards against a file that another process or a failing
// disk changed while the child ran, not against an adversary who can choose the
// bytes (who could write the image's own memory just as well). It runs at close
// to memory speed, so that checking costs little beside the file I/O.
uint64_t ImageDigest(std::span<const std::byte> image);

}  // namespace pelmorix
