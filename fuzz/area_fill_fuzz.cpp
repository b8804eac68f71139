// libFuzzer target of the scan-line area fill: the input is a few rings (a count byte, then
// points of two 16-bit words each, scaled by 8) and obstacles (a shape byte and six 16-bit
// words), filled at an angle, pitch, offset and shortest length taken from the first bytes.
// Every stored trace must have two distinct ends within the rings' box grown by a unit.

#include "editing/area_fill.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

struct READER {
    const uint8_t* data;
    size_t size, at = 0;
    bool more() const { return at < size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
    int32_t word() {
        const int16_t v = int16_t(uint16_t(byte()) | uint16_t(byte()) << 8);
        return int32_t(v) * 8;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    READER in{data, size};
    const double angle = (int(in.byte()) - 128) * 0.75;
    const int32_t pitch = 50 + in.byte() * 4;
    const int32_t offset = in.byte() * 16;
    const int32_t shortest = in.byte() * 8;
    std::vector<std::vector<lPOINT>> rings(1 + in.byte() % 3);
    lRECT box;
    for (auto& ring : rings) {
        const int n = 3 + in.byte() % 20;
        for (int i = 0; i < n; ++i) {
            const lPOINT p{in.word(), in.word()};
            ring.push_back(p);
            box.include_point(p);
        }
    }
    std::vector<FILL_OBSTACLE> obstacles;
    while (in.more() && obstacles.size() < 64) {
        FILL_OBSTACLE o;
        o.shape = in.byte() % 4;
        o.a = {double(in.word()), double(in.word())};
        o.b = {double(in.word()), double(in.word())};
        o.r = std::abs(in.word());
        o.hx = std::abs(in.word()) / 2;
        o.hy = o.r / 3;
        if (o.shape == 3)
            o.points = {o.a, o.b, {o.a.x, o.b.y}};
        obstacles.push_back(o);
    }
    for (const END_PTS& t : scan_fill_polygon(rings, obstacles, angle, pitch, offset, shortest)) {
        if (t.p1 == t.p2)
            std::abort();
        for (const lPOINT& p : {t.p1, t.p2})
            if (p.x < box.xmin - 1 || p.x > box.xmax + 1 || p.y < box.ymin - 1 ||
                p.y > box.ymax + 1)
                std::abort();
    }
    return 0;
}
