#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer) in
# build/fuzz and runs each for the given seconds (default 300), two at a time, starting
# from the sample files. New corpus entries stay in build/fuzz/corpus/<target>, inputs
# that crash in build/fuzz/crashes, the output in build/fuzz/logs. Fails when any target
# crashed, hung, leaked or hit a sanitizer report.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-300}
out=build/fuzz
targets=(kiss_import_fuzz kiss_stream_fuzz satnogs_import_fuzz settings_fuzz decode_fuzz)

cmake -S . -B "$out" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release \
  -DVORNAK_FUZZ=ON -DVORNAK_WERROR=ON >/dev/null
cmake --build "$out"

# Seeds: the sample recordings and test fixtures, an oversized live frame, a conf.ini like
# the README's.
seed() {  # target, files...
  local dir="$out/corpus/$1"
  mkdir -p "$dir"
  shift
  cp -n "$@" "$dir"/
}
kiss=(samples/*.kss tests/fixtures/*.kss)
seed kiss_import_fuzz "${kiss[@]}"
seed kiss_stream_fuzz "${kiss[@]}"
seed decode_fuzz "${kiss[@]}"
seed satnogs_import_fuzz samples/satnogs-export.csv tests/fixtures/decode-export.csv
# A frame longer than the live client keeps, between beacons; 8 bytes ahead choose the cuts.
{ printf 'chunking\xC0%*s\xC0' 5000 ''; cat samples/2022-01-26_vornak.kss; } \
  >"$out/corpus/kiss_stream_fuzz/oversized-frame.kss"
mkdir -p "$out/corpus/settings_fuzz"
printf '# conf.ini\r\nTCP_SERVER=localhost\r\nTCP_PORT=8001\r\nIMAGE_PATH=/home/me/vornak-pictures/\r\nSCREENSHOT=YES\r\n' \
  >"$out/corpus/settings_fuzz/conf.ini"

mkdir -p "$out/crashes" "$out/logs"
run() {  # target: fuzzes it; its output goes to logs/<target>.log, its exit status to logs/<target>.rc
  local options=(-max_total_time="$seconds" -timeout=10 -print_final_stats=1
                 -artifact_prefix="$out/crashes/$1-")
  case "$1" in
    kiss_stream_fuzz) options+=(-dict=fuzz/kiss.dict -max_len=16384) ;;  # frames beyond the live limit
    kiss_import_fuzz) options+=(-dict=fuzz/kiss.dict) ;;
    settings_fuzz) options+=(-dict=fuzz/settings.dict) ;;
  esac
  local rc=0
  UBSAN_OPTIONS=print_stacktrace=1 "$out/fuzz/$1" "${options[@]}" "$out/corpus/$1" \
    >"$out/logs/$1.log" 2>&1 || rc=$?
  echo "$rc" >"$out/logs/$1.rc"
}
export -f run
export out seconds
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
