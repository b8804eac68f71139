#pragma once
// Small packages for component tests, in mils: a square body outline and square pads.

#include "components/PackageStore.h"

#include <memory>

namespace components_test {

inline KRV::PackagePolygon square(double cx, double cy, double half) {
    KRV::PackagePolygon p;
    p.points = {{KRV::k_point_vertex, cx - half, cy - half},
                {KRV::k_point_vertex, cx + half, cy - half},
                {KRV::k_point_vertex, cx + half, cy + half},
                {KRV::k_point_vertex, cx - half, cy + half}};
    return p;
}

// A body of 2 * half mils with two pads of 20 mils at x = -half/2 and +half/2.
inline std::unique_ptr<KRV::Package> two_pin_package(const char* name, double half) {
    auto p = std::make_unique<KRV::Package>();
    p->name = name;
    p->units = 1;
    p->xmin = p->ymin = -half;
    p->xmax = p->ymax = half;
    p->outlines.push_back(square(0, 0, half));
    p->pins.push_back({"1", square(-half / 2, 0, 10)});
    p->pins.push_back({"2", square(half / 2, 0, 10)});
    return p;
}

// Appends a package to the job's store; returns its index.
inline uint32_t add_package(std::unique_ptr<KRV::Package> p) {
    KRV::g_packages.packages.push_back(std::move(p));
    return static_cast<uint32_t>(KRV::g_packages.size() - 1);
}

} // namespace components_test
