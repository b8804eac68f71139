// Seeded random rings with debris (near-collinear vertices, tiny edges, needle spikes, notches):
// clean-up and repair leave well-formed vertex arrays and change the area by no more than the
// debris they remove can account for.

#include "geometry/lPOLY.h"
#include "support/geometry_lpoly_words.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// A star-shaped ring around the origin with debris inserted between its corners.
std::vector<int32_t> random_ring(std::mt19937& rng) {
    std::uniform_int_distribution<int> corners(5, 40);
    std::uniform_real_distribution<double> radius(2000.0, 200000.0);
    std::uniform_int_distribution<int> debris(0, 5);
    const int n = corners(rng);
    const double r0 = radius(rng);
    std::vector<int32_t> w;
    for (int k = 0; k < n; ++k) {
        const double a = 2.0 * M_PI * k / n;
        const double r = r0 * (0.6 + 0.4 * std::uniform_real_distribution<double>(0, 1)(rng));
        const int32_t x = int32_t(std::lround(r * std::cos(a)));
        const int32_t y = int32_t(std::lround(r * std::sin(a)));
        w.push_back(x);
        w.push_back(y);
        const double an = 2.0 * M_PI * (k + 1) / n;
        const int32_t nx = int32_t(std::lround(r0 * 0.6 * std::cos(an)));
        const int32_t ny = int32_t(std::lround(r0 * 0.6 * std::sin(an)));
        switch (debris(rng)) {
        case 1: // a tiny edge
            w.push_back(x + 3);
            w.push_back(y + 2);
            break;
        case 2: // a nearly collinear vertex on the way to the next corner
            w.push_back(x + (nx - x) / 2);
            w.push_back(y + (ny - y) / 2 + 1);
            break;
        case 3: // a needle spike outward and back
            w.push_back(int32_t(std::lround(x * 1.05)));
            w.push_back(int32_t(std::lround(y * 1.05)) + 4);
            w.push_back(x + (nx - x) / 100);
            w.push_back(y + (ny - y) / 100);
            break;
        case 4: // a small notch
            w.push_back(x + (nx - x) / 3);
            w.push_back(y + (ny - y) / 3);
            w.push_back(x + (nx - x) / 3 - 4);
            w.push_back(y + (ny - y) / 3 - 4);
            w.push_back(x + (nx - x) / 3 + 3);
            w.push_back(y + (ny - y) / 3 - 3);
            break;
        default:
            break;
        }
    }
    return w;
}

void expect_well_formed(const lPOLY& p, uint32_t seed) {
    if (p.used == 0)
        return;
    ASSERT_NE(p.coords, nullptr) << "seed " << seed;
    EXPECT_GE(lPOLY::count_vertices_checked(p.coords, p.used), 0) << "seed " << seed;
}

TEST(CleanProperty, RandomRingsStayWellFormedAndKeepTheirArea) {
    for (uint32_t seed = 1; seed <= 1500; ++seed) {
        std::mt19937 rng(seed);
        const lPOLY input = poly_from_words(random_ring(rng));
        const double area = std::fabs(input.area());
        const double perimeter = input.perimeter();
        lPOLY cleaned = input;
        cleaned.clean(seed % 3, 10);
        expect_well_formed(cleaned, seed);
        EXPECT_NEAR(std::fabs(cleaned.area()), area, 12.0 * perimeter) << "seed " << seed;
        lPOLY repaired = input;
        repaired.repair(seed % 2 == 0);
        expect_well_formed(repaired, seed);
        EXPECT_NEAR(std::fabs(repaired.area()), area, 12.0 * perimeter) << "seed " << seed;
    }
}

} // namespace
