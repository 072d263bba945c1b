#!/usr/bin/env bash
# Installs from Debian's packages what the build, the program and (with --tests) the tests need.
# Safe to run again: it installs only what is missing.
set -euo pipefail

build_pkgs=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6sql6-ibase qt6-serialport-dev qt6-svg-dev
    firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils
    libsodium-dev libcups2-dev
    qt6-translations-l10n
)
test_pkgs=(
    firebird3.0-server xvfb xauth poppler-utils
    python3 python3-xlrd python3-odf libreoffice-calc-nogui cups-daemon cups-client
)

pkgs=("${build_pkgs[@]}")
if [ "${1:-}" = "--tests" ]; then
    pkgs+=("${test_pkgs[@]}")
fi

missing=()
for p in "${pkgs[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ "${#missing[@]}" -gt 0 ]; then
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
