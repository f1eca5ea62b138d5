#!/usr/bin/env bash
# Start-up with a damaged store or missing resources: the game still plays, says what is wrong once, and keeps what it could read.
source "$(dirname "$0")/lib/e2e.sh" "$@"
resources="$(dirname "$bin")/resources"
[ -d "$resources/texture" ] || fail "no resource root at $resources"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

# Intro, then a long stay on the title: a warning logged every frame would show up many times.
cat > "$out/play.txt" <<'S'
frames 10
scene
wait 8
scene
store
sounds
wait 20
scene
quit
S

# The same with the title drawn (headless runs draw only for pictures): images are read when drawn.
sed 's/^wait 8$/wait 8\nshot title.png/' "$out/play.txt" > "$out/play-drawn.txt"

# run NAME SAVE_DIR RESOURCES [LANGUAGE [SCRIPT]]: plays the script (in English unless told);
# NAME.json holds the answers, NAME.err the log.
run() {
  local name="$1" save="$2" res="$3" lang="${4:-en}" script="${5:-play.txt}"
  (cd "$out" && PINDOL_RESOURCES="$res" "$bin" --headless --save-dir "$save" --clock 1800000000 --seed 3 \
      --lang "$lang" --script "$script" > "$name.json" 2> "$name.err") || fail "$name: exited $?"
}

# plays NAME: intro first, the title after it, every answer well-formed, no log line twice.
plays() {
  python3 - "$out/$1.json" <<'P' || fail "$1: did not go from the intro to the title"
import json, sys
lines = [json.loads(l) for l in open(sys.argv[1])]
assert [list(l)[0] for l in lines] == ["scene", "scene", "store", "sounds", "scene"], lines
def classes(node, acc):
    acc.add(node["class"])
    for c in node.get("children", []):
        classes(c, acc)
    return acc
first, title, later = (classes(lines[i]["scene"], set()) for i in (0, 1, 4))
assert "IntroLayer" in first, first
assert "TitleLayer2" in title, title
assert "TitleLayer2" in later, later
P
  local repeated
  repeated="$(sort "$out/$1.err" | uniq -d)"
  [ -z "$repeated" ] || fail "$1: logged more than once: $(echo "$repeated" | head -3)"
}

# lines NAME PATTERN: how many log lines of NAME match the fixed text PATTERN.
lines() { grep -cF -- "$2" "$out/$1.err" || true; }

# The warnings and errors of NAME.
problems() { grep -E '^pindol: (warning|error):' "$out/$1.err" || true; }

# --- Intact: nothing to say.
run baseline "$out/save-baseline" "$resources"
plays baseline
[ -z "$(problems baseline)" ] || fail "an intact start complains: $(problems baseline | head -3)"

# --- A store whose tail is cut off, and one overwritten with junk: moved aside as found, a
# fresh store used, one line saying so; the fresh store then keeps what the game stores.
damaged_store() {
  local name="$1" save="$out/save-$1"
  run "$name" "$save" "$resources"
  plays "$name"
  [ "$(problems "$name" | wc -l)" -eq 1 ] || fail "$name: expected one line about the store: $(problems "$name")"
  problems "$name" | grep -q 'store: .*moved it aside as' || fail "$name: the store did not say it moved the file aside"
  [ -f "$save/store.sqlite3.damaged-1" ] || fail "$name: the damaged store is gone instead of moved aside"
  cmp -s "$save/store.sqlite3.damaged-1" "$out/$name.damaged" || fail "$name: the file moved aside is not the damaged file as it was"
  run "$name-again" "$save" "$resources"
  plays "$name-again"
  [ -z "$(problems "$name-again")" ] || fail "$name-again: the fresh store is not healthy: $(problems "$name-again")"
  python3 - "$out/$name.json" "$out/$name-again.json" <<'P' || fail "$name: the fresh store lost what the game stored in it"
import json, sys
before = json.loads(open(sys.argv[1]).readlines()[2])["store"]
after = json.loads(open(sys.argv[2]).readlines()[2])["store"]
assert before and set(before) <= set(after), sorted(set(before) - set(after))[:5]
P
  [ ! -e "$save/store.sqlite3.damaged-2" ] || fail "$name-again: moved a healthy store aside"
}

run first "$out/save-first" "$resources"
[ -s "$out/save-first/store.sqlite3" ] || fail "the first run left no store file"

mkdir -p "$out/save-truncated"
cp "$out/save-first/"* "$out/save-truncated/"
python3 - "$out/save-truncated/store.sqlite3" <<'P'
import os, sys
size = os.path.getsize(sys.argv[1])
assert size > 8192, size
os.truncate(sys.argv[1], size - 6000)
P
cp "$out/save-truncated/store.sqlite3" "$out/truncated.damaged"
damaged_store truncated

mkdir -p "$out/save-junk"
cp "$out/save-first/"* "$out/save-junk/"
python3 - "$out/save-junk/store.sqlite3" <<'P'
import os, random, sys
size = os.path.getsize(sys.argv[1])
rng = random.Random(7)
open(sys.argv[1], "wb").write(bytes(rng.randrange(256) for _ in range(size)))
P
cp "$out/save-junk/store.sqlite3" "$out/junk.damaged"
damaged_store junk

# --- A log cut short as by a crash during a write: the store is healthy, nothing is moved
# aside, and every value the cut files still hold comes back to the game.
mkfifo "$out/in"
(cd "$out" && PINDOL_RESOURCES="$resources" "$bin" --headless --save-dir "$out/save-live" --clock 1800000000 \
    --seed 3 --lang en --script - < "$out/in" > "$out/live.json" 2> "$out/live.err") &
pid=$!
exec 3> "$out/in"
printf 'wait 8\nbackground\nstore\n' >&3
for _ in $(seq 100); do [ -s "$out/live.json" ] && break; sleep 0.1; done
[ -s "$out/live.json" ] || { exec 3>&-; wait $pid || true; fail "no answer from the running game"; }
mkdir -p "$out/save-crash"
cp "$out/save-live/"* "$out/save-crash/"
printf 'foreground\nquit\n' >&3
exec 3>&-
wait $pid || fail "the running game exited $?"
if [ -s "$out/save-crash/store.sqlite3-wal" ]; then
  cp -r "$out/save-crash" "$out/save-intact"
  python3 - "$out/save-crash/store.sqlite3-wal" <<'P'
import os, sys
size = os.path.getsize(sys.argv[1])
os.truncate(sys.argv[1], size - min(size // 3, 3000))
P
  # What the files hold, read from copies (reading replays the log into the file it reads).
  python3 - "$out" <<'P' || fail "the cut log cannot be read at all"
import json, os, shutil, sqlite3, sys
out = sys.argv[1]
for name in ("crash", "intact"):
    shutil.copytree(f"{out}/save-{name}", f"{out}/read-{name}")
    con = sqlite3.connect(f"{out}/read-{name}/store.sqlite3")
    values = {}
    for key, kind, value in con.execute("SELECT key, type, value FROM kv"):
        values[key] = bool(value) if kind == 1 else value
    con.close()
    json.dump(values, open(f"{out}/{name}.readable", "w"))
assert json.load(open(f"{out}/crash.readable"))
P
  run crash "$out/save-crash" "$resources"
  plays crash
  run intact "$out/save-intact" "$resources"
  [ -z "$(problems crash)" ] || fail "crash: a cut log is not damage: $(problems crash)"
  ls "$out/save-crash" | grep -q damaged && fail "crash: a healthy store was moved aside"
  python3 - "$out" <<'P' || fail "crash: values the store still held were lost"
import json, sys
out = sys.argv[1]
def store(name):
    return json.loads(open(f"{out}/{name}.json").readlines()[2])["store"]
readable = json.load(open(f"{out}/crash.readable"))
intact_readable = json.load(open(f"{out}/intact.readable"))
intact = store("intact")
# Keys the game sets again on every start, as an intact copy of the same files shows.
renewed = {k for k, v in intact_readable.items() if intact.get(k) != v}
got = store("crash")
lost = {k: (v, got.get(k)) for k, v in readable.items() if k not in renewed and got.get(k) != v}
assert not lost, list(lost.items())[:5]
print(f"crash: {len(readable) - len(renewed)} values kept, {len(renewed)} set again at start")
P
else
  fail "the running game kept no write-ahead log to cut"
fi

# --- The host's own state files beside the store, one of the wrong shape, one of wrong types.
mkdir -p "$out/save-host"
printf '{"signedIn": 1, "scores": {"board": "high"}}' > "$out/save-host/gameservice.json"
printf '\x00\x01 not json' > "$out/save-host/notifications.json"
run host "$out/save-host" "$resources"
plays host
[ "$(problems host | wc -l)" -eq 1 ] && [ "$(lines host "notifications.json")" -eq 1 ] ||
  fail "host: expected one line about notifications.json: $(problems host)"

# --- Missing resources, each from its own copy of the resource root.
copy_resources() { rm -rf "$out/res-$1"; cp -r "$resources" "$out/res-$1"; }

# Every sprite sheet gone: one line naming each, the title still shown.
copy_resources sheets
sheets=()
for f in "$out/res-sheets/texture/"*.plist; do
  grep -q '<key>textureFileName</key>' "$f" || continue # animation files live there too
  sheets+=("$(basename "$f")")
  rm "$f"
done
[ ${#sheets[@]} -gt 0 ] || fail "the resource root has no sprite sheets"
run sheets "$out/save-sheets" "$out/res-sheets"
plays sheets
for s in "${sheets[@]}"; do
  [ "$(lines sheets "sprite sheet $s")" -eq 1 ] || fail "sheets: not one line about $s"
done

# Every sheet's image gone (the sheets kept): the sheet refused in one line naming the image
# (screens that draw straight from that image may say so too, once each).
copy_resources images
images=()
for f in "$out/res-images/texture/"*.plist; do
  grep -q '<key>textureFileName</key>' "$f" || continue
  image="$(python3 -c "import plistlib,sys; print(plistlib.load(open(sys.argv[1],'rb'))['metadata']['textureFileName'])" "$f")"
  [ -f "$out/res-images/texture/$image" ] || fail "images: $(basename "$f") names $image, which is not beside it"
  images+=("$image")
  rm "$out/res-images/texture/$image"
done
run images "$out/save-images" "$out/res-images"
plays images
for i in "${images[@]}"; do
  [ "$(lines images "texture \"$i\" not found")" -eq 1 ] || fail "images: the sheet of $i not refused in one line"
done

# Every sheet's image damaged, in its header (no longer a PNG) or in its compressed pixels: each
# said in a line naming the image, nothing said twice, the title still shown.
for kind in header pixels; do
  copy_resources "damaged-$kind"
  for i in "${images[@]}"; do
    python3 - "$out/res-damaged-$kind/texture/$i" "$kind" <<'P'
import sys
path, kind = sys.argv[1], sys.argv[2]
b = bytearray(open(path, "rb").read())
if kind == "header":
    b[1:4] = b"XYZ"
else:
    at = b.index(b"IDAT") + 4 + 100
    b[at:at + 64] = bytes(x ^ 0x5A for x in b[at:at + 64])
open(path, "wb").write(b)
P
  done
  run "damaged-$kind" "$out/save-damaged-$kind" "$out/res-damaged-$kind" en play-drawn.txt
  plays "damaged-$kind"
  for i in "${images[@]}"; do
    [ "$(lines "damaged-$kind" "$i")" -ge 1 ] || fail "damaged-$kind: nothing said about $i"
  done
done

# The English texts gone; then the Japanese texts gone for a Japanese player.
copy_resources text-en
rm "$out/res-text-en/localize/Localized_en"
run text-en "$out/save-text-en" "$out/res-text-en"
plays text-en
[ "$(problems text-en | wc -l)" -eq 1 ] && [ "$(lines text-en "Localized_en")" -eq 1 ] ||
  fail "text-en: expected one line about Localized_en: $(problems text-en)"

copy_resources text-ja
rm "$out/res-text-ja/localize/Localized_ja"
run text-ja "$out/save-text-ja" "$out/res-text-ja" ja
plays text-ja
[ "$(problems text-ja | wc -l)" -eq 1 ] && [ "$(lines text-ja "Localized_ja")" -eq 1 ] ||
  fail "text-ja: expected one line about Localized_ja: $(problems text-ja)"

# The sounds an intact start plays gone: one line naming each.
mapfile -t played < <(python3 -c "import json,sys; print('\n'.join(sorted(set(json.loads(open(sys.argv[1]).readlines()[3])['sounds']))))" "$out/baseline.json")
[ ${#played[@]} -gt 0 ] && [ -n "${played[0]}" ] || fail "an intact start plays no sound to take away"
copy_resources sounds
for s in "${played[@]}"; do
  found="$(find "$out/res-sounds" -name "$s" -print -quit)"
  [ -n "$found" ] || fail "sounds: $s is not in the resource root"
  rm "$found"
done
run sounds "$out/save-sounds" "$out/res-sounds"
plays sounds
for s in "${played[@]}"; do
  [ "$(lines sounds "\"$s\"")" -eq 1 ] || fail "sounds: not one line about $s"
done
[ "$(problems sounds | wc -l)" -eq ${#played[@]} ] || fail "sounds: more to say than the missing sounds: $(problems sounds)"

echo "robustness: ok"
