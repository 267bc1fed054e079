#!/bin/sh
# Fails when a core source (anything outside ui/ folders, the shell, the engine bindings and
# the programs' entry points) includes a Qt header.
root=${1:-.}
hits=$(find "$root/common" "$root/PcApp" "$root/setup" -type f \( -name '*.h' -o -name '*.cpp' \) \
         -not -path '*/ui/*' -not -path '*/PcApp/shell/*' -not -path '*/PcApp/engines/*' -not -name '*_main.cpp' -print0 |
       xargs -0 grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](Q[A-Za-z]+|Qt[A-Za-z]*/)' 2>/dev/null)
if [ -n "$hits" ]; then
  echo "Qt headers in core sources:"
  echo "$hits"
  exit 1
fi
echo "core sources are free of Qt"
