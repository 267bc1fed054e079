#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UBSan) in the folder given
# and runs each for the given number of seconds: the reply parsers seeded with the hostile
# service answers and the corpus kept here, the bookmark import with other browsers' files and
# deep or garbage ones. Exits non-zero when a target finds a crash (its input is left in the
# folder as crash-*).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mkdir -p "$1" && cd "$1" && pwd)
seconds=$2
if [ ! -f "$out/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$out" -G Ninja -DSKR_FUZZ=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$out" --target service_reply_fuzz bookmark_import_fuzz hostile_seeds
mkdir -p "$out/corpus-service_reply_fuzz"
"$out/bin/hostile_seeds" "$out/corpus-service_reply_fuzz"
run() {
  local target=$1 maxlen=$2
  shift 2
  mkdir -p "$out/corpus-$target"
  for seeds in "$@"; do cp -n "$seeds"/* "$out/corpus-$target/" 2>/dev/null || true; done
  (cd "$out" && "bin/$target" -max_total_time="$seconds" -max_len="$maxlen" -rss_limit_mb=2048 \
    -print_final_stats=1 "corpus-$target")
}
# A value nested 100,000 deep is 200 KB; shorter seeds would lose what makes them hostile.
run service_reply_fuzz 262144 "$root/tests/fuzz/corpus"
# Long inputs: depth and size are what hurt a bookmark parser.
run bookmark_import_fuzz 1048576 "$root/tests/fuzz/bookmark_corpus" "$root/tests/store/fixtures"
