// The directions' table against an independent working: 113-bit quadruple
// precision from the compiler's own library, rounded once to double.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "game/balls.h"

#if defined(__SIZEOF_FLOAT128__) && !defined(_WIN32)
#include <quadmath.h>

namespace {

// The nearest double to `exact`, and whether `exact` lies so near a halfway
// point between two doubles that 113 bits cannot tell which way it rounds.
double Nearest(__float128 exact, bool& undecided) {
    const double d = double(exact);
    const double magnitude = std::fabs(d);
    const __float128 step = __float128(std::nextafter(magnitude, 2.0)) - __float128(magnitude);
    const __float128 off = fabsq(exact - __float128(d));
    undecided = fabsq(off - step / 2) < fabsq(exact) * 1e-30Q;
    return d;
}

TEST(AngleTable, EveryValueIsTheDoubleNearestToTheTrueValue) {
    BuildAngleTable();
    int zeros = 0;
    for (int i = 0; i < 256; ++i) {
        const __float128 angle = __float128(i) * M_PIq / 128;
        for (int half = 0; half < 2; ++half) {
            const double table = half == 0 ? AngleTable.cosTable[i] : AngleTable.sinTable[i];
            const bool zero = half == 0 ? i % 128 == 64 : i % 128 == 0;
            SCOPED_TRACE((half == 0 ? "cos " : "sin ") + std::to_string(i));
            if (zero) {
                // Exactly 0, not the remainder of pi's rounding: a ball at x 0
                // going straight down must not count as crossing the left edge.
                EXPECT_EQ(table, 0.0);
                EXPECT_FALSE(std::signbit(table));
                ++zeros;
                continue;
            }
            bool undecided = false;
            const double nearest = Nearest(half == 0 ? cosq(angle) : sinq(angle), undecided);
            ASSERT_FALSE(undecided);
            EXPECT_EQ(table, nearest);
        }
    }
    EXPECT_EQ(zeros, 4);
}

}  // namespace
#endif

TEST(AngleTable, HoldsTheQuarterTurnsExactlyAndItsSymmetries) {
    BuildAngleTable();
    const struct {
        int angle;
        double cos, sin;
    } quarters[] = {{0, 1, 0}, {64, 0, 1}, {128, -1, 0}, {192, 0, -1}};
    for (const auto& q : quarters) {
        EXPECT_EQ(AngleTable.cosTable[q.angle], q.cos) << q.angle;
        EXPECT_EQ(AngleTable.sinTable[q.angle], q.sin) << q.angle;
    }
    for (int i = 0; i < 256; ++i) {
        // Mirror images are exact, since rounding to nearest is symmetric.
        EXPECT_EQ(AngleTable.cosTable[i], AngleTable.cosTable[(256 - i) % 256]) << i;
        EXPECT_EQ(AngleTable.sinTable[i], -AngleTable.sinTable[(256 - i) % 256] + 0.0) << i;
        EXPECT_EQ(AngleTable.cosTable[i], AngleTable.sinTable[(i + 64) % 256]) << i;
    }
}
