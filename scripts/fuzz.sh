#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer) in
# build/fuzz and runs each, two at a time, from the seeds: the sample recordings, the test
# fixtures and fuzz/seeds/<target>/ (where inputs a long run found are kept as regression
# inputs). Fails when any target crashed, hung, leaked or hit a sanitizer report; such
# inputs are kept in build/fuzz/crashes, the output in build/fuzz/logs.
#
#   scripts/fuzz.sh [seconds]   explore: each target for the given seconds (default 300);
#                               new inputs stay in build/fuzz/corpus/<target> for the next run
#   scripts/fuzz.sh --gate      the test command's short run: a fixed number of inputs from a
#                               fixed random seed on a fresh copy of the seeds, the same
#                               inputs on every run of one commit
set -euo pipefail
cd "$(dirname "$0")/.."

mode=explore
seconds=300
case "${1:-}" in
  --gate) mode=gate ;;
  "") ;;
  *) seconds=$1 ;;
esac
out=build/fuzz
targets=(kiss_import_fuzz kiss_stream_fuzz satnogs_import_fuzz settings_fuzz decode_fuzz)
# Inputs per target in the gate: about ten seconds each on a 2-core machine.
declare -A gate_runs=([kiss_import_fuzz]=30000 [kiss_stream_fuzz]=30000 [satnogs_import_fuzz]=25000
                      [settings_fuzz]=200000 [decode_fuzz]=1000000)

cmake -S . -B "$out" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release \
  -DVORNAK_FUZZ=ON -DVORNAK_WERROR=ON >/dev/null
cmake --build "$out"

hash_seed=${QT_HASH_SEED:-}
if [ "$mode" = gate ]; then
  hash_seed=0  # Qt's hashes are seeded at random otherwise, and their order steers coverage
  corpus=$(mktemp -d)
  trap 'rm -rf "$corpus"' EXIT
else
  corpus=$out/corpus
fi
seed() {  # target, files...: the target's corpus starts from these and its committed seeds
  local target=$1 dir="$corpus/$1"
  shift
  mkdir -p "$dir"
  [ $# -eq 0 ] || cp -n "$@" "$dir"/
  [ ! -d "fuzz/seeds/$target" ] || cp -n "fuzz/seeds/$target"/* "$dir"/
}
kiss=(samples/*.kss tests/fixtures/*.kss)
seed kiss_import_fuzz "${kiss[@]}"
seed kiss_stream_fuzz "${kiss[@]}"
seed decode_fuzz "${kiss[@]}"
seed satnogs_import_fuzz samples/satnogs-export.csv tests/fixtures/decode-export.csv
seed settings_fuzz

rm -rf "$out/crashes" "$out/logs"
mkdir -p "$out/crashes" "$out/logs"
run() {  # target: fuzzes it; its output goes to logs/<target>.log, its exit status to logs/<target>.rc
  local options=(-timeout=10 -print_final_stats=1 -artifact_prefix="$out/crashes/$1-")
  local launch=()
  if [ "$mode" = gate ]; then
    # Repeatable: fixed seeds, no rereading of the corpus or purging of the allocator on
    # the clock, and fixed addresses (comparisons with pointers feed the mutations).
    local runs_var="runs_$1"
    options+=(-seed=1 -runs="${!runs_var}" -reload=0 -purge_allocator_interval=-1)
    launch=(setarch "$(uname -m)" -R)
  else
    options+=(-max_total_time="$seconds")
  fi
  case "$1" in
    kiss_stream_fuzz) options+=(-dict=fuzz/kiss.dict -max_len=16384) ;;  # frames beyond the live limit
    kiss_import_fuzz) options+=(-dict=fuzz/kiss.dict) ;;
    settings_fuzz) options+=(-dict=fuzz/settings.dict) ;;
  esac
  local rc=0
  QT_HASH_SEED=$hash_seed UBSAN_OPTIONS=print_stacktrace=1 "${launch[@]}" "$out/fuzz/$1" "${options[@]}" "$corpus/$1" \
    >"$out/logs/$1.log" 2>&1 || rc=$?
  echo "$rc" >"$out/logs/$1.rc"
}
for target in "${targets[@]}"; do export "runs_$target=${gate_runs[$target]}"; done
export -f run
export out seconds mode corpus hash_seed
printf '%s\n' "${targets[@]}" | xargs -P 2 -I{} bash -c 'run {}'

failed=0
for target in "${targets[@]}"; do
  if [ "$(cat "$out/logs/$target.rc")" -eq 0 ]; then
    echo "$target: $(grep -E '^#[0-9]+[[:space:]]+DONE' "$out/logs/$target.log" | tail -n 1)"
  else
    echo "$target FAILED (exit $(cat "$out/logs/$target.rc")), inputs in $out/crashes:"
    tail -n 40 "$out/logs/$target.log"
    failed=1
  fi
done
exit "$failed"
