#!/usr/bin/env bash
# Every include of the project's own headers goes down the layers: the order of
# the layers is read from the top CMakeLists.txt (PELMORIX_LAYERS) and that of
# platform's areas from platform/CMakeLists.txt (PELMORIX_PLATFORM_AREAS). A file
# may include its own folder and the folders before it; peers (joined by a comma)
# and later folders are refused, and so is platform/doubles/ outside the tests.
set -euo pipefail
cd "$(dirname "$0")/.."

read_list() {  # read_list FILE NAME: the words of set(NAME ...) in FILE
  sed -nE "s/^[[:space:]]*set\\($2[[:space:]]+([^)]*)\\).*/\\1/p" "$1"
}

# rank[folder] is the folder's level; folders of one level are peers.
declare -A rank
level=0
for entry in $(read_list CMakeLists.txt PELMORIX_LAYERS); do
  if [ "$entry" = platform ]; then
    for area in $(read_list platform/CMakeLists.txt PELMORIX_PLATFORM_AREAS); do
      rank[platform/$area]=$level
      level=$((level + 1))
    done
  else
    for peer in ${entry//,/ }; do rank[$peer]=$level; done
    level=$((level + 1))
  fi
done
if [ ${#rank[@]} -eq 0 ]; then
  echo "check-layers: no layer order found in the CMakeLists files" >&2
  exit 1
fi

failures=()
while IFS= read -r file; do
  from=$(dirname "$file")
  [ -n "${rank[$from]+set}" ] || { failures+=("$file: folder $from is in no layer"); continue; }
  while IFS= read -r header; do
    to=$(dirname "$header")
    [ "$to" = "$from" ] && continue
    if [ -z "${rank[$to]+set}" ]; then
      failures+=("$file: includes $header, a folder in no layer")
    elif [ "$to" = platform/doubles ] || [ "${rank[$to]}" -ge "${rank[$from]}" ]; then
      failures+=("$file: includes $header, which is not below $from")
    fi
  done < <(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/p' "$file")
done < <(find platform screen shell notepad -name '*.h' -o -name '*.cpp' | sort)

if [ ${#failures[@]} -gt 0 ]; then
  echo "includes against the layer order:" >&2
  printf '  %s\n' "${failures[@]}" >&2
  exit 1
fi
echo "layers: every include goes down"
