#!/usr/bin/env bash
# Builds the libFuzzer targets (CMake preset `fuzz`, clang++) and runs each one for a while.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#
# SECONDS per target, 20 by default; targets (all by default): fuzz_m3u_parser fuzz_playlist_cleaner
# fuzz_xtream_reply fuzz_series_info fuzz_movie_info fuzz_api_result fuzz_matches fuzz_secret_masker.
# Seeds, each with the leading option bytes its target reads (see the target's source):
#  - playlists: tests/fixtures/playlist/*.m3u;
#  - panel replies: the answers of tests/fixtures/corpus/xtream, and of ../shared/corpus/xtream when a
#    checkout has it beside it (files up to the targets' input size), by their action;
#  - gateway replies and matches: fuzz/seeds/, and the panel's film and series information wrapped as
#    the gateway's `data`;
#  - masked lines: console lines that carry an account, with the secret in them, and the whole inputs
#    of fuzz/seeds/masker/.
# The corpus grows in build/fuzz/corpus/<target>; a failing input is written to build/fuzz/artifacts/
# and makes the script fail.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

seconds=${1:-20}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(fuzz_m3u_parser fuzz_playlist_cleaner fuzz_xtream_reply fuzz_series_info fuzz_movie_info fuzz_api_result
           fuzz_matches fuzz_secret_masker)
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" --target "${targets[@]}"

reply_size=65536
line_size=8192

# The panel's answers, at most reply_size bytes each.
panel_answers() {
  local dir
  for dir in tests/fixtures/corpus/xtream ../shared/corpus/xtream; do
    [ -d "$dir" ] && find "$dir" -name '*.json' -size -"$((reply_size - 2))"c
  done
  return 0
}

# The option byte of the reply target for an answer's action (the order of XtreamAction).
action_byte() {
  case "$(basename "$1" .json)" in
    get_live_categories*) echo '\x00' ;;
    get_live_streams*) echo '\x01' ;;
    get_vod_categories*) echo '\x02' ;;
    get_vod_streams*) echo '\x03' ;;
    get_series_categories*) echo '\x05' ;;
    get_series_info*) echo '\x07' ;;
    get_series*) echo '\x06' ;;
    *) echo '\x04' ;; # get_vod_info, the login answer, anything else: an information action
  esac
}

seed() { # corpus name prefix file...
  local corpus=$1 name=$2 prefix=$3
  shift 3
  { printf "$prefix"; cat "$@"; } > "$corpus/seed-$name"
}

seed_target() { # target corpus
  local target=$1 corpus=$2 file name
  case "$target" in
    fuzz_m3u_parser | fuzz_playlist_cleaner)
      for file in tests/fixtures/playlist/*.m3u; do
        name=$(basename "$file" .m3u)
        for prefix in '\x00' '\x06' '\x60'; do
          seed "$corpus" "$name-${prefix:2}" "$prefix" "$file"
        done
      done ;;
    fuzz_xtream_reply)
      while read -r file; do
        name=$(echo "$file" | tr '/' '_')
        seed "$corpus" "$name" "$(action_byte "$file")"'\x40' "$file"
        seed "$corpus" "$name-latin1" "$(action_byte "$file" | sed 's/x0/x1/')"'\x03' "$file"
      done < <(panel_answers) ;;
    fuzz_series_info | fuzz_movie_info)
      local action=get_vod_info
      [ "$target" = fuzz_series_info ] && action=get_series_info
      while read -r file; do
        name=$(echo "$file" | tr '/' '_')
        seed "$corpus" "$name" '\x00' "$file"
        { printf '\x01{"status":"success","data":'; cat "$file"; printf '}'; } > "$corpus/seed-$name-gateway"
      done < <(panel_answers | grep "/$action") ;;
    fuzz_api_result)
      for file in fuzz/seeds/gateway/*.json; do
        seed "$corpus" "$(basename "$file" .json)" '\x00\x00' "$file"
      done
      seed "$corpus" status-500 '\xe0\xc8' fuzz/seeds/gateway/error.json
      while read -r file; do
        { printf '\x00\x00{"status":"success","data":'; cat "$file"; printf '}'; } > "$corpus/seed-$(echo "$file" | tr '/' '_')"
      done < <(panel_answers | grep -E '/get_(vod|series)_info') ;;
    fuzz_matches)
      for file in fuzz/seeds/matches/*.json; do
        seed "$corpus" "$(basename "$file" .json)" '\x00\x00' "$file"
      done
      seed "$corpus" status-404 '\xe0\x96' fuzz/seeds/matches/three.json
      # A whole input as the fuzzer takes it (a number far beyond the integer range).
      cp fuzz/seeds/matches/huge-number.input "$corpus/seed-huge-number" ;;
    fuzz_secret_masker)
      # length byte (secret bytes - 3), forms to put in, where; secret; line
      local i=0 line
      for line in 'WatchMoviePage original URL: http://panel.test:8080/movie/user/%s/12345.mkv' \
                  'GET http://panel.test/player_api.php?username=user&password=%s&action=get_vod_info' \
                  'Request Body: {"username":"user","password":"%s","action":"get_streams"}' \
                  'libmpv: Opening http://user:%s@panel.test/live/9.ts' \
                  'resolved URL: https://[::1]:8443/timeshift/user/%s/60/2024-01-01:10-00/7.ts' \
                  'proxy: http://127.0.0.1:9/stream/aHR0cDovL3BhbmVsLnRlc3QvbGl2ZS91c2VyLw'; do
        printf -v text "$line" 's3cr%20t-PaSs'
        { printf '\x0a\x06\x11s3cr%%20t-PaSs'; printf '%s' "$text"; } > "$corpus/seed-line-$i"
        i=$((i + 1))
      done
      for file in tests/fixtures/playlist/*.m3u; do
        seed "$corpus" "playlist-$(basename "$file" .m3u)" '\x05\x07\x40hunter2!' "$file"
      done
      # Whole inputs as the fuzzer takes them (a secret that spells a JSON key and its opening quote).
      for file in fuzz/seeds/masker/*.input; do
        cp "$file" "$corpus/seed-$(basename "$file" .input)"
      done ;;
  esac
}

options_for() { # target
  case "$1" in
    fuzz_m3u_parser | fuzz_playlist_cleaner) echo "-max_len=$line_size -dict=fuzz/m3u.dict" ;;
    fuzz_secret_masker) echo "-max_len=$line_size -dict=fuzz/secret.dict" ;;
    *) echo "-max_len=$reply_size -dict=fuzz/json.dict" ;;
  esac
}

artifacts=build/fuzz/artifacts
mkdir -p "$artifacts"
for target in "${targets[@]}"; do
  corpus=build/fuzz/corpus/$target
  mkdir -p "$corpus"
  seed_target "$target" "$corpus"
  echo "== $target: $seconds s"
  # shellcheck disable=SC2046
  ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1} UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1} \
    "build/fuzz/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 $(options_for "$target") \
      -artifact_prefix="$artifacts/$target-" -print_final_stats=1 "$corpus"
done
