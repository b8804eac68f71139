// Block apertures: recording a block's objects and drawing them where the block is flashed.

#include "gerber_nc_import/block_aperture.h"

#include "foundation/round_to_int.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

namespace {

// The placement of a block's points: p - origin, mirrored, turned, scaled, then moved to the
// flash point. Right angles turn exactly.
class BlockMapping {
public:
    // `origin` is the point of the block that lands on `place.at`. The right angles are matched by
    // exact comparison, so the rotation has to come in as 0, 90, 180 or 270 to avoid the rounding
    // of sine and cosine.
    BlockMapping(const lPOINT& origin, const BLOCK_PLACEMENT& place)
        : origin_(origin), at_(place.at), mirror_(place.turn.mirror_x), scale_(place.turn.scale) {
        const double r = place.turn.rotation;
        if (r == 0.0) {
            cos_ = 1, sin_ = 0;
        } else if (r == 90.0) {
            cos_ = 0, sin_ = 1;
        } else if (r == 180.0) {
            cos_ = -1, sin_ = 0;
        } else if (r == 270.0) {
            cos_ = 0, sin_ = -1;
        } else {
            const double a = r * 0.017453292519943295;
            cos_ = std::cos(a), sin_ = std::sin(a);
        }
    }
    bool map(const lPOINT& p, lPOINT& out) const {
        // The difference is taken in double because two distant int coordinates could overflow.
        // Example: origin (100, 0), point (110, 0), mirror, 90 degrees, scale 2, flash at (1000,
        // 500): x is 10, then -10, and the result is (1000, 480).
        double x = double(p.x) - origin_.x, y = double(p.y) - origin_.y;
        if (mirror_)
            x = -x;
        const double rx = (x * cos_ - y * sin_) * scale_ + at_.x;
        const double ry = (x * sin_ + y * cos_) * scale_ + at_.y;
        // The negated test also refuses NaN, and it has to come before the rounding to int.
        if (!(std::fabs(rx) <= MAX_VALID_COORD && std::fabs(ry) <= MAX_VALID_COORD))
            return false;
        out = {round_to_int(rx), round_to_int(ry)};
        return true;
    }
    bool mirrors() const { return mirror_; }

private:
    lPOINT origin_, at_;
    bool mirror_;
    double scale_;
    double cos_ = 1, sin_ = 0;
};

// Both 0 and -1 count as dark and become -2. Exchanging twice therefore turns 0 into -1, not back
// into 0.
int exchanged_polarity(int position) {
    return position == -2 ? -1 : -2;
}

// The arc through the mapped ends about the mapped centre, in the direction the mirror leaves
// it; a straight draw when no centre fits the rounded ends.
bool expand_arc(IImportSink& to, const lARC& a, const BlockMapping& m) {
    // The flag means the arc is travelled from its stored end to its stored start, so the ends are
    // swapped here to get them in drawing order. A mirror reverses the sense of travel: a
    // counterclockwise arc comes out clockwise.
    const bool from_ccw = (a.quadrants & ARC_FROM_CCW) != 0;
    const bool full = a.is_full_circle();
    lPOINT start, end, centre;
    if (!m.map(from_ccw ? a.end_abs() : a.start_abs(), start) ||
        !m.map(from_ccw ? a.start_abs() : a.end_abs(), end) || !m.map(a.centre, centre))
        return false;
    const bool ccw = from_ccw != m.mirrors();
    lARC out;
    out.centre = centre;
    out.start = start - centre;
    // A full circle gets an end identical to its start, so that it still closes after the
    // rounding.
    out.end = full ? out.start : end - centre;
    try {
        out.complete(ccw);
    } catch (const std::exception&) {
        to.draw(start, end);
        return true;
    }
    // The ends of a full circle coincide and cannot show its direction, so a contour that takes
    // arcs is given it by the flag.
    if (out.is_full_circle() && ccw && to.contour_takes_arcs())
        out.quadrants |= ARC_FROM_CCW;
    to.arc(out);
    return true;
}

} // namespace

LOAD_TRANSFORM compose_load_transforms(const LOAD_TRANSFORM& first, const LOAD_TRANSFORM& second) {
    // s2 R2 M2 s1 R1 M1: a mirror turns the rotation before it the other way.
    LOAD_TRANSFORM r;
    r.mirror_x = first.mirror_x != second.mirror_x;
    // With first = 30 degrees and second = mirror and 90 degrees, the result is 90 - 30 = 60
    // degrees, mirrored. Two mirrors cancel each other.
    double turn = second.rotation + (second.mirror_x ? -first.rotation : first.rotation);
    turn = std::fmod(turn, 360.0);
    if (turn < 0)
        turn += 360.0;
    // A tiny negative angle plus 360 can round to exactly 360; it is folded to 0 so that
    // BlockMapping takes its exact case.
    r.rotation = turn == 360.0 ? 0.0 : turn;
    r.scale = first.scale * second.scale;
    return r;
}

// Replays the events in their recorded order, since each object depends on the D code, polarity
// and transformation set before it. Points go through the mapping, while the apertures are turned
// through the sink's load transformation.
bool expand_block(IImportSink& to, const BLOCK_APERTURE& block, const BLOCK_PLACEMENT& place) {
    const BlockMapping m(block.origin, place);
    lPOINT p, q;
    for (const BLOCK_EVENT& e : block.events) {
        switch (e.kind) {
        case BLOCK_EVENT::k_polarity:
            to.set_sublayer_position(place.clear ? exchanged_polarity(e.value) : e.value);
            to.flush_current();
            break;
        case BLOCK_EVENT::k_dcode:
            to.select_dcode(e.value);
            break;
        case BLOCK_EVENT::k_load:
            to.set_load_transform(
                compose_load_transforms(block.loads[size_t(e.value)], place.turn));
            break;
        case BLOCK_EVENT::k_flash:
            if (!m.map(e.p1, p))
                return false;
            to.flash(p);
            break;
        case BLOCK_EVENT::k_draw:
            if (!m.map(e.p1, p) || !m.map(e.p2, q))
                return false;
            to.draw(p, q);
            break;
        case BLOCK_EVENT::k_arc:
            if (!expand_arc(to, block.arcs[size_t(e.value)], m))
                return false;
            break;
        case BLOCK_EVENT::k_polygon: {
            std::vector<lPOINT> outline;
            for (const lPOINT& v : block.outlines[size_t(e.value)]) {
                if (!m.map(v, p))
                    return false;
                outline.push_back(p);
            }
            to.polygon(outline);
            break;
        }
        case BLOCK_EVENT::k_contour:
            to.region_contour((e.value & 1) != 0, (e.value & 2) != 0);
            break;
        case BLOCK_EVENT::k_block: {
            BLOCK_PLACEMENT inner;
            if (!m.map(e.p1, inner.at))
                return false;
            // The load in effect at the inner flash comes first and the outer placement second;
            // the other way round would go wrong as soon as a mirror is involved.
            inner.turn = compose_load_transforms(block.loads[size_t(e.extra)], place.turn);
            // Clear inside clear gives dark again: the polarities are exchanged only when exactly
            // one of the two flashes is clear.
            inner.clear = place.clear != e.clear;
            if (!expand_block(to, *block.blocks[size_t(e.value)], inner))
                return false;
            break;
        }
        }
    }
    return true;
}

// The starting state is recorded as the first three events, because the sink may be in a different
// state wherever the block is flashed later.
BlockRecorder::BlockRecorder(IImportSink& job, int32_t dcode, const lPOINT& origin,
                             int32_t current_dcode, int position, const LOAD_TRANSFORM& load)
    : job_(job), block_(std::make_shared<BLOCK_APERTURE>()) {
    block_->dcode = dcode;
    block_->origin = origin;
    add(BLOCK_EVENT::k_dcode, current_dcode);
    add(BLOCK_EVENT::k_polarity, position);
    set_load_transform(load);
}

void BlockRecorder::add(BLOCK_EVENT::Kind kind, int32_t value, const lPOINT& p1, const lPOINT& p2) {
    BLOCK_EVENT e;
    e.kind = kind;
    e.value = value;
    e.p1 = p1;
    e.p2 = p2;
    block_->events.push_back(e);
}

void BlockRecorder::place_block(std::shared_ptr<const BLOCK_APERTURE> block, const lPOINT& at,
                                const LOAD_TRANSFORM& turn, bool clear) {
    // The depth has to be read before the pointer is moved into the list on the next line.
    block_->depth = std::max(block_->depth, block->depth + 1);
    block_->blocks.push_back(std::move(block));
    block_->loads.push_back(turn);
    add(BLOCK_EVENT::k_block, int32_t(block_->blocks.size() - 1), at);
    // add() leaves `extra` and `clear` at their defaults, so both are set on the event just
    // appended.
    block_->events.back().extra = int32_t(block_->loads.size() - 1);
    block_->events.back().clear = clear;
}

// Closes a contour still open first, so that replaying the block cannot leave one open in the
// sink. The fresh block put in place keeps dcode() and depth() from reading a null pointer
// afterwards.
std::shared_ptr<const BLOCK_APERTURE> BlockRecorder::finish() {
    if (contour_open_)
        region_contour(false, true);
    std::shared_ptr<const BLOCK_APERTURE> done = std::move(block_);
    block_ = std::make_shared<BLOCK_APERTURE>();
    return done;
}

void BlockRecorder::set_load_transform(const LOAD_TRANSFORM& transform) {
    block_->loads.push_back(transform);
    add(BLOCK_EVENT::k_load, int32_t(block_->loads.size() - 1));
}

// Zero selects nothing, and the D code recorded before it stays in effect.
void BlockRecorder::select_dcode(int32_t number) {
    if (number)
        add(BLOCK_EVENT::k_dcode, number);
}

void BlockRecorder::flash(const lPOINT& at) {
    add(BLOCK_EVENT::k_flash, 0, at);
}

// A draw without length records nothing and returns false.
bool BlockRecorder::draw(const lPOINT& start, const lPOINT& end) {
    if (start == end)
        return false;
    add(BLOCK_EVENT::k_draw, 0, start, end);
    return true;
}

void BlockRecorder::arc(const lARC& arc) {
    block_->arcs.push_back(arc);
    add(BLOCK_EVENT::k_arc, int32_t(block_->arcs.size() - 1));
}

void BlockRecorder::polygon(const std::vector<lPOINT>& outline) {
    block_->outlines.push_back(outline);
    add(BLOCK_EVENT::k_polygon, int32_t(block_->outlines.size() - 1));
}

void BlockRecorder::region_contour(bool start_new, bool finish_current) {
    // Start alone gives 1, finish alone 2, and 3 finishes the open contour and begins the next.
    add(BLOCK_EVENT::k_contour, (start_new ? 1 : 0) | (finish_current ? 2 : 0));
    contour_open_ = start_new;
}

// Keeps the position as read; the exchange for a clear flash is made in expand_block, so one
// recorded block serves both polarities.
void BlockRecorder::set_sublayer_position(int position) {
    add(BLOCK_EVENT::k_polarity, position);
}

// Ownership goes to the job's sink at once, so flashing the block neither moves nor repeats the
// path.
void BlockRecorder::routing_path(std::unique_ptr<ROUTING_PATH> path) {
    job_.routing_path(std::move(path));
}
