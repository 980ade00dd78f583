#!/usr/bin/env bash
# Builds the player and multi-view tests with AddressSanitizer and UndefinedBehaviorSanitizer (CMake
# preset `asan`, g++) and runs them under a virtual X server and a private D-Bus session: the real
# libmpv player disposed while it still opens a slow loopback address, and the multi-view screen's
# pick/remove cycles with four real players. Any sanitizer report fails the run; leak reports of the
# libraries listed in tests/sanitizers/lsan.supp (GL driver, libmpv and its libraries, fontconfig,
# D-Bus) are suppressed by name.
#
#   scripts/asan.sh [CTEST-ARGS...]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

tests=(tst_player_core tst_multiscreen_view)
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$(nproc)" --target "${tests[@]}"

regex="^($(IFS='|'; echo "${tests[*]}"))\$"
supp="$PWD/tests/sanitizers/lsan.supp"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
echo "== sanitizers: ${tests[*]}"
xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- \
  ctest --test-dir build/asan -R "$regex" --output-on-failure "$@"
