#!/usr/bin/env bash
# Configures and builds Kestrel into build/; the program is build/kestrel.
#   scripts/build.sh [--clean] [--program]   --program builds the program alone, not the tests
set -euo pipefail
cd "$(dirname "$0")/.."
targets=()
for argument in "$@"; do
  case "$argument" in
    --clean) rm -rf build ;;
    --program) targets=(--target kestrel) ;;
    *) echo "usage: scripts/build.sh [--clean] [--program]" >&2; exit 2 ;;
  esac
done
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build "${targets[@]}"
