#include "shell/engine/image_digest.h"

// libxxhash's XXH3. Debian builds the library with its x86 dispatcher: the
// _dispatch entry points pick the widest vector unit the processor has (AVX-512,
// AVX2, else SSE2) once, at the first call, where the plain XXH3_64bits of the
// library is built for the baseline (SSE2) alone. The library's static archive
// lacks the dispatcher, so the programs link the shared one.
#if defined(__x86_64__)
#include <xxh_x86dispatch.h>
#else
#include <xxhash.h>
#endif

namespace pelmorix {

uint64_t ImageDigest(std::span<const std::byte> image) {
  // The header's own macro has replaced XXH3_64bits with the dispatching entry
  // point on x86-64.
  return XXH3_64bits(image.data(), image.size());
}

}  // namespace pelmorix
