#!/usr/bin/env bash
# Builds with the address and undefined-behaviour sanitizers into build-sanitize/ (or
# $SANITIZE_BUILD_DIR) and runs the data and platform tests there. Any finding fails.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${SANITIZE_BUILD_DIR:-$root/build-sanitize}"
sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS="$sanitizers" -DCMAKE_CXX_FLAGS="$sanitizers" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null

targets=()
for source in "$root"/tests/data/tst_*.cpp "$root"/tests/platform/tst_*.cpp; do
    folder="$(basename "$(dirname "$source")")"
    targets+=("${folder}_$(basename "$source" .cpp)")
done
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}"

# Libraries outside the project (the database client and engine, fontconfig) keep memory
# for the life of the process: their leaks are listed in sanitize-leaks.supp.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_init_order=1"
# use_tls=0: the leak checker's own tracer crashes now and then (signal 11) reading the
# thread-local storage of the threads the libraries start, failing a test that passed.
export LSAN_OPTIONS="suppressions=$root/scripts/sanitize-leaks.supp:print_suppressions=0:use_tls=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
cd "$build"
# In these tests LeakSanitizer's tracer itself crashes (signal 11) reading the thread-local
# storage of threads the libraries start; they run again below without scanning it.
tls_crash='^data_tst_(udm|uwhatsapp)$'
ctest --output-on-failure --parallel "$(nproc)" --timeout 1800 -R '^(data|platform)_' -E "$tls_crash"

# Without the thread-local roots, what only they point to (the loader's and glib's per-thread
# blocks) looks leaked: those two allocators are listed for this run only.
notls="$build/sanitize-leaks-notls.supp"
cat "$root/scripts/sanitize-leaks.supp" - > "$notls" <<'END'
leak:_dl_map_object_deps
leak:g_malloc0
END
export LSAN_OPTIONS="suppressions=$notls:print_suppressions=0:use_tls=0"
ctest --output-on-failure --parallel "$(nproc)" --timeout 1800 -R "$tls_crash"
