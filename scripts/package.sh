#!/usr/bin/env bash
# Installs what is missing, builds a Release tree with Debian's hardening flags and writes
# build/package/vornak_<version>_amd64.deb with CPack; then checks it with lintian and the
# installed desktop entry and AppStream metadata with their validators.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --packaging
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B build/package-tree -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DVORNAK_BUILD_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build build/package-tree
rm -rf build/package
(cd build/package-tree && cpack -B "$PWD/../package" >/dev/null)
rm -rf build/package/_CPack_Packages
deb=$(ls build/package/vornak_*_amd64.deb)
echo "written: $deb"

# The installed files, checked as a desktop finds them.
root=build/package/root
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root"/usr/share/applications/*.desktop
appstreamcli validate --no-net --explain "$root"/usr/share/metainfo/*.metainfo.xml
rm -rf "$root"
lintian --fail-on error "$deb"
