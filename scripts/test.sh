#!/usr/bin/env bash
# The test command: installs what is missing, builds, and runs every test offscreen.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh" --tests
BUILD_DIR="${BUILD_DIR:-$root/build}" bash "$root/scripts/build.sh"
cd "${BUILD_DIR:-$root/build}"
export QT_QPA_PLATFORM=offscreen
ctest --output-on-failure --parallel "$(nproc)" --timeout 900
