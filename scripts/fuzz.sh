#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UBSan) in ./build-fuzz and
# runs each target (the service replies, the bookmark import) for the given number of seconds
# (default 120).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >/dev/null
seconds=${1:-120}
if [ ! -f build-fuzz/build.ninja ]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DSKR_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build build-fuzz --target service_reply_fuzz bookmark_import_fuzz
run() {
  local target=$1 maxlen=$2
  shift 2
  mkdir -p "build-fuzz/corpus-$target"
  for seeds in "$@"; do cp -n "$seeds"/* "build-fuzz/corpus-$target/" 2>/dev/null || true; done
  "build-fuzz/bin/$target" -max_total_time="$seconds" -max_len="$maxlen" -rss_limit_mb=2048 \
    "build-fuzz/corpus-$target"
}
run service_reply_fuzz 65536 tests/fuzz/corpus
# Long inputs: depth and size are what hurt a bookmark parser. Other browsers' files seed it.
run bookmark_import_fuzz 1048576 tests/fuzz/bookmark_corpus tests/store/fixtures
