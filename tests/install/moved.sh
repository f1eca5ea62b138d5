#!/usr/bin/env bash
# Installs to a temporary prefix, moves the prefix elsewhere and plays the demo from the moved copy; checks the desktop files.
set -euo pipefail
build="$1"; src="$2"; out="$3"
rm -rf "$out"; mkdir -p "$out"
fail() { echo "FAIL: $*" >&2; exit 1; }
unset PINDOL_RESOURCES

cmake --install "$build" --prefix "$out/first" >"$out/install.log" || fail "cmake --install failed: $(tail -5 "$out/install.log")"
mv "$out/first" "$out/moved"
p="$out/moved"
for f in bin/pindol share/pindol/localize/Localized_en share/pindol/texture \
         share/applications/jp.quorbelstane.app.pindol.desktop share/metainfo/jp.quorbelstane.app.pindol.metainfo.xml \
         share/icons/hicolor/48x48/apps/pindol.png share/icons/hicolor/256x256/apps/pindol.png share/doc/pindol/README.md; do
  [ -e "$p/$f" ] || fail "not installed: $f"
done
ls "$p"/lib*/libpindol.so >/dev/null 2>&1 || ls "$p"/lib/*/libpindol.so >/dev/null 2>&1 || fail "the library is not installed"
[ ! -e "$p/share/pindol/contact_sheet.png" ] || fail "the review sheet was installed"
if [ -n "$(ls "$build"/server/pindol-relay 2>/dev/null)" ]; then [ -x "$p/bin/pindol-relay" ] || fail "the relay is not installed"; fi

# Nothing of the build tree is left in what runs: no run path, no resource path.
for f in "$p/bin/pindol" "$p"/lib*/libpindol.so*; do
  if readelf -d "$f" | grep -E "R(UN)?PATH" | grep -qF "$build"; then fail "$f has a run path into the build tree"; fi
  if grep -qaF "$build/resources" "$f"; then fail "$f names the build tree's resources"; fi
done

"$p/bin/pindol" --version | grep -qE "^pindol [0-9]+\.[0-9]+" || fail "--version: $("$p/bin/pindol" --version 2>&1)"
# The demo, from the moved copy, with its screenshots.
mkdir -p "$out/play"
(cd "$out/play" && "$p/bin/pindol" --headless --save-dir "$out/save" --script "$src/assets/demo.script" \
    >"$out/answers.json" 2>"$out/demo.err") || fail "the demo failed from the moved copy: $(tail -5 "$out/demo.err")"
ls "$out/play"/demo-*.png >/dev/null 2>&1 || fail "the demo wrote no screenshots"
grep -q '"store"' "$out/answers.json" || fail "the demo printed no store"
if grep -qi "warning\|error" "$out/demo.err"; then fail "the demo complained: $(grep -i "warning\|error" "$out/demo.err" | head -3)"; fi

# A wrong or missing resource root: one line, status 2.
refused() { # name, words expected, then the command
  local name="$1" says="$2" rc=0; shift 2
  "$@" --headless --save-dir "$out/save-$name" --script - <<<"quit" >"$out/$name.out" 2>"$out/$name.err" || rc=$?
  [ "$rc" = 2 ] || fail "$name: exit status $rc, not 2: $(head -c 300 "$out/$name.err")"
  [ "$(wc -l <"$out/$name.err")" = 1 ] || fail "$name: not one line: $(head -c 600 "$out/$name.err")"
  grep -q "$says" "$out/$name.err" || fail "$name: $(cat "$out/$name.err")"
  [ ! -e "$out/save-$name/store.sqlite3" ] || fail "$name: a save was started"
}
refused env "PINDOL_RESOURCES names" env PINDOL_RESOURCES="$out/nowhere" "$p/bin/pindol"
mkdir -p "$out/alone/bin"
cp -a "$p/bin/pindol" "$out/alone/bin/"
cp -a "$p"/lib "$out/alone/" 2>/dev/null || true
refused alone "cannot find the game's resources" "$out/alone/bin/pindol"

desktop-file-validate "$p/share/applications/jp.quorbelstane.app.pindol.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$p/share/metainfo/jp.quorbelstane.app.pindol.metainfo.xml" >"$out/appstream.log" 2>&1 ||
  fail "appstreamcli validate: $(cat "$out/appstream.log")"
echo "install.moved: ok"
