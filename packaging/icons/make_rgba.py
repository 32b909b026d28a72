#!/usr/bin/env python3
"""Makes corvane-calc-SIZE.rgba from each corvane-calc-SIZE.png beside it: the icon's
pixels as they are, row after row, four bytes a pixel in the order red, green, blue,
alpha (not premultiplied). The window takes its icon from these, so that its start
decodes no image. Run it after changing a PNG; ui_start_up_test checks that the two agree.

Reads the 8-bit RGBA, non-interlaced PNGs that this folder holds, and refuses others.
"""
import pathlib
import struct
import sys
import zlib

SIZES = (16, 32, 48, 256)


def paeth(left, up, up_left):
    estimate = left + up - up_left
    to_left, to_up, to_up_left = abs(estimate - left), abs(estimate - up), abs(estimate - up_left)
    if to_left <= to_up and to_left <= to_up_left:
        return left
    return up if to_up <= to_up_left else up_left


def rgba_of(png: bytes) -> bytes:
    if png[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    position, header, data = 8, None, bytearray()
    while position < len(png):
        length, kind = struct.unpack(">I4s", png[position:position + 8])
        body = png[position + 8:position + 8 + length]
        position += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            data += body
        elif kind == b"IEND":
            break
    width, height, depth, colour, _, _, interlace = header
    if (depth, colour, interlace) != (8, 6, 0):
        raise ValueError("only 8-bit RGBA, non-interlaced PNGs are read")
    raw = zlib.decompress(bytes(data))
    stride, out, previous = width * 4, bytearray(), bytearray(width * 4)
    for row in range(height):
        start = row * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up = previous[i]
            up_left = previous[i - 4] if i >= 4 else 0
            predictor = (0, left, up, (left + up) // 2, paeth(left, up, up_left))[kind]
            line[i] = (line[i] + predictor) & 0xFF
        out += line
        previous = line
    return bytes(out)


def main() -> int:
    folder = pathlib.Path(__file__).resolve().parent
    for size in SIZES:
        pixels = rgba_of((folder / f"corvane-calc-{size}.png").read_bytes())
        if len(pixels) != size * size * 4:
            raise ValueError(f"corvane-calc-{size}.png is not {size} x {size}")
        (folder / f"corvane-calc-{size}.rgba").write_bytes(pixels)
    return 0


if __name__ == "__main__":
    sys.exit(main())
