#!/usr/bin/python3
"""Generate the Halvex bundle icons into resources/icons/.

Artwork: an opaque dark-blue rounded square with a light speech bubble that
carries a blue "H". Everything is drawn from signed-distance shapes; pixels
that an edge passes through are supersampled, the rest are filled directly,
so the flat areas stay exactly the brand colour and the run stays fast.

Standard library only, and the output is byte-for-byte reproducible.
"""

import math
import os
import struct
import sys
import zlib

BLUE = (1, 36, 100)
GLYPH = (245, 248, 255)
SUPERSAMPLE = 8  # 8x8 samples for edge pixels

# Shapes in unit coordinates (0..1 across the canvas, y grows downwards).
BG_BOX = (0.5, 0.5, 0.5, 0.5, 0.225)  # cx, cy, half-w, half-h, corner radius
BUBBLE_BOX = (0.5, 0.455, 0.29, 0.215, 0.11)
TAIL = ((0.30, 0.60), (0.48, 0.60), (0.27, 0.81))
H_RECTS = (
    (0.370, 0.345, 0.438, 0.565),  # left stem: x0, y0, x1, y1
    (0.562, 0.345, 0.630, 0.565),  # right stem
    (0.370, 0.423, 0.630, 0.487),  # crossbar
)


def sd_round_box(x, y, box):
    cx, cy, hw, hh, r = box
    qx = abs(x - cx) - hw + r
    qy = abs(y - cy) - hh + r
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - r


def sd_rect(x, y, rect):
    x0, y0, x1, y1 = rect
    return sd_round_box(x, y, ((x0 + x1) / 2, (y0 + y1) / 2,
                               (x1 - x0) / 2, (y1 - y0) / 2, 0.0))


def _half_planes(poly):
    """Edges of a convex polygon as (nx, ny, c) with n.p + c <= 0 inside."""
    gx = sum(p[0] for p in poly) / len(poly)
    gy = sum(p[1] for p in poly) / len(poly)
    planes = []
    for i, (ax, ay) in enumerate(poly):
        bx, by = poly[(i + 1) % len(poly)]
        nx, ny = by - ay, ax - bx
        length = math.hypot(nx, ny)
        nx, ny = nx / length, ny / length
        c = -(nx * ax + ny * ay)
        if nx * gx + ny * gy + c > 0:
            nx, ny, c = -nx, -ny, -c
        planes.append((nx, ny, c))
    return planes


TAIL_PLANES = _half_planes(TAIL)


def sd_tail(x, y):
    # Max of half-plane distances: exact inside, an underestimate outside,
    # which is the safe direction for the "is this pixel uniform" test.
    return max(nx * x + ny * y + c for nx, ny, c in TAIL_PLANES)


def sd_glyph(x, y):
    bubble = min(sd_round_box(x, y, BUBBLE_BOX), sd_tail(x, y))
    letter = min(sd_rect(x, y, r) for r in H_RECTS)
    return max(bubble, -letter)


def render(size):
    """Return RGBA rows (bytes per row) for one icon size."""
    px = 1.0 / size
    margin = 0.75 * px  # a bit over half a pixel diagonal
    n = SUPERSAMPLE
    offsets = [(i + 0.5) / n * px for i in range(n)]
    rows = []
    for j in range(size):
        row = bytearray()
        for i in range(size):
            x0, y0 = i * px, j * px
            cx, cy = x0 + px / 2, y0 + px / 2
            d_bg = sd_round_box(cx, cy, BG_BOX)
            d_gl = sd_glyph(cx, cy)
            if d_bg > margin:
                row += b"\0\0\0\0"
                continue
            if d_bg < -margin and abs(d_gl) > margin:
                rgb = GLYPH if d_gl < 0 else BLUE
                row += bytes((*rgb, 255))
                continue
            covered = 0
            light = 0
            for oy in offsets:
                sy = y0 + oy
                for ox in offsets:
                    sx = x0 + ox
                    if sd_round_box(sx, sy, BG_BOX) <= 0:
                        covered += 1
                        if sd_glyph(sx, sy) <= 0:
                            light += 1
            if covered == 0:
                row += b"\0\0\0\0"
                continue
            # Colour is the average over covered samples (unpremultiplied).
            rgb = [round((b * (covered - light) + g * light) / covered)
                   for b, g in zip(BLUE, GLYPH)]
            alpha = round(255 * covered / (n * n))
            row += bytes((*rgb, alpha))
        rows.append(bytes(row))
    return rows


def png_bytes(size, rows):
    def chunk(kind, data):
        body = kind + data
        return (struct.pack(">I", len(data)) + body
                + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF))

    raw = b"".join(b"\0" + r for r in rows)  # filter type 0 per scanline
    ihdr = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def ico_bytes(images):
    """images: list of (size, png) -> Windows .ico with PNG payloads."""
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries, payload = b"", b""
    for size, png in images:
        dim = 0 if size >= 256 else size  # 0 means 256 in the directory
        entries += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32,
                               len(png), offset)
        offset += len(png)
        payload += png
    return header + entries + payload


def icns_bytes(entries):
    """entries: list of (4-char type, png) -> Apple .icns container."""
    body = b"".join(t.encode("ascii") + struct.pack(">I", 8 + len(p)) + p
                    for t, p in entries)
    return b"icns" + struct.pack(">I", 8 + len(body)) + body


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = os.path.join(root, "resources", "icons")
    os.makedirs(out, exist_ok=True)

    pngs = {s: png_bytes(s, render(s)) for s in (16, 32, 48, 64, 128, 256, 512)}

    files = {
        "32x32.png": pngs[32],
        "128x128.png": pngs[128],
        "128x128@2x.png": pngs[256],
        "icon.png": pngs[512],
        "icon.ico": ico_bytes([(s, pngs[s]) for s in (16, 32, 48, 256)]),
        # ic11/ic12/ic13/ic14 are the @2x variants of 16/32/128/256.
        "icon.icns": icns_bytes([
            ("ic11", pngs[32]), ("ic12", pngs[64]), ("ic07", pngs[128]),
            ("ic13", pngs[256]), ("ic08", pngs[256]), ("ic14", pngs[512]),
            ("ic09", pngs[512]),
        ]),
    }
    for name, data in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
        print(f"{name}: {len(data)} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
