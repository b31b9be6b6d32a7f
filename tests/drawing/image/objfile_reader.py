#!/usr/bin/python3
"""Reads an object file (*.dmv) holding one plain rectangle, written from the
layout alone, and prints its fields one per line as name=value, so that a
test can hold them against what the program reads."""
import struct
import sys


def main(path):
    data = open(path, "rb").read()
    at = 0

    def take(n):
        nonlocal at
        if at + n > len(data):
            raise SystemExit("cut at %d" % at)
        chunk = data[at:at + n]
        at += n
        return chunk

    def i32():
        return struct.unpack("<i", take(4))[0]

    out = {"version": i32()}
    if data[at:at + 5] == b"image":
        take(5)
        size = i32()
        dib = take(size)
        # A packed bitmap: BITMAPINFOHEADER first.
        _, width, height, _, bits = struct.unpack("<IiiHH", dib[:16])
        out["preview"] = "%dx%dx%d" % (width, abs(height), bits)
    else:
        out["preview"] = "none"
    out["kind"] = i32()
    out["flags"] = i32() & 0xFFFFFFFF
    count = i32()
    points = [struct.unpack("<ii", take(8)) for _ in range(count)]
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    out["bounds"] = "%d,%d,%d,%d" % (min(xs), min(ys), max(xs), max(ys))
    style, wx, wy, colour, rop = struct.unpack("<iiiIi", take(20))
    out["pen"] = "%d,%d,%06x" % (style, wx, colour)
    fill = i32()
    if fill != 0:
        raise SystemExit("a fill record is more than this reader knows")
    out["rotation"] = "%g" % struct.unpack("<d", take(8))[0]
    for name in ("title", "text2"):
        if at == len(data):
            out[name] = ""
            continue
        n = i32()
        raw = take(n)
        out[name] = raw.split(b"\0", 1)[0].hex()
    out["rest"] = len(data) - at
    for key, value in out.items():
        print("%s=%s" % (key, value))


if __name__ == "__main__":
    main(sys.argv[1])
