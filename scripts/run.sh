#!/usr/bin/env bash
# The run command: installs what is missing, builds, installs the program into its
# program folder (programa/, or $PROGRAM_DIR) and starts the program.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
program_dir="${PROGRAM_DIR:-$root/programa}"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
mkdir -p "$program_dir/LayOuts"
install -m 755 "${BUILD_DIR:-$root/build}/veltranosis" "$program_dir/veltranosis"
# Shipped layouts; a layout the shop changed is kept.
for f in "$root"/layouts/*; do
    [ -e "$f" ] || continue
    [ -e "$program_dir/LayOuts/$(basename "$f")" ] || cp "$f" "$program_dir/LayOuts/"
done
cd "$program_dir"
exec "$program_dir/veltranosis" "$@"
