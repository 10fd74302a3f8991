#!/usr/bin/env python3
"""Compares a capture of the game's window with an F12 screenshot of page 0:
each window pixel must show the page pixel it is scaled from (nearest
neighbour, 4:3 letterboxed as the game places it), and the bars be black. The status line's rows are
left out: its clock may tick between the screenshot and the capture.
Usage: window_matches.py WINDOW.rgb WIDTH HEIGHT PAGE.rgb [FIRST_PAGE_ROW]
(raw 8-bit RGB files, as `convert x rgb:-` writes them)."""
import sys

window_path, width, height, page_path = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
first_row = int(sys.argv[5]) if len(sys.argv) > 5 else 10
window = open(window_path, "rb").read()
page = open(page_path, "rb").read()
assert len(window) == width * height * 3 and len(page) == 320 * 200 * 3

scale = min(width / 320, height / 240)
w, h = max(1, int(320 * scale + 0.5)), max(1, int(240 * scale + 0.5))
x0, y0 = (width - w) // 2, (height - h) // 2
bad = 0
first = None
for y in range(h):
    row = y * 200 // h
    if row < first_row:
        continue
    for x in range(w):
        column = x * 320 // w
        at = ((y0 + y) * width + x0 + x) * 3
        src = (row * 320 + column) * 3
        if window[at:at + 3] != page[src:src + 3]:
            bad += 1
            if first is None:
                first = (x, y, column, row)
# The bars beside the picture are black.
for y in range(height):
    inside = y0 <= y < y0 + h
    for x in range(width):
        if inside and x0 <= x < x0 + w:
            continue
        at = (y * width + x) * 3
        if window[at:at + 3] != b"\0\0\0":
            bad += 1
            if first is None:
                first = (x - x0, y - y0, -1, -1)
print(f"differing pixels: {bad}" + (f" (first at window {first[0]},{first[1]}, page {first[2]},{first[3]})" if first else ""))
sys.exit(1 if bad else 0)
