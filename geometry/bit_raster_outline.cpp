#include "geometry/bit_raster_outline.h"

#include <stdexcept>

namespace {

// Directions of boundary edges; a left turn is the next one, a right turn the one before.
enum DIR : uint8_t { EAST = 0, NORTH = 1, WEST = 2, SOUTH = 3 };
constexpr int k_dx[4] = {1, 0, -1, 0};
constexpr int k_dy[4] = {0, 1, 0, -1};

struct TRACER {
    const std::vector<uint8_t>& cells;
    int w, h;
    std::vector<uint8_t> out; // per corner: a bit per direction of an untraced boundary edge
    std::vector<int> label;   // per cell: its 4-connected shape, -1 for clear cells

    bool set(int x, int y) const {
        return x >= 0 && y >= 0 && x < w && y < h && cells[size_t(y) * w + x] != 0;
    }
    size_t corner(int x, int y) const { return size_t(y) * (w + 1) + x; }

    // Every edge keeps its set cell on the left: bottom sides run east, right sides north, top
    // sides west and left sides south.
    void collect_edges() {
        out.assign(size_t(w + 1) * (h + 1), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (!set(x, y))
                    continue;
                if (!set(x, y - 1))
                    out[corner(x, y)] |= 1 << EAST;
                if (!set(x + 1, y))
                    out[corner(x + 1, y)] |= 1 << NORTH;
                if (!set(x, y + 1))
                    out[corner(x + 1, y + 1)] |= 1 << WEST;
                if (!set(x - 1, y))
                    out[corner(x, y + 1)] |= 1 << SOUTH;
            }
    }

    int label_shapes() {
        label.assign(size_t(w) * h, -1);
        int shapes = 0;
        std::vector<int> stack;
        for (int start = 0; start < w * h; ++start) {
            if (!cells[start] || label[start] >= 0)
                continue;
            label[start] = shapes;
            stack.push_back(start);
            while (!stack.empty()) {
                const int i = stack.back();
                stack.pop_back();
                const int x = i % w, y = i / w;
                for (int d = 0; d < 4; ++d) {
                    const int nx = x + k_dx[d], ny = y + k_dy[d];
                    if (set(nx, ny) && label[size_t(ny) * w + nx] < 0) {
                        label[size_t(ny) * w + nx] = shapes;
                        stack.push_back(ny * w + nx);
                    }
                }
            }
            ++shapes;
        }
        return shapes;
    }

    // The cell on the left of an edge leaving (x, y) in direction d.
    int shape_left_of(int x, int y, int d) const {
        static constexpr int cx[4] = {0, -1, -1, 0};
        static constexpr int cy[4] = {0, 0, -1, -1};
        return label[size_t(y + cy[d]) * w + (x + cx[d])];
    }

    // Follows the boundary from an untraced edge until it closes. Where two set cells touch at a
    // corner only, the left turn is taken, which keeps them in separate rings.
    std::vector<lPOINT> ring_from(int x0, int y0, int d0) {
        std::vector<lPOINT> ring;
        int x = x0, y = y0, d = d0;
        out[corner(x, y)] &= ~(1 << d);
        ring.push_back({x, y});
        for (;;) {
            x += k_dx[d];
            y += k_dy[d];
            uint8_t& here = out[corner(x, y)];
            int next = -1;
            for (int turn : {1, 0, 3}) {
                const int c = (d + turn) & 3;
                if ((here & (1 << c)) || (x == x0 && y == y0 && c == d0)) {
                    next = c;
                    break;
                }
            }
            if (next < 0)
                throw std::logic_error("bit raster outline: open boundary");
            if (x == x0 && y == y0 && next == d0)
                break;
            if (next != d)
                ring.push_back({x, y});
            here &= ~(1 << next);
            d = next;
        }
        // The start corner is a real corner only when the ring turns there.
        if (d == d0)
            ring.erase(ring.begin());
        return ring;
    }
};

} // namespace

std::vector<RASTER_SHAPE> trace_bit_raster(const std::vector<uint8_t>& cells, int width,
                                           int height) {
    if (width <= 0 || height <= 0 || cells.size() < size_t(width) * height)
        return {};
    TRACER t{cells, width, height, {}, {}};
    t.collect_edges();
    std::vector<RASTER_SHAPE> shapes(t.label_shapes());
    // Corners are visited bottom row first, left to right, so the first edge met of a shape is
    // the east edge at the bottom-left corner of its lowest, leftmost cell: its outline. Edges
    // met later, of a shape that has its outline already, lie on holes.
    std::vector<bool> has_outline(shapes.size(), false);
    for (int y = 0; y <= height; ++y)
        for (int x = 0; x <= width; ++x)
            while (uint8_t bits = t.out[t.corner(x, y)]) {
                const int d = __builtin_ctz(bits);
                const int shape = t.shape_left_of(x, y, d);
                std::vector<lPOINT> ring = t.ring_from(x, y, d);
                if (!has_outline[shape]) {
                    has_outline[shape] = true;
                    shapes[shape].outline = std::move(ring);
                } else {
                    shapes[shape].holes.push_back(std::move(ring));
                }
            }
    return shapes;
}
