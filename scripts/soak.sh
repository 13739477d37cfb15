#!/usr/bin/env bash
# Soaks. Live: a loopback KISS server sends beacons (100,000 by default) as fast as it can,
# first to the window with "TCP client" ticked, then to vornak-decode --connect. Sharing:
# 10,000 beacons go to a SiDS server that misbehaves while the queue's disk fills twice
# (needs root: the disk is a tmpfs in a private mount namespace). Archive: 1,000,000 beacons
# go to a team archive that is stopped, cut off and refusing in turn while the station's
# disk fills once (needs root too: network and mount namespaces).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --tests
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORNAK_BUILD_TESTS=OFF -DVORNAK_BUILD_BENCH=ON >/dev/null
cmake --build build/bench --target live_soak follow_soak share_soak archive_soak
build/bench/bench/live_soak "${1:-100000}"
build/bench/bench/follow_soak "${1:-100000}"
build/bench/bench/share_soak
build/bench/bench/archive_soak
