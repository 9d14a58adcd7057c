#!/usr/bin/env bash
# Only the host adapters (host_* and curses_* files, and the arena and the
# emulated EMS, which map host memory) may include system headers; the programs
# and the plain logic reach the host through platform/ alone, and include no
# header in angle brackets but the C++ standard library's. Tests are free to use
# the host directly. One exception: the engine's image digest is libxxhash's, a
# plain function over memory that touches nothing of the host.
set -euo pipefail
cd "$(dirname "$0")/.."

# The C++ standard library's headers, the C ones in their <cname> form.
standard='algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv
cfloat charconv chrono cinttypes climits clocale cmath codecvt compare complex
concepts condition_variable coroutine csetjmp csignal cstdarg cstddef cstdint cstdio
cstdlib cstring ctime cuchar cwchar cwctype deque exception execution expected
filesystem format forward_list fstream functional future initializer_list iomanip
ios iosfwd iostream istream iterator latch limits list locale map memory
memory_resource mutex new numbers numeric optional ostream queue random ranges ratio
regex scoped_allocator semaphore set shared_mutex source_location span sstream stack
stdexcept stop_token streambuf string string_view syncstream system_error thread
tuple type_traits typeindex typeinfo unordered_map unordered_set utility valarray
variant vector version'
declare -A allowed
for h in $standard; do allowed[$h]=1; done

found=()
while IFS=: read -r file line header; do
  [ -n "${allowed[$header]+set}" ] || found+=("$file:$line: <$header>")
done < <(grep -rEn --include='*.cpp' --include='*.h' \
           '^[[:space:]]*#[[:space:]]*include[[:space:]]*<[^>]+>' platform screen shell notepad |
         grep -vE '^platform/[a-z]+/(host_|curses_)|^platform/memory/(arena|emulated_ems)\.' |
         grep -vE '^shell/engine/image_digest\.cpp:[0-9]+:.*<(xxhash|xxh_x86dispatch)\.h>' |
         sed -E 's/^([^:]+):([0-9]+):.*<([^>]+)>.*/\1:\2:\3/')
if [ ${#found[@]} -gt 0 ]; then
  echo "system headers outside the host adapters:" >&2
  printf '  %s\n' "${found[@]}" >&2
  exit 1
fi
echo "host includes: only in host adapters"
