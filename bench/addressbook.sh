#!/usr/bin/env bash
# The address list on two generated books of 32767 entries, on Xvfb with openbox: opening it
# from the bar, the letter filter, the book switch and a delete, each timed until the list is
# painted (median and slowest of RUNS), and the memory the open window adds to the idle bar.
#   bench/addressbook.sh [RUNS]    (build first: scripts/build.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/virtual-desktop.sh
bench="${BENCH:-$PWD/build/bench/bench_addressbook}"
work=$(mktemp -d)
cleanup() {
  stop_virtual_desktop
  rm -rf "$work"
}
trap cleanup EXIT
start_virtual_desktop
"$bench" "${1:-7}"
