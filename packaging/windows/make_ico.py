#!/usr/bin/env python3
"""Packs PNG pictures into one Windows icon (.ico), each picture as it is.

Usage: make_ico.py OUT.ico PICTURE.png...  (each at most 256 pixels a side)
"""
import struct
import sys


def size_of(png):
    if png[:8] != b"\x89PNG\r\n\x1a\n" or png[12:16] != b"IHDR":
        raise SystemExit("not a PNG picture")
    return struct.unpack(">II", png[16:24])


def main():
    out, names = sys.argv[1], sys.argv[2:]
    pictures = [open(name, "rb").read() for name in names]
    header = struct.pack("<HHH", 0, 1, len(pictures))
    offset = len(header) + 16 * len(pictures)
    entries, data = b"", b""
    for png in pictures:
        width, height = size_of(png)
        if width > 256 or height > 256:
            raise SystemExit("a picture larger than 256 pixels")
        # 256 is written as 0.
        entries += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(png), offset)
        offset += len(png)
        data += png
    with open(out, "wb") as ico:
        ico.write(header + entries + data)


main()
