#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer,
# runs every test, then every fuzz target over a fixed number of inputs from the committed
# seeds, so that two runs of one commit try the same inputs.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --tests
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVORNAK_SANITIZE=ON -DVORNAK_WERROR=ON >/dev/null
cmake --build build/asan

# The tests carry their own settings (CTest's ENVIRONMENT): offscreen windows, sanitizer
# and leak-suppression options.
(cd build/asan && ctest --output-on-failure --timeout 300 -j2)

scripts/fuzz.sh --gate
