#!/usr/bin/env bash
# Installs what is missing, builds a release build and starts the decoder.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORNAK_BUILD_TESTS=OFF >/dev/null
cmake --build build/release

decoder=build/release/cli/vornak-decode
echo "Decoding a sample beacon with $decoder:"
"$decoder" --hex 86A24040404060AC9EA49C82966303F0000000000000000000000000002A5B3C1000000264800C09968C2DAAA33FA0A17EFF4581000000000000
