#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build and run, when any is missing; with --tests
# also the PostgreSQL server the tests start throwaway clusters of (and systemd, whose
# systemd-analyze checks the station's unit, init-system-helpers, whose deb-systemd-helper the
# package's maintainer scripts call, and openssl, which makes a TLS broker's test
# certificates), with --packaging those
# that build and check the Debian package.
# Installed without Recommends, so every package needed is named here, those that come
# only as a Recommends (libqt6opengl6-dev, which Qt6Charts' CMake package needs) too.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libqt6opengl6-dev qt6-charts-dev libqt6svg6 qt6-qpa-plugins
  libsqlite3-dev libpq-dev libmosquitto-dev libsystemd-dev
  libgtest-dev libbenchmark-dev
  clang libclang-rt-14-dev
  fonts-dejavu-core fonts-liberation2 xvfb xauth x11-utils iproute2 ca-certificates
)
for option in "$@"; do
  case $option in
    --tests) packages+=(postgresql postgresql-common python3-sgp4 mosquitto systemd init-system-helpers openssl) ;;
    --packaging) packages+=(dpkg-dev file lintian desktop-file-utils appstream) ;;
    *) echo "usage: $0 [--tests] [--packaging]" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
