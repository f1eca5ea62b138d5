#!/usr/bin/env bash
# Hostile save folders: too long, symbolic-link loops (exit 2, one line, no abort), and links planted where the game writes (never written through).
set -euo pipefail
bin="$1"; out="$2"
rm -rf "$out"; mkdir -p "$out"
fail() { echo "FAIL: $*" >&2; exit 1; }
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

mkdir -p "$out/loop"
ln -s a "$out/loop/b"; ln -s b "$out/loop/a"
long="$out/$(printf 'x%.0s' $(seq 300))"
deep="$out"; for i in $(seq 25); do deep="$deep/$(printf 'd%.0s' $(seq 200))"; done
check_refused() { # name, expected words, then the command's environment and options
  local name="$1" says="$2"; shift 2
  local rc=0
  env "$@" --headless --script - <<<"quit" >"$out/$name.out" 2>"$out/$name.err" || rc=$?
  [ "$rc" = 2 ] || fail "$name: exit status $rc, not 2: $(head -c 300 "$out/$name.err")"
  [ "$(wc -l <"$out/$name.err")" = 1 ] || fail "$name: not one line: $(head -c 600 "$out/$name.err")"
  grep -q "$says" "$out/$name.err" || fail "$name: $(cat "$out/$name.err")"
  grep -q "terminate\|exception" "$out/$name.err" && fail "$name: aborted"
  return 0
}
check_refused long "its path is too long" "$bin" --save-dir "$long"
check_refused deep "its path is too long" "$bin" --save-dir "$deep"
check_refused loop "points back at itself" "$bin" --save-dir "$out/loop/a/save"
check_refused xdg "points back at itself" XDG_DATA_HOME="$out/loop/a" HOME="$out/home" "$bin"
[ ! -e "$out/$(printf 'd%.0s' $(seq 200))" ] || fail "deep: folders made for a path that is too long"

# Links planted in the save folder where the game writes: its state files, the temporaries'
# old names, a screenshot. What they point at stays as it was; the files are written in place.
save="$out/planted"
mkdir -p "$save"
echo precious >"$out/victim"
for f in notifications.json notifications.json.tmp gameservice.json gameservice.json.tmp share.txt shot.png; do
  ln -s "$out/victim" "$save/$f"
done
"$bin" --headless --save-dir "$save" --clock 1800000000 --script - >"$out/planted.out" 2>"$out/planted.err" <<EOS || fail "planted: the run failed: $(tail -3 "$out/planted.err")"
wait 6
background
foreground
shot $save/shot.png
quit
EOS
[ "$(cat "$out/victim")" = precious ] || fail "planted: a link was written through"
[ -f "$save/notifications.json" ] && [ ! -L "$save/notifications.json" ] || fail "planted: notifications.json not written in place"
[ -f "$save/shot.png" ] && [ ! -L "$save/shot.png" ] || fail "planted: the screenshot was not written in place"
head -c 8 "$save/shot.png" | od -An -c | grep -q "P   N   G" || fail "planted: the screenshot is not a PNG"
echo "paths: ok"
