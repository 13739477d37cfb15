#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them. Among them, decoder_bench times
# vornak-decode with and without limits on every field in alternating pairs and prints the
# ratio; limits_bench times the limit check of a single record.
set -euo pipefail
cd "$(dirname "$0")/.."

# The team archive's benchmark starts a PostgreSQL server of its own, as the tests do.
scripts/install-deps.sh --tests
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORNAK_BUILD_TESTS=OFF -DVORNAK_BUILD_BENCH=ON >/dev/null
cmake --build build/bench
export QT_QPA_PLATFORM=offscreen
for b in build/bench/bench/*_bench; do
  "$b" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true "$@"
done
