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
  local target=$1 seeds=$2 maxlen=$3
  mkdir -p "build-fuzz/corpus-$target"
  cp -n "$seeds"/* "build-fuzz/corpus-$target/" 2>/dev/null || true
  "build-fuzz/bin/$target" -max_total_time="$seconds" -max_len="$maxlen" -rss_limit_mb=2048 \
    "build-fuzz/corpus-$target"
}
run service_reply_fuzz tests/fuzz/corpus 65536
# Long inputs: depth and size are what hurt a bookmark parser.
run bookmark_import_fuzz tests/fuzz/bookmark_corpus 1048576
