#!/usr/bin/env python3
# Compares two folders of same-named PNG pictures: per picture, the pixels that differ at all and those that differ visibly.
import os, sys, zlib, struct

def read_png(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, w = 8, b"", 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, ctype = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and ctype in (2, 6), (path, depth, ctype)
            bpp = 4 if ctype == 6 else 3
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride = w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return w, h, bpp, rows

def write_png(path, w, h, rows):
    raw = b"".join(b"\0" + bytes(r) for r in rows)
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff)
    open(path, "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
                           chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))

def compare(a, b, visible=8, map_path=None):
    wa, ha, ba, ra = read_png(a)
    wb, hb, bb, rb = read_png(b)
    if (wa, ha) != (wb, hb):
        return None
    any_, big, moved = 0, 0, 0
    out = []
    for y in range(ha):
        la, lb = ra[y], rb[y]
        row = bytearray()
        for x in range(wa):
            pa, pb = la[x * ba:x * ba + 3], lb[x * bb:x * bb + 3]
            grey = sum(pb) // 6
            if pa != pb:
                any_ += 1
                if max(abs(pa[k] - pb[k]) for k in range(3)) > visible:
                    big += 1
                    # Also visible against each picture point one pixel away: more than an edge
                    # that moved by a pixel.
                    near = False
                    for dy in (-1, 0, 1):
                        for dx in (-1, 0, 1):
                            xx, yy = x + dx, y + dy
                            if 0 <= xx < wa and 0 <= yy < ha:
                                q = ra[yy][xx * ba:xx * ba + 3]
                                if max(abs(q[k] - pb[k]) for k in range(3)) <= visible:
                                    near = True
                    if not near:
                        moved += 1
                    row += bytes((255, 0, 0))
                    continue
            row += bytes((grey, grey, grey))
        out.append(row)
    if map_path and big:
        write_png(map_path, wa, ha, out)
    return wa * ha, any_, big, moved

# bench/pixeldiff.py BEFORE AFTER [MAPS]: with MAPS, each picture that differs visibly gets a
# map there (the after picture greyed, the visible differences in red).
before, after = sys.argv[1:3]
maps = sys.argv[3] if len(sys.argv) > 3 else None
if maps:
    os.makedirs(maps, exist_ok=True)
worst = 0
for name in sorted(os.listdir(before)):
    if not name.endswith(".png") or not os.path.exists(os.path.join(after, name)):
        continue
    r = compare(os.path.join(before, name), os.path.join(after, name),
                map_path=os.path.join(maps, name) if maps else None)
    if r is None:
        print("%-18s sizes differ" % name)
        continue
    total, any_, big, moved = r
    worst = max(worst, moved)
    print("%-18s %8d px  %7d differ (%.2f %%)  %6d by more than 8/255  %5d of them more than a pixel's shift"
          % (name, total, any_, 100 * any_ / total, big, moved))
