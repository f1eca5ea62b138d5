#!/usr/bin/env bash
# Odd things where the save file belongs (a FIFO, a folder, a device): one line, exit status 2, the thing left as it was.
set -euo pipefail
bin="$1"; out="$2"
rm -rf "$out"; mkdir -p "$out"
fail() { echo "FAIL: $*" >&2; exit 1; }
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

refused() { # name, test of the thing afterwards, words expected
  local name="$1" still="$2" says="$3" rc=0
  # A FIFO that gets opened blocks for ever: the bound turns that into a failure.
  timeout 30 "$bin" --headless --save-dir "$out/$name" --script - <<<"quit" >"$out/$name.out" 2>"$out/$name.err" || rc=$?
  [ "$rc" = 2 ] || fail "$name: exit status $rc, not 2: $(head -c 300 "$out/$name.err")"
  [ "$(wc -l <"$out/$name.err")" = 1 ] || fail "$name: not one line: $(head -c 600 "$out/$name.err")"
  grep -q "$says" "$out/$name.err" || fail "$name: $(cat "$out/$name.err")"
  test $still "$out/$name/store.sqlite3" || fail "$name: the thing was changed"
  ! ls "$out/$name" | grep -q damaged || fail "$name: something was moved aside"
}
mkdir -p "$out/fifo" "$out/folder/store.sqlite3" "$out/device"
mkfifo "$out/fifo/store.sqlite3"
echo kept >"$out/folder/store.sqlite3/inside"
ln -s /dev/null "$out/device/store.sqlite3"
refused fifo -p "is a named pipe, not a regular file"
refused folder -d "is a folder, not a regular file"
refused device -c "is a device, not a regular file"
[ "$(cat "$out/folder/store.sqlite3/inside")" = kept ] || fail "folder: its content changed"
echo "oddstore: ok"
