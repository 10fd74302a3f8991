#!/usr/bin/env python3
"""Writes game/angle_table.cpp: cos and sin of i/128 of a half turn, i = 0..255,
each the double nearest to the true value, as exact hexadecimal constants.

Worked out in 320-bit fixed point with integers only (pi by Machin's formula,
then the Taylor series), so the table is the same whatever machine, compiler or
mathematics library makes it or reads it. A value within 2^-280 of a halfway
point between two doubles would stop the script rather than be guessed.

    scripts/make-angle-table.py > game/angle_table.cpp
"""
from fractions import Fraction

PRECISION = 320
ONE = 1 << PRECISION
SLACK = 1 << 40  # far above the few units of error of the sums below


def arctan_of_inverse(n):
    total, term, k, sign = 0, ONE // n, 1, 1
    while term:
        total += sign * (term // k)
        term //= n * n
        k += 2
        sign = -sign
    return total


PI = 4 * (4 * arctan_of_inverse(5) - arctan_of_inverse(239))


def cos_and_sin(x):
    c = s = 0
    term, k = ONE, 0
    while term:
        if k % 4 == 0:
            c += term
        elif k % 4 == 1:
            s += term
        elif k % 4 == 2:
            c -= term
        else:
            s -= term
        k += 1
        term = term * x // ONE // k
    return c, s


def nearest_double(value, is_zero):
    # cos and sin of a multiple of pi/128 are irrational but at the multiples
    # of a quarter turn, where they are exactly 0 (or +-1, which rounds exactly).
    if is_zero:
        return 0.0
    low = float(Fraction(value - SLACK, ONE))
    high = float(Fraction(value + SLACK, ONE))
    if low != high:
        raise SystemExit("too close to a halfway point to round: %r" % value)
    return low


def literal(value):
    text = value.hex()
    return "0x0p+0" if value == 0 else text


def main():
    print("// cos(i/128 of a half turn) and sin(i/128 of a half turn) for the 256")
    print("// directions, each the double nearest to the true value, written out")
    print("// exactly so that every compiler and every mathematics library gives the")
    print("// ball the same path. Made by scripts/make-angle-table.py; do not edit.")
    print('#include "game/angle_table.h"')
    print()
    print("const AngleTableType ExactAngleTable = {")
    for half, index in (("cosTable", 0), ("sinTable", 1)):
        print("    {")
        for i in range(256):
            pair = cos_and_sin(PI * i // 128)
            zero = (i % 128 == 64) if index == 0 else (i % 128 == 0)
            value = nearest_double(pair[index], zero)
            # Padded as clang-format aligns the trailing comments.
            print("        %-22s  // %s[%d]" % (literal(value) + ",", half, i))
        print("    },")
    print("};")


main()
