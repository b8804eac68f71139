/*
 * Tests the process-wide current transform, the quarter turns of integer points, and the
 * TWO_D_TRANSFORMATION matrices with their stack. Setting an angle, mirror or direction on
 * current_rotation selects a function, which lPOINT::transform then runs in reals before going
 * back to integers. Because that state is global, the tests that change it use a fixture holding a
 * TRANSFORM_STATE snapshot. The matrix tests build their own objects and pin down the order of
 * composition, rounding and the refusal of singular inverses.
 */
#include "geometry/TWO_D_TRANSFORMATION.h"
#include "geometry/transform.h"

#include "foundation/exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>

namespace {

// Takes even a unit point past the int32_t limit of 2147483647, while (0, 0) stays where it is.
void scale_by_3e9(dPOINT* p) {
    p->x *= 3e9;
    p->y *= 3e9;
}

// Every test leaves the process-wide transform as it found it.
class CurrentTransform : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the snapshot is taken before the body runs
    // and is put back when the fixture is destroyed, also after a failed assertion.
    TRANSFORM_STATE guard_;
};

// Works on a copy, since transform() changes its point in place.
lPOINT through_current(lPOINT p) {
    p.transform();
    return p;
}

TEST_F(CurrentTransform, SetAngleNormalisesAndPicksExactFunctions) {
    struct Case {
        double degrees;
        int angle, quarter;
        TRANSFORM_FN forward, inverse;
    };
    // The angle is brought into 0 to 359 and loses its fraction: -90 becomes 270, 450 becomes 90,
    // 30.5 becomes 30. The quarter is 0 to 3 for right angles and 4 for other angles. Multiples of
    // 45 get functions of their own, and the inverse is the function of the opposite turn, as 315
    // is for 45.
    const Case cases[] = {
        {-90, 270, 3, rotate_dpoint_270, rotate_dpoint_90},
        {450, 90, 1, rotate_dpoint_90, rotate_dpoint_270},
        {180, 180, 2, negate_dpoint, negate_dpoint},
        {0, 0, 0, identity_transform, identity_transform},
        {45, 45, 4, rotate_dpoint_45, rotate_dpoint_315},
        {135, 135, 4, rotate_dpoint_135, rotate_dpoint_225},
        {-45, 315, 4, rotate_dpoint_315, rotate_dpoint_45},
        {30.5, 30, 4, sin_cos_rotate_fn, sin_cos_unrotate_fn},
    };
    for (const Case& c : cases) {
        ROTATION r;
        EXPECT_EQ(r.set_angle(c.degrees), c.quarter) << c.degrees;
        EXPECT_EQ(r.angle, c.angle) << c.degrees;
        EXPECT_EQ(r.forward, c.forward) << c.degrees;
        EXPECT_EQ(r.inverse, c.inverse) << c.degrees;
    }
}

TEST_F(CurrentTransform, TransformOfPoints) {
    current_rotation.set_angle_and_apply(-90);
    EXPECT_EQ(through_current({1, 0}), lPOINT(0, -1));
    current_rotation.set_angle_and_apply(45);
    EXPECT_EQ(through_current({10, 0}), lPOINT(7, 7));
    // The exact result is (0, 1.41), which rounds to (0, 1).
    EXPECT_EQ(through_current({1, 1}), lPOINT(0, 1));
    EXPECT_EQ(transformed_length(100), 100u);
    // The mirror replaces the 45 degree turn instead of adding to it, or (3, 4) would not come out
    // as (-3, 4).
    current_rotation.set_mirror_and_apply(true);
    EXPECT_EQ(transformed_length(100), 100u);
    EXPECT_EQ(through_current({3, 4}), lPOINT(-3, 4));
    set_transform_function(scale_by_3e9);
    // 3e9 does not fit a 32-bit coordinate, so the whole point becomes invalid instead of wrapping
    // round.
    EXPECT_EQ(through_current({1, 1}), lPOINT::invalid());
    EXPECT_EQ(through_current({0, 0}), lPOINT(0, 0));
    // An invalid point stays invalid under any transform that keeps it large.
    current_rotation.set_angle_and_apply(90);
    EXPECT_EQ(through_current(lPOINT::invalid()), lPOINT::invalid());
}

TEST_F(CurrentTransform, SetDirection) {
    struct Case {
        int32_t dx, dy;
        TRANSFORM_FN forward;
        uint32_t length;
    };
    // The returned length is a whole number: 7.07 gives 7 for the diagonals. Axis and diagonal
    // directions pick the exact functions; (3, 4) needs the sine and cosine.
    const Case cases[] = {
        {-5, -5, rotate_dpoint_225, 7}, {5, -5, rotate_dpoint_315, 7}, {-4, 0, negate_dpoint, 4},
        {0, -3, rotate_dpoint_270, 3},  {3, 4, sin_cos_rotate_fn, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(current_rotation.set_direction_and_apply(c.dx, c.dy), c.length);
        EXPECT_EQ(current_transform_fn, c.forward);
        // +x is turned onto the direction.
        dPOINT d(c.length, 0);
        current_transform_fn(&d);
        // A zero cross product means parallel, which the opposite direction would also satisfy;
        // the positive dot product below rules that out.
        EXPECT_NEAR(d.x * c.dy - d.y * c.dx, 0.0, 1e-9);
        EXPECT_GT(d.x * c.dx + d.y * c.dy, 0.0);
    }
}

TEST_F(CurrentTransform, SnapshotsNestAndSurviveExceptions) {
    const TRANSFORM_FN before = current_transform_fn;
    {
        TRANSFORM_STATE outer;
        current_rotation.set_angle_and_apply(90);
        {
            TRANSFORM_STATE inner;
            current_rotation.set_mirror_and_apply(true);
            inner.restore();
        }
        // The inner snapshot was restored by hand and then destroyed, and the state is still that
        // of the outer block. The quarter shows that current_rotation is saved along with the
        // function pointer.
        EXPECT_EQ(current_transform_fn, rotate_dpoint_90);
        EXPECT_EQ(current_rotation.quarter, 1);
        outer.restore();
    }
    EXPECT_EQ(current_transform_fn, before);

    // Nothing calls restore() here, so only the destructor, run while the stack unwinds, can put
    // the transform back.
    try {
        TRANSFORM_STATE s;
        current_rotation.set_angle_and_apply(33);
        throw std::runtime_error("x");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(current_transform_fn, before);
    TRANSFORM_STATE s;
    // A null function stands for the identity.
    s.save_and_set(nullptr);
    EXPECT_TRUE(is_identity_transform());
}

TEST(QuarterTurns, IntegerRotations) {
    EXPECT_EQ(rotate_lpoint_90({3, 4}), lPOINT(-4, 3));
    EXPECT_EQ(rotate_lpoint_180({3, 4}), lPOINT(-3, -4));
    EXPECT_EQ(rotate_lpoint_270({3, 4}), lPOINT(4, -3));
    // Turn counts wrap modulo 4, negative ones included: -3 must act as 1.
    for (int q = -3; q <= 3; ++q) {
        lPOINT a(3, 4), b(3, 4);
        rotate_lpoint_quarters(a, q);
        rotate_lpoint_quarters(b, q + 4);
        EXPECT_EQ(a, b);
    }
    END_PTS s(1, 0, 0, 2);
    s.rotate_quarters(-1);
    EXPECT_EQ(s, END_PTS(0, -1, 2, 0));
}

TEST(TwoDTransformation, Factories) {
    EXPECT_EQ(TWO_D_TRANSFORMATION::rotation(90).apply({10, 0}), lPOINT(0, 10));
    EXPECT_EQ(TWO_D_TRANSFORMATION::rotation(-90).apply({10, 0}), lPOINT(0, -10));
    EXPECT_EQ(TWO_D_TRANSFORMATION::rotation(30).scale, 1.0);
    EXPECT_EQ(TWO_D_TRANSFORMATION::scaling(2, 2).scale, 2.0);
    // scale holds a uniform factor and is 0 when the axes differ; scale_factor() then gives the
    // mean, (2 + 3) / 2.
    EXPECT_EQ(TWO_D_TRANSFORMATION::scaling(2, 3).scale, 0.0);
    EXPECT_EQ(TWO_D_TRANSFORMATION::scaling(2, 3).scale_factor(), 2.5);
    EXPECT_EQ(TWO_D_TRANSFORMATION::scaling(0.5, 0.5).apply({1, 1}), lPOINT(1, 1));
    EXPECT_EQ(TWO_D_TRANSFORMATION::rotation_about(90, 10, 0).apply({20, 0}), lPOINT(10, 10));

    // a.compose(b) applies a first. The scaling takes (1, 0) to (2, 0) and the turn takes that to
    // (0, 2), hence m10 = 2; in the other order it would be 3.
    const TWO_D_TRANSFORMATION c =
        TWO_D_TRANSFORMATION::scaling(2, 3).compose(TWO_D_TRANSFORMATION::rotation(90));
    EXPECT_EQ(c.m00, 0);
    EXPECT_EQ(c.m01, -3);
    EXPECT_EQ(c.m10, 2);
    EXPECT_EQ(c.m11, 0);
    EXPECT_EQ(c.scale, 0);

    double angle, scale;
    bool mirrored;
    TWO_D_TRANSFORMATION::mirror(true).decompose(angle, mirrored, scale);
    EXPECT_TRUE(mirrored);
    EXPECT_EQ(angle, 0);
    EXPECT_TRUE(TWO_D_TRANSFORMATION::rotation(270).swaps_axes());
    EXPECT_FALSE(TWO_D_TRANSFORMATION::rotation(180).swaps_axes());
}

TEST(TwoDTransformation, StackPushPop) {
    TRANSFORMATION_STACK st;
    st.set_current(TWO_D_TRANSFORMATION::rotation(90));
    st.push(TWO_D_TRANSFORMATION::translation(5, 0));
    // The pushed matrix acts before the one already current: (1, 0) moves to (6, 0), then turns to
    // (0, 6). The other order would give (5, 1).
    EXPECT_EQ(st.current().apply({1, 0}), lPOINT(0, 6));
    st.pop();
    EXPECT_EQ(st.current(), TWO_D_TRANSFORMATION::rotation(90));
    // set_current adds no level, so the single push is already used up and this pop finds the
    // stack empty.
    EXPECT_THROW(st.pop(), std::invalid_argument);
}

TEST(TwoDTransformation, SingularInverseIsRefused) {
    // Flattening y makes the determinant 0. Such a matrix may be built, but asking for its inverse
    // throws.
    const TWO_D_TRANSFORMATION flat = TWO_D_TRANSFORMATION::scaling(1, 0);
    int32_t x = 1, y = 1;
    EXPECT_THROW(flat.apply_inverse_xy(x, y), KRV_EXCEPTION);
    EXPECT_THROW(flat.inverse(), KRV_EXCEPTION);
}

TEST(TwoDTransformation, RandomSequencesRoundTripWithinOneUnit) {
    // The fixed seed makes a failing trial repeatable.
    std::mt19937_64 rng(12345);
    std::uniform_real_distribution<double> angle(-360, 360), off(-1e6, 1e6), sc(0.25, 4);
    std::uniform_int_distribution<int32_t> coord(-100000000, 100000000);
    std::uniform_int_distribution<int> kind(0, 4);
    for (int trial = 0; trial < 2000; ++trial) {
        TRANSFORMATION_STACK st;
        const int depth = 1 + trial % 5;
        for (int i = 0; i < depth; ++i) {
            switch (kind(rng)) {
            case 0:
                st.push(TWO_D_TRANSFORMATION::rotation(angle(rng)));
                break;
            case 1:
                st.push(TWO_D_TRANSFORMATION::translation(off(rng), off(rng)));
                break;
            case 2:
                st.push(TWO_D_TRANSFORMATION::mirror(i % 2 == 0));
                break;
            case 3: {
                const double s = sc(rng);
                st.push(TWO_D_TRANSFORMATION::scaling(s, s));
                break;
            }
            default:
                st.push(TWO_D_TRANSFORMATION::rotation_about(angle(rng), off(rng), off(rng)));
                break;
            }
        }
        const TWO_D_TRANSFORMATION t = st.current();
        const lPOINT p(coord(rng), coord(rng));
        // Forward in reals, then back through the inverse: within one unit.
        double fx = p.x, fy = p.y;
        // Five scalings by 4 enlarge a coordinate 1024 times, from 1e8 to about 1e11, so the way
        // out and back stays in doubles; an lPOINT could not hold it.
        t.apply_dxy(fx, fy);
        const TWO_D_TRANSFORMATION inv = t.inverse();
        inv.apply_dxy(fx, fy);
        EXPECT_NEAR(fx, p.x, 1.0);
        EXPECT_NEAR(fy, p.y, 1.0);
        // The composed inverse undoes the whole thing as well.
        const TWO_D_TRANSFORMATION id = t.compose(inv);
        const lPOINT q = id.apply(p);
        // Widened to 64 bits so that a result far off the mark cannot overflow the subtraction.
        EXPECT_LE(std::abs(int64_t(q.x) - p.x), 1);
        EXPECT_LE(std::abs(int64_t(q.y) - p.y), 1);
        while (st.depth() > 0)
            st.pop();
        EXPECT_TRUE(st.current().is_identity());
    }
}

} // namespace
