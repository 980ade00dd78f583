#!/usr/bin/env bash
# Builds the player, multi-view and window-closing tests with AddressSanitizer and
# UndefinedBehaviorSanitizer (CMake preset `asan`, g++; only these test targets and what they link) and
# runs them under a virtual X server and a private D-Bus session with a throw-away keyring, as
# scripts/test-session.sh does: the real libmpv player and page disposed while libmpv still opens a
# loopback address that answers slowly, the multi-view screen's pick/remove cycles with four real
# players, and the window closed over each kind of dialog or bottom sheet, the application root then
# destroyed as at the end of main(). Any sanitizer report fails the run; the leak reports of the
# libraries named in tests/sanitizers/lsan.supp (the GL driver, libmpv and its libraries, fontconfig,
# D-Bus) are suppressed by name.
#
#   scripts/asan.sh [CTEST-ARGS...]
set -euo pipefail
self="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/$(basename "${BASH_SOURCE[0]}")"
cd "$(dirname "$self")/.."

tests=(tst_player_core tst_multiscreen_view tst_app_exit)

if [ "${1:-}" != "--inside-session" ]; then
  cmake --preset asan >/dev/null
  cmake --build --preset asan -j "$(nproc)" --target "${tests[@]}"
  cc -shared -fPIC -O2 -o build/asan/libkeep_loaded.so tests/sanitizers/keep_loaded.c
  echo "== sanitizers: ${tests[*]}"
  exec xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- bash "$self" --inside-session "$@"
fi
shift

runtime=$(mktemp -d /tmp/qorvex-asan-runtime.XXXXXX)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime"
export HOME="$runtime/home"
mkdir -p "$HOME"
eval "$(printf 'qorvex-test' | gnome-keyring-daemon --unlock --components=secrets)"
export GNOME_KEYRING_CONTROL

# Libraries stay loaded to the end (tests/sanitizers/keep_loaded.c), so that a leak report names its
# library; that preload comes before the sanitizer runtime, hence verify_asan_link_order=0.
export LD_PRELOAD="$PWD/build/asan/libkeep_loaded.so${LD_PRELOAD:+:$LD_PRELOAD}"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:verify_asan_link_order=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
regex="^($(IFS='|'; echo "${tests[*]}"))\$"
set +e
ctest --test-dir build/asan -R "$regex" --output-on-failure "$@"
status=$?
set -e
if [ -n "${GNOME_KEYRING_PID:-}" ]; then
  kill "$GNOME_KEYRING_PID" 2>/dev/null || true
fi
rm -rf "$runtime"
exit $status
