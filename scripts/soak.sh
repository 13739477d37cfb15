#!/usr/bin/env bash
# Live soaks: a loopback KISS server sends beacons (100,000 by default) as fast as it can,
# first to the window with "TCP client" ticked, then to vornak-decode --connect.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORNAK_BUILD_TESTS=OFF -DVORNAK_BUILD_BENCH=ON >/dev/null
cmake --build build/bench --target live_soak follow_soak
build/bench/bench/live_soak "${1:-100000}"
build/bench/bench/follow_soak "${1:-100000}"
