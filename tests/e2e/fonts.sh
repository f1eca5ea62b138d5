#!/usr/bin/env bash
# Without any fontconfig fonts the game draws its Latin and Japanese text from the faces it ships, the same pixels as with them.
set -euo pipefail
bin="$1"; out="$2"
rm -rf "$out"; mkdir -p "$out"
fail() { echo "FAIL: $*" >&2; exit 1; }
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
printf '<?xml version="1.0"?>\n<fontconfig></fontconfig>\n' > "$out/empty.conf"
for lang in en ja; do
  for fc in installed none; do
    conf=()
    [ "$fc" = none ] && conf=(FONTCONFIG_FILE="$out/empty.conf")
    env "${conf[@]}" "$bin" --headless --save-dir "$out/save-$lang-$fc" --lang "$lang" --start battle \
      --script - <<<"wait 6
shot $out/$lang-$fc.png" >"$out/$lang-$fc.log" 2>&1 || fail "$lang with fontconfig $fc: $(tail -3 "$out/$lang-$fc.log")"
  done
  # The battle title's labels (name button, mode arrows, subtitle) are text in both languages.
  cmp -s "$out/$lang-installed.png" "$out/$lang-none.png" || fail "$lang: the text differs without fontconfig"
done
echo "fonts: ok"
