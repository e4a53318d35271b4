#!/usr/bin/env bash
# Configures and builds Kestrel into build/; the program is build/kestrel.
#   scripts/build.sh [--clean] [--program]   --program builds the program alone, not the tests
set -euo pipefail
cd "$(dirname "$0")/.."
targets=()
testing=ON
for argument in "$@"; do
  case "$argument" in
    --clean) rm -rf build ;;
    --program) targets=(--target kestrel) testing=OFF ;;
    *) echo "usage: scripts/build.sh [--clean] [--program]" >&2; exit 2 ;;
  esac
done
# The program alone needs none of the tests' packages (scripts/deps.sh start); a folder that
# already builds the tests keeps them.
if [ "$testing" = OFF ] && grep -qs '^BUILD_TESTING:BOOL=ON$' build/CMakeCache.txt; then
  testing=ON
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=$testing >/dev/null
cmake --build build "${targets[@]}"
