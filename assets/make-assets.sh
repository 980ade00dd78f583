#!/usr/bin/env bash
# Regenerates the assets that are made here rather than copied: the logo PNG from its SVG source and the
# intro chime. The results are committed; the build does not run this script.
# Needs: rsvg-convert (librsvg2-bin), ffmpeg with libmp3lame.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

# Brand logo: 1024 x 1024 RGBA, transparent background.
rsvg-convert --width 1024 --height 1024 --format png icon/logo-qorvex.svg --output "icon/logo qorvex.png"

# Intro chime, 2.2 s: three bell-like notes (E5, B5, E6, each with a quiet octave partial) entering
# 0.12 s apart and dying away exponentially, with a short fade in and a fade out at the end.
note() { # note <frequency> <start> <amplitude>
  local f=$1 s=$2 a=$3
  printf '%s*gte(t,%s)*exp(-2.6*(t-%s))*(sin(2*PI*%s*(t-%s))+0.25*sin(4*PI*%s*(t-%s)))' \
    "$a" "$s" "$s" "$f" "$s" "$f" "$s"
}
chime="$(note 659.25 0 0.48)+$(note 987.77 0.12 0.38)+$(note 1318.51 0.24 0.29)"
ffmpeg -hide_banner -loglevel error -y \
  -f lavfi -i "aevalsrc=exprs='${chime}':sample_rate=44100:duration=2.2" \
  -af "afade=t=in:st=0:d=0.01,afade=t=out:st=1.7:d=0.5,aformat=channel_layouts=stereo" \
  -map_metadata -1 -fflags +bitexact -flags:a +bitexact \
  -c:a libmp3lame -b:a 128k sounds/intro.mp3

# Flags (public domain, Debian package iso-flags-svg), named by upper-case ISO 3166-1 alpha-2 code.
for code in GB FR ES SA; do
  lower=$(tr 'A-Z' 'a-z' <<<"$code")
  cp /usr/share/iso-flags-svg/country-4x3/"$lower".svg flags/"$code".svg
done
cp /usr/share/doc/iso-flags-svg/copyright flags/COPYRIGHT-iso-flags-svg.txt

# Fonts (Debian packages fonts-sora, fonts-lemonada, fonts-jetbrains-mono) with their copyright files.
cp /usr/share/fonts/opentype/sora/Sora-{Regular,Bold}.otf fonts/
cp /usr/share/fonts/opentype/lemonada/Lemonada-{Light,Regular,SemiBold,Bold}.otf fonts/
cp /usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-{Regular,Bold}.ttf fonts/
cp /usr/share/doc/fonts-sora/copyright fonts/COPYRIGHT-Sora.txt
cp /usr/share/doc/fonts-lemonada/copyright fonts/COPYRIGHT-Lemonada.txt
cp /usr/share/doc/fonts-jetbrains-mono/copyright fonts/COPYRIGHT-JetBrainsMono.txt
cp /usr/share/common-licenses/Apache-2.0 fonts/LICENSE-Apache-2.0.txt
