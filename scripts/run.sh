#!/usr/bin/env bash
# Installs what is missing, builds a release build and starts the decoder's window.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORNAK_BUILD_TESTS=OFF >/dev/null
cmake --build build/release

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<TXT
No display is available (neither DISPLAY nor WAYLAND_DISPLAY is set), so the window cannot open.
On a machine without a display, decode with the command-line decoder instead:
  build/release/cli/vornak-decode --help
TXT
  exit 1
fi
exec build/release/app/vornak
