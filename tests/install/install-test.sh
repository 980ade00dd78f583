#!/usr/bin/env bash
# Installs a build into a temporary DESTDIR and checks what a user gets: the player, its demo media, the
# desktop entry and the hicolor icons it names, the AppStream metadata (both validated), no path of the
# source or build folder inside the player, and the installed player, started from there with a fresh
# data folder and nothing of the build in its environment, showing its window.
#
#   install-test.sh BUILD-DIR SOURCE-DIR APP-ID VERSION DEMO-MEDIA-DIR (relative to the prefix)
set -euo pipefail
build=$(cd "$1" && pwd) source=$(cd "$2" && pwd) id=$3 version=$4 media_dir=$5

work=$(mktemp -d /tmp/qorvex-install-test.XXXXXX)
player_pid=
cleanup() {
  if [ -n "$player_pid" ] && kill -0 "$player_pid" 2>/dev/null; then
    kill -KILL "$player_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The prefix of the Debian package, under a DESTDIR: the player runs from a tree that is not where it was
# configured to be installed, so everything it finds, it finds from its own folder.
root=$work/root
prefix=/usr
if ! DESTDIR=$root cmake --install "$build" --prefix "$prefix" --strip >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  fail "cmake --install failed"
fi
usr=$root$prefix
player=$usr/bin/qorvex-player
[ -x "$player" ] || fail "no player at $player"

# The demo media: the build's folder, file for file and byte for byte.
diff -r "$build/bin/demo-media" "$usr/$media_dir" || fail "the installed demo media differ from the build's"

# The desktop entry, its command and its icon.
desktop=$usr/share/applications/$id.desktop
[ -f "$desktop" ] || fail "no desktop entry $desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
key() { sed -n "s/^$1=//p" "$desktop" | head -n 1; }
exec_command=$(key Exec)
exec_command=${exec_command%% *}
[ -x "$usr/bin/$exec_command" ] || fail "the desktop entry runs '$exec_command', which is not installed in bin"
icon=$(key Icon)
[ "$icon" = "$id" ] || fail "the desktop entry's icon is '$icon', not $id"
svg=$usr/share/icons/hicolor/scalable/apps/$icon.svg
png=$usr/share/icons/hicolor/256x256/apps/$icon.png
[ -f "$svg" ] || fail "no scalable icon $svg"
[ -f "$png" ] || fail "no 256 px icon $png"
size=$(identify -format '%wx%h' "$png")
[ "$size" = 256x256 ] || fail "the 256 px icon is $size"
rsvg-convert "$svg" >/dev/null || fail "the scalable icon does not render"

# The AppStream metadata: valid offline, naming the desktop entry and the build's version.
metainfo=$usr/share/metainfo/$id.metainfo.xml
[ -f "$metainfo" ] || fail "no metadata $metainfo"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects $metainfo"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "the metadata does not launch $id.desktop"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metadata has no release $version"
grep -q "<screenshot" "$metainfo" || fail "the metadata shows no screenshot"

# Nothing in the installed tree refers to the source or build folder.
if grep -rlF -e "$source" -e "$build" "$root"; then
  fail "the files above name the source or build folder"
fi

# The installed player, from a neutral folder, with a fresh data folder and only the session's own
# variables: it must find its QML modules, fonts and libmpv on its own and show its window.
[ -n "${DISPLAY:-}" ] || fail "no X server (DISPLAY is not set)"
mkdir "$work/data"
(
  cd /
  exec env -u QORVEX_DEMO_MEDIA_DIR -u QORVEX_SOURCE_DIR -u QORVEX_CORPUS_DIR -u LIBMPV_LIBRARY_PATH \
    -u QT_QPA_PLATFORM -u QML_IMPORT_PATH -u QML2_IMPORT_PATH -u QT_PLUGIN_PATH -u LD_LIBRARY_PATH \
    QORVEX_DATA_DIR="$work/data" QORVEX_WINDOWED=1 "$player"
) >"$work/player.log" 2>&1 &
player_pid=$!

shown=
for _ in $(seq 1 120); do
  if ! kill -0 "$player_pid" 2>/dev/null; then
    cat "$work/player.log" >&2
    fail "the installed player ended before its window showed"
  fi
  if xdotool search --onlyvisible --pid "$player_pid" --name '^Qorvex Player$' >/dev/null 2>&1; then
    shown=yes
    break
  fi
  sleep 0.5
done
if [ -z "$shown" ]; then
  cat "$work/player.log" >&2
  fail "no window of the installed player within 60 s"
fi

# Its first screen has loaded: libmpv is there, the bundled fonts and every QML file loaded.
sleep 1
kill -0 "$player_pid" 2>/dev/null || { cat "$work/player.log" >&2; fail "the installed player ended after its window showed"; }
problems=$(grep -E '❌|⚠️ (No bundled fonts|Bundled font)|qrc:/.*(rror|not installed|is not a type)' "$work/player.log" || true)
grep -q '✅ libmpv initialised' "$work/player.log" || problems+=$'\n(no line telling that libmpv was initialised)'
if [ -n "$problems" ]; then
  cat "$work/player.log" >&2
  fail "the installed player reported: $problems"
fi

kill -TERM "$player_pid"
for _ in $(seq 1 50); do
  kill -0 "$player_pid" 2>/dev/null || break
  sleep 0.2
done
echo "installed into $root, the player showed its window"
