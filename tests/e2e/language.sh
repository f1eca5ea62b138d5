#!/usr/bin/env bash
# A language added as one text file: German shows where it has texts and English elsewhere; the asset checker warns of the gaps and refuses real mistakes.
set -euo pipefail
bin="$(realpath "$1")"; out="$(realpath -m "$2")"
rm -rf "$out"; mkdir -p "$out"
fail() { echo "FAIL: $*" >&2; exit 1; }
here="$(cd "$(dirname "$0")" && pwd)"
build="$(dirname "$bin")"
checker="$build/tools/assetgen/pindol-assetgen"
[ -x "$checker" ] || fail "no asset checker at $checker"

# The built resources with one more file beside the others.
cp -r "$build/resources" "$out/res"
cp "$here/../data/localize/Localized_de" "$out/res/localize/"

PINDOL_RESOURCES="$out/res" "$bin" --headless --lang de --save-dir "$out/save" --start battle --script - \
  >"$out/answers.json" 2>"$out/game.err" <<EOS || fail "the German game failed: $(tail -3 "$out/game.err")"
wait 4
shot $out/battle-de.png
scene
EOS
python3 - "$out/answers.json" <<'PY' || fail "the battle title in German"
import json, sys
texts = set()
def walk(n):
    if n.get("visible") and "text" in n: texts.add(n["text"])
    for c in n.get("children", []):
        if c["visible"]: walk(c)
walk(json.loads(open(sys.argv[1]).readline())["scene"])
missing = {"Weltmodus", "Klassischer Modus", "Name: Spieler", "0 online wins"} - texts
if missing: sys.exit("not shown: %s (shown: %s)" % (sorted(missing), sorted(texts)))
PY

# The checker: the German gaps are warnings, not errors.
"$checker" --check "$out/res" >"$out/check.out" 2>"$out/check.err" || fail "the checker refused the German file: $(head -5 "$out/check.err")"
grep -q "warning: no German text for battle_win_unit; English is shown" "$out/check.err" || fail "no warning for the missing German text: $(head -3 "$out/check.err")"
grep -q "warning: no German lettering of " "$out/check.err" || fail "no warning for the English lettering: $(head -3 "$out/check.err")"
# Mistakes are errors: a text with other arguments than English, a key English lacks, a file named for no language.
printf '"battle_win_unit" = "%%s Siege";\n"nicht_da" = "x";\n' >>"$out/res/localize/Localized_de"
cp "$out/res/localize/Localized_de" "$out/res/localize/Localized_de_DE"
rc=0; "$checker" --check "$out/res" >"$out/bad.out" 2>"$out/bad.err" || rc=$?
[ "$rc" = 1 ] || fail "the checker passed a broken German file (status $rc)"
for says in "English and German texts take different arguments: battle_win_unit" "text only in German: nicht_da" \
            "Localized_de_DE is named for no language code"; do
  grep -q "$says" "$out/bad.err" || fail "the checker did not say: $says"
done
echo "language: ok"
