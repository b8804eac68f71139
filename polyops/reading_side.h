#pragma once
// The side of an arc piece's reading that a stretch of a segment keeps to, told from the
// stretch's ends: the Boolean engine's search for the crossings of a bent arc piece's reading
// marches along the pieces near it, and most of its stretches have none to find. Header only;
// nothing here throws.

#include <algorithm>
#include <cmath>
#include <cstdint>

// An arc piece as the rays read it: its start at angle `a0` round its centre (atan2), its sweep
// `total` from there (counter-clockwise where `ccw`), its radius going from `ra` at the start to
// `rb` at the end in proportion to the angle swept; `centre_size`: |x| + |y| of its centre.
struct READING_SWEEP {
    double a0, total, ra, rb;
    bool ccw;
    double centre_size;
};

// The side of the reading (1 outside, -1 inside) that no point of the stretch [u1, u2] of a
// segment takes by more than `on_reading`, or 0 where that is not told. The segment runs from
// a (from the reading's centre) along d, both in whole units. A point outside the sweep takes
// neither side.
//
// Along a line at a distance from the centre, the distance from the centre grows as the secant
// of the angle from the line's foot, convex in the angle, and the reading's radius, taken on past
// the sweep's ends as it runs in it, is linear in the angle: their difference g is convex along
// the stretch. Where g lies below `on_reading` at both of the stretch's ends, it does so
// throughout; where it lies above its negative at an end and grows from there into the stretch,
// it does so throughout. The stretch's angles from the sweep's start must stay a billionth of a
// radian clear of those at which a point inside the sweep is read a turn apart, and the margins
// take the roundings of the points read on the stretch (to its coordinates' ulps) and of their
// offsets, of this function's own arithmetic and of the slopes.
inline int side_no_point_takes(const READING_SWEEP& rd, int64_t ax, int64_t ay, int64_t dx,
                               int64_t dy, double u1, double u2, double on_reading) {
    constexpr double k_turn = 6.283185307179586476925286766559;
    if (!(rd.total > 0) || !(u1 < u2))
        return 0;
    const double len = std::hypot(double(dx), double(dy));
    // The cross of a and d (the line's distance from the centre times its length) rounded once.
    const double cross = double(__int128(ax) * dy - __int128(ay) * dx);
    if (!(std::abs(cross) >= len))
        return 0;
    const double x1 = double(ax) + u1 * double(dx), y1 = double(ay) + u1 * double(dy);
    const double x2 = double(ax) + u2 * double(dx), y2 = double(ay) + u2 * double(dy);
    const double angle = std::atan2(y1, x1);
    double s1 = rd.ccw ? angle - rd.a0 : rd.a0 - angle;
    if (s1 < 0)
        s1 += k_turn;
    if (s1 >= k_turn)
        s1 -= k_turn;
    // The turn from the stretch's start to its end (less than half a turn, the line clear of
    // the centre), on from s1.
    const double turn = std::atan2((u2 - u1) * cross, x1 * x2 + y1 * y2);
    const double s2 = s1 + (rd.ccw ? turn : -turn);
    constexpr double k_wrap = 1e-9;
    if (!(std::min(s1, s2) > rd.total - k_turn + k_wrap && std::max(s1, s2) < k_turn - k_wrap))
        return 0;
    const double k = (rd.rb - rd.ra) / rd.total;
    const double h1 = std::hypot(x1, y1), h2 = std::hypot(x2, y2);
    const double g1 = h1 - (rd.ra + k * s1), g2 = h2 - (rd.ra + k * s2);
    const double scale =
        rd.centre_size + std::max(h1, h2) + std::max(std::abs(rd.ra), std::abs(rd.rb));
    // The stretch's least distance from the centre: the line's where its foot lies within the
    // stretch, else an end's.
    const double foot = -(double(ax) * double(dx) + double(ay) * double(dy)) / (len * len);
    const double least = foot > u1 && foot < u2 ? std::abs(cross) / len : std::min(h1, h2);
    const double spread = std::max(h1, h2) / std::max(least, std::abs(cross) / len);
    const double margin =
        1e-9 + 4e-15 * scale +
        1e-13 * (std::abs(k) + len * (u2 - u1) * (1 + std::abs(k)) * spread * spread);
    const double clear = on_reading - margin;
    if (!(clear > 0))
        return 0;
    if (std::max(g1, g2) <= clear)
        return 1;
    // g's slope along d at a point: the distance's, less the radius' over the angle's.
    const double sk = rd.ccw ? k : -k;
    auto slope = [&](double x, double y, double h) {
        return (x * double(dx) + y * double(dy)) / h - sk * cross / (h * h);
    };
    if ((g1 >= -clear && slope(x1, y1, h1) >= 0) || (g2 >= -clear && slope(x2, y2, h2) <= 0))
        return -1;
    return 0;
}
