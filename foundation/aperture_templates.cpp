/*
 * Packs lists of dark and clear primitives into byte vectors once per process and hands them out
 * by number. build() composes each list with a ListBuilder, designs() keeps the one result in a
 * static local, and the lookups return its members. Lists with real coordinates are ready to read;
 * those made by zeros() or an outline without points have only their layout fixed and wait for
 * values. The non-const results are shared storage, so what one caller writes stays there for the
 * next caller of the same list.
 */
#include "foundation/aperture_templates.h"

#include <cstring>
#include <initializer_list>

namespace aperture_templates {

namespace {

enum : uint8_t { CIRCLE = 1, RECT = 2, LINE_SQUARE = 3, LINE_ROUND = 4, RING = 5, OUTLINE = 6 };
enum : uint8_t { CLEAR = 0, DARK = 1 };

// Appends records behind a reserved header, which done() fills last because the byte count, record
// count and polarity summary are known only then. Numbers are copied in the machine's own byte
// order.
class ListBuilder {
public:
    ListBuilder() : bytes_(k_list_header_size, 0) {}

    ListBuilder& add(uint8_t polarity, uint8_t kind, std::initializer_list<int32_t> values,
                     uint16_t vertices = 0) {
        // A record takes 4 + 4 * values bytes: a circle's three values give 16. Positions are kept
        // as offsets because resize() may move the storage. The number of values is not checked
        // against the kind.
        const size_t start = bytes_.size();
        bytes_.resize(start + 4 + 4 * values.size());
        bytes_[start] = polarity;
        bytes_[start + 1] = kind;
        std::memcpy(&bytes_[start + 2], &vertices, 2);
        size_t at = start + 4;
        for (int32_t v : values) {
            std::memcpy(&bytes_[at], &v, 4);
            at += 4;
        }
        ++count_;
        dark_ += polarity == DARK;
        return *this;
    }
    // Missing coordinates become 0 and surplus ones are cut off, so the record always holds n
    // points: n = 3 gives 4 + 24 = 28 bytes.
    ListBuilder& outline(uint8_t polarity, uint16_t n, std::initializer_list<int32_t> xy = {}) {
        std::vector<int32_t> v(xy);
        v.resize(2u * n, 0);
        const size_t start = bytes_.size();
        // add() writes the 4-byte head and counts the record; the vertices are then appended
        // behind it.
        add(polarity, OUTLINE, {}, n);
        bytes_.resize(start + 4 + 8u * n);
        std::memcpy(&bytes_[start + 4], v.data(), 8u * n);
        return *this;
    }
    // count is the number of 32-bit values, not bytes: kind 9 with 9 values makes a 40-byte
    // record.
    ListBuilder& zeros(uint8_t polarity, uint8_t kind, int count) {
        const size_t start = bytes_.size();
        add(polarity, kind, {});
        bytes_.resize(start + 4 + 4u * count, 0);
        return *this;
    }
    std::vector<uint8_t> done() {
        const uint32_t record_bytes = uint32_t(bytes_.size() - k_list_header_size);
        std::memcpy(&bytes_[0], &record_bytes, 4);
        std::memcpy(&bytes_[4], &count_, 4);
        // target0 has 4 records, 2 of them dark, so it gets 0. A list without records would get 1,
        // as both counts are 0.
        const int8_t summary = dark_ == count_ ? 1 : dark_ == 0 ? -1 : 0;
        bytes_[8] = uint8_t(summary);
        return bytes_;
    }

private:
    std::vector<uint8_t> bytes_;
    uint32_t count_ = 0;
    uint32_t dark_ = 0;
};

struct Designs {
    std::vector<uint8_t> target0, target1, target7, target9, target10, arrow, other;
    // Types 2 to 5 have a buffer each, so filling one leaves the others as they were.
    std::vector<uint8_t> computed_2_to_5[4], computed_8;
    std::vector<uint8_t> placeholder;
    std::vector<uint8_t> round, square_rect, obround, diamond, drawn_target, octagon, rounded_rect,
        bullet;
};

Designs build() {
    Designs d;
    d.target0 = ListBuilder()
                    .add(DARK, RING, {10000, 6875, 0, 0})
                    .add(DARK, CIRCLE, {4375, 0, 0})
                    .add(CLEAR, LINE_SQUARE, {625, 0, -5000, 0, 5000})
                    .add(CLEAR, LINE_SQUARE, {625, -5000, 0, 5000, 0})
                    .done();
    d.target1 = ListBuilder()
                    .add(DARK, RING, {6875, 4375, 0, 0})
                    .add(DARK, LINE_SQUARE, {625, 0, -5000, 0, 5000})
                    .add(DARK, LINE_SQUARE, {625, -5000, 0, 5000, 0})
                    .done();
    // The lines are centred on 4688 and 625 wide, so their outer edges lie at 4688 + 312.5, about
    // half the design size of 10000.
    d.target7 = ListBuilder()
                    .add(DARK, LINE_SQUARE, {625, -5000, 4688, 5000, 4688})
                    .add(DARK, LINE_SQUARE, {625, -5000, -4688, 5000, -4688})
                    .add(DARK, LINE_SQUARE, {625, -4688, -5000, -4688, 5000})
                    .add(DARK, LINE_SQUARE, {625, 4688, -5000, 4688, 5000})
                    .done();
    // The diagonals end 3313 * 1.414 = 4685 from the centre, inside the ring's band of radius 4375
    // to 5000.
    d.target9 = ListBuilder()
                    .add(DARK, RING, {10000, 8750, 0, 0})
                    .add(DARK, LINE_SQUARE, {500, -3313, -3313, 3313, 3313})
                    .add(DARK, LINE_SQUARE, {500, -3313, 3313, 3313, -3313})
                    .done();
    d.target10 = ListBuilder()
                     .add(DARK, LINE_SQUARE, {500, -4823, -4823, 4823, 4823})
                     .add(DARK, LINE_SQUARE, {500, -4823, 4823, 4823, -4823})
                     .done();
    // The triangle's tip is at the origin. The shaft runs from x = -5000 to -2400 and so overlaps
    // the triangle's base at -2500 by 100, leaving no seam.
    d.arrow = ListBuilder()
                  .outline(DARK, 3, {0, 0, -2500, -2000, -2500, 2000})
                  .add(DARK, RECT, {2600, 750, -3700, 0})
                  .done();
    // The round ends add half the width: 4844 + 156 = 5000, the ring's outer radius.
    d.other = ListBuilder()
                  .add(DARK, RING, {5000, 4375, 0, 0})
                  .add(DARK, RING, {2500, 1875, 0, 0})
                  .add(DARK, LINE_ROUND, {312, 0, -4844, 0, 4844})
                  .add(DARK, LINE_ROUND, {312, -4844, 0, 4844, 0})
                  .done();
    for (auto& computed : d.computed_2_to_5)
        computed = ListBuilder()
                       .zeros(DARK, CIRCLE, 3)
                       .zeros(DARK, RECT, 4)
                       .zeros(DARK, RECT, 4)
                       .zeros(DARK, 9, 9)
                       .done();
    d.computed_8 = ListBuilder().outline(DARK, 4).outline(CLEAR, 4).done();

    // The question mark: a ring, a hook of five round-ended strokes and the dot.
    ListBuilder q;
    q.add(DARK, RING, {10000, 8750, 0, 0});
    const int32_t hook[6][2] = {{0, -1667},   {0, 0},        {2333, 1833},
                                {1167, 3000}, {-1167, 3000}, {-2333, 1833}};
    // Each stroke joins point i to point i + 1, so six points give five strokes and i must stop at
    // 4.
    for (int i = 0; i < 5; ++i)
        q.add(DARK, LINE_ROUND, {500, hook[i][0], hook[i][1], hook[i + 1][0], hook[i + 1][1]});
    q.add(DARK, CIRCLE, {1000, 0, -3000});
    d.placeholder = q.done();

    // The summary comes from the polarities alone: this list is marked 0 (both) even while its
    // clear circle has diameter 0.
    d.round = ListBuilder().zeros(DARK, CIRCLE, 3).zeros(CLEAR, CIRCLE, 3).done();
    d.square_rect = ListBuilder().zeros(DARK, LINE_SQUARE, 5).zeros(CLEAR, CIRCLE, 3).done();
    d.obround = ListBuilder().zeros(DARK, LINE_ROUND, 5).done();
    d.diamond = ListBuilder().outline(DARK, 4).zeros(CLEAR, CIRCLE, 3).done();
    d.drawn_target = ListBuilder().zeros(DARK, LINE_ROUND, 5).zeros(DARK, LINE_ROUND, 5).done();
    d.octagon = ListBuilder().outline(DARK, 8).zeros(CLEAR, CIRCLE, 3).done();
    d.rounded_rect = ListBuilder()
                         .outline(DARK, 8)
                         .zeros(DARK, CIRCLE, 3)
                         .zeros(DARK, CIRCLE, 3)
                         .zeros(DARK, CIRCLE, 3)
                         .zeros(DARK, CIRCLE, 3)
                         .done();
    d.bullet = ListBuilder().zeros(DARK, RECT, 4).zeros(DARK, CIRCLE, 3).done();
    return d;
}

// The static local is built at the first call, so a call from another file's static initialiser
// also finds finished lists.
Designs& designs() {
    static Designs d = build();
    return d;
}

// Built during static initialisation, before the aperture code can ask for them.
[[maybe_unused]] const Designs& g_built_at_start = designs();

} // namespace

std::vector<uint8_t>& target_design(int type) {
    Designs& d = designs();
    switch (type) {
    case 0:
        return d.target0;
    case 1:
        return d.target1;
    case 2:
    case 3:
    case 4:
    case 5:
        // The cases admit only 2 to 5, which keeps the index within 0 to 3.
        return d.computed_2_to_5[type - 2];
    case 7:
        return d.target7;
    case 8:
        return d.computed_8;
    case 9:
        return d.target9;
    case 10:
        return d.target10;
    case 11:
    case 12:
    case 13:
    case 14:
        return d.arrow;
    default:
        // Type 6, negative numbers and everything above 14 end here.
        return d.other;
    }
}

const std::vector<uint8_t>& placeholder_design() {
    return designs().placeholder;
}

// The pointer leads into the shared lists and must not be freed. Filling shape 2 overwrites what
// was filled for shape 1, so finish with a shared buffer before listing the other shape.
std::vector<uint8_t>* shape_buffer(int shape) {
    Designs& d = designs();
    switch (shape) {
    case 0:
        return &d.round;
    case 1:
    case 2:
        return &d.square_rect;
    case 3:
    case 4:
        return &d.obround;
    case 8:
        return &d.diamond;
    case 13:
        return &d.drawn_target;
    case 16:
        return &d.octagon;
    case 17:
        return &d.rounded_rect;
    case 18:
        return &d.bullet;
    default:
        return nullptr;
    }
}

} // namespace aperture_templates
