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

# Without a server in the settings (IP absent or empty) the program opens the database file
# BASE (default Dados.FDB here) with the embedded engine; a missing file is created once by
# the program itself. An existing file is never touched.
ini_value() {
    [ -f "$program_dir/ConfLocais.ini" ] || return 0
    awk -v want="$1" '
        { sub(/\r$/, "") }
        /^[ \t]*\[/ { s = $0; gsub(/[][ \t]/, "", s); inside = (toupper(s) == "BASEDADOS"); next }
        inside && index($0, "=") > 0 {
            i = index($0, "="); k = substr($0, 1, i - 1); v = substr($0, i + 1)
            gsub(/^[ \t]+|[ \t]+$/, "", k); gsub(/^[ \t]+|[ \t]+$/, "", v)
            if (toupper(k) == toupper(want)) { print v; exit }
        }' "$program_dir/ConfLocais.ini"
}
server="$(ini_value IP)"
base="$(ini_value BASE)"
[ -n "$base" ] || base="$program_dir/Dados.FDB"
if [ -z "$server" ] && [ ! -e "$base" ]; then
    "$program_dir/veltranosis" -CRIARBANCO "$base"
fi

exec "$program_dir/veltranosis" "$@"
