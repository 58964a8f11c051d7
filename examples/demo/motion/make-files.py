#!/usr/bin/env python3
# Writes the files of the demo's motion, effect and transition pages: an animated GIF (a dot going
# round), the picture the picture effects work on, and an 8 x 8 dissolve pattern.
#   python3 make-files.py      (in this folder)
import math
import struct
import zlib


def lzw(indices, min_size):
    # Plain GIF LZW with a clear code whenever the table fills up.
    clear, end = 1 << min_size, (1 << min_size) + 1
    out, acc, bits = bytearray(), 0, 0

    def put(code, size):
        nonlocal acc, bits
        acc |= code << bits
        bits += size
        while bits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            bits -= 8

    table, size, nxt = {}, min_size + 1, end + 1
    put(clear, size)
    prefix, since_clear = None, 0
    for b in indices:
        if prefix is None:
            prefix = (b,)
            continue
        key = prefix + (b,)
        if key in table or len(key) == 1:
            prefix = key
            continue
        put(table[prefix] if len(prefix) > 1 else prefix[0], size)
        since_clear += 1
        table[key] = nxt
        nxt += 1
        if nxt > (1 << size) and size < 12:
            size += 1
        if nxt >= 4095:
            put(clear, size)
            table, size, nxt = {}, min_size + 1, end + 1
            since_clear = 0
        prefix = (b,)
    if prefix is not None:
        put(table[prefix] if len(prefix) > 1 else prefix[0], size)
        # The decoder adds an entry for this last code too (unless it follows a clear) and may
        # widen its codes before it reads the end code.
        since_clear += 1
        if since_clear >= 2 and nxt == (1 << size) and size < 12:
            size += 1
    put(end, size)
    if bits:
        out.append(acc & 0xFF)
    return bytes(out)


def sub_blocks(data):
    out = bytearray()
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out.append(len(chunk))
        out += chunk
    out.append(0)
    return bytes(out)


def spinner_gif(size=32, frames=8):
    palette = [(0xF4, 0xED, 0xE4), (0x5A, 0x3A, 0x1E), (0xE0, 0x60, 0x20), (0xC8, 0xB8, 0xA8)]
    out = bytearray(b"GIF89a" + struct.pack("<HH", size, size) + bytes([0x81, 0, 0]))
    for c in palette:
        out += bytes(c)
    out += b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"
    centre, radius = (size - 1) / 2, size * 0.34
    for k in range(frames):
        pixels = []
        for y in range(size):
            for x in range(size):
                index = 0
                if abs(math.hypot(x - centre, y - centre) - radius) < 1.0:
                    index = 3
                for trail in range(3):
                    a = 2 * math.pi * (k - trail) / frames
                    dx, dy = centre + radius * math.cos(a), centre + radius * math.sin(a)
                    if math.hypot(x - dx, y - dy) < 4.5 - trail:
                        index = 2 if trail == 0 else 1
                        break
                pixels.append(index)
        out += b"\x21\xf9\x04\x04" + struct.pack("<H", 10) + b"\x00\x00"
        out += b"," + struct.pack("<HHHH", 0, 0, size, size) + b"\x00"
        out += bytes([2]) + sub_blocks(lzw(pixels, 2))
    out += b";"
    return bytes(out)


def png(width, height, rgb_at):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows += bytes(rgb_at(x, y))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def effect_picture(x, y, size=96):
    # Rings and a checker, so that warps, reliefs and light show what they do.
    d = math.hypot(x - size / 2, y - size / 2)
    ring = 0.5 + 0.5 * math.cos(d / 3.0)
    checker = ((x // 12) + (y // 12)) % 2
    r = int(60 + 180 * ring)
    g = int(40 + 120 * (1 - ring) + 60 * checker)
    b = int(200 * checker + 40)
    return (min(r, 255), min(g, 255), min(b, 255))


def bayer8():
    m = [[0]]
    while len(m) < 8:
        n = len(m)
        m = [[4 * m[y % n][x % n] + [[0, 2], [3, 1]][y // n][x // n] for x in range(2 * n)] for y in range(2 * n)]
    return bytes(v * 4 + 2 for row in m for v in row)


if __name__ == "__main__":
    with open("spinner.gif", "wb") as f:
        f.write(spinner_gif())
    with open("picture.png", "wb") as f:
        f.write(png(96, 96, effect_picture))
    with open("dissolve.bin", "wb") as f:
        f.write(bayer8())
