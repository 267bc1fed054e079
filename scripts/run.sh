#!/usr/bin/env bash
# Sets everything up and starts the browser; any arguments go to the browser (an address,
# "--profile DIR"). Without a display it runs under a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x800x24" build/bin/Skerrow1 "$@"
fi
exec build/bin/Skerrow1 "$@"
