#!/usr/bin/env bash
# Builds the fuzz targets with clang in ./build-fuzz and runs each target (the service replies,
# the bookmark import) for the given number of seconds (default 120). The test suite runs them
# for a short time too.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >/dev/null
exec bash tests/fuzz/run.sh build-fuzz "${1:-120}"
