#!/usr/bin/env bash
# Decodes a 200 MB KISS log (or the size in MB given) with a release build of
# vornak-decode and reports its peak resident memory; fails when it grows by 24 MB or more
# over an empty log's, whatever the log's size. The test run does the same with a 16 MB log.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build/big-file -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORNAK_BUILD_TESTS=ON >/dev/null
cmake --build build/big-file --target cli_tests vornak-decode
VORNAK_LARGE_LOG_MB="${1:-200}" build/big-file/tests/cli_tests --gtest_filter='LargeKissLog.*'
