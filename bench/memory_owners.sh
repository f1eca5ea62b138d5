#!/usr/bin/env bash
# Where a kind of play's peak memory goes: plays tests/e2e/PLAY.sh with every frame drawn, traces the first game process with heaptrack and prints its heap at the peak by owner.
#   bench/memory_owners.sh BUILD PLAY [OUT]     PLAY: tutorial, battle, classic or online; BUILD: a build tree with pindol
# The heap is what the program allocates; the resident set also holds the code and the libraries'
# pages (about 20 MB), which the last line shows as what lies outside the heap. Traced runs are
# about twice as slow; the plays' time bounds leave room for that.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath "$1")"; play="$2"; out="$(realpath -m "${3:-$(mktemp -d)}")"
[ -x "$build/pindol" ] || { echo "memory_owners: no pindol in $build" >&2; exit 2; }
[ -f "$root/tests/e2e/$play.sh" ] || { echo "memory_owners: no e2e play '$play'" >&2; exit 2; }
preload=/usr/lib/heaptrack/libheaptrack_preload.so
interpret=/usr/lib/heaptrack/libexec/heaptrack_interpret
[ -f "$preload" ] && [ -x "$interpret" ] || { echo "memory_owners: heaptrack is not installed (scripts/setup)" >&2; exit 2; }
mkdir -p "$out"
rm -rf "$out/traced" "$out/game.raw"
ln -sfn "$build/server" "$out/server"
# The game's stdout is its script protocol, so heaptrack's preload library is loaded by hand
# (its launcher prints on stdout) and writes its raw record to a file.
cat > "$out/pindol-drawing" <<EOF
#!/bin/sh
if mkdir "$out/traced" 2>/dev/null; then
  LD_PRELOAD=$preload DUMP_HEAPTRACK_OUTPUT="$out/game.raw" exec "$build/pindol" --draw-every-frame "\$@"
fi
exec "$build/pindol" --draw-every-frame "\$@"
EOF
chmod +x "$out/pindol-drawing"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
bash "$root/tests/e2e/$play.sh" "$out/pindol-drawing" "$out/$play" > "$out/$play.txt" 2>&1 \
  || { tail -5 "$out/$play.txt" >&2; echo "memory_owners: the $play run failed (traced runs are slower)" >&2; exit 1; }
"$interpret" < "$out/game.raw" 2> "$out/interpret.err" | zstd -q -f -o "$out/game.zst"
heaptrack_print -f "$out/game.zst" -p 0 -a 0 -T 0 -l 0 --flamegraph-cost-type peak -F "$out/peak.stacks" > "$out/summary.txt"
python3 - "$out/peak.stacks" "$out/summary.txt" <<'PY'
import collections, sys

# The first owner whose mark is on an allocation's stack (read from the caller down) takes it.
OWNERS = [
    ("cut-outs (parts prepared at their shown size)", ("SdlRenderer::scaledCopy",)),
    ("sheet files read while decoding", ("decodePng",)),
    ("render targets and captures", ("SdlRenderer::openTarget", "SdlRenderer::endTarget", "RenderTexture::")),
    ("the frame surface", ("SdlRenderer::makeSurfaceRenderer",)),
    ("decoded sheets and textures (SDL copies)", ("SdlRenderer::handleFor", "SdlRenderer::upload")),
    ("SDL's temporaries while drawing", ("SdlRenderer::drawPixels",)),
    ("texture pixels kept by the game", ("Texture::",)),
    ("fonts and text", ("FontLibrary::", "TTF_", "LabelTTF::", "LabelAtlas::")),
    ("Box2D", ("b2",)),
    ("ENet", ("enet_",)),
    ("the store", ("sqlite3", "SqliteStore")),
    ("audio", ("Mix_", "Audio")),
]
peak = collections.Counter()
for line in open(sys.argv[1]):
    stack, _, value = line.rstrip("\n").rpartition(" ")
    frames = stack.split(";")
    owner = next((name for name, marks in OWNERS if any(m in f for f in frames for m in marks)), "everything else")
    peak[owner] += int(value)
total = sum(peak.values())
MB = 1 << 20  # as the peak-memory rows of scripts/bench count
for owner, b in peak.most_common():
    print("%7.2f MB  %s" % (b / MB, owner))
print("%7.2f MB  the heap at its peak" % (total / MB))
for line in open(sys.argv[2]):
    if line.startswith("peak RSS"):  # heaptrack's own figure, "72.71M" in units of 10^6 bytes
        rss = float(line.split(":")[1].split("M")[0]) * 1e6
        print("%7.2f MB  the resident set at its peak while traced (%.1f MB of it outside the heap: code, "
              "libraries, stacks, the tracer)" % (rss / MB, (rss - total) / MB))
PY
