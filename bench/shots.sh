#!/usr/bin/env bash
# Headless pictures of every screen (each opened with --start, a fixed seed and clock), to compare two builds: shots.sh BIN OUT [WxH].
set -euo pipefail
bin="$(realpath "$1")"; out="$(realpath -m "$2")"; frame="${3:-1136x640}"
mkdir -p "$out"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy TZ=UTC
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The intro alone, then each screen a moment after it opens and once it has settled.
printf 'wait 0.6\nshot %s/intro.png\n' "$out" > "$work/intro.script"
"$bin" --headless --save-dir "$work/save-intro" --seed 7 --clock 1800000000 --frame "$frame" \
  --script "$work/intro.script" 2> "$work/intro.err" >/dev/null
for s in title workshop items reveal howto play result mining coinrobot toolkit; do
  printf 'wait 5.5\nshot %s/%s-a.png\nwait 2\nshot %s/%s-b.png\n' "$out" "$s" "$out" "$s" > "$work/$s.script"
  "$bin" --headless --save-dir "$work/save-$s" --seed 7 --clock 1800000000 --frame "$frame" --start "$s" \
    --script "$work/$s.script" 2> "$work/$s.err" >/dev/null || { cat "$work/$s.err" >&2; exit 1; }
done
ls "$out"/*.png | wc -l
