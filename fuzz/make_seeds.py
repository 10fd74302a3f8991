#!/usr/bin/env python3
"""Writes the hand-made seeds of the fuzz corpora, and the shipped files
given the build's data directory: fuzz/make_seeds.py build/data.
Seeds found by fuzzing (crashes, divergences) are added by hand beside them."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def put(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(bytes(data))


def palette():
    out = []
    for i in range(256):
        out += [i, 255 - i, i // 2]
    return out


def picture(stream):
    return [0xEE] * 128 + list(stream) + [12] + palette()


def filler(pixels, value=5):
    out = []
    while pixels >= 63:
        out += [255, value]
        pixels -= 63
    return out + [value] * pixels


def prefix(first, count, page):
    return [first, count & 0xFF, (count >> 8) | (page << 1)]


def picture_seeds(data_dir):
    put("picture", "empty", prefix(0, 255, 1))
    put("picture", "too-short-895", prefix(0, 255, 1) + [1] * 895)
    put("picture", "header-and-palette-only", prefix(40, 216, 3) + [0] * 128 + palette())
    put("picture", "zero-length-runs", prefix(7, 40, 2) + picture([192, 9] * 50 + [193, 200, 191]))
    put("picture", "count-256-first-0", prefix(0, 256, 1) + picture(filler(64000, 250)))
    put("picture", "count-past-255", prefix(200, 300, 3) + picture(filler(64000, 3)))
    put("picture", "count-0", prefix(10, 0, 0) + picture(filler(1000, 9)))
    put("picture", "ends-on-count-byte", prefix(0, 255, 1) + [0] * 128 + filler(900) + [200])
    # Streams that end near the page's end, and runs that pass it.
    for left in (1, 2, 31, 63, 64, 65, 100, 2079):
        put("picture", "run-past-end-%d" % left, prefix(0, 255, 1) + picture(filler(64000 - left) + [255, 77] * 3))
        put("picture", "stops-short-%d" % left, prefix(1, 255, 1) + [0] * 128 + filler(64000 - left, 200))
    if data_dir:
        for name, pre in (("briks.pcx", prefix(0, 40, 2)), ("film/film.001", prefix(0, 255, 1)),
                          ("fonds/data.002", prefix(40, 216, 3))):
            with open(os.path.join(data_dir, name), "rb") as f:
                put("picture", "shipped-" + os.path.basename(name), pre + list(f.read()))


def level_bytes(name=b"ESSAI", length=None, time=200, frequency=5, cells=None):
    record = [len(name) if length is None else length] + list(name.ljust(50, b"\0")[:50])
    record += [time & 0xFF, time >> 8, frequency]
    record += list(cells if cells is not None else [0] * 304)
    return record


def level_seeds(data_dir):
    put("level_record", "empty", [])
    put("level_record", "short-357", level_bytes()[:357])
    put("level_record", "long-359", level_bytes() + [1])
    put("level_record", "name-length-255", level_bytes(length=255))
    put("level_record", "name-not-drawable", level_bytes(name=b"petit-nom"))
    put("level_record", "name-outer-spaces", level_bytes(name=b"  A  "))
    put("level_record", "bytes-after-name", level_bytes(name=b"A\0B", length=1))
    put("level_record", "time-0", level_bytes(time=0))
    put("level_record", "time-40000", level_bytes(time=40000))
    put("level_record", "every-kind", level_bytes(cells=[(i * 37) % 256 for i in range(304)]))
    put("level_record", "kinds-48-to-92", level_bytes(cells=[48 + i % 45 for i in range(304)]))
    if data_dir:
        for n in (1, 11, 30):
            with open(os.path.join(data_dir, "niveaux", "niveau.%03d" % n), "rb") as f:
                put("level_record", "shipped-niveau.%03d" % n, f.read())

    def text(fields, rows):
        return (fields + "GRID:\n" + "".join(r + "\n" for r in rows)).encode()

    empty = ["." * 16] * 19
    fields = "NAME: ESSAI\nTIME: 200\nFREQUENCY: 5\n"
    put("level_text", "empty", b"")
    put("level_text", "blank-lines", b"\n \t\r\n\n")
    put("level_text", "comment-only", b"# nothing yet\n")
    put("level_text", "fields-only", fields.encode())
    put("level_text", "smallest", text(fields, empty))
    put("level_text", "crlf-and-tabs", text("NAME:\tA B \r\nTIME: 1\r\nFREQUENCY: 0\r\n", [r + "\r" for r in empty]))
    put("level_text", "legend", text(fields + "LEGEND: M=48 N=200 ~=255\n", ["MN~" + "." * 13] + empty[1:]))
    put("level_text", "legend-full", text(fields + "LEGEND: " + " ".join(
        "%s=%d" % (c, 48 + i) for i, c in enumerate("MNOPQRSTUVWXYZ!\"$%&'()*+,-/:;<=>?@[\\]^_`{|}~")) + "\n",
        ["MNOPQRSTUVWXYZ!\"", "$%&'()*+,-/:;<=>", "?@[\\]^_`{|}~...."] + empty[3:]))
    put("level_text", "twenty-rows", text(fields, empty + [empty[0]]))
    put("level_text", "bad-cell", text(fields, ["@" * 16] + empty[1:]))
    put("level_text", "name-51", text("NAME: " + "A" * 51 + "\nTIME: 2\nFREQUENCY: 3\n", empty))
    put("level_text", "time-out-of-range", text("NAME: A\nTIME: 32768\nFREQUENCY: 3\n", empty))
    if data_dir:
        src = os.path.join(HERE, "..", "data", "levels")
        for n in (1, 7, 11):
            with open(os.path.join(src, "%03d.txt" % n), "rb") as f:
                put("level_text", "shipped-%03d.txt" % n, f.read())


def score_seeds():
    def entry(name, score, level=1, date=b"01/02/2003"):
        return ([len(name)] + list(name.ljust(8, b"\0")) + [len(date)] + list(date.ljust(10, b"\0"))
                + [level & 0xFF, level >> 8] + list((score & 0xFFFFFFFF).to_bytes(4, "little")))

    def table(scores):
        out = []
        for i, s in enumerate(scores):
            out += entry(b"P%d" % (i + 1), s)
        return out

    def game(score):
        return list((score & 0xFFFFFFFF).to_bytes(4, "little"))

    descending = table([1000 - 100 * i for i in range(10)])
    put("scores", "no-file", [])
    put("scores", "empty-file", game(120))
    put("scores", "one-byte", game(120) + [7])
    put("scores", "259-bytes", game(120) + descending[:259])
    put("scores", "whole-table", game(550) + descending)
    put("scores", "equal-to-last", game(100) + descending)
    put("scores", "negative", game(-5) + table([-1] * 10))
    put("scores", "400-bytes", game(2000) + descending + [0xAA] * 140)
    wild = descending[:]
    wild[0] = 255
    wild[9] = 200
    put("scores", "lengths-past-fields", game(0) + wild)
    put("scores", "extremes", game(-2**31) + table([2**31 - 1, -2**31] * 5))


def key_seeds():
    def at(x, y):
        return [0] + list((x & 0xFFFF).to_bytes(2, "little")) + list((y & 0xFFFF).to_bytes(2, "little"))

    put("keys", "line-small-letters", at(0, 0) + list(b"zelvanor"))
    put("keys", "line-backspaces", at(10, 20) + list(b"ab\b\b\bc") + [0, 77, 8, 9, 27])
    put("keys", "line-high-codes", at(100, 100) + [200, 255, 128, 31, 127])
    put("keys", "line-300-keys", at(0, 190) + [ord("a") + i % 26 for i in range(300)] + [8, 8])
    put("keys", "line-off-page", at(-40, -3) + list(b"HELLO WORLD"))
    put("keys", "line-far-right", at(32767, 32767) + list(b"X"))
    put("keys", "line-bottom-right", at(300, 195) + list(b"ABCDEF"))

    def console(lives, balls, keys):
        return [1, lives, balls - 1] + list(keys)

    put("keys", "console-codes", console(3, 1, b"zumo\rPELK\rNIRA\rWEMI\rHODY\r"))
    put("keys", "console-limits", console(99, 10, b"NIRA\rHODY\rTOSU\r"))
    put("keys", "console-editing", console(3, 1, b"ZUMOX\b\rZUMO \r\r") + [0, 72] + list(b"\x1b\t"))
    put("keys", "console-jump", console(3, 1, b"BAXE7\r"))
    put("keys", "console-jump-prefix", console(3, 1, b"baxe\r"))


def recording_seeds():
    """Byte 0 of each seed: 1 has the target set the checksum, 0 takes the file as it is."""
    def varint(n):
        out = []
        while n >= 0x80:
            out.append(n & 0x7F | 0x80)
            n >>= 7
        return out + [n]

    def fixed(n, size):
        return list((n & (2 ** (8 * size) - 1)).to_bytes(size, "little"))

    def text(t):
        return varint(len(t)) + list(t)

    def checksum(data):
        h = 14695981039346656037
        for b in data:
            h = ((h ^ b) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
        return h

    def facts(rules=2, levels=(50, 0x1234), answered=1, answers=(b"ZOE", b"", b"7", b"", b"", b"O"),
              console=((700, b"ZUMO"), (900, b"BAXE3")), length_ms=30000, taken_over=(0, 0)):
        """What a recording of format 5 says of itself, between the data files and the answers."""
        out = varint(rules) + varint(levels[0]) + fixed(levels[1], 8) + [answered]
        for answer in answers:
            out += text(answer)
        out += varint(len(console))
        for frame, line in console:
            out += varint(frame) + text(line)
        return out + varint(length_ms) + [taken_over[0]] + varint(taken_over[1])

    def recording(body, count, data=(), fmt=2, program=b"zelvanor", end=None, told=None):
        out = list(b"ZELVREC\x1a") + fixed(fmt, 2) + text(program) + text(b"1.0.0") + fixed(70, 2)
        out += varint(len(data))
        for name, present, size, sum_ in data:
            out += text(name) + [present] + varint(size) + fixed(sum_, 8)
        if fmt >= 5:
            out += told if told is not None else facts()
        out += varint(count) + varint(len(body)) + list(body)
        out += end if end is not None else [0] + varint(0) + varint(0) + fixed(0, 4) + varint(0) + [0] + fixed(0, 8)
        return out + fixed(checksum(out), 8)

    # Kinds: 4 the mouse's x, 12 the seed, 13 a frame, 16 an argument, 24 a rename, 25 a name probe.
    put("recording", "empty", [])
    put("recording", "flag-only", [1])
    put("recording", "magic-only", [0] + list(b"ZELVREC\x1a"))
    put("recording", "header-only", [0] + recording([0], 0)[:40])
    put("recording", "no-answers", [0] + recording([0], 0))
    put("recording", "no-answers-window", [0] + recording([0], 0, end=[1] + [0] * 16))
    put("recording", "seed-then-end", [0] + recording([12] + varint(99) + [0], 1))
    put("recording", "format-1", [0] + recording([0], 0, fmt=1))
    put("recording", "other-version", [0] + recording([0], 0, fmt=6))
    put("recording", "other-program", [0] + recording([0], 0, program=b"zelvanor-editor"))
    # The longest game by its passes and by its answers; one more is refused.
    longest, answers = 500000, 64 * 500000
    put("recording", "passes-longest", [0] + recording([0], 0, end=[0] + varint(0) + varint(longest) + fixed(0, 4) + varint(0) + [0] + fixed(0, 8)))
    put("recording", "passes-past-longest", [0] + recording([0], 0, end=[0] + varint(0) + varint(longest + 1) + fixed(0, 4) + varint(0) + [0] + fixed(0, 8)))
    put("recording", "answers-longest", [0] + recording([4, 5] + [0x80] + varint(answers - 1) + [0], answers))
    put("recording", "answers-past-longest", [0] + recording([4, 5] + [0x80] + varint(answers) + [0], answers + 1))
    # Runs at their limits: the longest run (past the longest game's answers) and the longest period; one more is refused.
    put("recording", "run-longest", [0] + recording([4, 5] + [0x80] + varint(2 ** 40) + [0], 2 ** 40 + 1))
    put("recording", "run-too-long", [0] + recording([4, 5] + [0x80] + varint(2 ** 40 + 1) + [0], 2 ** 40 + 2))
    sixteen = []
    for i in range(16):
        sixteen += [4] + varint(i)
    put("recording", "run-period-16", [0] + recording(sixteen + [0x8F] + varint(1000) + [0], 1016))
    put("recording", "run-period-17", [0] + recording(sixteen + [0x90] + varint(5) + [0], 21))
    put("recording", "rename-and-probe",
        [0] + recording([24, 0, 0] + text(b"zelvanor.top\0zelvanor.top.damaged") + [25, 0, 1] + text(b"a") + [0], 2))
    put("recording", "argument-line-break", [0] + recording([16, 1] + text(b"fo\nnds") + [0], 1))
    put("recording", "data-line-break", [0] + recording([0], 0, data=[(b"brik\ns.pcx", 1, 10, 0)]))
    # A device as a data file: read to its end, it would never end.
    put("recording", "data-device", [0] + recording([0], 0, data=[(b"/dev/zero", 1, 10, 0)]))
    esc = open(os.path.join(HERE, "..", "demos", "esc.zrec"), "rb").read()
    put("recording", "esc", [0] + list(esc))
    console = open(os.path.join(HERE, "..", "demos", "console.zrec"), "rb").read()
    put("recording", "console-checksum-set", [1] + list(console))
    put("recording", "esc-checksum-set", [1] + list(esc))
    put("recording", "esc-cut", [0] + list(esc[: len(esc) // 2]))
    put("recording", "esc-cut-checksum-set", [1] + list(esc[: len(esc) // 2]))
    # Format 5: what the recording says of itself, and the status line beside a screen.
    def status(score, level, lives, time):
        return fixed(score, 4) + fixed(level, 2) + [lives] + fixed(time, 2)
    screen = [26] + varint(0x1234abcd) + [30, 0] + text(status(70, 1, 3, 95))
    put("recording", "format-5-facts", [0] + recording([12] + varint(1) + [13, 0] + screen + [0], 4, fmt=5))
    put("recording", "format-5-taken-over",
        [0] + recording([0], 0, fmt=5, told=facts(taken_over=(1, 350), answered=0, console=())))
    put("recording", "format-5-no-rules", [0] + recording([0], 0, fmt=5, told=facts(rules=0)))
    put("recording", "format-5-console-4097",
        [0] + recording([0], 0, fmt=5, told=facts(console=[(i, b"HODY") for i in range(4097)])))
    put("recording", "format-5-answer-256", [0] + recording([0], 0, fmt=5, told=facts(answers=(b"N" * 256,) + (b"",) * 5)))
    put("recording", "format-5-status-8-bytes",
        [0] + recording([13, 0, 26] + varint(5) + [30, 0] + text(status(0, 1, 3, 9)[:8]) + [0], 3, fmt=5))
    put("recording", "format-4-status", [0] + recording([13, 0, 26] + varint(5) + [30, 0] + text(status(0, 1, 3, 9)) + [0], 3, fmt=4))
    # The first level's bytes changed in the read the game recorded (a read of
    # a 358-byte record, kind 19): the replay reads the data's own level.
    read = bytes([19, 0, 0]) + bytes(varint(358))
    at = esc.index(read) + len(read) + 10
    put("recording", "esc-level-differs", [1] + list(esc[:at]) + [esc[at] ^ 0x01] + list(esc[at + 1:]))
    # Format 3 games, with the screen's checksums along them.
    for name in ("explode", "speed", "walls"):
        game = open(os.path.join(HERE, "..", "demos", name + ".zrec"), "rb").read()
        put("recording", name, [0] + list(game))


def settings_seeds():
    written = (b"# Zelvanor's display settings\n"
               b"scale = 0\nfullscreen = no\naspect = yes\nrate = 70\nkeep_games = yes\n")
    put("settings", "written", written)
    put("settings", "empty", b"")
    put("settings", "crlf-no-final-newline", b"scale=16\r\n\trate = 1000 \r\nfullscreen = true")
    put("settings", "every-value", b"scale = 3\nfullscreen = yes\naspect = false\nrate = 0\nkeep_games = no\n")
    put("settings", "out-of-range", b"# fine\nscale = 17\n")
    put("settings", "unknown-name", b"\n\nzoom = 2\n")
    put("settings", "no-equals", b"scale 3")
    put("settings", "zero-byte", b"scale = 2\0\n")


if __name__ == "__main__":
    data = sys.argv[1] if len(sys.argv) > 1 else None
    picture_seeds(data)
    level_seeds(data)
    score_seeds()
    key_seeds()
    recording_seeds()
    settings_seeds()
