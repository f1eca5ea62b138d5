#!/usr/bin/env bash
# Screens opened directly with --start that are normally pushed over the workshop: back (or OK) goes to the workshop instead of ending the game.
set -euo pipefail
bin="$1"; out="$2"
rm -rf "$out"; mkdir -p "$out"
fail() { echo "FAIL: $*" >&2; exit 1; }
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
for start in items reveal; do
  answer=$("$bin" --headless --save-dir "$out/$start" --start "$start" --script - 2>"$out/$start.err" <<'EOS'
wait 6
back
wait 3
scene
quit
EOS
) || fail "$start: the run failed: $(tail -2 "$out/$start.err")"
  [ -n "$answer" ] || fail "$start: the game ended on the back key"
  python3 -c '
import json, sys
scene = json.loads(sys.argv[1])["scene"]
names = [c["class"] for c in scene["children"]]
assert names == ["PowerupLayer2"], names
' "$answer" || fail "$start: back did not lead to the workshop"
done
echo "start_back: ok"
