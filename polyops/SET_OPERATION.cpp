#include "polyops/SET_OPERATION.h"
#include "polyops/difference_both_ways.h"
#include "polyops/radix_sort.h"
#include "polyops/reading_side.h"

#include "foundation/exceptions.h"
#include "foundation/small_numeric.h"
#include "geometry/orientation.h"
#include "geometry/LINE_ABC.h"
#include "geometry/edge_intersection.h"
#include "geometry/lARC.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLY_COLLECTOR.h"
#include "geometry/lPOLY_EDGE.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <tuple>

#include <sanitizer/asan_interface.h>

bool g_clean_winding_zero_inside = false;
int32_t g_clean_winding_level = INT32_MAX;
int32_t g_set_operation_fault_countdown = -1;

namespace {

using CURVE = SET_OPERATION::CURVE;

void step_checkpoint() {
    if (g_set_operation_fault_countdown < 0)
        return;
    if (g_set_operation_fault_countdown-- == 0) {
        g_set_operation_fault_countdown = -1;
        throw KRV_EXCEPTION("Set operation step fault");
    }
}

// The run's stages timed and counted, for finding where a run's time goes: with
// QUILLON_ENGINE_STAGES=N set, every run of at least N edges prints one line of CPU
// milliseconds per stage and of counts to stderr, and the process prints the sums over all runs
// (of any size) when it ends. Off (one test of a flag per stage) when the variable is not set.
enum ENGINE_STAGE : int {
    STAGE_EDGES,
    STAGE_MEETINGS,
    STAGE_APART,
    STAGE_BENDS,
    STAGE_SNAP,
    STAGE_PIECE_SPANS,
    STAGE_PIECE_MEETINGS,
    STAGE_PIECES,
    STAGE_RAYS,
    STAGE_SELECT,
    STAGE_WALK,
    STAGE_ASSEMBLE,
    STAGE_COUNT
};
enum ENGINE_TALLY : int {
    TALLY_RUNS,
    TALLY_EDGES,
    TALLY_PAIRS,
    TALLY_PAIRS_INTERSECTED,
    TALLY_MEETINGS,
    TALLY_HOT_POINTS,
    TALLY_SNAP_ROUNDS,
    TALLY_PIECE_PAIRS,
    TALLY_PIECE_PAIRS_INTERSECTED,
    TALLY_PIECES,
    TALLY_BUNDLES,
    TALLY_RAYS,
    TALLY_RAY_READS,
    TALLY_RAY_VISITS,
    TALLY_RAY_LONG,
    TALLY_RAY_LINES,
    TALLY_REPEATS,
    TALLY_COUNT
};
struct ENGINE_LOG {
    double ms[STAGE_COUNT]{};
    uint64_t tally[TALLY_COUNT]{};
    void add(const ENGINE_LOG& o) {
        for (int k = 0; k < STAGE_COUNT; ++k)
            ms[k] += o.ms[k];
        for (int k = 0; k < TALLY_COUNT; ++k)
            tally[k] += o.tally[k];
    }
    void print(const char* what) const {
        static const char* const stage_names[STAGE_COUNT] = {
            "edges",          "meetings", "apart", "bends",  "snap", "piece_spans",
            "piece_meetings", "pieces",   "rays",  "select", "walk", "assemble"};
        static const char* const tally_names[TALLY_COUNT] = {
            "runs",      "edges",       "pairs",       "intersected",       "meetings",
            "hot",       "snap_rounds", "piece_pairs", "piece_intersected", "pieces",
            "bundles",   "rays",        "ray_reads",   "ray_visits",        "ray_long",
            "ray_lines", "repeats"};
        double total = 0;
        for (double v : ms)
            total += v;
        std::fprintf(stderr, "engine %s: %.1f ms;", what, total);
        for (int k = 0; k < STAGE_COUNT; ++k)
            std::fprintf(stderr, " %s %.1f", stage_names[k], ms[k]);
        std::fprintf(stderr, ";");
        for (int k = 0; k < TALLY_COUNT; ++k)
            std::fprintf(stderr, " %s %llu", tally_names[k], (unsigned long long)tally[k]);
        std::fprintf(stderr, "\n");
    }
};
// The smallest run printed; negative when the variable is not set.
long long engine_log_least() {
    static const long long least = [] {
        const char* v = std::getenv("QUILLON_ENGINE_STAGES");
        return v ? std::atoll(v) : -1LL;
    }();
    return least;
}
bool g_engine_log_on = engine_log_least() >= 0;
ENGINE_LOG g_engine_run;
struct ENGINE_TOTAL {
    ENGINE_LOG sum;
    ~ENGINE_TOTAL() {
        if (g_engine_log_on && sum.tally[TALLY_RUNS] > 0)
            sum.print("all runs");
    }
} g_engine_total;
// Runs inside runs (none today) are not logged on their own.
int g_engine_depth = 0;

inline void tally(ENGINE_TALLY t, uint64_t n = 1) {
    if (g_engine_log_on)
        g_engine_run.tally[t] += n;
}

double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

class STAGE_TIMER {
public:
    explicit STAGE_TIMER(ENGINE_STAGE s)
        : stage_(s), start_(g_engine_log_on ? thread_cpu_ms() : 0) {}
    ~STAGE_TIMER() {
        if (g_engine_log_on)
            g_engine_run.ms[stage_] += thread_cpu_ms() - start_;
    }
    STAGE_TIMER(const STAGE_TIMER&) = delete;
    STAGE_TIMER& operator=(const STAGE_TIMER&) = delete;

private:
    ENGINE_STAGE stage_;
    double start_;
};

// One run's log: started with the run, printed and summed when it ends.
class RUN_LOG {
public:
    RUN_LOG() {
        if (g_engine_log_on && g_engine_depth++ == 0)
            g_engine_run = ENGINE_LOG{};
    }
    ~RUN_LOG() {
        if (!g_engine_log_on || --g_engine_depth != 0)
            return;
        g_engine_run.tally[TALLY_RUNS] = 1;
        if (g_engine_run.tally[TALLY_EDGES] >= uint64_t(engine_log_least()))
            g_engine_run.print("run");
        g_engine_total.sum.add(g_engine_run);
    }
    RUN_LOG(const RUN_LOG&) = delete;
    RUN_LOG& operator=(const RUN_LOG&) = delete;
};

constexpr double k_two_pi = 6.283185307179586476925286766559;

// A point's 64-bit key, the keys in the order lPOINT::operator< gives the points (x, then y),
// and the point of a key.
uint64_t point_key(lPOINT p) {
    return (uint64_t(uint32_t(p.x) ^ 0x80000000u) << 32) | uint64_t(uint32_t(p.y) ^ 0x80000000u);
}
lPOINT key_point(uint64_t k) {
    return lPOINT(int32_t(uint32_t(k >> 32) ^ 0x80000000u), int32_t(uint32_t(k) ^ 0x80000000u));
}

// The lesser and the greater of two coordinates, worked out without a branch: which of a
// piece's two ends lies lower is no pattern, and the branches std::min and std::max were
// compiled to there were mispredicted about once a piece.
struct WHOLE_SPAN {
    int64_t lo, hi;
};
[[gnu::always_inline]] inline WHOLE_SPAN whole_span(int32_t a, int32_t b) {
    const int64_t d = int64_t(b) - a;
    // b - a where b is the lesser, 0 otherwise.
    const int64_t below = d & (d >> 63);
    return {a + below, b - below};
}

// Slots for points' keys (open addressing, hashed by a product's top bits), at least twice as
// many as the points they are to hold. Which slots are taken the caller tells from its own
// entries, kept beside the slots by their numbers.
class POINT_SLOTS {
public:
    explicit POINT_SLOTS(size_t points) {
        while ((size_t(1) << bits_) < 2 * points)
            ++bits_;
        mask_ = (size_t(1) << bits_) - 1;
        // (A slot's key is read only where the slot is taken, and written as it is taken: the
        // keys are not set first.)
        keys_.resize(mask_ + 1);
    }
    size_t size() const { return mask_ + 1; }
    // The slot holding the key, or the free one where it would go; taken(h) tells whether slot
    // h is taken.
    template <class TAKEN> size_t slot(uint64_t key, TAKEN&& taken) const {
        size_t h = size_t((key * 0x9E3779B97F4A7C15ull) >> (64 - bits_));
        while (taken(h) && keys_[h] != key)
            h = (h + 1) & mask_;
        return h;
    }
    void hold(size_t h, uint64_t key) { keys_[h] = key; }

private:
    std::vector<uint64_t, SET_OPERATION::UNSET_LIST_VALUES<uint64_t>> keys_;
    int bits_ = 4;
    size_t mask_ = 0;
};

// Sorts points as lPOINT::operator< does (x, then y), through one 64-bit key each: the arrays
// of a whole layer's hot points are sorted several times a run, and whole keys compare at once.
void sort_points(std::vector<lPOINT>& points) {
    std::vector<uint64_t> keys(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        keys[i] = point_key(points[i]);
    radix_sort_keys(keys);
    for (size_t i = 0; i < points.size(); ++i)
        points[i] = key_point(keys[i]);
}

double angle_of(lPOINT p, lPOINT c) {
    return std::atan2(double(p.y) - c.y, double(p.x) - c.x);
}

// angle_of's angle, kept by the point's offset from the centre for the next point at that offset
// (the arcs of like pads, wherever they lie, have their ends at the same offsets). A zeroed entry
// holds the offset (0, 0), whose angle is zero.
double kept_angle_of(lPOINT p, lPOINT c) {
    struct KEPT {
        int64_t dx, dy;
        double angle;
    };
    constexpr int k_kept_bits = 12;
    thread_local std::array<KEPT, size_t(1) << k_kept_bits> kept{};
    const int64_t dx = int64_t(p.x) - c.x, dy = int64_t(p.y) - c.y;
    KEPT& k = kept[size_t(((uint64_t(dx) * 0x9E3779B97F4A7C15ull) ^ uint64_t(dy)) *
                              0xBF58476D1CE4E5B9ull >>
                          (64 - k_kept_bits))];
    if (k.dx != dx || k.dy != dy)
        k = KEPT{dx, dy, angle_of(p, c)};
    return k.angle;
}

// angle_of's angles of the points on the axes through a centre, in quadrant order (a quarter turn
// to positive y first): atan2 of an axis direction is exact, whatever its length.
const std::array<double, 4>& axis_angles() {
    static const std::array<double, 4> angles{std::atan2(0.0, 1.0), std::atan2(1.0, 0.0),
                                              std::atan2(0.0, -1.0), std::atan2(-1.0, 0.0)};
    return angles;
}

// The angle swept from a to b in the arc's sense, in [0, 2 pi).
double sweep_between(double from, double to, bool ccw) {
    double s = ccw ? to - from : from - to;
    while (s < 0)
        s += k_two_pi;
    while (s >= k_two_pi)
        s -= k_two_pi;
    return s;
}

// Where along the curve points lie: the projection for a segment, the swept angle for an arc.
// The arc's own angles are taken once for all the points asked about (an edge's splits).
class CURVE_PLACES {
public:
    explicit CURVE_PLACES(const CURVE& c) : c_(c) {
        if (c.arc) {
            a0_ = angle_of(c.a, c.c);
            total_ = sweep_between(a0_, angle_of(c.b, c.c), c.ccw);
        }
    }
    // With an arc's angles as an earlier one took them.
    CURVE_PLACES(const CURVE& c, double a0, double total) : c_(c), a0_(a0), total_(total) {}
    // With the angles of the curve's ends kept (an arc's; a segment's are not read).
    static CURVE_PLACES with_end_angles(const CURVE& c, double a_angle, double b_angle) {
        return c.arc ? CURVE_PLACES(c, a_angle, sweep_between(a_angle, b_angle, c.ccw))
                     : CURVE_PLACES(c);
    }
    double start_angle() const { return a0_; }
    double sweep() const { return total_; }
    double of(lPOINT p) const {
        if (!c_.arc) {
            const double dx = double(c_.b.x) - c_.a.x, dy = double(c_.b.y) - c_.a.y;
            return ((double(p.x) - c_.a.x) * dx + (double(p.y) - c_.a.y) * dy) /
                   (dx * dx + dy * dy);
        }
        return of_angle(angle_of(p, c_.c));
    }
    // The place on an arc of the point at `angle` from its centre (angle_of's).
    double of_angle(double angle) const {
        const double s = sweep_between(a0_, angle, c_.ccw);
        // A point a little before the start (rounding) wraps round to nearly a full turn.
        return s > total_ + (k_two_pi - total_) / 2 ? 0.0 : s;
    }

private:
    CURVE c_;
    double a0_ = 0, total_ = 0;
};

struct DIRECTION {
    __int128 dx = 0, dy = 0;
    int32_t curvature = 0; // +1 turning left, -1 right, 0 straight
    int64_t radius = 1;
};

// The traversal direction at the start (at_end false) or the end of the curve, exact.
DIRECTION curve_direction(const CURVE& c, bool at_end) {
    DIRECTION d;
    if (!c.arc) {
        d.dx = int64_t(c.b.x) - c.a.x;
        d.dy = int64_t(c.b.y) - c.a.y;
        return d;
    }
    const lPOINT p = at_end ? c.b : c.a;
    const int64_t vx = int64_t(p.x) - c.c.x, vy = int64_t(p.y) - c.c.y;
    if (c.ccw) {
        d.dx = -vy;
        d.dy = vx;
    } else {
        d.dx = vy;
        d.dy = -vx;
    }
    d.curvature = c.ccw ? 1 : -1;
    d.radius = std::max<int64_t>(c.r, 1);
    return d;
}

__int128 cross(const DIRECTION& u, const DIRECTION& v) {
    return u.dx * v.dy - u.dy * v.dx;
}
__int128 dot(const DIRECTION& u, const DIRECTION& v) {
    return u.dx * v.dx + u.dy * v.dy;
}

// Signed curvature compared: -1, 0 or 1 for u below, equal to or above v.
int compare_curvature(const DIRECTION& u, const DIRECTION& v) {
    const __int128 l = __int128(u.curvature) * v.radius, r = __int128(v.curvature) * u.radius;
    return l < r ? -1 : (l > r ? 1 : 0);
}

// The region of the counter-clockwise turn from ref to u: 0 just after ref (same tangent,
// bending left of it), 1 the open upper half turn, 2 straight back, 3 the lower half turn, 4
// just before a full turn (same tangent, bending right).
int turn_region(const DIRECTION& ref, const DIRECTION& u) {
    const __int128 x = cross(ref, u);
    if (x > 0)
        return 1;
    if (x < 0)
        return 3;
    if (dot(ref, u) < 0)
        return 2;
    return compare_curvature(u, ref) < 0 ? 4 : 0;
}

// Whether the counter-clockwise turn from ref to u is smaller than to v.
bool turns_less(const DIRECTION& ref, const DIRECTION& u, const DIRECTION& v) {
    const int ru = turn_region(ref, u), rv = turn_region(ref, v);
    if (ru != rv)
        return ru < rv;
    if (ru == 1 || ru == 3) {
        const __int128 x = cross(u, v);
        if (x != 0)
            return x > 0;
    }
    return compare_curvature(u, v) < 0;
}

CURVE reversed(const CURVE& c) {
    CURVE r = c;
    std::swap(r.a, r.b);
    r.ccw = !c.ccw;
    return r;
}

// Straight pieces in line, and arc pieces of one circle within one quadrant, become one.
bool merge_into(CURVE& first, const CURVE& second) {
    if (first.b != second.a || first.arc != second.arc)
        return false;
    if (!first.arc) {
        // curve_direction's, cross's and dot's exact values, each product of two 64-bit
        // differences.
        const int64_t ux = int64_t(first.b.x) - first.a.x, uy = int64_t(first.b.y) - first.a.y;
        const int64_t vx = int64_t(second.b.x) - second.a.x, vy = int64_t(second.b.y) - second.a.y;
        if (__int128(ux) * vy != __int128(uy) * vx || __int128(ux) * vx + __int128(uy) * vy <= 0)
            return false;
        first.b = second.b;
        return true;
    }
    if (first.c != second.c || first.r != second.r || first.ccw != second.ccw)
        return false;
    const lPOINT p = first.a - first.c, m = first.b - first.c, q = second.b - first.c;
    if (!signs_compatible(p.x, p.y, m.x, m.y) || !signs_compatible(m.x, m.y, q.x, q.y) ||
        !signs_compatible(p.x, p.y, q.x, q.y) || first.a == second.b)
        return false;
    first.b = second.b;
    return true;
}

// is_flat_arc's sagitta worked out, for the chords its bounds leave in doubt (out of line: the
// bounds decide nearly every piece, at each of the pieces' many takings).
__attribute__((noinline)) bool flat_by_sagitta(double half2, double r) {
    // r - sqrt(r^2 - h^2) without the cancellation of the difference.
    const double sagitta = half2 / (r + std::sqrt(r * r - half2));
    return sagitta < 0.5;
}

// An arc piece that bulges less than half a unit from its chord: written as the chord, it lies
// where the arc's rounded ends already put it. Kept as an arc, its ends (rounded meeting
// points, off its circle) leave it a bulge that it does not have, which neighbouring pieces can
// meet in the ring checks.
inline bool is_flat_arc(const CURVE& c) {
    const double dx = double(c.b.x) - c.a.x, dy = double(c.b.y) - c.a.y;
    const double half2 = (dx * dx + dy * dy) / 4, r = c.r;
    if (half2 >= r * r)
        return false;
    // The sagitta s = h^2 / (r + sqrt(r^2 - h^2)) lies between h^2 / 2r and h^2 r / (2r^2 - h^2)
    // (the root is at least r - h^2 / r). Where both bounds lie on one side of a half, a
    // billionth clear of it, the worked-out sagitta (within a few ulps of s) lies there too:
    // its root and division are left out. (A radius below 2^26 has its square exact.)
    if (r >= 64 && r < 67108864.0) {
        if (half2 > r * (1 + 2e-9))
            return false;
        if (2 * half2 * r < (2 * r * r - half2) * (1 - 2e-9))
            return true;
    }
    return flat_by_sagitta(half2, r);
}

// The piece of the curve from `from` to `to`, an arc piece that bulges less than half a unit
// written as its chord (is_flat_arc): taken as an arc, a piece between two points at (nearly)
// the same angle from its centre (an arc's end and a point a unit inside the circle, where a
// segment ends beside it) reads as a full circle, and its meetings with everything round that
// circle become splits of the edge; and between ends rounded off its circle the true arc can
// pass a piece bent onto one of those ends (a spike narrower than a unit across the circle), and
// a ray from the arc's middle would start on the wrong side of it.
inline void write_piece(CURVE& c, const CURVE& curve, lPOINT from, lPOINT to) {
    c = curve;
    c.a = from;
    c.b = to;
    if (c.arc && is_flat_arc(c))
        c.arc = false;
}

// How far the arc's ends lie off its circle (the larger of the two).
double arc_end_error(const CURVE& c) {
    auto off = [&](lPOINT p) {
        return std::abs(std::hypot(double(p.x) - c.c.x, double(p.y) - c.c.y) - c.r);
    };
    return std::max(off(c.a), off(c.b));
}

// The centre-relative x at which the ring point test (lPOLY::contains_point) reads the arc on
// row y: its circle's, rounded, on the side of the centre where it takes the arc to lie (left
// when either end lies left of the centre).
int64_t arc_row_offset(const CURVE& c, int64_t y, bool left) {
    const int64_t dy = std::clamp<int64_t>(y - c.c.y, -int64_t(c.r) - 1, int64_t(c.r) + 1);
    const int64_t xa = sqrt_diff_squares(c.r, int32_t(dy));
    return left ? -xa : xa;
}

// How far beside an end of a piece the ring point test reads it on the end's row: 0 for a
// straight piece (read through its ends).
int64_t row_reading_error(const CURVE& c, lPOINT end) {
    if (!c.arc)
        return 0;
    const bool left = c.a.x < c.c.x || c.b.x < c.c.x;
    return arc_row_offset(c, end.y, left) - (int64_t(end.x) - c.c.x);
}

bool passes_pixel(const CURVE& c, lPOINT p);
lPOLY_EDGE curve_edge(const CURVE& c);

// The points that more than one ring passes (a ring passing a point twice is cut into loops),
// counted on the first question: a table of the rings' start points (open addressing, hashed by
// a product's top bits), each slot with its point's count up to 2.
class SHARED_POINTS {
public:
    explicit SHARED_POINTS(const std::vector<std::vector<CURVE>>& rings) : rings_(rings) {}
    bool contains(lPOINT p) {
        if (!slots_)
            make();
        return count_[slot(point_key(p))] > 1;
    }
    // Whether a vertex of the rings other than `end` lies on end's row within `reach` of it
    // along the row (beyond it where reach is positive, before it where negative).
    bool vertex_on_row_beside(lPOINT end, int64_t reach) {
        const int64_t x0 = reach > 0 ? int64_t(end.x) + 1 : int64_t(end.x) + reach;
        const int64_t x1 = reach > 0 ? int64_t(end.x) + reach : int64_t(end.x) - 1;
        // A few places are each looked up among the points (the rings' vertices sorted by row
        // cost a plane with many holes 2 % of its union, where most of its reaches are short).
        if (x1 - x0 < 16) {
            if (!slots_)
                make();
            for (int64_t x = x0; x <= x1; ++x)
                if (count_[slot(point_key(lPOINT{int32_t(x), end.y}))] != 0)
                    return true;
            return false;
        }
        if (rows_.empty()) {
            for (const std::vector<CURVE>& ring : rings_)
                for (const CURVE& c : ring)
                    rows_.push_back(row_key(c.a.y, c.a.x));
            std::sort(rows_.begin(), rows_.end());
        }
        const auto it = std::lower_bound(rows_.begin(), rows_.end(), row_key(end.y, x0));
        return it != rows_.end() && *it <= row_key(end.y, x1);
    }

private:
    // The slot of the point's key, or the free slot where it would go.
    size_t slot(uint64_t key) const {
        return slots_->slot(key, [&](size_t h) { return count_[h] != 0; });
    }
    void make() {
        size_t n = 0;
        for (const std::vector<CURVE>& ring : rings_)
            n += ring.size();
        slots_.emplace(n);
        count_.assign(slots_->size(), 0);
        for (const std::vector<CURVE>& ring : rings_)
            for (const CURVE& c : ring) {
                const uint64_t key = point_key(c.a);
                const size_t h = slot(key);
                slots_->hold(h, key);
                count_[h] = uint8_t(std::min(count_[h] + 1, 2));
            }
    }

    // A point's key ordered by row, then x (x within the coordinates' range).
    static uint64_t row_key(int64_t y, int64_t x) {
        return uint64_t(y + (int64_t(1) << 31)) << 32 |
               uint64_t(std::clamp<int64_t>(x + (int64_t(1) << 31), 0, 0xffffffff));
    }

    const std::vector<std::vector<CURVE>>& rings_;
    std::optional<POINT_SLOTS> slots_;
    std::vector<uint8_t> count_;
    // The rings' vertices by row_key, made on the first question of a long reach.
    std::vector<uint64_t> rows_;
};

// Whether the straight piece from `end` to `q` and the arc `other`, one of whose ends `end` is,
// meet only there by the edge meeting answer: what the ring checks, and a later run's meetings,
// read of the two.
bool joint_meets_arc_only_at(lPOINT end, lPOINT q, const CURVE& other) {
    CURVE joint;
    joint.a = end;
    joint.b = q;
    EDGE_MEETING record;
    const dEND_PTS m = intersect_edges_real(curve_edge(joint), curve_edge(other), record);
    for (const dPOINT& p : {m.p1, m.p2})
        if (std::isfinite(p.x) && p.round() != end)
            return false;
    return true;
}

// How far clear of its neighbour a joint (below) must lie where none is a unit clear: the
// nearest points of the grid beside a diagonal line lie 0.71 off it.
constexpr double k_near_clearance = 0.7;

// An arc's written ends are rounded points, off its circle by up to 0.71 unit. The ring point
// test reads an arc on each row where its circle crosses the row; near the top or the bottom of
// the circle a fraction of a unit off the circle is units along the row (the centre-relative y
// over x times the radial error). Two cases then read wrongly:
// - on the row of an arc's lower end (the row where the test counts the arc) two or more units
//   beside the end: a vertex of another ring on that row between the two falls on the wrong
//   side (a hole's vertex a unit from its outline's falls outside it);
// - a point where two arcs meet and neither reads it: the point itself reads as outside its own
//   ring (a hole touching its outline there falls outside it).
// Such an end is joined by a straight piece to the arc's point on the next row towards its other
// end, where the test reads the circle within half a unit; an arc spanning too few rows for that
// is written as its chord. The straight pieces lie within a unit of the arc. Where two arcs of
// different circles meet, a lower end is joined only where the other arc lies wholly on or below
// its row and the joint, away from the end, stays a unit clear of the other circle (otherwise
// the ends are left as they are), or, where a vertex lies on the end's row between the end and
// the arc as read, where the edge meeting answer for the joint and the other arc is their shared
// end alone (circles meeting at a shallow angle, the end rounded inside the other one); where
// other rings pass such a meeting and neither arc reads it, either arc's end there is joined,
// the lower end first, where its joint stays so clear, or
// else k_near_clearance clear (circles meeting nearly tangentially). Beside a straight neighbour
// along which the circle runs a fraction of a unit off, where a vertex lies on the end's row
// between the end and the arc as read, a joint k_near_clearance clear of its line will do too.
// At a point where other rings meet this one (`shared`), the joint's far point must not
// lie in the hot pixel of another piece of any of the `rings` (a touching hole's arc passing
// half a unit from it): the piece would pass a vertex it was never bent onto, and the edge
// meetings would read the two rings as crossing there. The row after is tried, as beside a steep
// edge.
void join_arc_ends_to_their_rows(std::vector<CURVE>& ring,
                                 const std::vector<std::vector<CURVE>>& rings,
                                 SHARED_POINTS& shared) {
    const size_t n = ring.size();
    std::vector<char> fix_a(n, 0), fix_b(n, 0);
    // A joint is made only where the neighbouring piece is straight or runs on the same circle:
    // beside an arc of another circle (rounded off its circle too) the joint could cross it.
    auto joinable = [](const CURVE& c, const CURVE& neighbour) {
        return !neighbour.arc || (neighbour.c == c.c && neighbour.r == c.r);
    };
    // An arc of another circle lying wholly on or below the row of the lower end it shares with
    // the arc (a small circle's top meeting a large one near its bottom) is not read on the rows
    // the joint rises through.
    auto wholly_below = [](const CURVE& neighbour, int32_t row) {
        const double to_top =
            sweep_between(angle_of(neighbour.a, neighbour.c), k_two_pi / 4, neighbour.ccw);
        const double to_end = sweep_between(angle_of(neighbour.a, neighbour.c),
                                            angle_of(neighbour.b, neighbour.c), neighbour.ccw);
        const int64_t highest = to_top < to_end ? int64_t(neighbour.c.y) + neighbour.r
                                                : std::max(neighbour.a.y, neighbour.b.y);
        return highest <= row;
    };
    for (size_t k = 0; k < n; ++k) {
        const CURVE& c = ring[k];
        if (!c.arc || c.a.y == c.b.y)
            continue;
        const bool low_a = c.a.y < c.b.y;
        const CURVE& neighbour = low_a ? ring[(k + n - 1) % n] : ring[(k + 1) % n];
        if (!joinable(c, neighbour) && !wholly_below(neighbour, (low_a ? c.a : c.b).y))
            continue;
        if (std::abs(row_reading_error(c, low_a ? c.a : c.b)) >= 2)
            (low_a ? fix_a : fix_b)[k] = 1;
    }
    // Beside an arc of another circle the joint starts at the two circles' rounded meeting and
    // must leave the other circle: where the circles meet at a shallow angle (a thin lens) the
    // far point lies far along the row, and a joint from an end rounded across the other circle
    // crosses it there. `m`: the arc's middle.
    auto clear_of_circle = [](dPOINT m, lPOINT end, lPOINT q, const CURVE& neighbour,
                              double units) {
        const double cx = neighbour.c.x, cy = neighbour.c.y, r = neighbour.r;
        const bool outside = std::hypot(m.x - cx, m.y - cy) > r;
        const double ex = double(end.x) - cx, ey = double(end.y) - cy;
        const double ux = double(q.x) - end.x, uy = double(q.y) - end.y;
        const double length = std::hypot(ux, uy);
        auto centre_distance = [&](double t) { return std::hypot(ex + t * ux, ey + t * uy); };
        // Where the joint meets that circle it must still be in the end's pixel (the meeting of
        // the two pieces then rounds to their common end).
        const double a = ux * ux + uy * uy, b = ex * ux + ey * uy, cc = ex * ex + ey * ey - r * r;
        const double disc = b * b - a * cc;
        if (disc >= 0)
            for (const double t : {(-b - std::sqrt(disc)) / a, (-b + std::sqrt(disc)) / a})
                if (t > 0 && t <= 1 && (std::abs(t * ux) > 0.5 || std::abs(t * uy) > 0.5))
                    return false;
        // From a unit and a half along on (past the end's pixel), a unit clear of the circle on
        // the arc's side: the other arc's ends, rounded too, are read up to 0.71 off it. The
        // distance from the centre is convex along the joint: it is least at the centre's foot
        // and greatest at an end of the stretch.
        const double from = std::min(1.0, 1.5 / length);
        if (outside) {
            const double foot = std::clamp(-b / a, from, 1.0);
            return centre_distance(foot) >= r + units;
        }
        return std::max(centre_distance(from), centre_distance(1)) <= r - units;
    };
    // Beside a straight neighbour the joint's far point must lie more than a unit on the arc's
    // side of the neighbour's line: a neighbour nearly along the arc (the chord of a thin lens, a
    // segment meeting the circle at a grazing angle) would otherwise be met or crossed. `m`: the
    // arc's middle; `units`: how far clear the joint must be.
    auto clear_of = [&](const CURVE& c, dPOINT m, lPOINT end, lPOINT q, const CURVE& neighbour,
                        double units) {
        if (neighbour.arc)
            return joinable(c, neighbour) || clear_of_circle(m, end, q, neighbour, units);
        const lPOINT w = neighbour.a == end ? neighbour.b : neighbour.a;
        const double ux = double(end.x) - w.x, uy = double(end.y) - w.y;
        const double side_q = ux * (double(q.y) - w.y) - uy * (double(q.x) - w.x);
        const double side_m = ux * (m.y - w.y) - uy * (m.x - w.x);
        // At least a unit clear of that line: the arc's own start at the far point is read up
        // to 0.71 off it. (The next row or column beside a straight neighbour along the other
        // axis, a box's edge that the arc's end lies on, is a unit off its line exactly.)
        const double clearance = units * std::hypot(ux, uy);
        return (side_q >= clearance && side_m > 0) || (side_q <= -clearance && side_m < 0);
    };
    // The first meeting of arcs of two circles where there are other rings to pass it (see
    // below); n when there is none.
    size_t meeting = n;
    for (size_t k = 0; k < n; ++k) {
        const size_t prev = (k + n - 1) % n;
        const CURVE &p = ring[prev], &c = ring[k];
        if (!p.arc || !c.arc)
            continue;
        if (!joinable(p, c)) {
            if (meeting == n && rings.size() > 1)
                meeting = k;
            continue;
        }
        if (fix_b[prev] || fix_a[k] || row_reading_error(p, c.a) == 0 ||
            row_reading_error(c, c.a) == 0)
            continue;
        // The arc that counts on this row reads its neighbours consistently once fixed.
        if (p.b.y < p.a.y)
            fix_b[prev] = 1;
        else
            fix_a[k] = 1;
    }
    // The arc's point on row y, where the ring point test reads it (`left`: the side of the
    // centre it lies on, its middle's: an end rounded across the centre's column does not move
    // it).
    auto row_point = [](const CURVE& c, bool left, int64_t y) {
        return lPOINT{int32_t(c.c.x + arc_row_offset(c, y, left)), int32_t(y)};
    };
    auto in_other_pixel = [&](const CURVE& c, lPOINT end, lPOINT q) {
        if (!shared.contains(end))
            return false;
        for (const std::vector<CURVE>& other : rings)
            for (const CURVE& piece : other)
                if (&piece != &c && passes_pixel(piece, q))
                    return true;
        return false;
    };
    // The row an end of ring[k] (its start where `at_a`) is joined to: the next one, or, where
    // its point is not clear of the straight neighbour (a steep edge beside the end), the one
    // after, while the straight piece's middle stays within half a unit of the circle. The third
    // row is tried only where a vertex of the rings lies on the end's row between the end and
    // where the test reads the arc there (a touching hole's vertex, read outside its outline):
    // beside a neighbour meeting the arc at a grazing angle neither of the first two is clear of
    // it. 0 when none will do. Beside an arc of another circle the joint's middle, too, stays
    // within half a unit of the circle: the end, a rounded meeting of the two circles, may lie a
    // unit off this one. `units`: how far clear of the neighbour the joint must be. Where the
    // circle runs along a straight neighbour's line a fraction of a unit off it, no row's point
    // may be a unit clear of the line: where a vertex lies on the end's row between (as for the
    // third row), the first row whose point is k_near_clearance clear of it will do; beside an
    // arc of another circle, where `by_answer` is set, the first whose joint the edge meeting
    // answer takes to meet that arc only at the end (joint_meets_arc_only_at).
    auto joint_row = [&](size_t k, bool at_a, double units = 1.0,
                         bool by_answer = false) -> int64_t {
        const CURVE& c = ring[k];
        const lPOINT end = at_a ? c.a : c.b;
        const int64_t step = c.b.y > c.a.y ? 1 : -1;
        const int64_t towards = at_a ? step : -step;
        const CURVE& neighbour = at_a ? ring[(k + n - 1) % n] : ring[(k + 1) % n];
        const dPOINT m = curve_mid_point(c);
        const bool left = m.x < c.c.x;
        const bool other_circle = !joinable(c, neighbour);
        // The first row whose point is only k_near_clearance clear of a straight neighbour, or
        // whose joint only the edge meeting answer clears of an arc of another circle.
        int64_t near = 0;
        int64_t rows = 1;
        for (; rows <= 3; ++rows) {
            if (rows == 3 && !shared.vertex_on_row_beside(end, row_reading_error(c, end)))
                return 0;
            const int64_t y = end.y + rows * towards;
            const lPOINT q = row_point(c, left, y);
            const double mx = (double(end.x) + q.x) / 2 - c.c.x;
            const double my = (double(end.y) + q.y) / 2 - c.c.y;
            if ((rows > 1 || other_circle) && std::abs(std::hypot(mx, my) - c.r) > 0.5)
                break;
            if (clear_of(c, m, end, q, neighbour, units)) {
                if (!in_other_pixel(c, end, q))
                    return rows;
            } else if (near == 0 && units == 1.0 &&
                       (neighbour.arc ? by_answer && joint_meets_arc_only_at(end, q, neighbour)
                                      : clear_of(c, m, end, q, neighbour, k_near_clearance)) &&
                       !in_other_pixel(c, end, q)) {
                near = rows;
            }
        }
        // Past the third row's test the vertex beside the end is known to be there.
        if (near == 0 || (rows < 3 && !shared.vertex_on_row_beside(end, row_reading_error(c, end))))
            return 0;
        return near;
    };
    // Where arcs of two circles meet at a point other rings pass (a touching hole's vertex), and
    // neither reads the point nor is joined there, the point reads outside its own ring: the
    // arc that counts on its row is joined there, or, where its joint is not clear of the other
    // circle (the two meeting at a narrow angle), the other one.
    auto unread_meeting = [&](size_t k) {
        const CURVE &p = ring[(k + n - 1) % n], &c = ring[k];
        return p.arc && c.arc && !joinable(p, c) && shared.contains(c.a) &&
               row_reading_error(p, c.a) != 0 && row_reading_error(c, c.a) != 0;
    };
    // A ring with no end to join is left as it is.
    if (meeting == n && std::find(fix_a.begin(), fix_a.end(), 1) == fix_a.end() &&
        std::find(fix_b.begin(), fix_b.end(), 1) == fix_b.end())
        return;
    // The rows each end to be joined is joined to (at most 3).
    std::vector<char> rows_a(n, 0), rows_b(n, 0);
    for (size_t k = 0; k < n; ++k) {
        if (fix_a[k])
            rows_a[k] = char(joint_row(k, true, 1.0, true));
        if (fix_b[k])
            rows_b[k] = char(joint_row(k, false, 1.0, true));
    }
    // An arc is joined where every end of it to be joined has its row.
    auto joined = [&](size_t k) {
        return (fix_a[k] || fix_b[k]) && (!fix_a[k] || rows_a[k] != 0) &&
               (!fix_b[k] || rows_b[k] != 0);
    };
    // Joins an end of ring[k] (its start where `at_a`) where the arc then has all its joints;
    // false, the end left as it was, where it has not (or was to be joined already).
    auto join_end = [&](size_t k, bool at_a, double units = 1.0) {
        if (at_a ? fix_a[k] : fix_b[k])
            return false;
        (at_a ? fix_a : fix_b)[k] = 1;
        (at_a ? rows_a : rows_b)[k] = char(joint_row(k, at_a, units));
        if (joined(k))
            return true;
        (at_a ? fix_a : fix_b)[k] = 0;
        (at_a ? rows_a : rows_b)[k] = 0;
        return false;
    };
    for (size_t k = meeting; k < n; ++k) {
        const size_t prev = (k + n - 1) % n;
        if ((fix_b[prev] && joined(prev)) || (fix_a[k] && joined(k)) || !unread_meeting(k))
            continue;
        // The arc whose lower end the point is counts on its row: it is tried first.
        const bool p_counts = ring[prev].b.y < ring[prev].a.y;
        // Where neither joint is a unit clear of the other circle (two circles meeting nearly
        // tangentially), one k_near_clearance clear of it will do, the lower end first again.
        for (const double units : {1.0, k_near_clearance})
            if (join_end(p_counts ? prev : k, !p_counts, units) ||
                join_end(p_counts ? k : prev, p_counts, units))
                break;
    }
    std::vector<CURVE> out;
    out.reserve(n + 4);
    for (size_t k = 0; k < n; ++k) {
        const CURVE& c = ring[k];
        if (!joined(k)) {
            out.push_back(c);
            continue;
        }
        const bool left = curve_mid_point(c).x < c.c.x;
        const int64_t step = c.b.y > c.a.y ? 1 : -1;
        const int64_t ya = c.a.y + rows_a[k] * step, yb = c.b.y - rows_b[k] * step;
        const lPOINT qa = fix_a[k] ? row_point(c, left, ya) : c.a;
        const lPOINT qb = fix_b[k] ? row_point(c, left, yb) : c.b;
        auto between = [](int64_t v, int64_t l, int64_t h) {
            return std::min(l, h) <= v && v <= std::max(l, h);
        };
        CURVE chord = c;
        chord.arc = false;
        if (c.a.y == c.b.y || (yb - ya) * step <= 0) {
            out.push_back(chord);
            continue;
        }
        // Ends within 0.71 of the circle always have their row points within the arc's span;
        // anything else is left as it was.
        if (!between(qa.x, c.a.x, c.b.x) || !between(qb.x, c.a.x, c.b.x)) {
            out.push_back(c);
            continue;
        }
        if (fix_a[k]) {
            chord.b = qa;
            out.push_back(chord);
        }
        CURVE arc = c;
        arc.a = qa;
        arc.b = qb;
        out.push_back(arc);
        if (fix_b[k]) {
            chord.a = qb;
            chord.b = c.b;
            out.push_back(chord);
        }
    }
    ring.swap(out);
}

// A walked ring that passes a point more than once is cut there into simple loops (a hole
// touching its outline at a point becomes a hole of its own); pieces in line become one, also
// across a loop's start.
// `stack` is scratch space, kept by the caller.
template <class STACK>
void split_into_loops(std::span<const CURVE> ring, const std::vector<lPOINT>& junctions,
                      std::vector<std::vector<CURVE>>& out, STACK& stack) {
    if (ring.empty())
        return;
    // Pieces are not merged across a point where other pieces meet (a touching ring keeps its
    // vertex there).
    auto merge = [&](CURVE& first, const CURVE& second) {
        return !std::binary_search(junctions.begin(), junctions.end(), first.b) &&
               merge_into(first, second);
    };
    // Only a junction can be passed twice (a point passed twice is left twice): the places
    // of the others are not kept.
    auto is_junction = [&](lPOINT p) {
        return std::binary_search(junctions.begin(), junctions.end(), p);
    };
    // A ring that starts no piece at a junction is one loop, and none of its pieces' ends is a
    // junction (each is the start of the next): its pieces are merged in place.
    if (std::none_of(ring.begin(), ring.end(), [&](const CURVE& c) { return is_junction(c.a); })) {
        std::vector<CURVE> merged(ring.begin(), ring.end());
        size_t m = 0;
        for (size_t k = 1; k < merged.size(); ++k)
            if (!merge_into(merged[m], merged[k]))
                merged[++m] = merged[k];
        merged.resize(m + 1);
        while (merged.size() > 2 && merge_into(merged.back(), merged.front()))
            merged.erase(merged.begin());
        out.push_back(std::move(merged));
        return;
    }
    stack.clear();
    std::map<lPOINT, size_t> at;
    auto emit = [&](typename STACK::iterator from) {
        std::vector<CURVE> merged;
        merged.reserve(size_t(stack.end() - from));
        for (auto it = from; it != stack.end(); ++it) {
            if (!at.empty())
                at.erase(it->a);
            if (merged.empty() || !merge(merged.back(), *it))
                merged.push_back(*it);
        }
        stack.erase(from, stack.end());
        while (merged.size() > 2 && merge(merged.back(), merged.front()))
            merged.erase(merged.begin());
        out.push_back(std::move(merged));
    };
    for (const CURVE& c : ring) {
        if (is_junction(c.a)) {
            const auto found = at.find(c.a);
            if (found != at.end())
                emit(stack.begin() + std::ptrdiff_t(found->second));
            at[c.a] = stack.size();
        }
        stack.push_back(c);
    }
    if (!stack.empty())
        emit(stack.begin());
}

// `collector` is the caller's, kept from ring to ring (its words are copied into the polygon).
lPOLY ring_polygon(const std::vector<CURVE>& ring, lPOLY_COLLECTOR& collector) {
    collector.start();
    // The box and the arcs' mark as lPOLY::recount finds them, taken as the vertices are added
    // (the collector counts them): every piece's start is a vertex's point (one the collector
    // leaves out repeats the vertex before it), and every arc's header is followed by its point.
    lRECT box = lRECT::empty();
    bool arcs = false;
    for (const CURVE& c : ring) {
        if (c.arc) {
            const int32_t header[5] = {ARC_MARKER, c.c.x, c.c.y, c.r,
                                       c.ccw ? (ARC_VERTEX_ARC | ARC_VERTEX_CCW) : ARC_VERTEX_ARC};
            collector.add_arc_header(header);
            arcs = true;
        }
        collector.add_point(c.a);
        box.xmin = std::min(box.xmin, c.a.x);
        box.ymin = std::min(box.ymin, c.a.y);
        box.xmax = std::max(box.xmax, c.a.x);
        box.ymax = std::max(box.ymax, c.a.y);
    }
    lPOLY p;
    if (collector.get(p)) {
        p.box = box;
        if (arcs)
            p.flags |= POLY_HAS_ARCS;
        else
            p.flags &= ~POLY_HAS_ARCS;
    }
#ifndef NDEBUG
    if (p.coords) {
        lPOLY check;
        check.set_coords(p.coords, p.used, p.count);
        check.flags = p.flags;
        check.recount();
        if (!(check.box == p.box && check.count == p.count && check.flags == p.flags))
            std::abort();
    }
#endif
    return p;
}

// Even-odd test of a real point against a ring of curves.
bool ring_holds(const std::vector<CURVE>& ring, const dPOINT& p) {
    int n = 0;
    for (const CURVE& c : ring) {
        // (curve_ray_crossing's own first test, without the call: most pieces of a ring do not
        // span the ray's row.)
        const double ay = c.a.y, by = c.b.y;
        if (!(std::min(ay, by) <= p.y && p.y < std::max(ay, by)))
            continue;
        n += curve_ray_crossing(c, p, 0);
    }
    return (n & 1) != 0;
}

// The angle from its centre of the middle of an arc whose ends lie at angle_of's angles a0 and a1.
double arc_mid_angle(const CURVE& c, double a0, double a1) {
    const double sweep = sweep_between(a0, a1, c.ccw);
    return a0 + (c.ccw ? sweep : -sweep) / 2;
}

// The cosine and sine of an angle, kept between runs by the angle's bits: the arc pieces of like
// pads, wherever they lie, have the same angles from their centres, and a look costs a small part
// of the two (an angle's own, so the same values).
struct KEPT_TURN {
    uint64_t bits;
    double ct, st;
};
constexpr int k_kept_turn_bits = 10;

KEPT_TURN* kept_turns() {
    using TURNS = std::array<KEPT_TURN, size_t(1) << k_kept_turn_bits>;
    thread_local TURNS turns = [] {
        TURNS t;
        t.fill(KEPT_TURN{std::bit_cast<uint64_t>(0.0), 1.0, 0.0});
        return t;
    }();
    return turns.data();
}

// (Out of line: the pieces' walk stays inlined.)
[[gnu::noinline]] void keep_turn(KEPT_TURN& k, uint64_t bits, double t) {
    k = KEPT_TURN{bits, std::cos(t), std::sin(t)};
}

inline const KEPT_TURN& kept_turn(KEPT_TURN* turns, double t) {
    const uint64_t bits = std::bit_cast<uint64_t>(t);
    KEPT_TURN& k = turns[size_t((bits * 0x9E3779B97F4A7C15ull) >> (64 - k_kept_turn_bits))];
    if (k.bits != bits)
        keep_turn(k, bits, t);
    return k;
}

// The middle of an arc whose ends lie at angle_of's angles a0 and a1 from its centre.
dPOINT arc_mid_point(const CURVE& c, double a0, double a1, dPOINT* tangent) {
    const double t = arc_mid_angle(c, a0, a1);
    const double ct = std::cos(t), st = std::sin(t);
    if (tangent)
        *tangent = c.ccw ? dPOINT(-st, ct) : dPOINT(st, -ct);
    return dPOINT(c.c.x + c.r * ct, c.c.y + c.r * st);
}

} // namespace

dPOINT curve_mid_point(const CURVE& c, dPOINT* tangent) {
    if (!c.arc) {
        if (tangent)
            *tangent = dPOINT(double(c.b.x) - c.a.x, double(c.b.y) - c.a.y);
        return dPOINT((double(c.a.x) + c.b.x) / 2, (double(c.a.y) + c.b.y) / 2);
    }
    return arc_mid_point(c, angle_of(c.a, c.c), angle_of(c.b, c.c), tangent);
}

namespace {

// An arc's ends' distances from its centre as curve_coord_at reads them, along either axis: each
// taken with the larger of its two offsets first, so that the two axes, which exchange them,
// read the same radii by construction.
// (An end level with the centre along one axis is as far from it as along the other: hypot of a
// length and a zero is that length.)
double reading_radius(const CURVE& c, lPOINT p) {
    const double u = std::abs(double(p.x) - c.c.x), v = std::abs(double(p.y) - c.c.y);
    if (u == 0 || v == 0)
        return u + v;
    return std::hypot(std::max(u, v), std::min(u, v));
}
std::array<double, 2> reading_radii(const CURVE& c) {
    return {reading_radius(c, c.a), reading_radius(c, c.b)};
}

// curve_coord_at, with an arc's reading_radii given where they are known already (`radii`
// null: worked out here). (Inline: the rays' starts and readings are most of its calls.)
[[gnu::always_inline]] inline double curve_coord_at(const CURVE& c, double py, int axis,
                                                    const std::array<double, 2>* radii) {
    // Axis 1 is axis 0 with x and y exchanged.
    const double ay = axis ? c.a.x : c.a.y, by = axis ? c.b.x : c.b.y;
    const double ax = axis ? c.a.y : c.a.x, bx = axis ? c.b.y : c.b.x;
    if (ay == by)
        return (ax + bx) / 2;
    if (c.arc) {
        const double cy = axis ? c.c.x : c.c.y, cx = axis ? c.c.y : c.c.x;
        const double side = (ax - cx) + (bx - cx);
        if (side != 0) {
            // The ends are rounded points, off the circle by up to 0.71 unit (more where a
            // piece was bent onto a point beside it). The curve read here runs through both
            // ends: its radius goes from the one end's distance from the centre to the other's
            // along the row. Read on the circle itself, an end outside it lies on rows the
            // circle does not reach, and the piece would be read along the end's row up to the
            // circle's extreme, where it meets the neighbouring pieces' reading.
            const auto [ra, rb] = radii ? *radii : reading_radii(c);
            const double r = ra + (rb - ra) * (py - ay) / (by - ay);
            const double h = r * r - (py - cy) * (py - cy);
            const double x = cx + (side > 0 ? 1 : -1) * std::sqrt(std::max(h, 0.0));
            return std::clamp(x, std::min(ax, bx), std::max(ax, bx));
        }
    }
    return ax + (py - ay) * (bx - ax) / (by - ay);
}

} // namespace

double curve_coord_at(const CURVE& c, double py, int axis) {
    return curve_coord_at(c, py, axis, nullptr);
}

int curve_ray_crossing(const CURVE& c, const dPOINT& p, int axis) {
    const double ay = axis ? c.a.x : c.a.y, by = axis ? c.b.x : c.b.y;
    const double py = axis ? p.x : p.y, px = axis ? p.y : p.x;
    const double lo = std::min(ay, by), hi = std::max(ay, by);
    if (!(lo <= py && py < hi))
        return 0;
    if (!(curve_coord_at(c, py, axis) > px))
        return 0;
    // The mirror of axis 1 turns the sense of the count.
    const int up = by > ay ? 1 : -1;
    return axis ? -up : up;
}

bool clean_winding_inside(int32_t w) {
    const int32_t m = w < 0 ? -w : w;
    if (m == 1)
        return true;
    if (m == 0)
        return g_clean_winding_zero_inside;
    if (g_clean_winding_level == 1)
        return (m & 1) == 0;
    return m <= g_clean_winding_level;
}

namespace {

// A work array (or a block of the work memory) of at most this many bytes is kept for the next
// run.
constexpr size_t k_kept_buffer_bytes = size_t(32) << 20;
// The smaller work arrays kept for the next run or call (the scratch lists of the steps, the
// sweeps' lists), of at most this many bytes each: those of the many small runs of a union,
// where making them anew cost most. A large run's go back to the heap as they did: held, they
// changed how the heap itself kept and returned its memory (the C library raises its bound for
// memory mapped apart, and for trimming, as large blocks come back), and a union of one large
// run then faulted in half as many pages again.
constexpr size_t k_kept_scratch_bytes = size_t(128) << 10;

} // namespace

// Large requests are served from a few blocks, each lent to one array at a time and taken back
// when the array lets it go. A request takes the smallest free block that holds it. Small ones
// are rounded up to a power of two (from 64 bytes) and a freed one waits on its size's list for
// the next request of that size, in this run or a later one: a run of a few dozen edges makes
// its dozens of small arrays that way without the heap, where an aligned request to the heap
// cost several hundred instructions with its free. A new block has room for twice its request:
// pages never written cost nothing, and the larger arrays of later steps then fit into memory that
// earlier ones wrote (a union of a copper layer: the meetings' block later holds a band list, the
// snap rounds' block the pieces).
class SET_OPERATION::WORK_MEMORY final : public std::pmr::memory_resource {
public:
    // Room for every block at once, so that recording a new block never fails after it is made.
    WORK_MEMORY() { blocks_.reserve(k_most_blocks); }
    WORK_MEMORY(const WORK_MEMORY&) = delete;
    WORK_MEMORY& operator=(const WORK_MEMORY&) = delete;
    ~WORK_MEMORY() override {
        for (const BLOCK& b : blocks_)
            free_block(b);
        for (size_t c = 0; c < k_small_sizes; ++c)
            while (void* p = small_free_[c]) {
                ASAN_UNPOISON_MEMORY_REGION(p, small_bytes(c));
                small_free_[c] = *static_cast<void**>(p);
                ::operator delete(p, small_bytes(c));
            }
    }

    // The memory for a run's other arrays, which may be many at once: small requests from the
    // same lists, large ones from the heap (they take no block, which the large arrays above
    // keep from run to run).
    std::pmr::memory_resource* small_arrays() { return &small_arrays_; }

    // Frees the blocks larger than `most` bytes (all blocks are free between runs).
    void keep_at_most(size_t most) {
        std::erase_if(blocks_, [&](const BLOCK& b) {
            if (b.bytes <= most || b.lent)
                return false;
            free_block(b);
            return true;
        });
    }

private:
    struct BLOCK {
        void* memory;
        size_t bytes;
        bool lent;
    };
    static constexpr size_t k_small = size_t(64) << 10;
    static constexpr size_t k_align = alignof(std::max_align_t);
    static constexpr size_t k_most_blocks = 6;
    std::vector<BLOCK> blocks_;
    // The small sizes: 64 bytes times a power of two, up to k_small. A free one holds the next
    // free one of its size in its first word.
    static constexpr size_t k_smallest = 64;
    static constexpr size_t k_small_sizes = 11;
    static_assert(k_smallest << (k_small_sizes - 1) == k_small);
    void* small_free_[k_small_sizes] = {};
    static size_t small_size_of(size_t bytes) {
        return bytes <= k_smallest
                   ? 0
                   : size_t(std::bit_width(bytes - 1) - std::bit_width(k_smallest - 1));
    }
    static size_t small_bytes(size_t size) { return k_smallest << size; }

    static std::pmr::memory_resource* upstream() { return std::pmr::new_delete_resource(); }

    // Under AddressSanitizer the bytes of a block that no array holds are poisoned (a free
    // block whole, a lent one past its request), so that a read past an array's end or after
    // it let its block go is reported as on the heap: the blocks are allocations of their own
    // to the sanitizer, which would otherwise see any use inside one as valid. No-ops in other
    // builds.
    static void lend(BLOCK& b, size_t bytes) {
        b.lent = true;
        ASAN_UNPOISON_MEMORY_REGION(b.memory, bytes);
        ASAN_POISON_MEMORY_REGION(static_cast<char*>(b.memory) + bytes, b.bytes - bytes);
    }
    static void take_back(BLOCK& b) {
        b.lent = false;
        ASAN_POISON_MEMORY_REGION(b.memory, b.bytes);
    }
    static void free_block(const BLOCK& b) {
        ASAN_UNPOISON_MEMORY_REGION(b.memory, b.bytes);
        upstream()->deallocate(b.memory, b.bytes, k_align);
    }

    void* small_allocate(size_t bytes) {
        const size_t size = small_size_of(bytes);
        void* p = small_free_[size];
        if (p) {
            ASAN_UNPOISON_MEMORY_REGION(p, sizeof(void*));
            small_free_[size] = *static_cast<void**>(p);
        } else {
            p = ::operator new(small_bytes(size));
        }
        ASAN_UNPOISON_MEMORY_REGION(p, bytes);
        ASAN_POISON_MEMORY_REGION(static_cast<char*>(p) + bytes, small_bytes(size) - bytes);
        return p;
    }

    void small_deallocate(void* p, size_t bytes) {
        const size_t size = small_size_of(bytes);
        ASAN_UNPOISON_MEMORY_REGION(p, sizeof(void*));
        *static_cast<void**>(p) = small_free_[size];
        ASAN_POISON_MEMORY_REGION(static_cast<char*>(p) + sizeof(void*),
                                  small_bytes(size) - sizeof(void*));
        small_free_[size] = p;
    }

    class SMALL_ARRAYS final : public std::pmr::memory_resource {
    public:
        explicit SMALL_ARRAYS(WORK_MEMORY& work) : work_(work) {}

    private:
        WORK_MEMORY& work_;
        void* do_allocate(size_t bytes, size_t align) override {
            if (align > k_align)
                return upstream()->allocate(bytes, align);
            return bytes < k_small ? work_.small_allocate(bytes) : ::operator new(bytes);
        }
        void do_deallocate(void* p, size_t bytes, size_t align) override {
            if (align > k_align)
                upstream()->deallocate(p, bytes, align);
            else if (bytes < k_small)
                work_.small_deallocate(p, bytes);
            else
                ::operator delete(p, bytes);
        }
        bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
            return this == &other;
        }
    };
    SMALL_ARRAYS small_arrays_{*this};

    void* do_allocate(size_t bytes, size_t align) override {
        if (align > k_align)
            return upstream()->allocate(bytes, align);
        if (bytes < k_small)
            return small_allocate(bytes);
        BLOCK* best = nullptr;
        for (BLOCK& b : blocks_)
            if (!b.lent && b.bytes >= bytes && (!best || b.bytes < best->bytes))
                best = &b;
        if (!best) {
            if (blocks_.size() >= k_most_blocks) {
                // The smallest free block makes room; with none free the request is the heap's.
                auto smallest = blocks_.end();
                for (auto it = blocks_.begin(); it != blocks_.end(); ++it)
                    if (!it->lent && (smallest == blocks_.end() || it->bytes < smallest->bytes))
                        smallest = it;
                if (smallest == blocks_.end())
                    return upstream()->allocate(bytes, align);
                free_block(*smallest);
                blocks_.erase(smallest);
            }
            const size_t room = 2 * bytes;
            blocks_.push_back(BLOCK{upstream()->allocate(room, k_align), room, false});
            best = &blocks_.back();
        }
        lend(*best, bytes);
        return best->memory;
    }

    void do_deallocate(void* p, size_t bytes, size_t align) override {
        if (align <= k_align && bytes < k_small) {
            small_deallocate(p, bytes);
            return;
        }
        for (BLOCK& b : blocks_)
            if (b.memory == p) {
                take_back(b);
                return;
            }
        upstream()->deallocate(p, bytes, align);
    }

    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
        return this == &other;
    }
};

struct SET_OPERATION::BUFFERS {
    std::vector<EDGE> edges;
    std::vector<BUNDLE, UNSET_LIST_VALUES<BUNDLE>> bundles;
    std::vector<CURVE> selected, reverse_selected;
    std::vector<std::array<int32_t, 2>> ray_counts;
    std::vector<std::vector<lPOINT>> spare_splits;
    std::vector<std::vector<std::pair<double, lPOINT>>> spare_orders;
    std::vector<std::pair<double, lPOINT>> merge_scratch;
    std::vector<size_t> crossed_splits, snapped_splits, hot_splits;
    std::vector<std::array<int32_t, 4>> snapped_box;
    std::vector<int32_t> crossed_start, round_start;
    std::vector<lPOINT> snapped_hot;
    PIECE_LIST piece_scratch;
    PIECE_LIST walk_scratch[2];
    std::vector<lPOINT> hot_scratch[3];
    std::unique_ptr<WORK_MEMORY> work;
};

SET_OPERATION::BUFFERS& SET_OPERATION::spare_buffers() {
    thread_local BUFFERS spare;
    return spare;
}

namespace {

template <class T, class ALLOC>
void give_back(std::vector<T, ALLOC>& mine, std::vector<T, ALLOC>& spare,
               size_t most = k_kept_buffer_bytes) {
    mine.clear();
    if (mine.capacity() * sizeof(T) <= most && mine.capacity() > spare.capacity())
        mine.swap(spare);
}

// Lets an array on the work memory go (its block is free for the next array).
template <class T, class ALLOC> void release(std::vector<T, ALLOC>& v) {
    std::vector<T, ALLOC>(v.get_allocator()).swap(v);
}

} // namespace

// The work memory itself comes first (the arrays on it are made with it).
SET_OPERATION::SET_OPERATION(const lPOLYGROUP* a, const lPOLYGROUP* b, SET_MODE mode)
    : a_(a), b_(b), mode_(mode), work_(spare_buffers().work ? std::move(spare_buffers().work)
                                                            : std::make_unique<WORK_MEMORY>()),
      pieces_(work_.get()), spans_(work_.get()) {
    BUFFERS& spare = spare_buffers();
    edges_.swap(spare.edges);
    bundles_.swap(spare.bundles);
    selected_.swap(spare.selected);
    reverse_selected_.swap(spare.reverse_selected);
    ray_counts_.swap(spare.ray_counts);
    spare_splits_.swap(spare.spare_splits);
    spare_orders_.swap(spare.spare_orders);
    merge_scratch_.swap(spare.merge_scratch);
    crossed_splits_.swap(spare.crossed_splits);
    snapped_splits_.swap(spare.snapped_splits);
    hot_splits_.swap(spare.hot_splits);
    snapped_box_.swap(spare.snapped_box);
    crossed_start_.swap(spare.crossed_start);
    round_start_.swap(spare.round_start);
    snapped_hot_.swap(spare.snapped_hot);
    piece_scratch_.swap(spare.piece_scratch);
    for (int k = 0; k < 2; ++k)
        walk_scratch_[k].swap(spare.walk_scratch[k]);
    for (int k = 0; k < 3; ++k)
        hot_scratch_[k].swap(spare.hot_scratch[k]);
    // The kept arrays come as they were left: emptied.
    crossed_splits_.clear();
    snapped_splits_.clear();
    hot_splits_.clear();
    snapped_box_.clear();
    crossed_start_.clear();
    snapped_hot_.clear();
}

SET_OPERATION::~SET_OPERATION() {
    BUFFERS& spare = spare_buffers();
    // The edges' emptied lists: the larger stock is kept. (make_pieces has given most back.)
    for (EDGE& e : edges_)
        if (holds_lists(e))
            spare_lists_of(e);
    if (spare_splits_.size() > spare.spare_splits.size())
        spare_splits_.swap(spare.spare_splits);
    if (spare_orders_.size() > spare.spare_orders.size())
        spare_orders_.swap(spare.spare_orders);
    give_back(edges_, spare.edges);
    give_back(bundles_, spare.bundles);
    give_back(selected_, spare.selected);
    give_back(reverse_selected_, spare.reverse_selected);
    give_back(ray_counts_, spare.ray_counts);
    give_back(merge_scratch_, spare.merge_scratch);
    const size_t most = k_kept_scratch_bytes;
    give_back(crossed_splits_, spare.crossed_splits, most);
    give_back(snapped_splits_, spare.snapped_splits, most);
    give_back(hot_splits_, spare.hot_splits, most);
    give_back(snapped_box_, spare.snapped_box, most);
    give_back(crossed_start_, spare.crossed_start, most);
    give_back(round_start_, spare.round_start, most);
    give_back(snapped_hot_, spare.snapped_hot, most);
    give_back(piece_scratch_, spare.piece_scratch, most);
    for (int k = 0; k < 2; ++k)
        give_back(walk_scratch_[k], spare.walk_scratch[k], most);
    for (int k = 0; k < 3; ++k)
        give_back(hot_scratch_[k], spare.hot_scratch[k], most);
    // The arrays on the work memory give their blocks back before it goes.
    release(pieces_);
    release(spans_);
    // A block has room for twice the request it was made for.
    work_->keep_at_most(2 * k_kept_buffer_bytes);
    if (!spare.work)
        spare.work = std::move(work_);
}

std::pair<lPOLYGROUP*, lPOLYGROUP*> difference_both_ways(const lPOLYGROUP* a, const lPOLYGROUP* b) {
    SET_OPERATION op(a, b, SET_DIFFERENCE);
    return op.run_both_ways();
}

lPOLYGROUP* SET_OPERATION::run() {
    RUN_LOG log;
    both_ways_ = false;
    run_to_rings(nullptr);
    return assemble();
}

std::pair<lPOLYGROUP*, lPOLYGROUP*> SET_OPERATION::run_both_ways() {
    if (mode_ != SET_DIFFERENCE)
        throw std::logic_error("Both ways are run for a difference only.");
    RUN_LOG log;
    both_ways_ = true;
    std::vector<std::vector<CURVE>> reverse_rings;
    run_to_rings(&reverse_rings);
    std::vector<std::vector<CURVE>> forward_rings = std::move(rings_);
    rings_ = std::move(reverse_rings);
    lPOLYGROUP* reverse = assemble();
    rings_ = std::move(forward_rings);
    lPOLYGROUP* forward = nullptr;
    try {
        forward = assemble();
    } catch (...) {
        free_poly_group_chain(reverse);
        throw;
    }
    return {forward, reverse};
}

bool SET_OPERATION::result_passes_far_end(
    const std::vector<std::vector<CURVE>>* reverse_rings) const {
    if (far_ends_left_.empty())
        return false;
    std::vector<lPOINT> ends = far_ends_left_;
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    // Those the result passes through.
    std::vector<lPOINT> kept;
    for (const auto* rings : {&rings_, reverse_rings})
        if (rings)
            for (const std::vector<CURVE>& ring : *rings)
                for (const CURVE& c : ring)
                    if (std::binary_search(ends.begin(), ends.end(), c.a))
                        kept.push_back(c.a);
    if (kept.empty())
        return false;
    std::sort(kept.begin(), kept.end());
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    for (const auto* rings : {&rings_, reverse_rings})
        if (rings)
            for (const std::vector<CURVE>& ring : *rings)
                for (const CURVE& c : ring) {
                    const int32_t x0 = std::min(c.a.x, c.b.x) - 1, x1 = std::max(c.a.x, c.b.x) + 1;
                    const int32_t y0 = std::min(c.a.y, c.b.y) - 1, y1 = std::max(c.a.y, c.b.y) + 1;
                    for (auto it = std::lower_bound(kept.begin(), kept.end(), lPOINT{x0, y0});
                         it != kept.end() && it->x <= x1; ++it)
                        if (it->y >= y0 && it->y <= y1 && *it != c.a && *it != c.b &&
                            passes_pixel(c, *it))
                            return true;
                }
    return false;
}

void SET_OPERATION::run_to_rings(std::vector<std::vector<CURVE>>* reverse_rings) {
    // A piece that crosses an arc piece as the rays read it, but not its circle, is read on
    // both sides of it, and the walk finds a selected piece with no way on. Such crossings are
    // rare and costly to search for (every bent arc piece against every piece near it), so the
    // run is made again with them only when the walk has stopped: first searched for the bent
    // arc pieces near the points where walks stopped, then, if a walk still stops, for all.
    search_readings_ = false;
    search_near_.clear();
    fallback_run_ = false;
    for (;;) {
        far_ends_left_.clear();
        collect_edges();
        collect_crossings();
        classify();
        try {
            walk_rings();
            if (both_ways_) {
                // b minus a: its pieces walked as well, its rings kept aside.
                std::vector<std::vector<CURVE>> forward = std::move(rings_);
                selected_.swap(reverse_selected_);
                reverse_selected_.clear();
                walk_rings();
                *reverse_rings = std::move(rings_);
                rings_ = std::move(forward);
            }
            if (!fallback_run_ && result_passes_far_end(reverse_rings)) {
                tally(TALLY_REPEATS);
                fallback_run_ = true;
                continue;
            }
            return;
        } catch (const WALK_STOPPED& stop) {
            tally(TALLY_REPEATS);
            // A stop of the first run: the fallback run is made, and the searches of the
            // readings are for its stops.
            if (!fallback_run_) {
                fallback_run_ = true;
                continue;
            }
            if (search_near_.size() >= k_local_searches) {
                search_near_.clear();
            } else {
                search_near_.push_back(stop.at);
            }
            search_readings_ = true;
        }
    }
}

bool SET_OPERATION::searches_readings_of(const CURVE& arc) const {
    if (!search_readings_)
        return false;
    if (search_near_.empty())
        return true;
    constexpr double k_near = 4.0;
    const double x0 = std::min(arc.a.x, arc.b.x) - k_near, x1 = std::max(arc.a.x, arc.b.x) + k_near;
    const double y0 = std::min(arc.a.y, arc.b.y) - k_near, y1 = std::max(arc.a.y, arc.b.y) + k_near;
    return std::any_of(search_near_.begin(), search_near_.end(), [&](lPOINT p) {
        return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
    });
}

void SET_OPERATION::add_ring(const lPOLY& ring, uint8_t operand) {
    if (!ring.coords || ring.count < 2 || ring.is_open())
        return;
    auto push = [&](const CURVE& c, double a_angle = 0, double b_angle = 0) {
        if (c.a == c.b)
            return;
        // (Made in place: a local edge moved in cost its lists' moves and destruction; made
        // empty and then filled in, each member was written twice.)
        edges_.emplace_back(c, operand, a_angle, b_angle);
    };
    // The last arc's end, its centre and its angle from that.
    lPOINT last_end{}, last_centre{};
    double last_angle = 0;
    bool last_known = false;
    // (Each vertex's point read once, as the end of the edge before it and the start of its
    // own; the next vertex found without the call.)
    lPOINT at = ring.vertex_point(0);
    const lPOINT first = at;
    for (int32_t i = 0, next = 0; i < ring.used; i = next) {
        next = i + ring.vertex_size(i);
        CURVE c;
        c.a = at;
        c.b = next >= ring.used ? first : ring.vertex_point(next);
        at = c.b;
        if (!ring.is_arc_vertex(i) || ring.coords[i + 3] <= 0) {
            push(c);
            continue;
        }
        c.arc = true;
        c.c = {ring.coords[i + 1], ring.coords[i + 2]};
        c.r = ring.coords[i + 3];
        c.ccw = (ring.coords[i + 4] & ARC_VERTEX_CCW) != 0;
        // Cut at the axis points the arc passes, so that every piece is monotone.
        // (The start an arc shares with the arc before it round the same centre is the same
        // angle: taken once. A whole circle's ends are one point.)
        const double a0 = last_known && c.a == last_end && c.c == last_centre
                              ? last_angle
                              : kept_angle_of(c.a, c.c);
        const double a1 = c.a == c.b ? a0 : kept_angle_of(c.b, c.c);
        last_end = c.b;
        last_centre = c.c;
        last_angle = a1;
        last_known = true;
        double sweep = sweep_between(a0, a1, c.ccw);
        if (c.a == c.b)
            sweep = k_two_pi;
        const double quarter = k_two_pi / 4;
        double k = c.ccw ? std::floor(a0 / quarter) + 1 : std::ceil(a0 / quarter) - 1;
        lPOINT from = c.a;
        double from_angle = a0;
        for (int guard = 0; guard < 5; ++guard, k += c.ccw ? 1 : -1) {
            const double along = c.ccw ? k * quarter - a0 : a0 - k * quarter;
            if (along <= 1e-12 || along >= sweep - 1e-12)
                break;
            const int q = int(((int64_t(k) % 4) + 4) % 4);
            const lPOINT axis_point{q == 0 ? c.c.x + c.r : (q == 2 ? c.c.x - c.r : c.c.x),
                                    q == 1 ? c.c.y + c.r : (q == 3 ? c.c.y - c.r : c.c.y)};
            if (axis_point == from || axis_point == c.b)
                continue;
            CURVE piece = c;
            piece.a = from;
            piece.b = axis_point;
            // An axis point's angle is atan2's of an axis direction, exact: 0, a quarter, a
            // half or minus a quarter turn.
            const double axis_angle = axis_angles()[q];
            push(piece, from_angle, axis_angle);
            from = axis_point;
            from_angle = axis_angle;
        }
        c.a = from;
        push(c, from_angle, a1);
    }
}

namespace {

// An emptied list of an edge is kept for another edge where it holds at most this many entries,
// and at most this many lists are kept.
constexpr size_t k_spare_list_room = 64;
constexpr size_t k_spare_lists = size_t(1) << 16;
// A list made new has room for several entries from its first: grown a step at a time it would
// ask the heap at its first, second, third and fifth entry. (With room for four, the split and
// order lists, most of them spares that later edges take, grew again 48,000 times in five unions
// of arduino-uno's top copper, each a new block, a copy and a free; with room for sixteen 6,300.)
constexpr size_t k_first_list_room = 16;

template <class T> void spare_list(std::vector<T>& list, std::vector<std::vector<T>>& spare) {
    if (list.capacity() == 0)
        return;
    if (list.capacity() > k_spare_list_room || spare.size() >= k_spare_lists) {
        std::vector<T>().swap(list);
        return;
    }
    list.clear();
    // (Moved in whole, leaving the edge's list empty and without room, as a swap with a new
    // empty list did.)
    spare.emplace_back(std::move(list));
}

} // namespace

void SET_OPERATION::push_split(EDGE& e, lPOINT p) {
    if (e.splits.capacity() == 0) {
        if (spare_splits_.empty()) {
            e.splits.reserve(k_first_list_room);
        } else {
            e.splits.swap(spare_splits_.back());
            spare_splits_.pop_back();
        }
    }
    e.splits.push_back(p);
}

void SET_OPERATION::push_split_listed(size_t i, lPOINT p) {
    EDGE& e = edges_[i];
    const size_t count = e.splits.size();
    if (count == hot_splits_[i])
        hot_grown_.push_back(int32_t(i));
    if (count == crossed_splits_[i])
        crossed_grown_.push_back(int32_t(i));
    push_split(e, p);
}

void SET_OPERATION::drop_split_listed(size_t i, lPOINT p) {
    EDGE& e = edges_[i];
    const auto it = std::find(e.splits.begin(), e.splits.end(), p);
    if (it == e.splits.end())
        return;
    const size_t at = size_t(it - e.splits.begin());
    if (e.splits.size() == crossed_splits_[i])
        crossed_grown_.push_back(int32_t(i));
    e.splits.erase(it);
    // Listed in hot_grown_ where it has splits the snapping has not taken (as the lists say).
    if (at < hot_splits_[i])
        --hot_splits_[i];
    else if (e.splits.size() == hot_splits_[i])
        hot_grown_.erase(std::find(hot_grown_.begin(), hot_grown_.end(), int32_t(i)));
    crossed_splits_[i] = k_unsettled;
    snapped_splits_[i] = k_unsettled;
    snapped_box_[i] = k_unsettled_box;
    e.order.clear();
    e.ordered = 0;
}

void SET_OPERATION::spare_lists_of(EDGE& e) {
    spare_list(e.splits, spare_splits_);
    spare_list(e.order, spare_orders_);
    e.ordered = 0;
}

void SET_OPERATION::collect_edges() {
    step_checkpoint();
    STAGE_TIMER timer(STAGE_EDGES);
    for (EDGE& e : edges_)
        if (holds_lists(e))
            spare_lists_of(e);
    edges_.clear();
    const bool self = mode_ == SET_CLEAN_WINDING || mode_ == SET_CLEAN_OUTLINE ||
                      mode_ == SET_CLEAN_POSITIVE;
    size_t vertices = 0;
    for (const lPOLYGROUP* chain : {a_, self ? nullptr : b_})
        for (const lPOLYGROUP* g = chain; g; g = g->next)
            for (const lPOLY* p = g->polygons; p; p = p->next)
                vertices += size_t(std::max(p->count, 0));
    // Arcs are cut at the axis points they pass: room for some of those pieces as well.
    edges_.reserve(vertices + vertices / 4);
    for (const lPOLYGROUP* g = a_; g; g = g->next)
        for (const lPOLY* p = g->polygons; p; p = p->next)
            add_ring(*p, 0);
    if (!self)
        for (const lPOLYGROUP* g = b_; g; g = g->next)
            for (const lPOLY* p = g->polygons; p; p = p->next)
                add_ring(*p, 1);
    if (g_engine_log_on)
        g_engine_run.tally[TALLY_EDGES] = edges_.size();
}

namespace {

// How far rounding a point of a curve to the nearest whole point moves it at most (half a unit
// square's diagonal), with a margin for the arithmetic.
constexpr double k_one_rounding = 0.7072;

// Which circle an arc is measured from: the one the rays read, its radius going from the one
// end's distance from the centre to the other's (the arc as the rounding of its ends bent it), or
// its own circle of the stored radius (the exact course, whose ends lie off it by their rounding).
enum class ARC_RADIUS { READ, STORED };

// The distance of a point from the curve: from the segment (from the nearer end beyond it, and
// for a segment of no length), or within the arc's sweep from the circle the choice names (from
// the nearer end outside it). Measured from the circle itself, a piece bent onto a point beside
// its circle would pass hot points that its reading crosses or comes within a third of a unit
// of, unsplit, and its reading would cross the pieces there: the pieces' tests read the arc.
bool within_one_quadrant(const CURVE& c);

// The distance of points from one curve (curve_distance) and whether it passes their pixels
// (passes_pixel), what they read of an arc (its start angle and sweep, its ends' distances from
// the centre) taken once, on the first point that needs it, for all the points asked about: the
// snapping and the bends' checks ask about every hot point near a piece.
class CURVE_MEASURE {
public:
    explicit CURVE_MEASURE(const CURVE& c) : c_(c) {}
    // The measure of a curve whose arc's ends' angles are given (angle_of's, as the edges keep
    // them), not taken again.
    CURVE_MEASURE(const CURVE& c, double a_angle, double b_angle) : c_(c) {
        if (c.arc) {
#ifndef NDEBUG
            if (a_angle != angle_of(c.a, c.c) || b_angle != angle_of(c.b, c.c))
                std::abort();
#endif
            a0_ = a_angle;
            total_ = sweep_between(a_angle, b_angle, c.ccw);
            has_angles_ = true;
        }
    }

    double distance(dPOINT p, ARC_RADIUS radius = ARC_RADIUS::READ) const {
        const CURVE& c = c_;
        auto to_end = [&](lPOINT e) { return std::hypot(p.x - e.x, p.y - e.y); };
        if (!c.arc) {
            const double dx = double(c.b.x) - c.a.x, dy = double(c.b.y) - c.a.y;
            const double t = ((p.x - c.a.x) * dx + (p.y - c.a.y) * dy) / (dx * dx + dy * dy);
            if (!(t > 0 && t < 1))
                return std::min(to_end(c.a), to_end(c.b));
            return std::abs((p.x - c.a.x) * dy - (p.y - c.a.y) * dx) / std::hypot(dx, dy);
        }
        return arc_distance_at(p, sweep_to(p), radius);
    }
    double distance(lPOINT p) const { return distance(dPOINT(p)); }
    // An arc's sweep from its start to p's angle from its centre, and its whole sweep.
    double sweep_to(dPOINT p) const {
        take_angles();
        return sweep_between(a0_, std::atan2(p.y - c_.c.y, p.x - c_.c.x), c_.ccw);
    }
    double sweep() const {
        take_angles();
        return total_;
    }
    // distance(p) of an arc, p's sweep_to given.
    double arc_distance_at(dPOINT p, double at, ARC_RADIUS radius = ARC_RADIUS::READ) const {
        const CURVE& c = c_;
        auto to_end = [&](lPOINT e) { return std::hypot(p.x - e.x, p.y - e.y); };
        take_angles();
        if (at > total_)
            return std::min(to_end(c.a), to_end(c.b));
        double r = double(c.r);
        if (radius == ARC_RADIUS::READ && total_ > 0) {
            if (!has_radii_) {
                ra_ = std::hypot(double(c.a.x) - c.c.x, double(c.a.y) - c.c.y);
                rb_ = std::hypot(double(c.b.x) - c.c.x, double(c.b.y) - c.c.y);
                has_radii_ = true;
            }
            r = ra_ + (rb_ - ra_) * at / total_;
        }
        return std::abs(std::hypot(p.x - c.c.x, p.y - c.c.y) - r);
    }

    // Whether the curve passes through the hot pixel of p, the open unit square about it: a
    // piece that only grazes its border or corner (a triangle of area 1 past its vertex) is not
    // bent onto p. An arc is taken to pass when it comes within half the square's diagonal.
    bool passes_pixel(lPOINT p) const {
        const CURVE& c = c_;
        if (c.arc) {
            // Far from both ends and from every radius the arc is read with (between its ends'
            // distances from the centre, or its own), it does not come near: said without the
            // angles.
            constexpr double clear = 0.75;
            auto d2 = [](lPOINT u, lPOINT v) {
                const double dx = double(u.x) - v.x, dy = double(u.y) - v.y;
                return dx * dx + dy * dy;
            };
            if (!has_span_) {
                const double ra2 = d2(c.a, c.c), rb2 = d2(c.b, c.c), r = double(c.r);
                end_radii_apart_ = std::abs(std::sqrt(ra2) - std::sqrt(rb2));
                lo_ = std::min({std::sqrt(std::min(ra2, rb2)), r});
                hi_ = std::max({std::sqrt(std::max(ra2, rb2)), r});
                has_span_ = true;
            }
            // Far outside the box of its ends (by more than their difference of radius), an arc
            // within one quadrant does not come near: said without the angles either.
            const double beyond = std::max(
                {double(std::min(c.a.x, c.b.x)) - p.x, double(p.x) - std::max(c.a.x, c.b.x),
                 double(std::min(c.a.y, c.b.y)) - p.y, double(p.y) - std::max(c.a.y, c.b.y)});
            // (Whether it keeps within one quadrant asked only there: most points lie within
            // the box.)
            if (beyond > clear && beyond > clear + end_radii_apart_) {
                if (!has_quadrant_) {
                    quadrant_ = within_one_quadrant(c);
                    has_quadrant_ = true;
                }
                if (quadrant_)
                    return false;
            }
            if (d2(p, c.a) >= clear * clear && d2(p, c.b) >= clear * clear) {
                const double d = std::sqrt(d2(p, c.c));
                if (d < lo_ - clear || d > hi_ + clear)
                    return false;
            }
            return distance(p) < 0.7071;
        }
        // The open square meets the segment only within the segment's box.
        if (p.x > std::max(c.a.x, c.b.x) || p.x < std::min(c.a.x, c.b.x) ||
            p.y > std::max(c.a.y, c.b.y) || p.y < std::min(c.a.y, c.b.y))
            return false;
        // The segment clipped to the square's open slabs (Liang-Barsky).
        const double dx = double(c.b.x) - c.a.x, dy = double(c.b.y) - c.a.y;
        double t0 = 0, t1 = 1;
        auto clip = [&](double d, double lo, double hi) {
            // lo < start + t d < hi
            if (d == 0)
                return lo < 0 && 0 < hi;
            double ta = lo / d, tb = hi / d;
            if (ta > tb)
                std::swap(ta, tb);
            t0 = std::max(t0, ta);
            t1 = std::min(t1, tb);
            return t0 < t1;
        };
        return clip(dx, double(p.x) - c.a.x - 0.5, double(p.x) - c.a.x + 0.5) &&
               clip(dy, double(p.y) - c.a.y - 0.5, double(p.y) - c.a.y + 0.5);
    }

private:
    void take_angles() const {
        if (has_angles_)
            return;
        a0_ = angle_of(c_.a, c_.c);
        total_ = sweep_between(a0_, angle_of(c_.b, c_.c), c_.ccw);
        has_angles_ = true;
    }

    CURVE c_;
    mutable bool has_angles_ = false, has_radii_ = false, has_span_ = false, quadrant_ = false,
                 has_quadrant_ = false;
    mutable double a0_ = 0, total_ = 0, ra_ = 0, rb_ = 0, end_radii_apart_ = 0, lo_ = 0, hi_ = 0;
};

double curve_distance(const CURVE& c, dPOINT p, ARC_RADIUS radius = ARC_RADIUS::READ) {
    return CURVE_MEASURE(c).distance(p, radius);
}

double curve_distance(const CURVE& c, lPOINT p) { return curve_distance(c, dPOINT(p)); }

// beside_course (below) of an arc, its measure given.
bool beside_arc(const CURVE_MEASURE& measure, lPOINT p, double limit) {
    const double at = measure.sweep_to(dPOINT(p));
    if (!(at > 0 && at < measure.sweep()))
        return false;
    return measure.arc_distance_at(dPOINT(p), at) <= limit;
}

// Whether p lies within `limit` of the curve beside its course, where the nearest point of the
// curve is not one of its ends (the projection falls strictly inside the segment, the angle
// strictly inside the arc's sweep). A point beside an end, or beyond it, is nearest to that end,
// which is a vertex already: cutting the curve there makes it run out to the point and back.
bool beside_course(const CURVE& c, lPOINT p, double limit) {
    if (!c.arc) {
        const double dx = double(c.b.x) - c.a.x, dy = double(c.b.y) - c.a.y;
        const double nn = dx * dx + dy * dy;
        const double t = ((double(p.x) - c.a.x) * dx + (double(p.y) - c.a.y) * dy) / nn;
        if (!(t > 0 && t < 1))
            return false;
        // curve_distance's, within the segment: the cross product over the length. Whether it
        // is within the limit is told by the squares where they lie clear of it (the length is
        // within an ulp of the root of nn, the squares within a few of theirs), in place of the
        // length.
        const double cross = std::abs((double(p.x) - c.a.x) * dy - (double(p.y) - c.a.y) * dx);
        const double squares = cross * cross, bound = limit * limit * nn;
#ifndef NDEBUG
        // Debug builds check the squares' answer against the distance.
        const bool within = curve_distance(c, p) <= limit;
        if ((squares < bound * (1 - 1e-9) && !within) || (squares > bound * (1 + 1e-9) && within))
            std::abort();
#endif
        if (squares < bound * (1 - 1e-9))
            return true;
        if (squares > bound * (1 + 1e-9))
            return false;
        return cross / std::hypot(dx, dy) <= limit;
    }
    // The arc's angles and p's taken once, for the test and the distance.
    return beside_arc(CURVE_MEASURE(c), p, limit);
}

// Whether the arc keeps within one closed quadrant of its centre: its ends on one side of each
// axis through the centre (neither at the centre), less than a half turn apart in its sense.
// Each coordinate then runs monotonically along it, and the radius it is read with, going from
// the one end's to the other's, takes it at most their difference beyond the box of its ends.
bool within_one_quadrant(const CURVE& c) {
    const int64_t ax = int64_t(c.a.x) - c.c.x, ay = int64_t(c.a.y) - c.c.y;
    const int64_t bx = int64_t(c.b.x) - c.c.x, by = int64_t(c.b.y) - c.c.y;
    if ((ax == 0 && ay == 0) || (bx == 0 && by == 0) || !(ax >= 0 ? bx >= 0 : bx <= 0) ||
        !(ay >= 0 ? by >= 0 : by <= 0))
        return false;
    const __int128 cross = __int128(ax) * by - __int128(ay) * bx;
    return c.ccw ? cross > 0 : cross < 0;
}

bool passes_pixel(const CURVE& c, lPOINT p) {
    return CURVE_MEASURE(c).passes_pixel(p);
}

// Which ends of two curves o and s are the same point: o's first and last against s's first
// (aa, ba) and last (ab, bb), each compared once for the tests that ask.
struct SHARED_ENDS {
    bool aa, ab, ba, bb;
    SHARED_ENDS(const CURVE& o, const CURVE& s)
        : aa(o.a == s.a), ab(o.a == s.b), ba(o.b == s.a), bb(o.b == s.b) {}
    int count() const { return int(aa) + int(ab) + int(ba) + int(bb); }
};

// Whether the end p of one straight piece (not the end it shares with the piece from..to) lies
// beyond the perpendiculars through that piece's ends, or more than a unit (with a margin for the
// arithmetic) from its line, so that the edge intersection takes it for no near end.
bool end_far_from_piece(lPOINT p, lPOINT from, lPOINT to) {
    const __int128 dx = int64_t(to.x) - from.x, dy = int64_t(to.y) - from.y;
    const __int128 d1 = (int64_t(p.x) - from.x) * dx + (int64_t(p.y) - from.y) * dy;
    const __int128 d2 = (int64_t(p.x) - to.x) * dx + (int64_t(p.y) - to.y) * dy;
    if (!(d1 >= 0 && d2 <= 0))
        return true;
    const __int128 cross = dx * (int64_t(p.y) - from.y) - dy * (int64_t(p.x) - from.x);
    using real = long double;
    const real len = std::sqrt(real(dx) * real(dx) + real(dy) * real(dy));
    const real c = cross < 0 ? -real(cross) : real(cross);
    return c > 1.001L * len + 1.0L;
}

// Whether two straight pieces meet only at the one end they share, as the edge intersection
// reads them: each other end more than a unit (with a margin for the arithmetic) from the other
// piece, or beyond the perpendiculars through its ends, so that neither is a near end. The
// answer is then that end alone, which splits neither piece. Inlined: the search asks it of
// most pairs of straight pieces sharing an end (190,000 a layer). Given which of their ends
// are the same point (SHARED_ENDS, which the callers have for their other tests).
[[gnu::always_inline]] inline bool meet_only_at_shared_end(const CURVE& o, const CURVE& s,
                                                           const SHARED_ENDS& same) {
    if (o.arc || s.arc || o.a == o.b || s.a == s.b || same.count() != 1)
        return false;
    // An end p of one piece that is not the shared one, against the other piece (from, to):
    // outside the piece's box by 3 or more along an axis, beyond the perpendiculars, or 3 or more
    // from the line (the piece lies within its box), which end_far_from_piece tells far for every
    // piece of a unit's length or more. Most pairs are neighbours along a ring, whose other ends
    // lie so: the box is told in place (a call for each end cost as much as the test), the rest
    // by the call.
    auto far_from = [](lPOINT p, lPOINT from, lPOINT to) __attribute__((always_inline)) {
        const int64_t x = p.x, y = p.y;
        return x + 2 < std::min(from.x, to.x) || x - 2 > std::max(from.x, to.x) ||
               y + 2 < std::min(from.y, to.y) || y - 2 > std::max(from.y, to.y) ||
               end_far_from_piece(p, from, to);
    };
    const lPOINT other_o = (same.aa || same.ab) ? o.b : o.a;
    const lPOINT other_s = (same.aa || same.ba) ? s.b : s.a;
    return far_from(other_o, s.a, s.b) && far_from(other_s, o.a, o.b);
}

// Whether two straight pieces join the same two points (a bundle of pieces of different
// edges bent onto one course): the edge meeting answer for a segment and itself is its ends
// (near ends at no distance, no crossing of parallel lines), which are ends of both pieces and
// split neither. Given which of their ends are the same point.
inline bool same_straight_piece(const CURVE& o, const CURVE& s, const SHARED_ENDS& same) {
    return !o.arc && !s.arc && o.a != o.b && ((same.aa && same.bb) || (same.ab && same.ba));
}

// splits_at_end_of's tests past the ends (below) of an arc, its ends' angles given (out of line:
// written in place, they moved the edge meetings' inlining, and their order's keys were made by a
// call).
[[gnu::noinline]] bool arc_splits_at(const CURVE& c, double a_angle, double b_angle, lPOINT p) {
    const CURVE_MEASURE measure(c, a_angle, b_angle);
    return beside_arc(measure, p, 1.0) || measure.passes_pixel(p);
}

// Whether a meeting point p of the curve with `other` is to split the curve. An end of the
// other curve that lies beside or beyond the curve's own ends, a unit or more from it, is not on
// the curve: the edge meetings give it where an arc's ends lie at different rounded radii and
// the other curve is within a unit of one of those radii (a box's corner a unit beside the point
// where a circle's arc ends on the box's edge). Cut there, the curve would run out to the point
// and back to its end, over the other's pieces. A point whose pixel the curve passes is split
// by the snapping anyway.
// Inlined: the edge meetings ask it twice of each of their 400,000 meetings a layer, and nearly
// every one is answered by the ends alone, where the call cost more than the comparisons.
// Given whether p is an end of the curve (own_end) and of the other curve (other_end), told once
// by the caller for both curves, and an arc's ends' angles as its edge keeps them (for both
// tests: measured again, they were most of their work).
[[gnu::always_inline]] inline bool splits_at_end_of(const CURVE& c, double a_angle, double b_angle,
                                                    lPOINT p, bool own_end, bool other_end) {
    if (own_end || !other_end)
        return true;
    if (!c.arc)
        return beside_course(c, p, 1.0) || passes_pixel(c, p);
    return arc_splits_at(c, a_angle, b_angle, p);
}

lPOLY_EDGE curve_edge(const CURVE& c) {
    lPOLY_EDGE e;
    if (!c.arc) {
        e.start = c.a;
        e.end = c.b;
        return e;
    }
    const int32_t header[5] = {ARC_MARKER, c.c.x, c.c.y, c.r,
                               c.ccw ? (ARC_VERTEX_ARC | ARC_VERTEX_CCW) : ARC_VERTEX_ARC};
    e.from_arc_header(header, c.a, c.b);
    return e;
}

} // namespace

namespace {

// How the sweep below takes an item.
enum SWEEP_ROLE { SWEEP_SKIPPED, SWEEP_PLAIN, SWEEP_MARKED };

// The work arrays of for_each_meeting_pair_in_order, kept from sweep to sweep on each thread (a
// run sweeps its edges and, each round, its pieces; a union makes thousands of runs, most of a
// few dozen edges, where the arrays made anew cost more allocations than the sweep had pairs),
// one stock for each kind of sweep (ACTIVE, the sweep's own record of an item in reach). A sweep
// made inside another's pair function finds none kept and makes its own.
template <class ACTIVE> struct SWEEP_WORK {
    std::vector<uint8_t> roles;
    std::vector<int32_t, SET_OPERATION::UNSET_LIST_VALUES<int32_t>> order;
    // The bands of the marked items in reach and of the others; only the first `bands` of each
    // are used by a sweep.
    std::vector<std::vector<ACTIVE>> active[2];
    std::vector<int32_t> meeting;
    // The entering numbers of the items of one band whose y range meets an item's, in the
    // edges' sweep (as many as the items taken: room for any band; not set first).
    std::vector<int32_t, SET_OPERATION::UNSET_LIST_VALUES<int32_t>> met;
    // The order's keys, and the sort's second array: each written whole before it is read, and
    // left unset as it grows (a large sweep's work is not kept: setting them first was a pass
    // over each).
    std::vector<uint64_t, SET_OPERATION::UNSET_LIST_VALUES<uint64_t>> keys, other_keys;
};

// The work of a sweep over more items than this is not kept (its arrays and bands hold some
// tens of bytes an item; see k_kept_scratch_bytes).
constexpr size_t k_kept_sweep_items = k_kept_scratch_bytes / 32;

template <class ACTIVE> thread_local std::unique_ptr<SWEEP_WORK<ACTIVE>> t_sweep_work;

template <class ACTIVE> class SWEEP_WORK_LEASE {
public:
    SWEEP_WORK_LEASE()
        : work_(t_sweep_work<ACTIVE> ? std::move(t_sweep_work<ACTIVE>)
                                     : std::make_unique<SWEEP_WORK<ACTIVE>>()) {}
    ~SWEEP_WORK_LEASE() {
        if (!t_sweep_work<ACTIVE> && work_->roles.capacity() <= k_kept_sweep_items)
            t_sweep_work<ACTIVE> = std::move(work_);
    }
    SWEEP_WORK_LEASE(const SWEEP_WORK_LEASE&) = delete;
    SWEEP_WORK_LEASE& operator=(const SWEEP_WORK_LEASE&) = delete;
    SWEEP_WORK<ACTIVE>& operator*() const { return *work_; }

private:
    std::unique_ptr<SWEEP_WORK<ACTIVE>> work_;
};

// The roles of a sweep given as the list of its marked items (each once), every other item
// plain: written into the sweep's own roles and counted from the list, not asked of a function
// item by item and copied.
struct MARKED_LIST {
    const std::vector<int32_t>& marked;
};

// fn(i) for every item i whose role is not SWEEP_SKIPPED, in order; eight skipped items are
// passed over at once (most of them are, where few items meet the few marked).
template <class FN> void for_each_taken(const std::vector<uint8_t>& roles, FN&& fn) {
    static_assert(SWEEP_SKIPPED == 0);
    const size_t n = roles.size();
    const uint8_t* const role = roles.data();
    for (size_t b = 0; b < n; b += 8) {
        const size_t e = std::min(n, b + 8);
        if (e - b == 8) {
            uint64_t eight;
            std::memcpy(&eight, role + b, 8);
            if (eight == 0)
                continue;
        }
        for (size_t i = b; i < e; ++i)
            if (role[i] != SWEEP_SKIPPED)
                fn(i);
    }
}

// The indices of the items the sweep takes (roles not skipped) by the low ends of their boxes
// on x, ties by index: the sweep's order. A subset comes in the order the whole set has, so
// that leaving out items that make no pair changes neither the pairs nor their orientation.
// Each index is sorted together with its low end: the sort compares each many times, and the
// items lie far apart in memory. The same pass finds the span on y of the items taken (y0 >
// y1 where none is). Every low end is a whole number of magnitude below 2^62 (the edges' and
// the pieces' boxes, of integer points widened by whole units), so that only its range is to be
// told.
template <class ITEMS>
void sweep_order(const ITEMS& items, const std::vector<uint8_t>& roles,
                 std::vector<int32_t, SET_OPERATION::UNSET_LIST_VALUES<int32_t>>& order,
                 std::vector<uint64_t, SET_OPERATION::UNSET_LIST_VALUES<uint64_t>>& keys,
                 std::vector<uint64_t, SET_OPERATION::UNSET_LIST_VALUES<uint64_t>>& other,
                 double& y0, double& y1) {
    struct KEY {
        double xmin;
        int32_t index;
    };
    y0 = std::numeric_limits<double>::infinity();
    y1 = -y0;
    // The keys as 32-bit low ends above the indices (as below); the range told once, after the
    // pass: the keys of any low end beyond it are not used.
    auto sort_keys = [&](uint32_t lo, uint32_t hi) {
        const size_t m = keys.size();
        // The keys come in the order of their indices, which stand below them: a sort of the
        // words is the stable sort by the low ends.
        if (m < 256) {
            std::sort(keys.begin(), keys.end());
        } else if (lo < hi) {
            // On the keys less the lowest: the digits as few as cover their bits.
            if (radix_sort_high_words(keys, other, uint64_t(lo) << 32,
                                      int(std::bit_width(uint32_t(hi - lo)))) != keys.data())
                keys.swap(other);
        }
        order.resize(m);
        for (size_t i = 0; i < m; ++i)
            order[i] = int32_t(uint32_t(keys[i]));
    };
    // Low ends within the 32-bit range (as they are but on the largest boards) are sorted as 32-bit
    // keys above their indices: fewer digits, most of them shared and passed over, where a
    // double's bits are eight bytes, half of them varying. The order is the same either way. The
    // range is told once, after the pass (each end tested as it came, as when the edges' ends were
    // not taken to be whole, cost their sweep a hundredth of its work). The keys are written in
    // place (the array's room left unset), then cut to those written.
    keys.resize(items.size());
    uint64_t* const key_at = keys.data();
    size_t n_keys = 0;
    int64_t lo = INT64_MAX, hi = INT64_MIN;
    for_each_taken(roles, [&](size_t i) {
        const auto& e = items[i];
        const double x = double(e.xmin);
        y0 = std::min(y0, double(e.ymin));
        y1 = std::max(y1, double(e.ymax));
#ifndef NDEBUG
        if (double(int64_t(x)) != x)
            std::abort();
#endif
        const int64_t w = int64_t(x);
        lo = std::min(lo, w);
        hi = std::max(hi, w);
        key_at[n_keys++] = (uint64_t(w + 2147483650) << 32) | uint64_t(i);
    });
    keys.resize(n_keys);
    if (keys.empty()) { // nothing taken: lo and hi are still their starting bounds
        order.clear();
        return;
    }
    if (lo >= -2147483650 && hi <= 2147483645) {
        sort_keys(uint32_t(lo + 2147483650), uint32_t(hi + 2147483650));
        return;
    }
    std::vector<KEY> sorted;
    sorted.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        if (roles[i] != SWEEP_SKIPPED)
            sorted.push_back(KEY{double(items[i].xmin), int32_t(i)});
    // The keys come in the order of their indices: a stable sort by the low ends keeps it.
    radix_sort(
        sorted, [](const KEY& k) { return double_order_key(k.xmin); },
        [](const KEY& l, const KEY& r) {
            return l.xmin < r.xmin || (l.xmin == r.xmin && l.index < r.index);
        });
    order.resize(sorted.size());
    for (size_t i = 0; i < sorted.size(); ++i)
        order[i] = sorted[i].index;
}

// Marks as skipped every item of role `many` whose box (closed) meets the box of no item of
// role `few`: through a grid over the few boxes, each listed in the cells it covers.
// Consecutive items mostly lie near one another (pieces along an edge, edges along a ring): the
// many items are looked at eight at a time, the box of the eight first, and one by one only
// where that box meets a few box (where it meets none, neither does any of theirs). `looking`:
// how many items have the role `many` (the grid's cells are sized by it).
template <class ITEMS>
void skip_lonely(const ITEMS& all_items, std::vector<uint8_t>& all_roles, SWEEP_ROLE few,
                 SWEEP_ROLE many, size_t looking) {
    // Both read through pointers taken once: a role's store may alias anything, and the vectors'
    // bounds were read again after each.
    const auto* const items = all_items.data();
    uint8_t* const roles = all_roles.data();
    const size_t n = all_items.size();
    std::vector<int32_t> probes;
    double x0 = std::numeric_limits<double>::infinity(), x1 = -x0, y0 = x0, y1 = -x0;
    // The few items, eight roles at a time: a word none of whose bytes is `few` is passed over.
    const uint64_t ones = 0x0101010101010101ull, pattern = ones * uint64_t(few);
    for (size_t b = 0; b < n; b += 8) {
        const size_t end = std::min(n, b + 8);
        if (end - b == 8) {
            uint64_t eight;
            std::memcpy(&eight, roles + b, 8);
            const uint64_t v = eight ^ pattern; // a byte of nothing where the role is `few`
            if (((v - ones) & ~v & (ones << 7)) == 0)
                continue;
        }
        for (size_t i = b; i < end; ++i)
            if (roles[i] == few) {
                probes.push_back(int32_t(i));
                x0 = std::min(x0, double(items[i].xmin));
                x1 = std::max(x1, double(items[i].xmax));
                y0 = std::min(y0, double(items[i].ymin));
                y1 = std::max(y1, double(items[i].ymax));
            }
    }
    if (probes.empty()) {
        for (size_t i = 0; i < n; ++i)
            if (roles[i] == many)
                roles[i] = SWEEP_SKIPPED;
        return;
    }
    // Up to sixteen cells a box (and no more cells than boxes looking, but one a box at least),
    // fewer where the boxes are long: each is listed in every cell it covers, and the lists are
    // kept to a few entries a box. With about one cell a box most of the many boxes' looks found a
    // cell holding one and compared the boxes; in the finer grid most find an empty cell and stop
    // there. A box is listed in, and looks through, the cells from the one its low end falls in to
    // its high end's: any cell function that never decreases gives the same answers, and a product
    // with the cells' reciprocal size, clamped to the grid and truncated, is the cheapest.
    const double cells =
        std::min(16.0 * double(probes.size()), std::max(double(probes.size()), double(looking)));
    int32_t side = int32_t(std::clamp(std::sqrt(cells), 1.0, 1024.0));
    double per_x = 1, per_y = 1;
    auto column = [&](double x) {
        return int32_t(std::clamp((x - x0) * per_x, 0.0, double(side - 1)));
    };
    auto row = [&](double y) {
        return int32_t(std::clamp((y - y0) * per_y, 0.0, double(side - 1)));
    };
    for (;; side = std::max(1, side / 2)) {
        per_x = 1.0 / std::max((x1 - x0) / side, 1e-9);
        per_y = 1.0 / std::max((y1 - y0) / side, 1e-9);
        size_t entries = 0;
        for (const int32_t i : probes) {
            const auto& o = items[size_t(i)];
            entries += size_t(row(double(o.ymax)) - row(double(o.ymin)) + 1) *
                       size_t(column(double(o.xmax)) - column(double(o.xmin)) + 1);
        }
        if (side == 1 || entries <= 8 * probes.size() + 1024)
            break;
    }
    std::vector<int32_t> start(size_t(side) * size_t(side) + 1, 0);
    for (const int32_t i : probes)
        for (int32_t r = row(double(items[size_t(i)].ymin));
             r <= row(double(items[size_t(i)].ymax)); ++r)
            for (int32_t c = column(double(items[size_t(i)].xmin));
                 c <= column(double(items[size_t(i)].xmax)); ++c)
                ++start[size_t(r) * size_t(side) + size_t(c) + 1];
    for (size_t k = 1; k < start.size(); ++k)
        start[k] += start[k - 1];
    std::vector<int32_t> listed(size_t(start.back())), fill(start.begin(), start.end() - 1);
    for (const int32_t i : probes)
        for (int32_t r = row(double(items[size_t(i)].ymin));
             r <= row(double(items[size_t(i)].ymax)); ++r)
            for (int32_t c = column(double(items[size_t(i)].xmin));
                 c <= column(double(items[size_t(i)].xmax)); ++c)
                listed[size_t(fill[size_t(r) * size_t(side) + size_t(c)]++)] = i;
    // Gives fn each listed box that meets the box, cell by cell, until fn answers false; false
    // where it did.
    auto listed_meeting = [&](double exa, double exb, double eya, double eyb, auto&& fn) {
        const int32_t ca = column(exa), cb = column(exb);
        for (int32_t r = row(eya), rb = row(eyb); r <= rb; ++r) {
            // The row's cells' starts (each cell's list ends where the next cell's starts, so
            // that the lists of the cells from ca to cb lie one after another: gone through as
            // one, in the same order).
            const int32_t* const cell = start.data() + size_t(r) * size_t(side);
            for (int32_t at = cell[ca], end = cell[cb + 1]; at < end; ++at) {
                const auto& o = items[size_t(listed[size_t(at)])];
                if (double(o.xmax) >= exa && double(o.xmin) <= exb && double(o.ymax) >= eya &&
                    double(o.ymin) <= eyb && !fn(o))
                    return false;
            }
        }
        return true;
    };
    // Whether the box meets a listed one: the first found ends the look.
    auto meets_few = [&](double exa, double exb, double eya, double eyb) {
        if (!(exb >= x0 && exa <= x1 && eyb >= y0 && eya <= y1))
            return false;
        return !listed_meeting(exa, exb, eya, eyb, [](const auto&) { return false; });
    };
    // The few boxes that meet the eight's box, up to k_near of them (false where there are
    // more): a box within the eight's meets a few box only if that one is among them, for a
    // point the two share lies in a cell of the eight's box, where the few box is listed.
    constexpr size_t k_near = 8;
    std::array<std::array<double, 4>, k_near> near;
    size_t nears = 0;
    auto few_near = [&](double exa, double exb, double eya, double eyb) {
        nears = 0;
        return listed_meeting(exa, exb, eya, eyb, [&](const auto& o) {
            if (nears == k_near)
                return false;
            near[nears++] = {double(o.xmin), double(o.xmax), double(o.ymin), double(o.ymax)};
            return true;
        });
    };
    const uint64_t many_pattern = ones * uint64_t(many), low7 = ones * 0x7f;
    static_assert(SWEEP_SKIPPED == 0);
    for (size_t b = 0; b < n; b += 8) {
        const size_t end = std::min(n, b + 8);
        double bx0 = std::numeric_limits<double>::infinity(), bx1 = -bx0, by0 = bx0, by1 = -bx0;
        // The eight's roles as one word (a full eight's): where all are `many` (most of them)
        // their boxes are taken without a test each.
        uint64_t eight = 0;
        if (end - b == 8)
            std::memcpy(&eight, roles + b, 8);
        // The box's own bound second: its register is then the instruction's own (the other
        // order moved it back after every one; the same bounds).
        auto take = [&](const auto& e) __attribute__((always_inline)) {
            bx0 = std::min(double(e.xmin), bx0);
            bx1 = std::max(double(e.xmax), bx1);
            by0 = std::min(double(e.ymin), by0);
            by1 = std::max(double(e.ymax), by1);
        };
        if (end - b == 8 && eight == many_pattern) {
            for (size_t i = b; i < end; ++i)
                take(items[i]);
        } else {
            for (size_t i = b; i < end; ++i)
                if (roles[i] == many)
                    take(items[i]);
        }
        if (!(bx0 <= bx1))
            continue;
        if (!meets_few(bx0, bx1, by0, by1)) {
            if (end - b == 8) {
                // The bytes that are `many` set to nought in the word: v's nought bytes, found
                // without carries between the bytes (the high bit of each byte of `nonzero` is
                // set where v's byte is not nought), spread over their bytes and cleared.
                const uint64_t v = eight ^ many_pattern;
                const uint64_t nonzero = ((v & low7) + low7) | v;
                const uint64_t is_many = ((~nonzero >> 7) & ones) * 0xff;
                eight &= ~is_many;
                std::memcpy(roles + b, &eight, 8);
            } else {
                for (size_t i = b; i < end; ++i)
                    if (roles[i] == many)
                        roles[i] = SWEEP_SKIPPED;
            }
            continue;
        }
        // The eight's boxes against the few boxes near them, or each through the grid where
        // those are many.
        const bool listed_near = few_near(bx0, bx1, by0, by1);
        for (size_t i = b; i < end; ++i) {
            if (roles[i] != many)
                continue;
            const auto& e = items[i];
            const double exa = double(e.xmin), exb = double(e.xmax), eya = double(e.ymin),
                         eyb = double(e.ymax);
            bool meets = false;
            if (listed_near) {
                for (size_t k = 0; k < nears && !meets; ++k)
                    meets = near[k][1] >= exa && near[k][0] <= exb && near[k][3] >= eya &&
                            near[k][2] <= eyb;
            } else {
                meets = meets_few(exa, exb, eya, eyb);
            }
            if (!meets)
                roles[i] = SWEEP_SKIPPED;
        }
    }
}

// Every pair of items whose boxes (xmin, xmax, ymin, ymax) meet and of which one at least is
// marked (role(i) SWEEP_MARKED) and neither skipped, by a sweep over x in the order of
// sweep_order: fn(earlier, later) with the indices of the item entered first and of the other
// (skipped items keep their places in the order, so a pair comes in the same orientation
// whatever the roles of the others). Plain items are compared only with the marked ones in
// reach, so that a few marked items among many cost about one pass over the items rather than
// every pair whose boxes meet.
// With `marked_pairs` false, two marked items are not a pair either (only a marked item and a
// plain one), so that many marked items among few plain ones cost no pairs of their own.
// The items' low ends on x are whole numbers (as sweep_order takes them). MADE_AS_FOUND: the pairs
// of one band are made as they are found (the pieces' sweeps, many items to a pair), where
// otherwise the items whose y range meets are listed first, without a branch (the edges').
// `role` is a function of an item's index, or a MARKED_LIST.
template <bool MADE_AS_FOUND = false, class ITEMS, class ROLE, class FN>
void for_each_meeting_pair_in_order(const ITEMS& items, ROLE role, FN fn,
                                    bool marked_pairs = true) {
    // The items in reach (entered, and not yet passed on the sweep) are kept in two lists, the
    // marked and the others, each cut into bands of y: an item is in every band its y range
    // meets, and a new item looks only through the bands its own y range meets, where a list of
    // a whole layer's width held thousands of items for every one that met. A pair is taken in
    // the band where both ranges start to meet, and an item's pairs are made in the order the
    // items in reach were entered (as one list gone through from its start gives them). Items
    // passed are dropped from a band when it is next gone through. The bands hold the items'
    // boxes beside their entering numbers and first bands, and the roles are read once in the
    // items' own order (large records far apart, read in x order, were most of the sweep's time).
    // Which band a y falls in changes where a pair is found, never which pairs are found or
    // their order: any band function that never decreases with y gives the same calls of fn.
    struct ACTIVE {
        double xmax, ymin, ymax;
        int32_t entered;
        int32_t band; // the band of ymin
    };
    const SWEEP_WORK_LEASE<ACTIVE> lease;
    SWEEP_WORK<ACTIVE>& work = *lease;
    std::vector<uint8_t>& roles = work.roles;
    const size_t n_items = items.size();
    // The items of each role.
    size_t counts[3] = {0, 0, 0};
    if constexpr (std::is_same_v<ROLE, MARKED_LIST>) {
        roles.assign(n_items, uint8_t(SWEEP_PLAIN));
        for (const int32_t m : role.marked)
            roles[size_t(m)] = uint8_t(SWEEP_MARKED);
        counts[SWEEP_MARKED] = role.marked.size();
        counts[SWEEP_PLAIN] = n_items - role.marked.size();
    } else {
        roles.resize(n_items);
        // Written through a pointer taken once: a byte's store may alias anything, and the
        // vectors' bounds were read again for every item.
        uint8_t* const role_of = roles.data();
        // role(i) is given the index as a size_t: a role function of a size_t reads its items
        // through a pointer stepped along them (from an int32_t the item's address was worked
        // out again for every item); one of an int32_t converts it as before.
        for (size_t i = 0; i < n_items; ++i) {
            const uint8_t r = uint8_t(role(i));
            role_of[i] = r;
            ++counts[r];
        }
    }
    const size_t marked = counts[SWEEP_MARKED], plain = counts[SWEEP_PLAIN];
    // A few items of one kind among many of the other (the later rounds of the search for bent
    // pieces' meetings: tens of new pieces among a layer's hundred thousand): the many that meet
    // none of the few make no pair and are skipped before the sweep, which then goes through
    // the few and their neighbours only. Skipped items keep their places in the order, so the
    // pairs and their orientation are the ones the whole sweep gives.
    if (marked * 16 < plain)
        skip_lonely(items, roles, SWEEP_MARKED, SWEEP_PLAIN, plain);
    else if (!marked_pairs && plain * 16 < marked)
        skip_lonely(items, roles, SWEEP_PLAIN, SWEEP_MARKED, marked);
    if (marked + plain == 0)
        return;
    double y0 = 0, y1 = 0;
    auto& order = work.order;
    sweep_order(items, roles, order, work.keys, work.other_keys, y0, y1);
    const size_t taking = order.size();
    if (taking == 0)
        return;
    // Under 128 items are one band: the bands' own lists would cost more than they save (the
    // pieces and the edges alike: counted on the layers' unions, the edges' sweeps of 128 to 511
    // items, many runs' whole sweeps, cost less in bands).
    // Half the square root of the items: an item meeting more than one band looks through each
    // and sorts its pairs, which with as many bands as the root gave a fifth of the pieces'
    // pairs; a third to a half of the root cost the least (counted on the layers' unions).
    const int32_t bands = y1 > y0 && taking >= 128
                              ? int32_t(std::clamp(0.5 * std::sqrt(double(taking)), 1.0, 4096.0))
                              : 1;
    const double per_unit = y1 > y0 ? double(bands) / (y1 - y0) : 0.0;
    // Every y asked about is an entered item's, at or above y0: the product is not negative, and
    // truncating it is its floor.
    auto band_of = [&](double y) { return std::min(int32_t((y - y0) * per_unit), bands - 1); };
    // The bands' lists, emptied (those of an earlier sweep keep their room).
    for (std::vector<std::vector<ACTIVE>>& active : work.active) {
        if (active.size() < size_t(bands))
            active.resize(size_t(bands));
        for (size_t b = 0; b < size_t(bands); ++b)
            active[b].clear();
    }
    std::vector<std::vector<ACTIVE>>& active_marked = work.active[0];
    std::vector<std::vector<ACTIVE>>& active_other = work.active[1];
    // The items are entered in their order (which holds only the items taken): an item's
    // entering number is its place there.
    const int32_t* const entered_item = order.data();
    // The entering numbers of one item's pairs.
    std::vector<int32_t>& meeting = work.meeting;
    if (!MADE_AS_FOUND)
        work.met.resize(taking);
    int32_t* const met = work.met.data();
    // Written out at each of its three calls: the call itself was a tenth of the sweep's own work.
    // The bands of the marked items (0) or of the others (1).
    auto visit = [&](int list, int32_t i, double xmin, double ymin, double ymax, int32_t first,
                     int32_t last) __attribute__((always_inline)) {
        std::vector<std::vector<ACTIVE>>& active = work.active[list];
        // Each item of the band not yet passed (its xmax not below xmin) looked at, the passed
        // ones dropped: the items before the first one passed stay where they are (most looks
        // pass none); from there on those kept move up over the passed ones.
        // Gone through by pointers (an index beside the pointer cost two instructions an item).
        auto scan = [xmin](std::vector<ACTIVE> & band, auto&& look) __attribute__((always_inline)) {
            ACTIVE* p = band.data();
            ACTIVE* const end = p + band.size();
            for (; p != end && !(p->xmax < xmin); ++p)
                look(*p);
            if (p == end)
                return;
            ACTIVE* keep = p;
            for (; p != end; ++p) {
                const ACTIVE o = *p;
                if (o.xmax < xmin)
                    continue;
                *keep++ = o;
                look(o);
            }
            // Shortened in place (resize's call cost more than the scan of most bands).
            band.erase(band.begin() + (keep - band.data()), band.end());
        };
        if (first == last && MADE_AS_FOUND) {
            // One band holds its items in the order they were entered: its pairs are made as
            // they are found.
            scan(
                active[size_t(first)], [&](const ACTIVE& o) __attribute__((always_inline)) {
                    if (!(o.ymax < ymin || o.ymin > ymax))
                        fn(entered_item[size_t(o.entered)], i);
                });
            return;
        }
        if (first == last) {
            // The same for the edges, those whose y range meets listed first, each written and
            // counted without a branch (whether two edges' boxes in reach meet on y is a
            // toss-up for the branch predictor: a tenth of the edge meetings' mispredicted
            // branches; the pieces' sweeps, more items to a pair, cost more instructions so).
            size_t n = 0;
            scan(
                active[size_t(first)], [&](const ACTIVE& o) __attribute__((always_inline)) {
                    met[n] = o.entered;
                    n += size_t(!(o.ymax < ymin) & !(o.ymin > ymax));
                });
            for (size_t k = 0; k < n; ++k)
                fn(entered_item[size_t(met[k])], i);
            return;
        }
        meeting.clear();
        for (int32_t b = first; b <= last; ++b)
            scan(
                active[size_t(b)], [&](const ACTIVE& o) __attribute__((always_inline)) {
                    if (o.ymax < ymin || o.ymin > ymax)
                        return;
                    // Taken in the first band both ranges meet: o lies in no band before its own.
                    if (b == first || o.band == b)
                        meeting.push_back(o.entered);
                });
        std::sort(meeting.begin(), meeting.end());
        for (const int32_t entered : meeting)
            fn(entered_item[size_t(entered)], i);
    };
    auto enter = [&](std::vector<std::vector<ACTIVE>>& active, const ACTIVE& entry, int32_t last) {
        for (int32_t b = entry.band; b <= last; ++b)
            active[size_t(b)].push_back(entry);
    };
    for (size_t entering = 0; entering < taking; ++entering) {
        const int32_t i = order[entering];
        const SWEEP_ROLE r = SWEEP_ROLE(roles[size_t(i)]);
        const auto& e = items[size_t(i)];
        const double xmin = double(e.xmin), ymin = double(e.ymin), ymax = double(e.ymax);
        const int32_t first = band_of(ymin), last = band_of(ymax);
        const ACTIVE entry{double(e.xmax), ymin, ymax, int32_t(entering), first};
        // An item within one band whose list is empty has nothing to visit (many of the first
        // round's plain pieces, the marked ones lying apart): the call is passed over.
        auto nothing_in = [&](const std::vector<std::vector<ACTIVE>>& active) {
            return first == last && active[size_t(first)].empty();
        };
        if (r == SWEEP_MARKED) {
            if (marked_pairs && !nothing_in(active_marked))
                visit(0, i, xmin, ymin, ymax, first, last);
            // Where no item is plain (the edges' sweep) the other lists stay empty: an item
            // across several bands looked through each of them for nothing.
            if (plain != 0 && !nothing_in(active_other))
                visit(1, i, xmin, ymin, ymax, first, last);
            enter(active_marked, entry, last);
        } else {
            if (!nothing_in(active_marked))
                visit(0, i, xmin, ymin, ymax, first, last);
            enter(active_other, entry, last);
        }
    }
}

// Every pair of items whose boxes meet.
template <class ITEM, class FN> void for_each_meeting_pair(const std::vector<ITEM>& items, FN fn) {
    for_each_meeting_pair_in_order(
        items, [](int32_t) { return SWEEP_MARKED; }, fn);
}

// A rounded point where the two curves come near each other without meeting, or, where it
// lies more than half a unit square's diagonal from either, the whole point next to it that
// lies nearest both. The answer for a segment passing within half a unit of a circle is the
// circle's point nearest the segment, and rounding it can put it most of a unit further off the
// segment. Both curves are bent onto the point: bent farther than one rounding, the pieces of
// one cross the other's pieces beside it, and the rounded crossings move the boundary again.
lPOINT nearest_to_both(const CURVE& o, const CURVE& e, lPOINT p) {
    // An arc's angles and radii are taken once for the ten points measured.
    const CURVE_MEASURE from_o(o), from_e(e);
    auto farther = [&](lPOINT q) { return std::max(from_o.distance(q), from_e.distance(q)); };
    if (p == o.a || p == o.b || p == e.a || p == e.b)
        return p;
    double best = farther(p);
    if (best <= k_one_rounding)
        return p;
    lPOINT chosen = p;
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx) {
            const lPOINT q{p.x + dx, p.y + dy};
            if (q.is_invalid())
                continue;
            const double d = farther(q);
            if (d < best) {
                best = d;
                chosen = q;
            }
        }
    return chosen;
}

// Whether std::hypot(dx, dy) <= 1, decided by the sum of squares where it lies clear of 1 (its
// rounding is a few ulps, far inside the margin; hypot is within an ulp of the exact length):
// the same answer at a fraction of the cost, the meetings asking it a dozen times a pair.
inline bool within_a_unit(double dx, double dy) {
    const double squares = dx * dx + dy * dy;
    if (squares < 1.0 - 1e-9)
        return true;
    if (squares > 1.0 + 1e-9)
        return false;
    return std::hypot(dx, dy) <= 1.0;
}

// The rounded points where the two curves meet, up to four (the answer's two and the courses'
// two), with the exact places of those rounded to their nearest whole points (+infinity where a
// point was moved to another).
struct ROUNDED_MEETINGS {
    lPOINT at[4];
    dPOINT exact[4];
    int n = 0;
};

// The rounded points where the two curves meet (given with their edges, o entered first), in
// place: the edge meetings ask it of 400,000 pairs a layer, and lists grown a point at a time cost
// a call each.
[[gnu::always_inline]] inline void rounded_meetings(const CURVE& o, const lPOLY_EDGE& o_edge,
                                                    const CURVE& e, const lPOLY_EDGE& e_edge,
                                                    ROUNDED_MEETINGS& out) {
    out.n = 0;
    EDGE_MEETING record;
    const dEND_PTS m = intersect_edges_real_fresh(o_edge, e_edge, record);
    // Where the meeting above was moved onto a near end, the courses may still cross beyond
    // it: an arc can meet a curve twice, a unit or so from the end, and two nearly parallel
    // segments, one passing within a unit of the other's end, cross as far from that end as
    // their angle makes it. A crossing left out there leaves pieces that cross between their
    // ends, or moves a sliver between the two to the other side. Within a unit of an end or of
    // the answer the two are one meeting, moved by rounding (ends off their circle), and are
    // left as the answer has them.
    // (edge_courses_meet with the record, its test in place: the record has them but for a few.)
    const dEND_PTS courses =
        record.courses_known ? record.courses : edge_courses_meet(o_edge, e_edge);
    dEND_PTS raw = courses;
    for (dPOINT* q : {&raw.p1, &raw.p2}) {
        if (!std::isfinite(q->x))
            continue;
        for (const dPOINT near : {m.p1, m.p2, dPOINT(e.a), dPOINT(e.b), dPOINT(o.a), dPOINT(o.b)})
            if (std::isfinite(near.x) && within_a_unit(q->x - near.x, q->y - near.y)) {
                // Left out: no later point can bring it back.
                q->x = std::numeric_limits<double>::infinity();
                break;
            }
    }
    // An answer with no meeting of the courses within a unit of it is where the two only come
    // near each other: rounded, it goes where it lies nearest both.
    auto courses_meet_near = [&](const dPOINT& q) {
        for (const dPOINT& c : {courses.p1, courses.p2})
            if (std::isfinite(c.x) && within_a_unit(q.x - c.x, q.y - c.y))
                return true;
        return false;
    };
    auto push = [&](const dPOINT& q, bool answer) {
        if (!std::isfinite(q.x) || !std::isfinite(q.y))
            return;
        // dPOINT::to_lpoint in place (q is finite): the call cost a third of this.
        if (std::fabs(q.x) >= 2147483647.0 || std::fabs(q.y) >= 2147483647.0)
            return;
        const lPOINT p = q.round();
        if (p.is_invalid())
            return;
        const lPOINT kept = answer && !courses_meet_near(q) ? nearest_to_both(o, e, p) : p;
        out.at[out.n] = kept;
        // Only a point rounded to its nearest whole point has its exact place given.
        out.exact[out.n] = kept == p ? q : dPOINT(std::numeric_limits<double>::infinity(), 0.0);
        ++out.n;
    };
    // Called only for the points there are (most pairs have one or two of the four, and the
    // call for none cost as much as its test).
    if (std::isfinite(m.p1.x))
        push(m.p1, true);
    if (std::isfinite(m.p2.x))
        push(m.p2, true);
    if (std::isfinite(raw.p1.x))
        push(raw.p1, false);
    if (std::isfinite(raw.p2.x))
        push(raw.p2, false);
}

// The same into `out`, which is cleared first (a buffer reused from pair to pair: most pairs meet
// nowhere or once, and a vector of their own cost an allocation each).
void rounded_meetings(const CURVE& o, const lPOLY_EDGE& o_edge, const CURVE& e,
                      const lPOLY_EDGE& e_edge, std::vector<lPOINT>& out) {
    ROUNDED_MEETINGS found;
    rounded_meetings(o, o_edge, e, e_edge, found);
    out.assign(found.at, found.at + found.n);
}

} // namespace

namespace {

// An arc piece's turn not worked out yet (arc_turn gives -1, 0 or +1).
constexpr int k_turn_unknown = 2;

// A segment and an arc sharing one end (and only one): the two, that end e, the arc's other
// end and the segment's other end f; the arc's turn (arc_turn) where the caller has it already;
// whether e is the arc's first end counterclockwise (the first ray of its sweep).
struct SEGMENT_ARC_END {
    const CURVE* arc;
    const CURVE* seg;
    lPOINT e, arc_far, f;
    int turn = k_turn_unknown;
    bool e_first = false;
};

// Inlined: the search asks it of every pair of a segment and an arc piece (about half its
// pairs), and the call, its answer returned through memory, cost as much as the tests after it.
// `apart`, where given, is set where the two share no end, the arc of some radius and both of
// some length (segment_clear_of_arc's case), and left where they share both or one has none.
[[gnu::always_inline]] inline std::optional<SEGMENT_ARC_END>
segment_and_arc_at_one_end(const CURVE& x, const CURVE& y, bool* apart = nullptr) {
    if (x.arc == y.arc)
        return std::nullopt;
    const CURVE& arc = x.arc ? x : y;
    const CURVE& seg = x.arc ? y : x;
    if (arc.r <= 0 || arc.a == arc.b || seg.a == seg.b)
        return std::nullopt;
    // Each comparison made once: which of the segment's ends is e follows from them, and
    // whether e is the first counterclockwise from the arc's sense (its ends differ).
    const bool a_at_a = seg.a == arc.a, a_at_b = seg.a == arc.b;
    const bool at_a = a_at_a || seg.b == arc.a, at_b = a_at_b || seg.b == arc.b;
    if (at_a == at_b) {
        if (apart)
            *apart = !at_a;
        return std::nullopt;
    }
    const lPOINT e = at_a ? arc.a : arc.b;
    const lPOINT f = (at_a ? a_at_a : a_at_b) ? seg.b : seg.a;
    return SEGMENT_ARC_END{&arc, &seg, e, at_a ? arc.b : arc.a, f, k_turn_unknown, at_a == arc.ccw};
}

inline bool meet_only_at_shared_end(const CURVE& o, const CURVE& s, const SHARED_ENDS& same);
bool one_circle_pieces_apart(const CURVE& o, const CURVE& s);
inline bool segment_leaves_arc_at_end(const SEGMENT_ARC_END& ends);
bool segment_crosses_arc_circles_at_end(const SEGMENT_ARC_END& ends);
bool segment_clear_of_arc(const CURVE& arc, const CURVE& seg, int turn = k_turn_unknown);
bool arcs_clear_of_each_other(const CURVE& x, const CURVE& y, int8_t* x_turn = nullptr,
                              int8_t* y_turn = nullptr);
bool arc_leaves_arc_at_end(const CURVE& x, const CURVE& y, int8_t* x_turn, int8_t* y_turn);
bool segments_apart(const CURVE& x, const CURVE& y);
bool segment_tangent_at_shared_end(const SEGMENT_ARC_END& ends);

// What the edge meetings keep of an arc edge: its turn, arc_turn's value, worked out as the edges
// are set up (nearly every arc edge has a neighbour whose pair test reads it, and a test of
// whether it was known cost every pair), and where that is +1, whether the cross product of the
// rays through its ends also clears arc_turn's bound with the rays' squared lengths multiplied in
// the other order (the sweep tests of one_circle_pieces_apart take them so, and the two products
// can differ in their last bit); and its frame (ARC_FRAME, below), worked out the first time a
// pair asks for it, by its place in a list of them, plus one (0: not worked out yet; a list of a
// frame for every edge, set to nothing first, cost more to set than the frames it saved).
struct ARC_KEPT {
    int8_t turn = k_turn_unknown;
    bool both_orders = false;
    int32_t frame = 0;
};
void keep_turn(const CURVE& c, ARC_KEPT& kept);
inline bool one_circle_pieces_continue(const CURVE& o, int o_turn, const CURVE& s, int s_turn);
// An arc piece's band of radii (arc_band).
struct ARC_BAND {
    double lo, hi;
};
// What band_off_band reads of the arc piece y alone, worked out once where many pairs ask
// (arc_frame): its band (arc_band), its ends' distances from its centre, the unit rays through
// its ends in counterclockwise order and the sign of its sweep (clear_cross_sign of those rays:
// for an arc of some length on a circle of some radius, as band_off_band reads, its arc_turn,
// which the edge meetings keep already).
struct ARC_FRAME {
    ARC_BAND band;
    double ya, yl, ux, uy, vx, vy;
    int sweep;
};
ARC_FRAME arc_frame(const CURVE& y, int sweep);
bool arcs_clear_of_each_other(const CURVE& x, const ARC_FRAME& xf, const CURVE& y,
                              const ARC_FRAME& yf);

#ifndef NDEBUG
// Whether every point of the edge meeting answer for the curves o and s, and of their courses'
// meetings, rounds to an end of both (the checks of the exact skips below).
bool meet_only_at_ends_of_both(const CURVE& o, const CURVE& s) {
    EDGE_MEETING record;
    const lPOLY_EDGE x = curve_edge(o), y = curve_edge(s);
    const dEND_PTS m = intersect_edges_real(x, y, record);
    const dEND_PTS courses = edge_courses_meet(x, y, record);
    for (const dPOINT& q : {m.p1, m.p2, courses.p1, courses.p2}) {
        if (!std::isfinite(q.x))
            continue;
        const lPOINT p = q.round();
        if (!((p == o.a || p == o.b) && (p == s.a || p == s.b)))
            return false;
    }
    return true;
}
#endif

// Whether two arc pieces of one centre, or two segments, have the same two ends (each piece's ends
// apart, the circles of some radius), so that they meet only there: the edge meeting answer for two
// arcs with the same ends is those two ends, before anything else is asked, and the courses of two
// arcs of one centre meet nowhere, so that the pair's only meetings are ends of both (the two
// pieces of a round pad's outline, or an arc and its reverse). So do two segments with the same two
// ends: their answer takes its points from their ends (near ends of each other, or the ends of
// their overlap on an axis), and they do not cross (their courses, parallel, meet nowhere).
// Out of line, the ends compared again: few pairs ask it, and the comparisons kept for it cost
// every pair.
[[gnu::noinline]] bool on_the_same_ends(const CURVE& o, const CURVE& s) {
    if (o.arc != s.arc || o.a == o.b || !((o.a == s.a && o.b == s.b) || (o.a == s.b && o.b == s.a)))
        return false;
    return !o.arc || (o.c == s.c && o.r > 0 && s.r > 0);
}

// Whether two arc pieces of one centre and different radii that share no end cannot meet (each
// circle of some radius): every end of each lies off the other's circle by more than the edge
// meeting answer's reach for a near end (its tolerance, 1.2 at most, and a unit more inside for
// an arc whose rounded end radii differ), by the answer's own test of the squares at the widest
// tolerance (then its test at its own refuses the end too). With no near end the answer for two
// arcs of one centre is nothing (their circles do not meet, nor their radii less one or their
// mean radii), and so are their courses.
bool concentric_arcs_apart(const CURVE& o, const CURVE& s) {
    if (o.r <= 0 || s.r <= 0)
        return false;
    auto off = [](const CURVE& x, const CURVE& y) {
        const double hi = double(y.r) + 1.25, lo = double(y.r) - 2.25;
        for (const lPOINT p : {x.a, x.b}) {
            const double dx = double(p.x) - y.c.x, dy = double(p.y) - y.c.y;
            const double squares = dx * dx + dy * dy;
            if (!(squares > hi * hi * (1 + 1e-9) || (lo > 0 && squares < lo * lo * (1 - 1e-9))))
                return false;
        }
        return true;
    };
    return off(o, s) && off(s, o);
}

// Whether the edge meeting answer for the curves of two edges is at most the one end they share
// (with points a hair beside it, which round to it; nothing where an arc's rounded end lies off
// its circle), or nothing where they share no end: two segments meeting only at their shared end
// or neither crossing nor coming within 1.5 of each other, a segment leaving an arc's end on the
// far side of its radius or wholly off the arc's band of radii or past its sweep, two pieces of
// one circle whose other ends lie outside each other's sweep, two arcs of different circles each
// leaving the end they share on the far side of the other's radius, or whose bands lie apart, two
// arcs of one centre whose ends lie off each other's circles; or the two ends they share where
// they share both (two arcs of one centre or two segments on the same ends, on_the_same_ends).
// Each test is asked only of the kinds of pair it can pass (every other test refuses the pair at
// its first checks), the arcs' kept turns (keep_turn) given to those that read them. Two
// pieces of one circle continuing each other round it (one_circle_pieces_continue) are pieces
// apart: each one's other end lies past the other's boundary ray through the shared end by the
// other's turn, which clears the bound in both orders of its products.
bool edge_pair_passes(const CURVE& o, ARC_KEPT& o_kept, const CURVE& s, ARC_KEPT& s_kept,
                      std::pmr::vector<ARC_FRAME>& frames) {
    const SHARED_ENDS same(o, s);
    const int shared = same.count();
    if (shared > 1) {
        const bool both_ends = on_the_same_ends(o, s);
#ifndef NDEBUG
        if (both_ends && !meet_only_at_ends_of_both(o, s))
            std::abort();
#endif
        return both_ends;
    }
    // Every arc edge's turn is kept as the edges are set up (kept.turn).
    if (!o.arc && !s.arc)
        return shared == 1 ? meet_only_at_shared_end(o, s, same) : segments_apart(o, s);
    if (o.arc != s.arc) {
        const CURVE& arc = o.arc ? o : s;
        ARC_KEPT& arc_kept = o.arc ? o_kept : s_kept;
        if (shared == 0) {
            const CURVE& seg = o.arc ? s : o;
            return arc.r > 0 && arc.a != arc.b && seg.a != seg.b &&
                   segment_clear_of_arc(arc, seg, int(arc_kept.turn));
        }
        // Sharing one end (not segment_clear_of_arc's kind of pair), with no record of that end
        // only where a curve has no length or the circle no radius, which every test refuses.
        std::optional<SEGMENT_ARC_END> ends = segment_and_arc_at_one_end(o, s);
        if (!ends)
            return false;
        ends->turn = int(arc_kept.turn);
        return segment_leaves_arc_at_end(*ends) || segment_tangent_at_shared_end(*ends);
    }
    if (o.c == s.c) {
        if (o.r != s.r) {
            const bool apart = shared == 0 && concentric_arcs_apart(o, s);
#ifndef NDEBUG
            if (apart && !meet_only_at_ends_of_both(o, s))
                std::abort();
#endif
            return apart;
        }
        if (shared == 1 && one_circle_pieces_continue(o, int(o_kept.turn), s, int(s_kept.turn)) &&
            o_kept.both_orders && s_kept.both_orders) {
#ifndef NDEBUG
            if (!one_circle_pieces_apart(o, s))
                std::abort();
#endif
            return true;
        }
        return one_circle_pieces_apart(o, s);
    }
    if (shared == 1) {
        return arc_leaves_arc_at_end(o, s, &o_kept.turn, &s_kept.turn);
    }
    for (const auto& [c, kept] : {std::pair<const CURVE&, ARC_KEPT&>{o, o_kept}, {s, s_kept}})
        if (kept.frame == 0) {
            frames.push_back(arc_frame(c, int(kept.turn)));
            kept.frame = int32_t(frames.size());
        }
    return arcs_clear_of_each_other(o, frames[o_kept.frame - 1], s, frames[s_kept.frame - 1]);
}

} // namespace

void SET_OPERATION::collect_crossings() {
    step_checkpoint();
    std::optional<STAGE_TIMER> timer(std::in_place, STAGE_MEETINGS);
    // Each edge as the intersections take it, with what the pair tests keep of it (one array:
    // set up in the same pass, where an array of its own cost a pass of its own).
    struct EDGE_WORK {
        lPOLY_EDGE edge;
        ARC_KEPT kept;
    };
    std::pmr::vector<EDGE_WORK> as_edges(edges_.size(), work_.get());
    // Written in place over the fresh edges (curve_edge's, without its copy and call).
    for (size_t i = 0; i < edges_.size(); ++i) {
        const CURVE& c = edges_[i].curve;
        lPOLY_EDGE& e = as_edges[i].edge;
        if (!c.arc) {
            e.start = c.a;
            e.end = c.b;
            continue;
        }
        const int32_t header[5] = {ARC_MARKER, c.c.x, c.c.y, c.r,
                                   c.ccw ? (ARC_VERTEX_ARC | ARC_VERTEX_CCW) : ARC_VERTEX_ARC};
        e.from_arc_header(header, c.a, c.b);
        keep_turn(c, as_edges[i].kept);
    }
    std::pmr::vector<ARC_FRAME> frames(work_.get());
    ROUNDED_MEETINGS found;
    // About one and a half meetings an edge on real layers: room made at once, where growing
    // would copy them and write new memory each time.
    std::pmr::vector<MEETING> meetings(work_.get());
    meetings.reserve(2 * edges_.size());
    crossed_splits_.assign(edges_.size(), k_unsettled);
    crossed_start_.clear();
    snapped_splits_.assign(edges_.size(), k_unsettled);
    snapped_hot_.clear();
    bends_hot_.clear();
    bends_doubts_.clear();
    bends_news_.clear();
    hot_index_.reset();
    hot_splits_.clear();
    hot_grown_.clear();
    crossed_grown_.clear();
    // Written out in the sweep (its 1.2 million calls a layer, most of them pairs passed over
    // at the first tests, cost more than those tests).
    auto meet_pair = [&](int32_t k, int32_t i) __attribute__((always_inline)) {
        EDGE& o = edges_[k];
        EDGE& e = edges_[i];
        tally(TALLY_PAIRS);
        // Most pairs whose boxes meet are neighbours along a ring, or pieces near each other:
        // a few exact products tell apart those whose meeting is only the end they share (no
        // split, and a meeting at an end of both moves no other) or that cannot meet at all.
        if (edge_pair_passes(o.curve, as_edges[k].kept, e.curve, as_edges[i].kept, frames))
            return;
        tally(TALLY_PAIRS_INTERSECTED);
        rounded_meetings(o.curve, as_edges[k].edge, e.curve, as_edges[i].edge, found);
        tally(TALLY_MEETINGS, size_t(found.n));
        for (int m = 0; m < found.n; ++m) {
            const lPOINT p = found.at[m];
            // Whether p is an end of each edge, told once: splits_at_end_of and add_split ask
            // the same comparisons (the compiler left lPOINT's != out of line here).
            const bool end_e = p == e.curve.a || p == e.curve.b;
            const bool end_o = p == o.curve.a || p == o.curve.b;
            const bool to_e = splits_at_end_of(e.curve, e.a_angle, e.b_angle, p, end_e, end_o);
            const bool to_o = splits_at_end_of(o.curve, o.a_angle, o.b_angle, p, end_o, end_e);
            if (to_e && !end_e)
                push_split(e, p);
            if (to_o && !end_o)
                push_split(o, p);
            // A point that is neither a split nor an end of these edges (an edge's end is the
            // next edge's start: the rings are closed) would be no hot point of the snapping's,
            // but none comes here: a point splits an edge unless it is the other edge's end.
            meetings.push_back(MEETING{p, found.exact[m], k, i, to_o && to_e});
        }
    };
    for_each_meeting_pair(edges_, meet_pair);
    timer.reset();
    timer.emplace(STAGE_APART);
    keep_crossings_apart(meetings);
    timer.reset();
    timer.emplace(STAGE_BENDS);
    keep_bends_clear(meetings);
    release(meetings);
    release(as_edges);
    release(frames);
    timer.reset();
    // Snap rounding bends pieces onto rounded points, and bent pieces can cross one another
    // where no edge of the operands crossed (a segment bent past an arc's cap, pieces bent
    // onto different points beside a spike). Their meeting points are found again and rounded,
    // and snapped to, until no new point appears.
    for (int round = 0;; ++round) {
        tally(TALLY_SNAP_ROUNDS);
        snap_to_hot_points();
        if (round == k_snap_rounds || !split_at_piece_crossings())
            break;
    }
    if (g_engine_log_on)
        g_engine_run.tally[TALLY_HOT_POINTS] = snapped_hot_.size();
    release(spans_);
    hot_index_.reset();
    let_go_of_crossing_lists();
    make_pieces();
}

void SET_OPERATION::let_go_of_crossing_lists() {
    // Those of at most k_kept_scratch_bytes stay, for the destructor to keep for the next run.
    // The hot points' lists and the arc angles stay too: let go here as well, they lowered no
    // peak further, and the C library's moving bounds then returned and mapped memory again
    // more often (hellboard's union faulted in half as many pages again).
    auto let_go = [](auto& v) {
        using LIST = std::remove_reference_t<decltype(v)>;
        if (v.capacity() * sizeof(typename LIST::value_type) > k_kept_scratch_bytes)
            LIST().swap(v);
    };
    let_go(crossed_splits_);
    let_go(snapped_splits_);
    let_go(hot_splits_);
    let_go(snapped_box_);
    let_go(crossed_start_);
    let_go(crossed_end_);
    let_go(round_start_);
}

namespace {

// The whole point next to `at` (one of its eight neighbours) nearest the exact place, within one
// rounding of it, that `rejected(q)` does not refuse; `at` itself where there is none.
template <class REJECT> lPOINT nearest_other_point(lPOINT at, const dPOINT& exact, REJECT rejected) {
    lPOINT best = at;
    double best_d = k_one_rounding;
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx) {
            const lPOINT q{at.x + dx, at.y + dy};
            if (q == at || q.is_invalid())
                continue;
            const double d = std::hypot(q.x - exact.x, q.y - exact.y);
            if (d > best_d || rejected(q))
                continue;
            best = q;
            best_d = d;
        }
    return best;
}

} // namespace

void SET_OPERATION::move_meeting(MEETING& m, lPOINT to) {
    bends_doubts_.push_back(m.at);
    bends_news_.push_back(to);
    for (const int32_t owner : {m.o, m.e}) {
        EDGE& e = edges_[size_t(owner)];
        std::replace(e.splits.begin(), e.splits.end(), m.at, to);
        e.order.clear();
        e.ordered = 0;
    }
    m.at = to;
}

// Two crossings on one edge a unit or two apart, of two curves that run on side by side (the
// sides of a spike leaving another ring's edge at an angle), round to their nearest whole points;
// those can come so near each other that one side passes the pixel of the other's crossing and is
// snapped onto it, although its exact course lies more than a unit from that crossing. Both sides
// then run as one piece from there and the spike loses its area: a spike 1.44 units wide leaving
// an edge at 47 degrees, its crossings 1.97 units apart, rounded a unit apart, the first side
// passing 0.45 unit from the second's. Such a crossing goes to another whole point within one
// rounding of its exact place (half a unit square's diagonal, so it stays within a rounding of
// both its curves) whose pixel the passing side misses, the nearest such; where there is none, or
// the point is also an edge's end or another meeting's, it stays, and the feature is one the unit
// grid cannot hold. A side passing within a unit of the exact crossing is snapped as before: the
// feature between them is thinner than the rounding keeps.
void SET_OPERATION::keep_crossings_apart(std::pmr::vector<MEETING>& meetings) {
    if (meetings.size() < 2)
        return;
    std::sort(meetings.begin(), meetings.end(), [](const MEETING& l, const MEETING& r) {
        return l.at < r.at || (l.at == r.at && (l.o < r.o || (l.o == r.o && l.e < r.e)));
    });
    // A point made by one meeting only (a pair can give the same point twice).
    auto alone = [&](size_t k) {
        const MEETING& m = meetings[k];
        // A neighbour in the list at m's point made by another pair.
        auto other_pair = [&](const MEETING& n) {
            return n.at == m.at && (n.o != m.o || n.e != m.e);
        };
        return !(k > 0 && other_pair(meetings[k - 1])) &&
               !(k + 1 < meetings.size() && other_pair(meetings[k + 1]));
    };
    std::vector<lPOINT> ends;
    // Until a meeting moves, the list is in order of the points: the first meeting of x - 2 or
    // beyond (near_from) only goes on from one meeting to the next, and of each column (the
    // meetings of one x; column_end[j] is past the last of j's) from there to x + 2 only those
    // from y - 2 to y + 2 are read, the ones the scan below tests further, in its order. Almost
    // no meeting has another within 2 units, and lines of pads' sides hold long columns: the
    // scan read 15 meetings for each on arduino-uno's union, 44 on hellboard's.
    const size_t n = meetings.size();
    bool in_order = true;
    size_t near_from = 0;
    // (Written whole before it is read: not set first.)
    std::vector<uint32_t, UNSET_LIST_VALUES<uint32_t>> column_end;
    for (size_t k = 0; k < n; ++k) {
        MEETING& b = meetings[k];
        if (!b.split_both || !std::isfinite(b.exact.x) || !alone(k))
            continue;
        // The meetings within 2 units of this one (the list is sorted on x first), in order.
        auto near_ones = [&](auto&& look) {
            if (!in_order) {
                size_t from = k;
                while (from > 0 && int64_t(b.at.x) - meetings[from - 1].at.x <= 2)
                    --from;
                for (size_t j = from; j < n && int64_t(meetings[j].at.x) - b.at.x <= 2; ++j)
                    if (look(j))
                        return;
                return;
            }
            if (column_end.empty()) {
                column_end.resize(n);
                column_end[n - 1] = uint32_t(n);
                for (size_t j = n - 1; j-- > 0;)
                    column_end[j] = meetings[j].at.x == meetings[j + 1].at.x ? column_end[j + 1]
                                                                             : uint32_t(j + 1);
            }
            while (int64_t(b.at.x) - meetings[near_from].at.x > 2)
                ++near_from;
            const int64_t y0 = int64_t(b.at.y) - 2, y1 = int64_t(b.at.y) + 2;
            for (size_t i = near_from; i < n && int64_t(meetings[i].at.x) - b.at.x <= 2;) {
                const size_t end = column_end[i];
                size_t j = i;
                if (end - j > 8)
                    j = size_t(std::partition_point(meetings.begin() + std::ptrdiff_t(j),
                                                    meetings.begin() + std::ptrdiff_t(end),
                                                    [&](const MEETING& m) { return m.at.y < y0; }) -
                               meetings.begin());
                else
                    while (j < end && meetings[j].at.y < y0)
                        ++j;
                for (; j < end && meetings[j].at.y <= y1; ++j)
                    if (look(j))
                        return;
                i = end;
            }
        };
        near_ones([&](size_t j) {
            const MEETING& a = meetings[j];
            if (j == k || std::abs(int64_t(a.at.y) - b.at.y) > 2 || a.at == b.at ||
                !std::isfinite(a.exact.x))
                return false;
            // They share one edge; the other edge of `a` is the side that may pass b's point.
            int32_t side = -1;
            if (a.o == b.o || a.o == b.e)
                side = a.e;
            else if (a.e == b.o || a.e == b.e)
                side = a.o;
            if (side < 0 || side == b.o || side == b.e)
                return false;
            const CURVE& f = edges_[size_t(side)].curve;
            if (a.at == f.a || a.at == f.b || curve_distance(f, b.exact, ARC_RADIUS::STORED) <= 1.0)
                return false;
            // The side bent onto its own crossing, on either side of it.
            CURVE before = f, after = f;
            before.b = a.at;
            after.a = a.at;
            auto meets = [&](lPOINT q) {
                for (const CURVE* c : {&before, &after})
                    if (passes_pixel(*c, q) || curve_distance(*c, q) < 0.5)
                        return true;
                return false;
            };
            if (!meets(b.at))
                return false;
            if (ends.empty()) {
                for (const EDGE& e : edges_)
                    ends.push_back(e.curve.a);
                std::sort(ends.begin(), ends.end());
            }
            if (std::binary_search(ends.begin(), ends.end(), b.at))
                return true;
            const lPOINT best = nearest_other_point(b.at, b.exact, [&](lPOINT q) {
                return meets(q) || q == a.at || std::binary_search(ends.begin(), ends.end(), q);
            });
            if (best != b.at) {
                move_meeting(b, best);
                in_order = false;
            }
            return true;
        });
    }
}

namespace {

// Calls piece(from, to, from_angle, to_angle) for each piece of edge e (its order up to date) in
// order along it, zero-length pieces left out; on an arc the angles are its ends' from the centre
// (a split's kept in the order, the edge's own ends' with the edge), on a segment they are not
// meant to be read.
template <class EDGE_T, class PIECE_FN> void for_each_edge_piece(const EDGE_T& e, PIECE_FN piece) {
    // (An edge without splits is its one piece.)
    if (e.splits.empty()) {
        piece(e.curve.a, e.curve.b, e.a_angle, e.b_angle);
        return;
    }
    lPOINT from = e.curve.a;
    double from_angle = e.a_angle;
    for (const auto& [angle, to] : e.order) {
        if (to == from)
            continue;
        piece(from, to, from_angle, angle);
        from = to;
        from_angle = angle;
    }
    if (from != e.curve.b)
        piece(from, e.curve.b, from_angle, e.b_angle);
}

// Whether a point lies on the edge's course: on the segment's line, or on the arc's circle.
inline bool on_edge_course(lPOINT p, const CURVE& edge) {
    if (edge.arc) {
        const int64_t dx = int64_t(p.x) - edge.c.x, dy = int64_t(p.y) - edge.c.y;
        return __int128(dx) * dx + __int128(dy) * dy == __int128(edge.r) * edge.r;
    }
    const int64_t ux = int64_t(edge.b.x) - edge.a.x, uy = int64_t(edge.b.y) - edge.a.y;
    const int64_t vx = int64_t(p.x) - edge.a.x, vy = int64_t(p.y) - edge.a.y;
    return __int128(ux) * vy - __int128(uy) * vx == 0;
}

// Calls piece(from, to, ends_on) for each piece of edge e as edge_pieces cuts it (its order up
// to date, as for_each_edge_piece), ends_on where both its ends lie on the edge's course
// (on_edge_course), each end tested once for both pieces it ends; a segment's own ends lie on
// its line and are not tested. A piece lies on that course where its ends do and it is not an
// arc's piece taken as its chord (off_course).
template <class EDGE_T, class PIECE_FN>
[[gnu::always_inline]] inline void for_each_search_piece(const EDGE_T& e, PIECE_FN piece) {
    const CURVE& course = e.curve;
    auto on_at_end = [&](lPOINT end) { return !course.arc || on_edge_course(end, course); };
    if (e.splits.empty()) {
        piece(course.a, course.b, on_at_end(course.a) && on_at_end(course.b));
        return;
    }
    lPOINT from = course.a;
    bool from_on = on_at_end(from);
    for (const auto& entry : e.order) {
        const lPOINT to = entry.second;
        if (to == from)
            continue;
        const bool to_on = on_edge_course(to, course);
        piece(from, to, from_on && to_on);
        from = to;
        from_on = to_on;
    }
    if (from != course.b)
        piece(from, course.b, from_on && on_at_end(course.b));
}

// Whether a piece written by write_piece from an edge's course leaves that course: an end of it
// lies off the segment's line or the arc's circle (a piece bent onto a rounded point), or it is
// an arc's piece taken as its chord, which leaves the circle between its ends.
inline bool off_course(const CURVE& piece, const CURVE& course, bool ends_on) {
    return !ends_on || (course.arc && !piece.arc);
}

// An arc piece as the rays read it: round its centre, its radius going from the one end's
// distance from the centre to the other's along its sweep (sx, sy: its start from the centre).
struct ARC_READING {
    double cx, cy, a0, total, ra, rb, sx, sy;
    bool ccw;

    explicit ARC_READING(const CURVE& c)
        : cx(c.c.x), cy(c.c.y), a0(angle_of(c.a, c.c)),
          total(sweep_between(a0, angle_of(c.b, c.c), c.ccw)),
          ra(std::hypot(double(c.a.x) - c.c.x, double(c.a.y) - c.c.y)),
          rb(std::hypot(double(c.b.x) - c.c.x, double(c.b.y) - c.c.y)), sx(double(c.a.x) - c.c.x),
          sy(double(c.a.y) - c.c.y), ccw(c.ccw) {}

    dPOINT at(double u) const {
        const double t = a0 + (ccw ? u : -u) * total, r = ra + (rb - ra) * u;
        return dPOINT(cx + r * std::cos(t), cy + r * std::sin(t));
    }
    // How far the point lies outside the reading at its angle (negative inside); NaN where its
    // angle lies outside the sweep.
    double offset(const dPOINT& p) const {
        const double s = sweep_between(a0, std::atan2(p.y - cy, p.x - cx), ccw);
        if (s > total)
            return std::numeric_limits<double>::quiet_NaN();
        const double r = total > 0 ? ra + (rb - ra) * s / total : ra;
        return std::hypot(p.x - cx, p.y - cy) - r;
    }
    // Bounds [lo, hi] on offset(p) taken without its atan2 and hypot, where the point lies
    // within an eighth of a turn from the start and inside the sweep, k_slack clear of its ends:
    // the angle from the start lies between two partial sums of its tangent's arctangent series
    // (on either side of it below 1), within k_slack of the angle offset takes (its atan2 and
    // the start's within an ulp each, the differences' roundings within a few more, as are the
    // tangent's and the sums'); the radius is worked out at both of those (the same arithmetic,
    // monotone in the angle); the distance from the centre within a few ulps. False elsewhere.
    bool offset_bounds(const dPOINT& p, double& lo, double& hi) const {
        constexpr double k_slack = 1e-12, k_distance_slack = 2e-15;
        const double px = p.x - cx, py = p.y - cy;
        const double cross = sx * py - sy * px, dot = sx * px + sy * py;
        const double along = ccw ? cross : -cross;
        if (!(along > 0 && dot > along))
            return false;
        const double t = along / dot, t2 = t * t;
        const double below = t * (1 - t2 * (1.0 / 3 - t2 * (1.0 / 5 - t2 / 7)));
        const double s1 = below - k_slack, s2 = below + t * (t2 * t2) * (t2 * t2) / 9 + k_slack;
        if (!(s1 > 0 && s2 <= total))
            return false;
        const double r1 = ra + (rb - ra) * s1 / total, r2 = ra + (rb - ra) * s2 / total;
        const double h = std::sqrt(px * px + py * py), dh = h * k_distance_slack;
        lo = (h - dh) - std::max(r1, r2);
        hi = (h + dh) - std::min(r1, r2);
#ifndef NDEBUG
        // Debug builds check the bounds against the offset itself.
        const double f = offset(p);
        if (!(lo <= f && f <= hi))
            std::abort();
#endif
        return true;
    }
};

// The rounded points where the piece q crosses the arc piece p, both as the rays read them.
// The rays classify every piece by these readings; an arc piece whose end was rounded or bent
// off its circle is read up to 0.71 unit beside the circle, and a piece that comes that close to
// the circle without meeting it (a small circle a fraction of a unit inside a bent arc) can cross
// the reading twice between the two pieces' ends: it would then lie on both sides of it. Such a
// crossing is a meeting point like any other. Only the stretches of q that lie within the ring
// between the distances of p's ends from its centre (where the reading runs) and within p's box
// are followed, in steps of most of q's distance from the reading (at least a quarter of a unit);
// each change of side is narrowed down by halving; a straight q's stretch that keeps to one side
// of the reading (side_no_point_takes) has none and is not followed. Arcs of one centre are left
// to the meetings and hot points of their ends.
void reading_crossings(const CURVE& p, const CURVE& q, std::vector<lPOINT>& out) {
    if (q.arc && q.c == p.c)
        return;
    const ARC_READING reading(p);
    const double rlo = std::min(reading.ra, reading.rb), rhi = std::max(reading.ra, reading.rb);
    const double px0 = std::min(p.a.x, p.b.x) - 1.5, px1 = std::max(p.a.x, p.b.x) + 1.5;
    const double py0 = std::min(p.a.y, p.b.y) - 1.5, py1 = std::max(p.a.y, p.b.y) + 1.5;
    // The stretches [from, to] of q's parameter to follow.
    // At most two (a segment crossing the ring of radii twice): no list on the heap.
    std::pair<double, double> stretch_room[2];
    size_t stretch_count = 0;
    auto add_stretch = [&](double from, double to) { stretch_room[stretch_count++] = {from, to}; };
    std::optional<ARC_READING> q_reading;
    double length = 0;
    if (!q.arc) {
        const double ax = q.a.x - reading.cx, ay = q.a.y - reading.cy;
        const double dx = double(q.b.x) - q.a.x, dy = double(q.b.y) - q.a.y;
        length = std::hypot(dx, dy);
        if (!(length > 0))
            return;
        // |a + u d|^2 = A u^2 + 2 B u + C, within the ring's radii widened a little.
        const double A = dx * dx + dy * dy, B = ax * dx + ay * dy, C = ax * ax + ay * ay;
        auto roots = [&](double r, double& u1, double& u2) {
            const double disc = B * B - A * (C - r * r);
            if (disc < 0)
                return false;
            const double sq = std::sqrt(disc);
            u1 = (-B - sq) / A;
            u2 = (-B + sq) / A;
            return true;
        };
        double o1, o2, i1, i2;
        if (!roots(rhi + 0.01, o1, o2))
            return;
        if (rlo > 0.01 && roots(rlo - 0.01, i1, i2)) {
            add_stretch(o1, i1);
            add_stretch(i2, o2);
        } else {
            add_stretch(o1, o2);
        }
        // Clipped to p's box (Liang-Barsky).
        double t0 = 0, t1 = 1;
        auto clip = [&](double d, double lo, double hi) {
            if (d == 0)
                return lo <= 0 && 0 <= hi;
            double ta = lo / d, tb = hi / d;
            if (ta > tb)
                std::swap(ta, tb);
            t0 = std::max(t0, ta);
            t1 = std::min(t1, tb);
            return t0 <= t1;
        };
        if (!clip(dx, px0 - q.a.x, px1 - q.a.x) || !clip(dy, py0 - q.a.y, py1 - q.a.y))
            return;
        for (auto& [from, to] : std::span(stretch_room, stretch_count)) {
            from = std::max(from, t0);
            to = std::min(to, t1);
        }
    } else {
        q_reading.emplace(q);
        // q's reading runs at a distance from p's centre that stays within the box of its ends
        // widened by a unit; it must reach into p's ring.
        const double qx0 = std::min(q.a.x, q.b.x) - 1, qx1 = std::max(q.a.x, q.b.x) + 1;
        const double qy0 = std::min(q.a.y, q.b.y) - 1, qy1 = std::max(q.a.y, q.b.y) + 1;
        const double nx = std::clamp(reading.cx, qx0, qx1) - reading.cx;
        const double ny = std::clamp(reading.cy, qy0, qy1) - reading.cy;
        const double fx = std::max(std::abs(qx0 - reading.cx), std::abs(qx1 - reading.cx));
        const double fy = std::max(std::abs(qy0 - reading.cy), std::abs(qy1 - reading.cy));
        if (std::hypot(nx, ny) > rhi + 0.01 || std::hypot(fx, fy) < rlo - 0.01)
            return;
        if (qx1 < px0 || qx0 > px1 || qy1 < py0 || qy0 > py1)
            return;
        length = (q_reading->ra + q_reading->rb) / 2 * q_reading->total;
        if (!(length > 0))
            return;
        add_stretch(0.0, 1.0);
    }
    auto point_of_q = [&](double u) {
        if (q_reading)
            return q_reading->at(u);
        return dPOINT(q.a.x + (double(q.b.x) - q.a.x) * u, q.a.y + (double(q.b.y) - q.a.y) * u);
    };
    // Outside p's sweep the reading is nearest at one of its ends.
    auto end_distance = [&](const dPOINT& x) {
        return std::min(std::hypot(x.x - p.a.x, x.y - p.a.y), std::hypot(x.x - p.b.x, x.y - p.b.y));
    };
    // Offsets this small are rounding noise of a point on the reading (a shared end).
    constexpr double k_on_reading = 1e-6;
    constexpr int k_step_limit = 4000;
    // The offset at a step as bounds (ARC_READING::offset_bounds), taken itself only where the
    // step's length or the side of the reading it lies on is not told by them.
    struct STEP_OFFSET {
        dPOINT at;
        double lo, hi;
        int side;     // -1 inside, 1 outside, 0 within k_on_reading of it or outside its sweep
        bool bounded; // lo and hi bounds (the point in the sweep), not the offset itself
    };
    // (The bounds inline in the loop, the offset itself out of it.)
    auto exact_offset = [&](const dPOINT& at) __attribute__((noinline)) {
        return reading.offset(at);
    };
    auto settle = [&](STEP_OFFSET& f) {
        if (f.bounded)
            f.lo = f.hi = exact_offset(f.at);
        f.bounded = false;
    };
    auto step_offset = [&](double u) __attribute__((always_inline)) {
        STEP_OFFSET f{point_of_q(u), 0, 0, 0, true};
        if (!reading.offset_bounds(f.at, f.lo, f.hi)) {
            f.lo = f.hi = exact_offset(f.at);
            f.bounded = false;
        }
        if (f.lo > k_on_reading) {
            f.side = 1;
        } else if (f.hi < -k_on_reading) {
            f.side = -1;
        } else if (f.lo < -k_on_reading || f.hi > k_on_reading) {
            settle(f);
            f.side = f.lo > k_on_reading ? 1 : (f.lo < -k_on_reading ? -1 : 0);
        }
        return f;
    };
    // The step's length as max(0.25, 0.8 * |f|) takes it.
    auto step = [&](STEP_OFFSET& f) {
        if (0.8 * std::max(std::abs(f.lo), std::abs(f.hi)) <= 0.25)
            return 0.25;
        settle(f);
        return std::max(0.25, 0.8 * std::abs(f.lo));
    };
    for (const auto& [from, to] : std::span(stretch_room, stretch_count)) {
        if (!(from < to))
            continue;
        // A change of side is read between two steps on opposite sides: none where a side is
        // taken by no point of a straight q's stretch (most stretches, those of a piece's chord
        // or of a segment beside it from a shared end).
        const int side_left_out =
            q.arc ? 0
                  : side_no_point_takes(
                        READING_SWEEP{reading.a0, reading.total, reading.ra, reading.rb,
                                      reading.ccw, std::abs(reading.cx) + std::abs(reading.cy)},
                        int64_t(q.a.x) - p.c.x, int64_t(q.a.y) - p.c.y, int64_t(q.b.x) - q.a.x,
                        int64_t(q.b.y) - q.a.y, from, to, k_on_reading);
#ifdef NDEBUG
        if (side_left_out != 0)
            continue;
#endif
        double u = from;
        STEP_OFFSET f = step_offset(u);
        for (int steps = 0; u < to && steps < k_step_limit; ++steps) {
            const double reach =
                std::isnan(f.lo) ? std::max(0.25, 0.8 * (end_distance(f.at) - 1.0)) : step(f);
            const double next_u = std::min(to, u + reach / length);
            const STEP_OFFSET next_f = step_offset(next_u);
#ifndef NDEBUG
            // Debug builds check the sides left out against every step's.
            if (side_left_out != 0 && (f.side == side_left_out || next_f.side == side_left_out))
                std::abort();
#endif
            if (f.side * next_f.side < 0) {
                // Halved down to the change of side; the start's side stays `lo`'s.
                const bool lo_inside = f.side < 0;
                double lo = u, hi = next_u;
                for (int k = 0; k < 48 && (hi - lo) * length > 1e-4; ++k) {
                    const double mid = (lo + hi) / 2, fm = reading.offset(point_of_q(mid));
                    if (std::isnan(fm))
                        break;
                    if ((fm < 0) == lo_inside)
                        lo = mid;
                    else
                        hi = mid;
                }
                const lPOINT r = point_of_q((lo + hi) / 2).to_lpoint();
                if (!r.is_invalid())
                    out.push_back(r);
            }
            u = next_u;
            f = next_f;
        }
    }
}

// The crossings of arc piece p with piece q as the rays along each axis read them: a ray reads
// an arc piece along its own axis (curve_coord_at), on a curve through the ends that is not the
// one reading_crossings follows, and two pieces within a fraction of a unit of each other can
// cross in the one reading and not in the other (a circle a sixth of a unit inside another,
// both bent onto ends outside their circles). Along each axis, over the rows both pieces span,
// the changes of side of q's reading against p's (in steps of a quarter unit), each rounded.
void ray_reading_crossings(const CURVE& p, const CURVE& q, std::vector<lPOINT>& out) {
    for (int axis = 0; axis < 2; ++axis) {
        const auto row = [axis](lPOINT v) { return double(axis ? v.x : v.y); };
        const double lo = std::max(std::min(row(p.a), row(p.b)), std::min(row(q.a), row(q.b)));
        const double hi = std::min(std::max(row(p.a), row(p.b)), std::max(row(q.a), row(q.b)));
        if (!(lo < hi))
            continue;
        const auto gap = [&](double t) {
            return curve_coord_at(p, t, axis) - curve_coord_at(q, t, axis);
        };
        const int steps = int(std::min(4000.0, std::ceil((hi - lo) * 4)));
        double t0 = lo, g0 = gap(lo);
        for (int k = 1; k <= steps; ++k) {
            const double t1 = k == steps ? hi : lo + (hi - lo) * k / steps, g1 = gap(t1);
            if ((g0 < 0 && g1 > 0) || (g0 > 0 && g1 < 0)) {
                double a = t0, b = t1;
                for (int n = 0; n < 48 && b - a > 1e-4; ++n) {
                    const double mid = (a + b) / 2;
                    if ((gap(mid) < 0) == (g0 < 0))
                        a = mid;
                    else
                        b = mid;
                }
                const double t = (a + b) / 2, x = curve_coord_at(p, t, axis);
                const lPOINT r = (axis ? dPOINT(t, x) : dPOINT(x, t)).to_lpoint();
                if (!r.is_invalid() && r != p.a && r != p.b && r != q.a && r != q.b &&
                    std::find(out.begin(), out.end(), r) == out.end())
                    out.push_back(r);
            }
            t0 = t1;
            g0 = g1;
        }
    }
}

// The meetings of a bent arc piece p with another piece q, as the rays read p. The meetings
// found are those of p's circle, but the rays read p through its ends, which lie off the circle
// (by up to 0.71 unit, more where p was bent onto a point beside it). Where q meets the circle
// at a shallow angle beside an end the two share, or ends a unit or more inside the circle near
// it, q does not meet p as read: split there, both would bend onto a point on neither, and
// beside a shared end each such split leaves a new end inside the circle whose meeting is found
// again a unit or two further on, so that a thin wedge between the two closes over many units
// (or a vertex well inside a grown disc is kept on the boundary). So an end of one piece is a
// meeting only where it lies within a unit of the other as read, beside its course (an end a
// unit beyond the other's end, or a unit off it at its end's angle, is nearest to that end: a
// box's corner a unit from where a circle's arc ends on the box's edge would fold the arc out to
// the corner and back), and a point that is an end of
// neither, within a few units of an end the two share (farther where q meets the circle at a
// shallow angle: shallow_end_reach), only where the readings cross within a unit of it; the
// readings' own crossings are the meetings instead (where q's course misses the circle or meets
// it only beside that end, a point within a few units of the end that both pass within a rounding
// of). Farther on the circle's meetings stand: the arc is written on its circle, and a curve
// grazing it there crosses it.
constexpr int64_t k_shared_end_reach = 3;

// How far from an end e that the arc piece p shares with q a meeting x of q with p's circle is
// still e's own meeting moved by rounding. Bent onto e, which lies off the circle by up to a
// rounding (more where p was bent onto a point beside it), q runs on from e at the angle at which
// it meets the circle and reaches the circle where that offset, plus a rounding of x itself, is
// used up: the offset over the sine of the angle. At a shallow angle that is many units on, and
// each such meeting, rounded and split at, is off the circle again and gives the next one a few
// units further: the two pieces would zip together over tens of units and close the wedge
// between them (a sliver tens of units long and units wide lost at a shallow crossing). The
// circle's other meetings with q's line lie about twice the radius times that sine away, beyond
// this reach unless the lens between them is thinner than half a unit; where both lie within
// it, q only dips into the circle beside e and the reach does not apply (lens_beside_end). The
// reach stops at 15 units (per axis), where the edge meeting answer stops taking a crossing
// beside an end on the arc for that end (geometry/edge_intersection.cpp): the rings written are
// read with that answer, and a crossing farther on, left out here, would be read as the ring
// crossing itself (a segment passing a fifth of a unit outside a circle, taken to touch it, and
// bent onto that point runs back across the circle 70 units on).
constexpr int64_t k_shallow_end_reach = 15;

double shallow_end_reach(const CURVE& p, const CURVE& q, lPOINT e, dPOINT x) {
    const double nx = x.x - p.c.x, ny = x.y - p.c.y;
    const double n = std::hypot(nx, ny);
    if (!(n > 0))
        return 0;
    // The sine of the angle between q's course and the circle's tangent at x.
    double sine = 0;
    if (q.arc) {
        const double mx = x.x - q.c.x, my = x.y - q.c.y;
        const double m = std::hypot(mx, my);
        if (!(m > 0))
            return 0;
        sine = std::abs(nx * my - ny * mx) / (n * m);
    } else {
        const double dx = double(q.b.x) - q.a.x, dy = double(q.b.y) - q.a.y;
        const double d = std::hypot(dx, dy);
        if (!(d > 0))
            return 0;
        sine = std::abs(nx * dx + ny * dy) / (n * d);
    }
    const double offset = std::abs(std::hypot(double(e.x) - p.c.x, double(e.y) - p.c.y) - p.r);
    return sine > 0 ? (offset + k_one_rounding) / sine : std::numeric_limits<double>::infinity();
}

// The points where q's course (its line, or its circle) meets p's circle; none for a segment of
// no length.
dEND_PTS course_meets_circle(const CURVE& p, const CURVE& q) {
    const CIRCLE circle{p.c.x, p.c.y, double(p.r)};
    if (!q.arc && q.a == q.b)
        return dEND_PTS::none();
    return q.arc ? intersect_circles(circle, CIRCLE{q.c.x, q.c.y, double(q.r)})
                 : intersect_line_circle(LINE_ABC(q.a, q.b), circle);
}

// Whether q's course dips into p's circle and out again within the shallow reach of e. A curve
// that touches the circle near e, or passes it closer than a rounding, bent onto e (inside the
// circle) runs inside it for a few units on both sides of e and comes out on each: a lens, not
// a crossing. Its meetings there are where q's piece really enters and leaves the circle, and
// both sides of the lens stay on the boundary (the thin wedges either side of a point where a
// box's edge touches a disc): dropped, the two sides would be written crossing each other,
// which is how the edge meeting answer reads a segment ending inside the circle beside its
// entry (a tangent edge 0.1 unit off a circle of radius 250, whose two meetings lie 7 units
// either side of the rounded touching point). So the meetings stand and the lens is cut off.
bool lens_beside_end(const CURVE& p, const CURVE& q, lPOINT e) {
    const dEND_PTS m = course_meets_circle(p, q);
    if (m.is_none())
        return false;
    for (const dPOINT& x : {m.p1, std::isfinite(m.p2.x) ? m.p2 : m.p1}) {
        const double dx = x.x - e.x, dy = x.y - e.y;
        if (!(std::max(std::abs(dx), std::abs(dy)) <= double(k_shallow_end_reach) &&
              std::hypot(dx, dy) <= shallow_end_reach(p, q, e, x)))
            return false;
    }
    return true;
}

void keep_read_meetings(const CURVE& p, const CURVE& q, std::vector<lPOINT>& points) {
    if (points.empty() || (q.arc && q.c == p.c))
        return;
    bool crossing_left = false;
    std::vector<lPOINT> crossings;
    bool read = false;
    auto is_end = [](const CURVE& c, lPOINT x) { return x == c.a || x == c.b; };
    auto within = [](lPOINT u, lPOINT v, int64_t d) {
        return std::max(std::abs(int64_t(u.x) - v.x), std::abs(int64_t(u.y) - v.y)) <= d;
    };
    // Beside a shared end, within the few units where the ends' offsets from the circle decide
    // whether the circle is met, or, where q meets the circle at a shallow angle, within the
    // stretch over which that offset and one rounding carry q across it (shallow_end_reach).
    auto beside_shared_end = [&](lPOINT x) {
        for (const lPOINT e : {p.a, p.b})
            if (is_end(q, e) && (within(x, e, k_shared_end_reach) ||
                                 (within(x, e, k_shallow_end_reach) &&
                                  std::hypot(double(x.x) - e.x, double(x.y) - e.y) <=
                                      shallow_end_reach(p, q, e, dPOINT(x)) &&
                                  !lens_beside_end(p, q, e))))
                return true;
        return false;
    };
    // Whether x lies within a few units of an end the two share, where q's course (its line, or
    // its circle) misses p's circle or meets it only within those few units of that end.
    auto touch_beside_shared_end = [&](lPOINT x) {
        for (const lPOINT e : {p.a, p.b}) {
            if (!is_end(q, e) || !within(x, e, k_shared_end_reach))
                continue;
            const dEND_PTS m = course_meets_circle(p, q);
            auto near_e = [&](const dPOINT& c) {
                return !std::isfinite(c.x) || std::max(std::abs(c.x - e.x), std::abs(c.y - e.y)) <=
                                                  double(k_shared_end_reach);
            };
            if (m.is_none() || (near_e(m.p1) && near_e(m.p2)))
                return true;
        }
        return false;
    };
    size_t keep = 0;
    for (size_t k = 0; k < points.size(); ++k) {
        const lPOINT x = points[k];
        const bool of_p = is_end(p, x), of_q = is_end(q, x);
        bool kept = true;
        if (of_p != of_q) {
            kept = beside_course(of_p ? q : p, x, 1.0);
        } else if (!of_p && beside_shared_end(x)) {
            if (!read) {
                reading_crossings(p, q, crossings);
                read = true;
            }
            kept = std::any_of(crossings.begin(), crossings.end(),
                               [&](lPOINT r) { return within(r, x, 1); });
            crossing_left = crossing_left || !kept;
            // Where the readings cross beside the shared end all the same (at a point that
            // rounds to it, or a unit or two from it), q runs on past that crossing on the other
            // side of p as read, and a point that both then come within a rounding of is where
            // the edge meeting of the rings written takes them to meet again (a triangle's side
            // bent onto a point 0.2 inside a circle crosses the arc's reading half a unit on, and
            // both pass within 0.61 of a point two units farther). Left out, the two were written
            // touching there: the point is kept too, and they meet at it.
            // Where the readings do not cross and q's course misses p's circle (a side passing a
            // rounding outside it, taken to touch it at the shared end, onto which the arc was
            // bent), or dips into it only within a few units of that end, there is no crossing to
            // take instead, and the two leave that end side by side: a point within a few units
            // of it that both pass within a rounding of is where the edge meeting of the rings
            // written takes them to touch (a triangle's side 0.3 outside a circle of radius 8,
            // the arc bent 0.6 out onto their touch, both within 0.45 of a point two units on).
            // It is kept, and they meet at it. Farther on it is left out as before: along a
            // tangent of a large circle the two run within a rounding of each other for many
            // units, and a split there only moves their touch.
            if (!kept && (!crossings.empty() || touch_beside_shared_end(x)))
                kept = curve_distance(p, x) <= k_one_rounding &&
                       curve_distance(q, x) <= k_one_rounding;
        }
        if (kept)
            points[keep++] = x;
    }
    points.resize(keep);
    if (crossing_left)
        for (const lPOINT r : crossings)
            if (!is_end(p, r) && !is_end(q, r) &&
                std::find(points.begin(), points.end(), r) == points.end())
                points.push_back(r);
}

// Whether two pieces joining the same two points run the same course, as bundles take them:
// their middles within a unit along each axis, or half a unit for a straight piece and an arc
// piece (an arc bulging more is not that chord's course). With `across`, two arc pieces are
// measured straight across: a unit along each axis reaches 1.41 units across the diagonal, and
// the lens where a circle dips 1.2 units into a hole's circle between neighbouring rounded
// crossings was bundled away, its side written on the hole's circle.
bool run_together(const CURVE& x, const dPOINT& x_mid, const CURVE& y, const dPOINT& y_mid,
                  bool across = false) {
    if (across && x.arc && y.arc)
        return std::hypot(x_mid.x - y_mid.x, x_mid.y - y_mid.y) <= 1.0;
    const double near = x.arc == y.arc ? 1.0 : 0.5;
    return std::abs(x_mid.x - y_mid.x) <= near && std::abs(x_mid.y - y_mid.y) <= near;
}

// Whether the ring is a sliver of one course rounded two ways: two arc pieces leaving one point
// along one course (run_together) to neighbouring whole points, and the piece of a unit or less
// between those. Two circles a unit or so apart that cross an edge give it: each is cut at its
// own rounded crossing, and the sliver between them, thinner than a unit, would be written with
// its two sides within a rounding of each other, which the edge meeting reads as touching.
// Whether two arcs' circles are one course up to the rounding of their crossings: centres and
// radii within two units. Two different circles tangent inside each other also leave a thin lens
// between arcs whose middles run together, but that lens is geometry, not rounding.
bool same_course_circles(const CURVE& x, const CURVE& y) {
    return std::abs(int64_t(x.r) - int64_t(y.r)) <= 2 &&
           std::hypot(double(x.c.x) - y.c.x, double(x.c.y) - y.c.y) <= 2.0;
}

bool is_rounding_sliver(const std::vector<CURVE>& ring) {
    if (ring.size() != 3)
        return false;
    for (size_t k = 0; k < 3; ++k) {
        const CURVE& in = ring[k];
        const CURVE& unit = ring[(k + 1) % 3];
        const CURVE& out = ring[(k + 2) % 3];
        if (in.arc && out.arc && same_course_circles(in, out) &&
            std::abs(int64_t(unit.a.x) - unit.b.x) <= 1 &&
            std::abs(int64_t(unit.a.y) - unit.b.y) <= 1 &&
            run_together(in, curve_mid_point(in), out, curve_mid_point(out)))
            return true;
    }
    return false;
}

// The double nearest the integer v (ties to even, as every conversion here rounds): from 64
// bits, where v fits there, by an instruction; the conversion from 128 bits is a library call.
inline double nearest_double(__int128 v) {
    const int64_t narrow = int64_t(v);
    return narrow == v ? double(narrow) : double(v);
}

// The sign of the cross product u x v where the angle between u and v is clearly away from 0
// and a half turn (its sine at least `least`), given the product as a double: +1 or -1; 0
// otherwise.
inline int clear_cross_sign_of(const __int128& cross, double x, int64_t ux, int64_t uy, int64_t vx,
                               int64_t vy, double least) {
    const double uu = double(ux) * double(ux) + double(uy) * double(uy);
    const double vv = double(vx) * double(vx) + double(vy) * double(vy);
    if (uu == 0 || vv == 0 || !(x * x >= least * least * uu * vv))
        return 0;
    return cross > 0 ? 1 : -1;
}

// The same where the product does not fit in 64 bits (rare: coordinates beyond 2^31), apart,
// so that the common path neither calls the 128-bit conversion nor saves registers for it.
[[gnu::noinline]] int clear_cross_sign_wide(__int128 cross, int64_t ux, int64_t uy, int64_t vx,
                                            int64_t vy, double least) {
    return clear_cross_sign_of(cross, double(cross), ux, uy, vx, vy, least);
}

// The cross product u x v in 64 bits, where both products and their difference fit there (the
// overflow flags tell: an instruction each), for the tests below: the value the 128-bit
// products give, which took two instructions' products and carries each (four multiplications
// and a sign's spread for each product); false where one does not fit.
[[gnu::always_inline]] inline bool cross_in_64_bits(int64_t ux, int64_t uy, int64_t vx, int64_t vy,
                                                    int64_t& cross) {
    int64_t p, q;
    return !__builtin_mul_overflow(ux, vy, &p) && !__builtin_mul_overflow(uy, vx, &q) &&
           !__builtin_sub_overflow(p, q, &cross);
}

// The sign of the cross product u x v where the angle between u and v is clearly away from 0
// and a half turn (its sine at least `least`): +1 or -1; 0 otherwise. Inlined: the cheap tests
// ask it millions of times a layer, and the call was nearly a third of its instructions.
[[gnu::always_inline]] inline int clear_cross_sign(int64_t ux, int64_t uy, int64_t vx, int64_t vy,
                                                   double least) {
    int64_t small;
    if (cross_in_64_bits(ux, uy, vx, vy, small))
        return clear_cross_sign_of(__int128(small), double(small), ux, uy, vx, vy, least);
    const __int128 cross = __int128(ux) * vy - __int128(uy) * vx;
    const int64_t narrow = int64_t(cross);
    // Both conversions give the double nearest the product (see nearest_double).
    if (narrow != cross)
        return clear_cross_sign_wide(cross, ux, uy, vx, vy, least);
    return clear_cross_sign_of(cross, double(narrow), ux, uy, vx, vy, least);
}

// The double nearest a * b + c * d: in 64 bits where both products and their sum fit there (the
// overflow flags tell), which gives the same value and so the same double as the 128-bit
// products (four multiplications and a sign's spread each), taken otherwise.
[[gnu::always_inline]] inline double nearest_products_sum(int64_t a, int64_t b, int64_t c,
                                                          int64_t d) {
    int64_t p, q, sum;
    if (!__builtin_mul_overflow(a, b, &p) && !__builtin_mul_overflow(c, d, &q) &&
        !__builtin_add_overflow(p, q, &sum))
        return double(sum);
    return nearest_double(__int128(a) * b + __int128(c) * d);
}

// The double nearest the cross product u x v, in 64 bits where it fits there (cross_in_64_bits:
// the same value).
[[gnu::always_inline]] inline double nearest_cross(int64_t ux, int64_t uy, int64_t vx, int64_t vy) {
    int64_t small;
    if (cross_in_64_bits(ux, uy, vx, vy, small))
        return double(small);
    return nearest_double(__int128(ux) * vy - __int128(uy) * vx);
}

// The squared length of (x, y) as clear_cross_sign works it out.
inline double squares(int64_t x, int64_t y) {
    return double(x) * double(x) + double(y) * double(y);
}

// Whether clear_cross_sign(ux, uy, vx, vy, least) is `sign` (+1 or -1), given the vectors'
// squared lengths (squares) where a caller has them already for other tests or points: the
// product's sign told first, its size only where the sign is the one asked about.
inline bool clear_cross_sign_is(int sign, int64_t ux, int64_t uy, int64_t vx, int64_t vy, double uu,
                                double vv, double least) {
    int64_t small;
    if (cross_in_64_bits(ux, uy, vx, vy, small)) {
        if (sign > 0 ? !(small > 0) : !(small < 0))
            return false;
        const double x = double(small);
        return uu != 0 && vv != 0 && x * x >= least * least * uu * vv;
    }
    const __int128 cross = __int128(ux) * vy - __int128(uy) * vx;
    if (sign > 0 ? !(cross > 0) : !(cross < 0))
        return false;
    const double x = nearest_double(cross);
    return uu != 0 && vv != 0 && x * x >= least * least * uu * vv;
}

// Whether clear_cross_sign(ux, uy, vx, vy, least) is `sign` (+1 or -1), the product's sign told
// first and the squared lengths taken only where it is the one asked about (the same arithmetic;
// a test that fails on the sign takes no lengths).
[[gnu::always_inline]] inline bool clear_cross_sign_is(int sign, int64_t ux, int64_t uy, int64_t vx,
                                                       int64_t vy, double least) {
    int64_t small;
    if (cross_in_64_bits(ux, uy, vx, vy, small)) {
        if (sign > 0 ? !(small > 0) : !(small < 0))
            return false;
        const double x = double(small), uu = squares(ux, uy), vv = squares(vx, vy);
        return uu != 0 && vv != 0 && x * x >= least * least * uu * vv;
    }
    const __int128 cross = __int128(ux) * vy - __int128(uy) * vx;
    if (sign > 0 ? !(cross > 0) : !(cross < 0))
        return false;
    const double x = nearest_double(cross), uu = squares(ux, uy), vv = squares(vx, vy);
    return uu != 0 && vv != 0 && x * x >= least * least * uu * vv;
}

// Whether points lie clearly outside the sweep of the arc piece c (seen from its centre), the
// sweep's own turn taken once for them: false where one lies inside, or so near a boundary ray,
// or the arc so near a half or whole turn, that the answer is better left to the full meeting
// test. The cross products are exact; "near" is an angle under 1e-9, far above the rounding of
// the angles the meeting test compares.
class CLEAR_SWEEP {
public:
    explicit CLEAR_SWEEP(const CURVE& c)
        : c_(c), sx_(c.ccw ? int64_t(c.a.x) - c.c.x : int64_t(c.b.x) - c.c.x),
          sy_(c.ccw ? int64_t(c.a.y) - c.c.y : int64_t(c.b.y) - c.c.y),
          ex_(c.ccw ? int64_t(c.b.x) - c.c.x : int64_t(c.a.x) - c.c.x),
          ey_(c.ccw ? int64_t(c.b.y) - c.c.y : int64_t(c.a.y) - c.c.y),
          // The sweep counterclockwise from s to e.
          sweep_(clear_cross_sign(sx_, sy_, ex_, ey_, 1e-9)), ss_(squares(sx_, sy_)),
          ee_(squares(ex_, ey_)) {}
    bool outside(lPOINT p) const {
        if (sweep_ == 0)
            return false;
        const int64_t px = int64_t(p.x) - c_.c.x, py = int64_t(p.y) - c_.c.y;
        // The rays' squared lengths are taken once for all points, the point's once for both.
        const double pp = squares(px, py);
        const bool past_start = clear_cross_sign_is(-1, sx_, sy_, px, py, ss_, pp, 1e-9);
        // Under a half turn: past either boundary ray. Over one: past both.
        if (sweep_ > 0)
            return past_start || clear_cross_sign_is(-1, px, py, ex_, ey_, pp, ee_, 1e-9);
        return past_start && clear_cross_sign_is(-1, px, py, ex_, ey_, pp, ee_, 1e-9);
    }

private:
    const CURVE& c_;
    int64_t sx_, sy_, ex_, ey_;
    int sweep_;
    double ss_, ee_;
};

// Whether two arc pieces of one circle (one centre, one radius) can meet only at ends they
// share: every end of either that is not an end of the other lies clearly outside the other's
// sweep. The edge meeting answer for two arcs of one centre and radius takes its points only
// from their ends, an end of the one within the other's sweep (their courses meet nowhere
// else, whatever the rounding of their ends did to the end radii), and the readings of arcs of
// one centre are not searched against each other: the pair gives no point that splits either.
bool one_circle_pieces_apart(const CURVE& o, const CURVE& s) {
    if (!o.arc || !s.arc || o.c != s.c || o.r != s.r || o.r <= 0 || o.a == o.b || s.a == s.b)
        return false;
    // Each sweep's sign taken once for both ends tested against it.
    auto apart = [](const CURVE& x, const CURVE& y) {
        std::optional<CLEAR_SWEEP> sweep;
        for (const lPOINT p : {x.a, x.b})
            if (p != y.a && p != y.b) {
                if (!sweep)
                    sweep.emplace(y);
                if (!sweep->outside(p))
                    return false;
            }
        return true;
    };
    return apart(o, s) && apart(s, o);
}

// The turn of an arc piece's sweep, counterclockwise from its first end to its last, as the
// cheap tests read it (clear_cross_sign of the rays through its ends): +1 clearly under a half
// turn, -1 clearly over one, 0 near none, a half or a whole turn, and for anything but an arc
// piece of some length on a circle of some radius. Worked out once for each piece.
int8_t arc_turn(const CURVE& c) {
    if (!c.arc || c.r <= 0 || c.a == c.b)
        return 0;
    const lPOINT s = c.ccw ? c.a : c.b, t = c.ccw ? c.b : c.a;
    return int8_t(clear_cross_sign(int64_t(s.x) - c.c.x, int64_t(s.y) - c.c.y, int64_t(t.x) - c.c.x,
                                   int64_t(t.y) - c.c.y, 1e-9));
}

void keep_turn(const CURVE& c, ARC_KEPT& kept) {
    kept.turn = 0;
    kept.both_orders = false;
    if (!c.arc || c.r <= 0 || c.a == c.b)
        return;
    // arc_turn's test (clear_cross_sign of the rays through the ends) written out, its product's
    // size compared both ways.
    const lPOINT s = c.ccw ? c.a : c.b, t = c.ccw ? c.b : c.a;
    const int64_t sx = int64_t(s.x) - c.c.x, sy = int64_t(s.y) - c.c.y;
    const int64_t tx = int64_t(t.x) - c.c.x, ty = int64_t(t.y) - c.c.y;
    // The product's double (in 64 bits where it fits there) has its sign: the turn's.
    const double x = nearest_cross(sx, sy, tx, ty), least = 1e-9;
    const double ss = squares(sx, sy), tt = squares(tx, ty);
    if (ss == 0 || tt == 0 || !(x * x >= least * least * ss * tt))
        return;
    kept.turn = x > 0 ? 1 : -1;
    kept.both_orders = x > 0 && x * x >= least * least * tt * ss;
}

// Whether two arc pieces of one circle continue each other round it: the last end of one,
// counterclockwise, the first of the other and no other end shared, each sweep clearly under a
// half turn (their arc_turn values o_turn and s_turn). Then each piece's other end lies clearly
// outside the other's sweep, past the boundary ray through the shared end: the first piece's
// first end turns clearly clockwise to the shared end (its own sweep), which is the other's
// first ray, and the second piece's last end clearly counterclockwise from it, which is the
// first's last ray. That is the case one_circle_pieces_apart passes, told from the two turns
// each piece has already (the pieces of one arc edge, one bent, are most such pairs).
// Inlined: both sweeps ask it of most pairs of arc pieces, and a call cost as much as its tests.
[[gnu::always_inline]] inline bool one_circle_pieces_continue(const CURVE& o, int o_turn,
                                                              const CURVE& s, int s_turn) {
    if (o_turn <= 0 || s_turn <= 0 || o.c != s.c || o.r != s.r)
        return false;
    const lPOINT o_first = o.ccw ? o.a : o.b, o_last = o.ccw ? o.b : o.a;
    const lPOINT s_first = s.ccw ? s.a : s.b, s_last = s.ccw ? s.b : s.a;
    // A piece's two ends differ (its turn is not 0), so one shared end leaves the others apart
    // where the two remaining ends differ.
    return (o_last == s_first && o_first != s_last) || (s_last == o_first && s_first != o_last);
}

// A length for the exact tests below, whose margins are thousandths of a unit and more: the
// square root of the sum of squares, within an ulp of std::hypot at a fraction of its cost.
inline double filter_length(double x, double y) {
    return std::sqrt(x * x + y * y);
}

// Whether a segment piece and an arc piece that share one end meet only there: the arc's
// sweep under a half turn, the segment leaving the shared end clearly on the far side of the
// line through the centre and that end (the sweep lies on the near side, so that the segment
// has no point in the sweep but the shared end, and its other end lies outside it), and the
// arc's other end more than 0.8 from the segment. The edge meeting answer for a segment and an
// arc takes its points from ends within 0.7 of the other curve and from points of the segment
// within the sweep, and the courses' meetings from the latter: only the shared end is left
// (with points the arithmetic puts a hair beside it, which round to it). The clearance asked of
// the segment's angle at the centre (a sine of 1e-12) keeps the arithmetic's sweep tests on the
// same side for every point of the segment more than a hair from that end. Inlined: the search
// asks it of 800,000 pairs a layer, and the call, with the ends read back from memory, was a
// fifth of its cost.
[[gnu::always_inline]] inline bool segment_leaves_arc_at_end(const SEGMENT_ARC_END& ends) {
    const CURVE& arc = *ends.arc;
    const lPOINT e = ends.e, arc_far = ends.arc_far, f = ends.f;
    const int64_t cx = arc.c.x, cy = arc.c.y;
    // The sweep counterclockwise from s to t.
    if (ends.turn == k_turn_unknown) {
        const lPOINT s = arc.ccw ? arc.a : arc.b, t = arc.ccw ? arc.b : arc.a;
        if (clear_cross_sign(s.x - cx, s.y - cy, t.x - cx, t.y - cy, 1e-9) <= 0)
            return false;
    } else if (ends.turn <= 0) {
        return false;
    }
    // Under a half turn the sweep lies left of the ray through s and right of the ray through t.
    // e is one of the two (the ray through s where it is s, e_first, else the ray through t).
    const int64_t ex = e.x - cx, ey = e.y - cy, fx = f.x - cx, fy = f.y - cy;
    if (!(ends.e_first ? clear_cross_sign_is(-1, ex, ey, fx, fy, 1e-12)
                       : clear_cross_sign_is(-1, fx, fy, ex, ey, 1e-12)))
        return false;
    // The arc's other end against the segment: a unit or more off the segment's box, more than
    // 0.8 from it (SEGMENT_BOX).
    if (arc_far.x < std::min(e.x, f.x) || arc_far.x > std::max(e.x, f.x) ||
        arc_far.y < std::min(e.y, f.y) || arc_far.y > std::max(e.y, f.y))
        return true;
    const double ux = double(f.x) - e.x, uy = double(f.y) - e.y;
    const double wx = double(arc_far.x) - e.x, wy = double(arc_far.y) - e.y;
    const double u = std::clamp((wx * ux + wy * uy) / (ux * ux + uy * uy), 0.0, 1.0);
    return filter_length(wx - u * ux, wy - u * uy) > 0.8;
}

// The one end two arc pieces of different circles share (each piece of some length, on a
// circle of some radius), or none where they share both ends or neither.
std::optional<lPOINT> one_shared_end_of_arcs(const CURVE& x, const CURVE& y) {
    if (!x.arc || !y.arc || x.c == y.c || x.r <= 0 || y.r <= 0 || x.a == x.b || y.a == y.b)
        return std::nullopt;
    const bool at_xa = x.a == y.a || x.a == y.b, at_xb = x.b == y.a || x.b == y.b;
    if (at_xa == at_xb)
        return std::nullopt;
    return at_xa ? x.a : x.b;
}

// Whether two arc pieces of different circles that share one end meet only there: each sweep
// under a half turn, and each piece leaving the shared end (its tangent there and its other end)
// clearly on the far side of the line through the other's centre and that end. The other's
// sweep lies on the near side of that line, and a circle crosses the line at most once more
// than at the shared end, so that neither piece has a point in the other's sweep but the shared
// end, and neither's other end lies in the other's sweep (as for a segment leaving an arc).
// The sweeps' turns are the pieces' kept ones where the caller keeps them (x_turn and y_turn,
// arc_turn values, worked out here and kept where k_turn_unknown): for arc pieces of some length
// on circles of some radius, as these are, arc_turn is the test of each sweep below. Given the
// end e they share (one_shared_end_of_arcs).
bool arc_leaves_arc_at(const CURVE& x, const CURVE& y, lPOINT e, int8_t* x_turn, int8_t* y_turn) {
    // The piece `leaving` against the sweep of `arc` (both sharing e).
    auto on_far_side = [&](const CURVE& arc, int8_t* kept, const CURVE& leaving)
        __attribute__((always_inline)) {
        const int64_t cx = arc.c.x, cy = arc.c.y;
        const lPOINT s = arc.ccw ? arc.a : arc.b;
        int turn = kept ? *kept : k_turn_unknown;
        if (turn == k_turn_unknown) {
            const lPOINT t = arc.ccw ? arc.b : arc.a;
            turn = clear_cross_sign(s.x - cx, s.y - cy, t.x - cx, t.y - cy, 1e-9);
            if (kept)
                *kept = int8_t(turn);
        }
        if (turn <= 0)
            return false;
        // Under a half turn the sweep lies left of the ray through s and right of the ray
        // through t: a direction d from e lies on the far side where it turns the other way (e
        // is s or t: the ray through it).
        const bool at_s = e == s;
        const int64_t ex = e.x - cx, ey = e.y - cy;
        auto far = [&](int64_t dx, int64_t dy) {
            return at_s ? clear_cross_sign_is(-1, ex, ey, dx, dy, 1e-9)
                        : clear_cross_sign_is(-1, dx, dy, ex, ey, 1e-9);
        };
        const lPOINT f = leaving.a == e ? leaving.b : leaving.a;
        // The tangent of `leaving` at e, pointing along it away from e.
        const int64_t rx = int64_t(e.x) - leaving.c.x, ry = int64_t(e.y) - leaving.c.y;
        const bool forward = leaving.a == e;
        const int64_t sign = (leaving.ccw == forward) ? 1 : -1;
        return far(int64_t(f.x) - e.x, int64_t(f.y) - e.y) && far(-ry * sign, rx * sign);
    };
    return on_far_side(x, x_turn, y) && on_far_side(y, y_turn, x);
}

bool arc_leaves_arc_at_end(const CURVE& x, const CURVE& y, int8_t* x_turn, int8_t* y_turn) {
    const std::optional<lPOINT> shared = one_shared_end_of_arcs(x, y);
    return shared && arc_leaves_arc_at(x, y, *shared, x_turn, y_turn);
}

// The distance of the point p from the segment a..b.
// Inlined: the cheap tests ask it of a million ends a union, and the call cost a fifth of it.
[[gnu::always_inline]] inline double segment_distance(lPOINT p, lPOINT a, lPOINT b) {
    const double ux = double(b.x) - a.x, uy = double(b.y) - a.y;
    const double wx = double(p.x) - a.x, wy = double(p.y) - a.y;
    const double uu = ux * ux + uy * uy;
    const double u = uu > 0 ? std::clamp((wx * ux + wy * uy) / uu, 0.0, 1.0) : 0.0;
    return filter_length(wx - u * ux, wy - u * uy);
}

// A segment's box, telling at once of most ends the cheap tests measure that they lie more than
// 0.8 from the segment: those outside it by a whole unit or more along an axis (segment_distance
// is at least that there, exact or within a millionth of a unit of it).
struct SEGMENT_BOX {
    int64_t lox, hix, loy, hiy;

    SEGMENT_BOX(lPOINT a, lPOINT b)
        : lox(std::min(a.x, b.x)), hix(std::max(a.x, b.x)), loy(std::min(a.y, b.y)),
          hiy(std::max(a.y, b.y)) {}
    bool a_unit_off(lPOINT p) const { return p.x < lox || p.x > hix || p.y < loy || p.y > hiy; }
    // Outside it by two units or more along an axis (segment_distance above 1.9 there).
    bool two_units_off(lPOINT p) const {
        return p.x < lox - 1 || p.x > hix + 1 || p.y < loy - 1 || p.y > hiy + 1;
    }
};

// Whether a segment piece runs along the tangent of an arc piece at the one end e they share
// (a trace's side leaving its round end): both of the arc's ends exactly on its circle, the
// segment at right angles to the radius through e (exact products), its other end f more than a
// unit outside the circle and the arc's other end more than a unit from the segment. The edge
// meeting answer then has e as its only near end (f lies a unit off the circle, the arc's other
// end a unit off the segment), reads the arc at its own radius alone (its ends' rounded radii
// are that radius), and finds the segment's line touching that circle at e alone (the
// discriminant, exact in integers where the coordinates are under 2^30, is 0): the foot of the
// perpendicular from the centre, which is e up to the arithmetic's last bits. Valid or not, the
// answer is e; the courses' meeting there lies within a unit of e and is left out.
bool segment_tangent_at_shared_end(const SEGMENT_ARC_END& ends) {
    const CURVE& arc = *ends.arc;
    const lPOINT e = ends.e, g = ends.arc_far, f = ends.f;
    const int64_t cx = arc.c.x, cy = arc.c.y;
    constexpr int64_t limit = int64_t(1) << 30;
    const int64_t ex = e.x - cx, ey = e.y - cy, gx = g.x - cx, gy = g.y - cy;
    const int64_t fx = f.x - cx, fy = f.y - cy, ux = int64_t(f.x) - e.x, uy = int64_t(f.y) - e.y;
    for (const int64_t v : {ex, ey, gx, gy, fx, fy, ux, uy})
        if (v <= -limit || v >= limit)
            return false;
    const int64_t r = arc.r;
    if (ex * ex + ey * ey != r * r || gx * gx + gy * gy != r * r || ex * ux + ey * uy != 0)
        return false;
    if (!(fx * fx + fy * fy > (r + 1) * (r + 1)))
        return false;
    return segment_distance(g, ends.seg->a, ends.seg->b) > 1.0;
}

// A length rounded to a whole number: std::round written out (the same values).
inline double rounded_length(double length) {
    // Below 2^52 the truncation is the floor and the fraction it leaves exact: halves round
    // away from zero, as std::round does.
    if (!(length >= 0 && length < 4503599627370496.0))
        return std::round(length);
    const double whole = double(int64_t(length));
    return length - whole >= 0.5 ? whole + 1.0 : whole;
}

// The length of an end's offset (dx, dy) from an arc's centre, rounded: vector_length_xy and
// std::round written out, the same operations and so the same values (the pair tests ask it of
// half a million pieces a layer, and the two library calls were two thirds of its cost). Where
// dx or dy is 0 the length is the other's size, which is also filter_length's there (the root of
// a double's correctly rounded square is its size): a length taken by filter_length of the same
// offset, rounded by rounded_length, is this radius.
inline double rounded_end_radius(double dx, double dy) {
    return rounded_length(dx == 0   ? std::fabs(dy)
                          : dy == 0 ? std::fabs(dx)
                                    : filter_length(dx, dy));
}

// An arc piece's ends' distances from its centre, rounded, as the edge meeting answer works
// them out (the radii it tries beside the arc's own).
inline std::pair<double, double> rounded_end_radii(const CURVE& c) {
    return {rounded_end_radius(double(c.a.x) - c.c.x, double(c.a.y) - c.c.y),
            rounded_end_radius(double(c.b.x) - c.c.x, double(c.b.y) - c.c.y)};
}

// Whether a segment piece and an arc piece that share one end e meet only there, wherever the
// segment heads from e: straight out of or into every circle the edge meeting answer reads the
// arc on (its radius and its ends' rounded distances from the centre, lo the least and hi the
// greatest of them), and crossing each within 0.9 of e. The segment's distance from the centre is
// convex along it, and its slope at e is g (e's offset from the centre along the segment's
// direction): heading out (g >= 2) it grows, and a circle of radius R beyond e's distance d0 is
// crossed (R^2 - d0^2) / (2 g) along at most; heading in (g <= -2) the crossing of a circle inside
// d0 lies (d0^2 - R^2) / |g| along at most, and the segment's other end f lies 2 inside every
// circle, so that it leaves none again. The other crossings of each circle's line lie behind e, or
// beyond f, by more than a unit. The answer takes its points from ends within 0.7 of the other
// curve (f lies more than a unit off every circle, the arc's other end more than a unit from the
// segment: only e is one) and from line-circle points on the segment, each within 2 of e, which
// it gives as e; the courses' meetings within a unit of e are left out: only e is left.
bool segment_crosses_arc_circles_at_end(const SEGMENT_ARC_END& ends) {
    const CURVE& arc = *ends.arc;
    const CURVE& seg = *ends.seg;
    const lPOINT e = ends.e, arc_far = ends.arc_far, f = ends.f;
    const int64_t ex = int64_t(e.x) - arc.c.x, ey = int64_t(e.y) - arc.c.y;
    const int64_t ux = int64_t(f.x) - e.x, uy = int64_t(f.y) - e.y;
    const double len = filter_length(double(ux), double(uy));
    const double g = nearest_products_sum(ux, ex, uy, ey) / len;
    if (!(std::fabs(g) >= 2.0))
        return false;
    // The radii the answer tries, as it works them out.
    const auto [ra, rb] = rounded_end_radii(arc);
    const int64_t lo = int64_t(std::min({double(arc.r), ra, rb}));
    const int64_t hi = int64_t(std::max({double(arc.r), ra, rb}));
    // The double nearest r^2 - d0^2 (outwards > 0) or d0^2 - r^2: in 64 bits where every
    // product, sum and difference fits there (the same value), else in 128.
    auto squares_apart = [&](int64_t r, bool outwards) {
        int64_t rr, xx, yy, d0, v;
        if (!__builtin_mul_overflow(r, r, &rr) && !__builtin_mul_overflow(ex, ex, &xx) &&
            !__builtin_mul_overflow(ey, ey, &yy) && !__builtin_add_overflow(xx, yy, &d0) &&
            !(outwards ? __builtin_sub_overflow(rr, d0, &v) : __builtin_sub_overflow(d0, rr, &v)))
            return double(v);
        const __int128 d0_squared = __int128(ex) * ex + __int128(ey) * ey;
        return nearest_double(outwards ? __int128(r) * r - d0_squared
                                       : d0_squared - __int128(r) * r);
    };
    const double df = filter_length(double(f.x) - arc.c.x, double(f.y) - arc.c.y);
    if (g > 0) {
        if (squares_apart(hi, true) > 1.8 * g || df < double(hi) + 1.0)
            return false;
    } else if (squares_apart(lo, false) > 0.9 * -g || df > double(lo) - 2.0 || lo <= 2) {
        return false;
    }
    return SEGMENT_BOX(seg.a, seg.b).two_units_off(arc_far) ||
           segment_distance(arc_far, seg.a, seg.b) > 1.0;
}

// Whether the part of the segment seg that lies within a unit of the sweep of the arc piece arc
// (under a half turn, its ends s and t in counterclockwise order) lies wholly nearer the centre
// than lo or wholly farther than hi. That part is the stretch of the segment on the inner side
// of both lines through the centre and an end, each moved a unit outwards (a convex wedge: a
// parameter range along the segment, from the lines' signed distances at its two ends, exact
// products). The distance from the centre is convex along a segment: the stretch's
// greatest lies at one of its ends, its least at the foot of the perpendicular or an end, so
// the stretch has no point at a distance between lo and hi where the greatest is below lo or
// the least above hi. A point whose arithmetic puts it within the sweep lies within a unit of
// it (the products' rounding is a millionth of a unit at board scale), and so does the stretch
// its parameters, rounded, give. The lengths of s's and t's offsets from the centre are given
// (the caller has them).
bool sweep_part_off_band(const CURVE& arc, const CURVE& seg, double lo, double hi, double s_len,
                         double t_len) {
    const int64_t cx = arc.c.x, cy = arc.c.y;
    const lPOINT s = arc.ccw ? arc.a : arc.b, t = arc.ccw ? arc.b : arc.a;
    const int64_t sx = s.x - cx, sy = s.y - cy, tx = t.x - cx, ty = t.y - cy;
    const int64_t ax = int64_t(seg.a.x) - cx, ay = int64_t(seg.a.y) - cy;
    const int64_t bx = int64_t(seg.b.x) - cx, by = int64_t(seg.b.y) - cy;
    if (!(s_len > 0 && t_len > 0))
        return false;
    // Signed distances inside the lines (left of the ray through s, right of the ray through t).
    auto left_of_s = [&](int64_t x, int64_t y) { return nearest_cross(sx, sy, x, y) / s_len; };
    auto right_of_t = [&](int64_t x, int64_t y) { return nearest_cross(x, y, tx, ty) / t_len; };
    double from = 0, to = 1;
    // Keeps the parameters where d0 + (d1 - d0) u >= -1.
    auto clip = [&](double d0, double d1) {
        const double m0 = d0 + 1.0, m1 = d1 + 1.0;
        if (m0 >= 0 && m1 >= 0)
            return;
        if (m0 < 0 && m1 < 0) {
            from = 1;
            to = 0;
            return;
        }
        const double u = m0 / (m0 - m1);
        if (m0 < 0)
            from = std::max(from, u);
        else
            to = std::min(to, u);
    };
    clip(left_of_s(ax, ay), left_of_s(bx, by));
    clip(right_of_t(ax, ay), right_of_t(bx, by));
    if (from > to)
        return true;
    const double dx = double(bx - ax), dy = double(by - ay);
    const double px = ax + from * dx, py = ay + from * dy;
    const double qx = ax + to * dx, qy = ay + to * dy;
    const double greatest = std::max(filter_length(px, py), filter_length(qx, qy));
    if (greatest < lo)
        return true;
    // The least: at the foot of the perpendicular from the centre where it falls within.
    const double ux = qx - px, uy = qy - py, uu = ux * ux + uy * uy;
    const double w = uu > 0 ? std::clamp(-(px * ux + py * uy) / uu, 0.0, 1.0) : 0.0;
    return filter_length(px + w * ux, py + w * uy) > hi;
}

// Whether a segment piece and an arc piece that share no end cannot meet: the arc's ends more
// than 0.8 from the segment, and the segment either wholly more than 2.5 beyond the farthest
// of the arc's radius and its ends' distances from the centre, or wholly 3 inside the least of
// them, or its ends clearly on the far side of the line through the centre and one of the
// arc's ends (a sweep under a half turn lies on the near side), their distances from the centre
// within a factor of 1000 of each other. The edge meeting answer for a segment and an arc
// takes its points from ends within 0.7 of the other curve (on the arc's side, within 0.7 of
// its radius or of that less one, for rounded ends whose radii differ) and from points of the
// segment within the sweep at the arc's radius or its ends' rounded radii (or the foot of the
// perpendicular from the centre, within 0.49 of the radius): none is left. Given the arc (of some
// radius, its ends apart) and the segment (its ends apart), which share no end: both callers have
// told that already (the ends' comparisons were a twentieth of the test). The arc's turn
// (arc_turn), where the caller has it, is read in place of the sweep's test.
bool segment_clear_of_arc(const CURVE& arc, const CURVE& seg, int turn) {
    const SEGMENT_BOX box(seg.a, seg.b);
    if (!((box.a_unit_off(arc.a) || segment_distance(arc.a, seg.a, seg.b) > 0.8) &&
          (box.a_unit_off(arc.b) || segment_distance(arc.b, seg.a, seg.b) > 0.8)))
        return false;
    // The offsets from the centre, their squared lengths taken once for the lengths and the
    // side tests (the same values either way: the offsets are exact in doubles).
    const int64_t ix = arc.c.x, iy = arc.c.y;
    const int64_t ax = int64_t(arc.a.x) - ix, ay = int64_t(arc.a.y) - iy;
    const int64_t bx = int64_t(arc.b.x) - ix, by = int64_t(arc.b.y) - iy;
    const int64_t px = int64_t(seg.a.x) - ix, py = int64_t(seg.a.y) - iy;
    const int64_t qx = int64_t(seg.b.x) - ix, qy = int64_t(seg.b.y) - iy;
    const double aa = squares(ax, ay), bb = squares(bx, by);
    const double ra = std::sqrt(aa), rb = std::sqrt(bb);
    const double rmin = std::min({double(arc.r), ra, rb}), rmax = std::max({double(arc.r), ra, rb});
    // Wholly beyond the band first: most pairs are told so, and the segment's ends' distances
    // are then not taken.
    if (segment_distance(arc.c, seg.a, seg.b) > rmax + 2.5)
        return true;
    const double pp = squares(px, py), qq = squares(qx, qy);
    const double fa = std::sqrt(pp), fb = std::sqrt(qq);
    if (std::max(fa, fb) < rmin - 3.0)
        return true;
    const int64_t sx = arc.ccw ? ax : bx, sy = arc.ccw ? ay : by;
    const int64_t tx = arc.ccw ? bx : ax, ty = arc.ccw ? by : ay;
    const double ss = arc.ccw ? aa : bb, tt = arc.ccw ? bb : aa;
    // The turn is clear_cross_sign of these rays: a debug build checks the one given.
#ifndef NDEBUG
    if (turn != k_turn_unknown &&
        (turn == 1) != clear_cross_sign_is(1, sx, sy, tx, ty, ss, tt, 1e-9))
        std::abort();
#endif
    if (!(turn != k_turn_unknown ? turn == 1
                                 : clear_cross_sign_is(1, sx, sy, tx, ty, ss, tt, 1e-9)))
        return false;
    if (std::min(fa, fb) * 1000.0 >= std::max(fa, fb)) {
        auto past_s = [&](int64_t fx, int64_t fy, double ff) {
            return clear_cross_sign_is(-1, sx, sy, fx, fy, ss, ff, 1e-9);
        };
        auto past_t = [&](int64_t fx, int64_t fy, double ff) {
            return clear_cross_sign_is(-1, fx, fy, tx, ty, ff, tt, 1e-9);
        };
        if ((past_s(px, py, pp) && past_s(qx, qy, qq)) ||
            (past_t(px, py, pp) && past_t(qx, qy, qq)))
            return true;
    }
    return sweep_part_off_band(arc, seg, rmin - 3.0, rmax + 2.5, arc.ccw ? ra : rb,
                               arc.ccw ? rb : ra);
}

// Whether two segment pieces that share no end cannot meet: they do not cross properly (exact
// orientation tests: the ends of each strictly on the two sides of the other's line), and each
// end lies more than 1.5 from the other piece, so that the pieces lie that far apart everywhere
// (segments that meet otherwise, touching or along one line, have an end on the other; an end on
// the other's line beyond its ends, or two pieces along one line with a gap, are apart). The edge
// meeting answer for two segments takes its points from ends within a unit of the other segment
// and from their crossing: none is left.
bool segments_apart(const CURVE& x, const CURVE& y) {
    if (x.arc || y.arc || x.a == x.b || y.a == y.b || x.a == y.a || x.a == y.b || x.b == y.a ||
        x.b == y.b)
        return false;
    int s1, s2, s3, s4;
    // Every coordinate within 30 bits of 0 (its bits apart from the sign's copies): each
    // difference then lies within 31 bits and each side's difference of products within 63, and
    // the sides are taken in 64 bits (the same signs as point_side_of_line's 128-bit products, at
    // a fraction of their cost; the edge meetings ask them of most pairs of segments).
    auto magnitude = [](int32_t v) { return uint32_t(v ^ (v >> 31)); };
    if ((magnitude(x.a.x) | magnitude(x.a.y) | magnitude(x.b.x) | magnitude(x.b.y) |
         magnitude(y.a.x) | magnitude(y.a.y) | magnitude(y.b.x) | magnitude(y.b.y)) <
        (uint32_t(1) << 30)) {
        auto side = [](lPOINT p, lPOINT a, lPOINT b) {
            const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
            const int64_t px = int64_t(p.x) - a.x, py = int64_t(p.y) - a.y;
            const int64_t cross = dx * py - dy * px;
            return int(cross > 0) - int(cross < 0);
        };
        s1 = side(y.a, x.a, x.b);
        s2 = side(y.b, x.a, x.b);
        s3 = side(x.a, y.a, y.b);
        s4 = side(x.b, y.a, y.b);
    } else {
        s1 = point_side_of_line(y.a, x.a, x.b);
        s2 = point_side_of_line(y.b, x.a, x.b);
        s3 = point_side_of_line(x.a, y.a, y.b);
        s4 = point_side_of_line(x.b, y.a, y.b);
    }
    if (s1 * s2 < 0 && s3 * s4 < 0)
        return false;
    return segment_distance(x.a, y.a, y.b) > 1.5 && segment_distance(x.b, y.a, y.b) > 1.5 &&
           segment_distance(y.a, x.a, x.b) > 1.5 && segment_distance(y.b, x.a, x.b) > 1.5;
}

// The band of the arc piece c (ARC_BAND, above): the radii from 2.3 inside the least of its
// radius and its ends' distances from its centre to 1.3 beyond the greatest, within its sweep.
ARC_BAND arc_band(const CURVE& c) {
    const double ra = filter_length(double(c.a.x) - c.c.x, double(c.a.y) - c.c.y);
    const double rb = filter_length(double(c.b.x) - c.c.x, double(c.b.y) - c.c.y);
    return {std::max(0.0, std::min({double(c.r), ra, rb}) - 2.3),
            std::max({double(c.r), ra, rb}) + 1.3};
}

// Whether some circles of the two bands (radii within them, centres d apart) could cross or
// touch inside each other: where they could, the answer's touching point lies off both by up to a
// fraction of the radius over their difference, and such pairs are left to it. The same both
// ways round (the bands' differences and d do not change when the arcs are swapped).
bool bands_may_cross(const ARC_BAND& xb, const ARC_BAND& yb, double d) {
    const double diff_lo = std::max({0.0, xb.lo - yb.hi, yb.lo - xb.hi});
    const double diff_hi = std::max(xb.hi - yb.lo, yb.hi - xb.lo);
    return d >= diff_lo - 0.1 && d <= diff_hi + 0.1;
}

// The frame of y, the sign of its sweep given.
ARC_FRAME arc_frame(const CURVE& y, int sweep) {
    ARC_FRAME f;
    const double cx = y.c.x, cy = y.c.y;
    f.ya = filter_length(y.a.x - cx, y.a.y - cy);
    f.yl = filter_length(y.b.x - cx, y.b.y - cy);
    // arc_band's, from the same lengths.
    f.band = {std::max(0.0, std::min({double(y.r), f.ya, f.yl}) - 2.3),
              std::max({double(y.r), f.ya, f.yl}) + 1.3};
    const lPOINT ys = y.ccw ? y.a : y.b, yt = y.ccw ? y.b : y.a;
    const double ys_len = ys == y.a ? f.ya : f.yl, yt_len = yt == y.a ? f.ya : f.yl;
    f.ux = (ys.x - cx) / ys_len;
    f.uy = (ys.y - cy) / ys_len;
    f.vx = (yt.x - cx) / yt_len;
    f.vy = (yt.y - cy) / yt_len;
    f.sweep = sweep;
    return f;
}

// Whether the band of the arc piece y lies wholly beyond or wholly within the radii of the band
// of x, seen from x's centre, by more than a thousandth of a unit, given x's band (arc_band),
// y's frame (arc_frame: its band, its ends' rays and the sign of its sweep) and the distance d
// of the centres, where the bands may not cross (bands_may_cross). The band's nearest and
// farthest points from a point p lie at its corners, or straight towards or away from p on its
// inner and outer circle where those directions lie within y's sweep (taken as within where that
// sweep is not clearly under a half turn).
bool band_off_band(const CURVE& x, const CURVE& y, const ARC_BAND& xb, const ARC_FRAME& yf,
                   double d) {
    const double px = x.c.x, py = x.c.y, cx = y.c.x, cy = y.c.y;
    if (!(yf.ya > 0 && yf.yl > 0 && d > 0))
        return false;
    const ARC_BAND& yb = yf.band;
    const double ux = yf.ux, uy = yf.uy, vx = yf.vx, vy = yf.vy;
    const int y_sweep = yf.sweep;
    auto within = [&](double dx, double dy) {
        return y_sweep <= 0 || (ux * dy - uy * dx > -1e-6 && dx * vy - dy * vx > -1e-6);
    };
    // From y's centre towards p and away from it.
    const double tx = (px - cx) / d, ty = (py - cy) / d;
    // The nearest: a radial side (a segment from lo to hi along a boundary direction), or the
    // band straight towards p.
    auto side_distance = [&](double ex, double ey) {
        const double along = std::clamp((px - cx) * ex + (py - cy) * ey, yb.lo, yb.hi);
        return filter_length(px - (cx + along * ex), py - (cy + along * ey));
    };
    double nearest = std::min(side_distance(ux, uy), side_distance(vx, vy));
    if (within(tx, ty))
        nearest = std::min(nearest, std::max({0.0, yb.lo - d, d - yb.hi}));
    if (nearest > xb.hi + 1e-3)
        return true;
    // The farthest only grows: once it reaches x's inner radius the answer is no.
    const double inner = xb.lo - 1e-3;
    double farthest = 0;
    for (const double r : {yb.lo, yb.hi})
        for (const auto& [ex, ey] : {std::pair{ux, uy}, std::pair{vx, vy}}) {
            farthest = std::max(farthest, filter_length(px - (cx + r * ex), py - (cy + r * ey)));
            if (!(farthest < inner))
                return false;
        }
    if (within(-tx, -ty))
        farthest = std::max(farthest, d + yb.hi);
    return farthest < inner;
}

// Whether two arc pieces of different centres that share no end cannot meet: the one's band
// lies wholly off the other's radii (band_off_band). The edge meeting answer for two arcs takes its
// points from ends within 1.2 of the other arc's radius (or of that less one, for rounded ends
// whose radii differ) within its sweep, and from points within both sweeps on the circles at their
// radii, their radii less one, or their ends' mean rounded radii (within 0.04 where they touch):
// each such point lies in both bands and both sweeps. The pieces' arc_turn values are kept in
// *x_turn and *y_turn where the caller keeps them (as for arc_leaves_arc_at_end). Given two arcs
// of different centres, each of some radius and its ends apart, that share no end: its one
// caller (arcs_meet_only_at_shared_end_or_apart) has told all of that.
bool arcs_clear_of_each_other(const CURVE& x, const CURVE& y, int8_t* x_turn, int8_t* y_turn) {
    const ARC_BAND xb = arc_band(x), yb = arc_band(y);
    const double d = filter_length(double(x.c.x) - y.c.x, double(x.c.y) - y.c.y);
    // Most pairs of arcs whose boxes meet are of circles that cross (round ends over one
    // another): told first, from the bands alone, once for both ways round.
    if (bands_may_cross(xb, yb, d))
        return false;
    // Each arc's frame (its band the same as arc_band's), its sweep's sign taken from *turn
    // where kept there.
    auto frame = [](const CURVE& c, int8_t* turn) {
        int sweep = turn ? *turn : k_turn_unknown;
        if (sweep == k_turn_unknown) {
            // (The pieces are arcs of some length and radius, as told above.)
            sweep = arc_turn(c);
            if (turn)
                *turn = int8_t(sweep);
        }
        return arc_frame(c, sweep);
    };
    return band_off_band(x, y, xb, frame(y, y_turn), d) ||
           band_off_band(y, x, yb, frame(x, x_turn), d);
}

// arcs_clear_of_each_other with both arcs' frames (arc_frame) given.
bool arcs_clear_of_each_other(const CURVE& x, const ARC_FRAME& xf, const CURVE& y,
                              const ARC_FRAME& yf) {
    if (!x.arc || !y.arc || x.c == y.c || x.r <= 0 || y.r <= 0 || x.a == x.b || y.a == y.b ||
        x.a == y.a || x.a == y.b || x.b == y.a || x.b == y.b)
        return false;
    const double d = filter_length(double(x.c.x) - y.c.x, double(x.c.y) - y.c.y);
    if (bands_may_cross(xf.band, yf.band, d))
        return false;
    return band_off_band(x, y, xf.band, yf, d) || band_off_band(y, x, yf.band, xf, d);
}

// The sweep of an arc piece clearly under a half turn, as the part of the plane on the inner side
// of the two lines through its centre and its ends: a point lies clearly outside where it is more
// than a thousandth of a unit beyond either line (the arithmetic placing the edge meeting
// answer's points, and its sweep tests, err by a millionth of a unit at board scale).
class NARROW_SWEEP {
public:
    // False where the sweep is not clearly under a half turn (an angle under 1e-9 from it): the
    // piece's arc_turn, where the caller has it (`turn`), is that test.
    bool take(const CURVE& c, int turn = k_turn_unknown) {
        cx_ = c.c.x;
        cy_ = c.c.y;
        const lPOINT s = c.ccw ? c.a : c.b, t = c.ccw ? c.b : c.a;
        const int64_t sx = int64_t(s.x) - c.c.x, sy = int64_t(s.y) - c.c.y;
        const int64_t tx = int64_t(t.x) - c.c.x, ty = int64_t(t.y) - c.c.y;
        if ((turn != k_turn_unknown ? turn : clear_cross_sign(sx, sy, tx, ty, 1e-9)) <= 0)
            return false;
        s_len_ = filter_length(double(sx), double(sy));
        t_len_ = filter_length(double(tx), double(ty));
        sx_ = double(sx) / s_len_;
        sy_ = double(sy) / s_len_;
        tx_ = double(tx) / t_len_;
        ty_ = double(ty) / t_len_;
        return true;
    }
    // The piece's ends' rounded distances from its centre (rounded_end_radii's two, first and
    // last counterclockwise), from the lengths taken here: once taken.
    std::pair<double, double> rounded_end_radii() const {
        return {rounded_length(s_len_), rounded_length(t_len_)};
    }
    bool clearly_outside(double px, double py) const {
        const double qx = px - cx_, qy = py - cy_;
        // Left of the ray through s and right of the ray through t is inside.
        return sx_ * qy - sy_ * qx < -1e-3 || qx * ty_ - qy * tx_ < -1e-3;
    }

private:
    double cx_ = 0, cy_ = 0, sx_ = 0, sy_ = 0, tx_ = 0, ty_ = 0, s_len_ = 0, t_len_ = 0;
};

// Whether two arc pieces of different circles that cross near the one end e they share meet
// only there, as the edge meeting answer reads them: each sweep clearly under a half turn, each
// piece's other end no near end of the other piece (clearly outside its sweep, or more than 1.3
// beyond its radius or 2.3 inside it), so that e, at no distance from either, is the answer's
// only near end; and for the circles at the arcs' own radii two crossings of which one lies
// clearly outside a sweep and the other as well or within 0.9 of e, and where an arc's ends lie
// at different rounded radii, for the circles at those less one (the radii the answer tries
// next) the same with the other within 9.5 of e along each axis. The answer then keeps no
// circle point but one near e, for which it gives e (a kept point within 10 of its near end at
// no distance, along each axis, is that end), or gives e for want of one; the courses, the
// circles' crossings at the arcs' own radii, leave none but one within a unit of e, which is
// left out: only e is left, which splits neither piece. So too where the circles at their own
// radii touch from outside or lie a little apart (their centres' squared distance from the
// square of the radii's sum to that plus the sum, exact integers) and no arc's ends lie at
// different rounded radii: the answer's circles then meet at one point at most (at the radii's
// proportion along the line of the centres), which is to be clearly outside a sweep or within
// 0.9 of e, and the centres are near enough (half a unit beyond the sum at most) for it to take
// e, its near end, where no circle point is on both arcs.
// Most pairs of arcs sharing an end are round ends over one another, bent onto their rounded
// crossing, with the piece of one inside the other's circle (the case arc_leaves_arc_at_end,
// reading the sweeps as wedges, leaves to the answer). Given e (one_shared_end_of_arcs), and the
// pieces' arc_turn values where the caller has them (x_turn, y_turn), for NARROW_SWEEP::take.
// Out of line: inlined in the search's pair function, its lengths were taken by calls of the
// library's square root.
[[gnu::noinline]] bool arcs_cross_only_at_shared_end(const CURVE& x, const CURVE& y, lPOINT e,
                                                     int x_turn, int y_turn) {
    const lPOINT fx = x.a == e ? x.b : x.a, fy = y.a == e ? y.b : y.a;
    NARROW_SWEEP xs, ys;
    if (!xs.take(x, x_turn) || !ys.take(y, y_turn))
        return false;
    // An end of one piece against the other arc: no near end of the answer.
    auto far_end = [](lPOINT p, const CURVE& arc, const NARROW_SWEEP& sweep) {
        if (sweep.clearly_outside(p.x, p.y))
            return true;
        const double d = filter_length(double(p.x) - arc.c.x, double(p.y) - arc.c.y);
        return d > double(arc.r) + 1.3 || d < double(arc.r) - 2.3;
    };
    if (!far_end(fx, y, ys) || !far_end(fy, x, xs))
        return false;
    const int64_t dx = int64_t(y.c.x) - x.c.x, dy = int64_t(y.c.y) - x.c.y;
    using real = long double;
    // The squared distance exact in 64 bits where it fits there (the overflow flags tell), and
    // converted from there by an instruction (the same value: a long double holds any 64-bit
    // integer), else from 128 bits by a library call.
    int64_t dxx, dyy, d2_small = 0;
    const bool d2_fits = !__builtin_mul_overflow(dx, dx, &dxx) &&
                         !__builtin_mul_overflow(dy, dy, &dyy) &&
                         !__builtin_add_overflow(dxx, dyy, &d2_small);
    const real d2 = d2_fits ? real(d2_small) : real(__int128(dx) * dx + __int128(dy) * dy);
    const real d = std::sqrt(d2);
    // A point clearly outside a sweep.
    auto clearly_off = [&](double px, double py) {
        return xs.clearly_outside(px, py) || ys.clearly_outside(px, py);
    };
    // The circles about the two centres at radii r1 and r2, as the answer meets them.
    auto crossings_clear = [&](real r1, real r2, double reach) {
        if (!(d > std::fabs(r1 - r2) + 0.5L && d < r1 + r2 - 0.5L))
            return false;
        const real t = (d2 + r1 * r1 - r2 * r2) / (2 * d2);
        const real h2 = r1 * r1 / d2 - t * t;
        if (!(h2 > 0))
            return false;
        const real k = std::sqrt(h2);
        const real fxr = x.c.x + dx * t, fyr = x.c.y + dy * t;
        const double p[2][2] = {{double(fxr - k * dy), double(fyr + k * dx)},
                                {double(fxr + k * dy), double(fyr - k * dx)}};
        auto out = [&](int i) { return clearly_off(p[i][0], p[i][1]); };
        // Within 0.9 of e at the arcs' own radii, or within `reach` along each axis.
        auto near = [&](int i) {
            return reach == 0
                       ? filter_length(p[i][0] - e.x, p[i][1] - e.y) <= 0.9
                       : std::max(std::fabs(p[i][0] - e.x), std::fabs(p[i][1] - e.y)) <= reach;
        };
        // One clearly outside, and the other as well or near e (each asked only where it tells).
        const bool out0 = out(0), out1 = out(1);
        return out0 ? out1 || near(1) : out1 && near(0);
    };
    // The ends' rounded radii, as the answer works them out (from the sweeps' lengths).
    auto uneven = [](const NARROW_SWEEP& sweep) {
        const auto [ra, rb] = sweep.rounded_end_radii();
        return ra != rb;
    };
    const bool x_uneven = uneven(xs), y_uneven = uneven(ys);
#ifndef NDEBUG
    // Debug builds check that the pieces' meetings passed over are e alone.
    auto only_e = [&] {
        std::vector<lPOINT> points;
        rounded_meetings(x, curve_edge(x), y, curve_edge(y), points);
        for (const lPOINT p : points)
            if (p != e)
                std::abort();
        return true;
    };
#else
    auto only_e = [] { return true; };
#endif
    int64_t sum2;
    const int64_t sum = int64_t(x.r) + y.r;
    if (!(x_uneven || y_uneven) && d2_fits && !__builtin_mul_overflow(sum, sum, &sum2) &&
        d2_small >= sum2 && d2_small - sum2 <= sum) {
        // Touching from outside or a little apart: the answer's one point at most.
        const real f = real(x.r) / real(sum);
        const double px = double(x.c.x + real(dx) * f), py = double(x.c.y + real(dy) * f);
        return (clearly_off(px, py) || filter_length(px - e.x, py - e.y) <= 0.9) && only_e();
    }
    if (!crossings_clear(x.r, y.r, 0))
        return false;
    return !(x_uneven || y_uneven) ||
           (crossings_clear(real(x.r) - (x_uneven ? 1 : 0), real(y.r) - (y_uneven ? 1 : 0), 9.5) &&
            only_e());
}

// Whether two arc pieces of different circles meet at most at the one end they share, where
// one leaves the other there (arc_leaves_arc_at) or they cross only there
// (arcs_cross_only_at_shared_end), or not at all, sharing no end, where they lie clear of each
// other (arcs_clear_of_each_other, which passes no pair sharing an end): the shared end found
// once for the two tests that take it. The pieces' arc_turn values are kept in *x_turn and
// *y_turn as those tests keep them. one_shared_end_of_arcs is written out (the search asks it of
// most pairs of arcs of different centres, and the call, its answer returned through memory, cost
// as much as its tests): the pairs it refuses for want of length or radius, or for one centre,
// arcs_clear_of_each_other refuses too, and it passes no pair sharing both ends.
bool arcs_meet_only_at_shared_end_or_apart(const CURVE& x, const CURVE& y, int8_t* x_turn,
                                           int8_t* y_turn) {
    if (!x.arc || !y.arc || x.c == y.c || x.r <= 0 || y.r <= 0 || x.a == x.b || y.a == y.b)
        return false;
    const bool at_xa = x.a == y.a || x.a == y.b, at_xb = x.b == y.a || x.b == y.b;
    if (at_xa == at_xb)
        return !at_xa && arcs_clear_of_each_other(x, y, x_turn, y_turn);
    const lPOINT shared = at_xa ? x.a : x.b;
    return arc_leaves_arc_at(x, y, shared, x_turn, y_turn) ||
           arcs_cross_only_at_shared_end(x, y, shared, *x_turn, *y_turn);
}

// Whether a segment piece and an arc piece that share one end e meet only there, the segment
// heading across the circles the edge meeting answer reads the arc on (its radius and, where its
// ends lie at different rounded radii, those radii), or along them (a trace's side leaving its
// round end): the sweep clearly under a half turn, the segment's other end no near end of the
// arc (clearly outside its sweep, or more than 0.8 beyond its radius or 1.8 inside it), the arc's
// other end more than 0.8 from the segment, and every point the answer may compute clearly off
// one of the curves (outside the sweep, or a thousandth of a unit beyond an end of the segment
// along it) but for one within 0.9 of e: of the two meetings of the line with a circle, one
// clearly off and the other as well or that one, and no nearer e than the off one (per axis);
// the foot of the perpendicular from the centre, where the line passes within half a unit of
// the arc's radius, clearly off or within 0.9 of e. The answer then has e as its only near end,
// keeps no computed point but that one, if any, and gives e for it or for want of one (or takes
// e at once where the segment's far end lies on the centre's side of the arc's chord); the
// courses' meeting within a unit of e is left out: only e is left, which splits neither piece.
bool segment_crosses_circle_only_at_shared_end(const SEGMENT_ARC_END& ends) {
    const CURVE& arc = *ends.arc;
    const CURVE& seg = *ends.seg;
    const lPOINT e = ends.e, f = ends.f;
    NARROW_SWEEP sweep;
    if (!sweep.take(arc, ends.turn))
        return false;
    if (!sweep.clearly_outside(f.x, f.y)) {
        const double d = filter_length(double(f.x) - arc.c.x, double(f.y) - arc.c.y);
        if (!(d > double(arc.r) + 0.8 || d < double(arc.r) - 1.8))
            return false;
    }
    if (!(SEGMENT_BOX(seg.a, seg.b).a_unit_off(ends.arc_far) ||
          segment_distance(ends.arc_far, seg.a, seg.b) > 0.8))
        return false;
    // The line relative to the centre: from seg.a along (ux, uy). Under 2^30 the answer tells
    // exactly whether the line meets a circle, as the squares below do.
    using real = long double;
    constexpr int64_t limit = int64_t(1) << 30;
    const int64_t x1 = int64_t(seg.a.x) - arc.c.x, y1 = int64_t(seg.a.y) - arc.c.y;
    const int64_t ux = int64_t(seg.b.x) - seg.a.x, uy = int64_t(seg.b.y) - seg.a.y;
    // (Any of them out of range, the sizes' bits together reach the limit's, a power of two.)
    if ((std::abs(x1) | std::abs(y1) | std::abs(ux) | std::abs(uy) | std::abs(int64_t(arc.r))) >=
        limit)
        return false;
    const __int128 cross = __int128(ux) * y1 - __int128(uy) * x1;
    const __int128 len2_exact = __int128(ux) * ux + __int128(uy) * uy;
    const real len2 = real(len2_exact), len = std::sqrt(len2);
    // The centre's distance from the line and the foot's parameter.
    const real across = std::fabs(real(cross)) / len;
    const real foot = -real(__int128(ux) * x1 + __int128(uy) * y1) / len2;
    const real margin = 1e-3L / len;
    // The point at parameter t: whether it is clearly off, its distance from e and per axis.
    struct AT {
        bool off;
        double from_e, axis;
    };
    auto at = [&](real t) {
        const double px = double(seg.a.x + t * ux), py = double(seg.a.y + t * uy);
        const double dx = std::fabs(px - e.x), dy = std::fabs(py - e.y);
        return AT{t < -margin || t > 1 + margin || sweep.clearly_outside(px, py),
                  filter_length(dx, dy), std::max(dx, dy)};
    };
    auto near = [](const AT& p, const AT& other) {
        return p.from_e <= 0.9 && other.axis > p.axis + 1e-3;
    };
    // The points of the line on the circle of radius r: none, the foot where it touches, two.
    auto clear = [&](int64_t r) {
        const __int128 reach = __int128(r) * r * len2_exact, squared = cross * cross;
        if (squared > reach)
            return true;
        if (squared == reach) {
            const AT p = at(foot);
            return p.off || p.from_e <= 0.9;
        }
        const real half = std::sqrt(real(r) * real(r) - across * across) / len;
        const AT p = at(foot + half), q = at(foot - half);
        return (p.off && (q.off || near(q, p))) || (q.off && near(p, q));
    };
    if (!clear(arc.r))
        return false;
    if (std::fabs(across - arc.r) <= 0.5L) {
        const AT p = at(foot);
        if (!p.off && !(p.from_e <= 0.9))
            return false;
    }
    // (Both radii are tried, whichever end each is: from the sweep's lengths.)
    const auto [ra, rb] = sweep.rounded_end_radii();
    return ra == rb ||
           (ra < double(limit) && rb < double(limit) && clear(int64_t(ra)) && clear(int64_t(rb)));
}

// Whether the end p of piece `other`, met by piece c that neither passes its pixel nor comes
// within one rounding of it along its edge's own course, splits c all the same: where the two
// cross within a unit of p. The edge meeting merges such a crossing into the end, and c left
// whole would cross `other` between their ends (the walk finds no way on at the crossing). A
// meeting of the courses at an end the two share (off it by the ends' rounding) is no crossing.
bool crosses_beside_end(const CURVE& c, const CURVE& other, lPOINT p) {
    const lPOINT shared = p == other.a ? other.b : other.a;
    const bool share = shared == c.a || shared == c.b;
    const dEND_PTS courses = edge_courses_meet(curve_edge(c), curve_edge(other));
    for (const dPOINT& q : {courses.p1, courses.p2}) {
        if (!std::isfinite(q.x) || !std::isfinite(q.y))
            continue;
        const double d = std::hypot(q.x - p.x, q.y - p.y);
        if (d > 0 && d <= 1.0 && !(share && std::hypot(q.x - shared.x, q.y - shared.y) <= 1.0))
            return true;
    }
    return false;
}

// Whether the straight pieces c and d cross properly (each one's ends strictly on the two sides
// of the other's line, by exact side tests), and then x, the crossing of their lines.
bool crosses_properly(const CURVE& c, const CURVE& d, dPOINT& x) {
    const int ca = point_side_of_line(c.a, d.a, d.b), cb = point_side_of_line(c.b, d.a, d.b);
    const int da = point_side_of_line(d.a, c.a, c.b), db = point_side_of_line(d.b, c.a, c.b);
    if (ca == 0 || cb == 0 || ca == cb || da == 0 || db == 0 || da == db)
        return false;
    const double rx = double(c.b.x) - c.a.x, ry = double(c.b.y) - c.a.y;
    const double sx = double(d.b.x) - d.a.x, sy = double(d.b.y) - d.a.y;
    const double u =
        ((double(d.a.x) - c.a.x) * sy - (double(d.a.y) - c.a.y) * sx) / (rx * sy - ry * sx);
    x = dPOINT{c.a.x + u * rx, c.a.y + u * ry};
    return true;
}

// Where a straight piece crosses a straight piece that ends beside it, at a point that rounds
// to that end, and the first piece's edge already runs through that end elsewhere (so that it
// cannot be split there), the whole point next to the end that lies within a rounding of the
// crossing and of both pieces, an end of neither and on neither edge yet, for both to be split
// at; else the end itself. Left crossing, the two pieces wound the regions beside them wrongly
// (the middle of the one lay on the other, a rounded diagonal through the corner of the end's
// pixel) and the walk stopped where their windings disagreed. held(q, true) tells whether the
// first piece's edge runs through q, held(q, false) the other's.
template <class HELD>
lPOINT crossing_beside_held_end(const CURVE& c, const CURVE& d, lPOINT p, HELD held) {
    if (c.arc || d.arc || !held(p, true))
        return p;
    dPOINT x;
    if (!crosses_properly(c, d, x))
        return p;
    return nearest_other_point(p, x, [&](lPOINT q) {
        return q == c.a || q == c.b || q == d.a || q == d.b || held(q, true) || held(q, false) ||
               curve_distance(c, dPOINT(q.x, q.y)) > k_one_rounding ||
               curve_distance(d, dPOINT(q.x, q.y)) > k_one_rounding;
    });
}

// Whether split at p, the straight edge's piece c would be split: p's place along the edge (its
// projection, ties by point, as the edge's splits are ordered) lies between its ends' places. An
// edge bent within a rounding through the four corners of a unit square, in the order of their
// projections, runs from one corner to the next across the square: a corner it does not run
// through yet, beside such a piece, goes between two other corners, and that piece stays whole.
bool splits_straight_piece(const CURVE& edge, const CURVE& c, lPOINT p) {
    const double dx = double(edge.b.x) - edge.a.x, dy = double(edge.b.y) - edge.a.y;
    const double length2 = dx * dx + dy * dy;
    auto place = [&](lPOINT q) {
        return std::pair<double, lPOINT>(
            ((double(q.x) - edge.a.x) * dx + (double(q.y) - edge.a.y) * dy) / length2, q);
    };
    const auto a = place(c.a), b = place(c.b), at = place(p);
    return a < b ? a < at && at < b : b < at && at < a;
}

// splits_straight_piece for a flat arc piece's chord c of the arc edge (its ends' angles a_angle
// and b_angle, as kept with it): p's place along the arc (its angle's, ties by point, as the
// arc's splits are ordered) lies between its ends' places. An arc bent within a rounding through
// the four corners of a unit square runs through them in the order of their angles, and a corner
// it does not run through yet can go between two others, beside the chord it crosses.
bool splits_arc_chord(const CURVE& edge, double a_angle, double b_angle, const CURVE& c, lPOINT p) {
    const CURVE_PLACES places = CURVE_PLACES::with_end_angles(edge, a_angle, b_angle);
    auto place = [&](lPOINT q) {
        return std::pair<double, lPOINT>(places.of_angle(kept_angle_of(q, edge.c)), q);
    };
    const auto a = place(c.a), b = place(c.b), at = place(p);
    return a < b ? a < at && at < b : b < at && at < a;
}

// Where the first piece stays whole at p (its edge runs through p elsewhere, and
// crossing_beside_held_end finds no point beside it; or p, split off, goes elsewhere along the
// edge), the two pieces would still cross. The other can be split at an end of the first that
// lies within a rounding of the other's edge's own course and that the other's edge does not run
// through yet: the two then meet at that end and no longer cross (two pieces bent onto the
// opposite corners of a unit square, crossing on the corner of p's pixel, the first edge running
// through all four corners). The end nearest the crossing; else p. stays() tells whether the first
// piece stays whole at p, asked only of two straight pieces that cross properly.
template <class HELD, class STAYS>
lPOINT held_crossing_end(const CURVE& c, const CURVE& d, const CURVE& d_edge, lPOINT p, HELD held,
                         STAYS stays) {
    if (c.arc || d.arc)
        return p;
    dPOINT x;
    if (!crosses_properly(c, d, x) || !stays())
        return p;
    lPOINT best = p;
    double best_d = std::numeric_limits<double>::infinity();
    for (const lPOINT q : {c.a, c.b}) {
        if (held(q, false) || curve_distance(d_edge, q) > k_one_rounding)
            continue;
        const double dq = std::hypot(q.x - x.x, q.y - x.y);
        if (dq < best_d) {
            best = q;
            best_d = dq;
        }
    }
    return best;
}

} // namespace

// Per edge the box of its pieces' boxes, and these boxes in a grid of about one cell an edge,
// each edge listed in the cells its box covered when the grid was made (an edge covering more
// than 256 is listed aside, and looked at by every question: a later round asks one for each
// fresh piece, hundreds in a large run, and with the edges of more than 64 cells aside, long
// slanted ones, those looks were most of the questions' cost). An edge's box can grow from round
// to round (a new split a hair beyond its ends): one that outgrows its cells is listed aside
// too. Made from the pieces of a round (edge i's from start[i] up to end[i]) and kept: a
// later round changes a few edges.
class SET_OPERATION::PIECE_GRID {
public:
    // A box (x0, x1, y0, y1); empty as made.
    struct PIECE_BOX {
        double x0 = std::numeric_limits<double>::infinity(), x1 = -x0, y0 = x0, y1 = -x0;
    };
    PIECE_GRID(const SPAN_LIST& spans, const std::vector<int32_t>& start,
               const std::vector<int32_t>& end)
        : boxes_(end.size()), stamp_(end.size(), 0), aside_(end.size(), 0) {
        for (size_t i = 0; i < end.size(); ++i)
            for (int32_t k = start[i]; k < end[i]; ++k) {
                const SPAN& t = spans[size_t(k)];
                hold(i, t.xmin, t.xmax, t.ymin, t.ymax);
            }
        make();
    }

    // Edge i's box, made again from nothing (the start of its pieces) or grown by one piece's.
    void clear(size_t i) { boxes_[i] = PIECE_BOX{}; }
    void hold(size_t i, double x0, double x1, double y0, double y1) {
        PIECE_BOX& b = boxes_[i];
        b.x0 = std::min(b.x0, x0);
        b.x1 = std::max(b.x1, x1);
        b.y0 = std::min(b.y0, y0);
        b.y1 = std::max(b.y1, y1);
    }
    // After edge i's box was made again: lists it aside where it left its cells.
    void settle(size_t i) {
        if (aside_[i])
            return;
        const PIECE_BOX& b = boxes_[i];
        const std::array<int32_t, 4>& c = cells_[i];
        if (b.x0 <= b.x1 &&
            (column(b.x0) < c[0] || column(b.x1) > c[1] || row(b.y0) < c[2] || row(b.y1) > c[3] ||
             b.x0 < x0_ || b.x1 > x1_ || b.y0 < y0_ || b.y1 > y1_)) {
            aside_[i] = 1;
            wide_.push_back(int32_t(i));
        }
    }

    // fn(edge) once for every edge whose box meets [x0, x1] x [y0, y1] (closed).
    template <class FN> void meeting(double x0, double x1, double y0, double y1, FN&& fn) {
        ++round_;
        auto look = [&](int32_t i) {
            const PIECE_BOX& b = boxes_[size_t(i)];
            if (stamp_[size_t(i)] == round_ || b.x1 < x0 || b.x0 > x1 || b.y1 < y0 || b.y0 > y1)
                return;
            stamp_[size_t(i)] = round_;
            fn(i);
        };
        for (const int32_t i : wide_)
            look(i);
        if (x1 < x0_ || x0 > x1_ || y1 < y0_ || y0 > y1_)
            return;
        for (int32_t r = row(y0), rb = row(y1); r <= rb; ++r)
            for (int32_t c = column(x0), cb = column(x1); c <= cb; ++c) {
                const size_t k = size_t(r) * size_t(side_) + size_t(c);
                for (int32_t n = start_[k]; n < start_[k + 1]; ++n)
                    look(listed_[size_t(n)]);
            }
    }

private:
    std::vector<PIECE_BOX> boxes_;
    std::vector<uint32_t> stamp_;
    std::vector<uint8_t> aside_;
    std::vector<std::array<int32_t, 4>> cells_; // columns and rows listed, per edge
    double x0_ = 0, x1_ = 0, y0_ = 0, y1_ = 0;
    double cw_ = 1, ch_ = 1;
    int32_t side_ = 1;
    std::vector<int32_t> start_, wide_;
    // (Written whole as the grid is made: not set first.)
    std::vector<int32_t, UNSET_LIST_VALUES<int32_t>> listed_;
    uint32_t round_ = 0;

    // The cell of a coordinate: its quotient's floor, within the cells. (A quotient above 0 is
    // cut to its whole part by the conversion, which is its floor; one at or below 0 is cell 0.)
    int32_t column(double x) const { return cell_of((x - x0_) / cw_); }
    int32_t row(double y) const { return cell_of((y - y0_) / ch_); }
    int32_t cell_of(double q) const { return q > 0 ? int32_t(std::min(q, double(side_ - 1))) : 0; }

    void make() {
        size_t n = 0;
        x0_ = y0_ = std::numeric_limits<double>::infinity();
        x1_ = y1_ = -x0_;
        for (const PIECE_BOX& b : boxes_)
            if (b.x0 <= b.x1) {
                x0_ = std::min(x0_, b.x0);
                x1_ = std::max(x1_, b.x1);
                y0_ = std::min(y0_, b.y0);
                y1_ = std::max(y1_, b.y1);
                ++n;
            }
        if (n == 0)
            x0_ = x1_ = y0_ = y1_ = 0;
        side_ = int32_t(std::clamp(std::sqrt(double(n)), 1.0, 2048.0));
        cw_ = std::max((x1_ - x0_) / side_, 1e-9);
        ch_ = std::max((y1_ - y0_) / side_, 1e-9);
        start_.assign(size_t(side_) * size_t(side_) + 1, 0);
        cells_.assign(boxes_.size(), {1, 0, 1, 0});
        for (size_t i = 0; i < boxes_.size(); ++i) {
            const PIECE_BOX& b = boxes_[i];
            if (!(b.x0 <= b.x1))
                continue;
            const std::array<int32_t, 4> c = {column(b.x0), column(b.x1), row(b.y0), row(b.y1)};
            if (int64_t(c[1] - c[0] + 1) * int64_t(c[3] - c[2] + 1) > 256) {
                aside_[i] = 1;
                wide_.push_back(int32_t(i));
                continue;
            }
            cells_[i] = c;
            for (int32_t r = c[2]; r <= c[3]; ++r)
                for (int32_t k = c[0]; k <= c[1]; ++k)
                    ++start_[size_t(r) * size_t(side_) + size_t(k) + 1];
        }
        for (size_t k = 1; k < start_.size(); ++k)
            start_[k] += start_[k - 1];
        listed_.resize(size_t(start_.back()));
        std::vector<int32_t> fill(start_.begin(), start_.end() - 1);
        for (size_t i = 0; i < boxes_.size(); ++i) {
            if (aside_[i] || !(boxes_[i].x0 <= boxes_[i].x1))
                continue;
            const std::array<int32_t, 4>& c = cells_[i];
            for (int32_t r = c[2]; r <= c[3]; ++r)
                for (int32_t k = c[0]; k <= c[1]; ++k)
                    listed_[size_t(fill[size_t(r) * size_t(side_) + size_t(k)]++)] = int32_t(i);
        }
    }
};

namespace {

#ifndef NDEBUG
// How many of the edges have a number of splits other than the one given for each (the debug
// checks of the lists of edges with new splits).
template <class EDGES> size_t edges_with_other_counts(const EDGES& edges, const size_t* counts) {
    size_t n = 0;
    for (size_t i = 0; i < edges.size(); ++i)
        n += edges[i].splits.size() != counts[i];
    return n;
}
#endif

// A round's piece counted among the fresh bent pieces, the bent ones seen before or the fresh
// straight ones (a straight piece seen before is none of them).
[[gnu::always_inline]] inline void count_piece(bool off, bool fresh, size_t& fresh_bent,
                                               size_t& old_bent, size_t& fresh_straight) {
    if (off && fresh)
        ++fresh_bent;
    else if (off)
        ++old_bent;
    else if (fresh)
        ++fresh_straight;
}

} // namespace

// A later round's pieces of the edges with new splits, made after all others (which stay where
// they are, those of these edges' last pieces no edge's now): the counts and lists of
// split_at_piece_crossings.
__attribute__((noinline)) SET_OPERATION::FRESH_PIECES SET_OPERATION::make_fresh_pieces_last() {
    size_t fresh_bent = 0, old_bent = piece_bent_, fresh_straight = 0;
    std::vector<int32_t> fresh_bent_at, fresh_straight_at;
    SPAN_LIST& spans = spans_;
    const uint8_t now = uint8_t(piece_rounds_);
    PIECE_GRID* const grid = piece_grid_.get();
    if (spans.size() == piece_live_) // in their edges' order: each edge's up to the next's
        crossed_end_.assign(crossed_start_.begin() + 1, crossed_start_.end());
    // The edges with new splits, in their order (as a pass over all edges took them).
    std::sort(crossed_grown_.begin(), crossed_grown_.end());
    const EDGE* const edge_at = edges_.data();
#ifndef NDEBUG
    if (std::adjacent_find(crossed_grown_.begin(), crossed_grown_.end()) != crossed_grown_.end() ||
        edges_with_other_counts(edges_, crossed_splits_.data()) != crossed_grown_.size())
        std::abort();
#endif
    for (const int32_t grown : crossed_grown_) {
        const size_t i = size_t(grown);
        const EDGE& e = edge_at[i];
        crossed_splits_[i] = e.splits.size();
        const int32_t from = crossed_start_[i], to = crossed_end_[i];
        for (int32_t k = from; k < to; ++k)
            old_bent -= spans[size_t(k)].bent;
        if (grid)
            grid->clear(i);
        if (!e.splits.empty() && e.ordered != e.splits.size())
            order_splits(e);
        // A piece is fresh unless it is one of the edge's pieces of the last round (whose records
        // stay, before the new ones).
        int32_t seen = from;
        const int32_t at = int32_t(spans.size());
        for_each_search_piece(
            e, [&](lPOINT a, lPOINT b, bool ends_on) __attribute__((always_inline)) {
                CURVE c;
                write_piece(c, e.curve, a, b);
                const bool off = off_course(c, e.curve, ends_on);
                bool fresh = true;
                for (int32_t k = seen; k < to; ++k) {
                    const CURVE& was = spans[size_t(k)].curve;
                    if (was.a == c.a && was.b == c.b) {
                        fresh = false;
                        seen = k + 1;
                        break;
                    }
                }
                count_piece(off, fresh, fresh_bent, old_bent, fresh_straight);
                if (fresh)
                    (off ? fresh_bent_at : fresh_straight_at).push_back(int32_t(spans.size()));
                spans.push_back(SPAN{
                    c, int32_t(i), off, fresh ? now : uint8_t(0), int8_t(k_turn_unknown),
                    double(std::min(c.a.x, c.b.x)) - 1.0, double(std::max(c.a.x, c.b.x)) + 1.0,
                    double(std::min(c.a.y, c.b.y)) - 1.0, double(std::max(c.a.y, c.b.y)) + 1.0});
                if (grid) {
                    const SPAN& t = spans.back();
                    grid->hold(i, t.xmin, t.xmax, t.ymin, t.ymax);
                }
            });
        crossed_start_[i] = at;
        crossed_end_[i] = int32_t(spans.size());
        piece_live_ = piece_live_ + size_t(int32_t(spans.size()) - at) - size_t(to - from);
        if (grid)
            grid->settle(i);
    }
    crossed_grown_.clear();
    piece_bent_ = fresh_bent + old_bent;
    return FRESH_PIECES{fresh_bent, old_bent, fresh_straight, std::move(fresh_bent_at),
                        std::move(fresh_straight_at)};
}

// The pieces put in their edges' order again (after make_fresh_pieces_last), for a sweep through
// all of them; the fresh bent and straight ones listed again.
__attribute__((noinline)) std::pair<std::vector<int32_t>, std::vector<int32_t>>
SET_OPERATION::put_pieces_in_edge_order() {
    std::pair<std::vector<int32_t>, std::vector<int32_t>> out;
    std::vector<int32_t>& fresh_bent_at = out.first;
    std::vector<int32_t>& fresh_straight_at = out.second;
    SPAN_LIST& spans = spans_;
    const uint8_t now = uint8_t(piece_rounds_);
    SPAN_LIST packed(spans.get_allocator());
    packed.reserve(piece_live_ + piece_live_ / 32);
    const size_t n_edges = edges_.size();
    for (size_t i = 0; i < n_edges; ++i) {
        const int32_t from = crossed_start_[i], to = crossed_end_[i];
        crossed_start_[i] = int32_t(packed.size());
        for (int32_t k = from; k < to; ++k) {
            const SPAN& t = spans[size_t(k)];
            if (t.made == now)
                (t.bent ? fresh_bent_at : fresh_straight_at).push_back(int32_t(packed.size()));
            packed.push_back(t);
        }
        crossed_end_[i] = int32_t(packed.size());
    }
    crossed_start_[n_edges] = int32_t(packed.size());
    spans.swap(packed);
    release(packed);
    return out;
}

// A round's pieces made again where their edges have new splits, the others' taken over, in
// the edges' order (split_at_piece_crossings; out of line, as make_fresh_pieces_last is).
__attribute__((noinline)) SET_OPERATION::FRESH_PIECES
SET_OPERATION::make_pieces_in_order(bool seen_before) {
    SPAN_LIST& spans = spans_;
    size_t fresh_bent = 0, old_bent = 0, fresh_straight = 0;
    std::vector<int32_t> fresh_bent_at, fresh_straight_at;
    // The last round's pieces: an edge with no new splits has them still. On the first round
    // there are none, and the array is let go first, so that the room for this round's pieces is
    // the block the last run's took where it holds them.
    SPAN_LIST last(std::move(spans));
    spans.clear();
    if (!seen_before)
        release(last);
    size_t pieces = edges_.size();
    for (const EDGE& e : edges_)
        pieces += e.splits.size();
    // (With room for the later rounds' pieces made again after the others.)
    spans.reserve(pieces + pieces / 32);
    // An edge has at most one piece more than its splits (this round's or the last's, which
    // are as many where it has none new): written in that room in place, and the array cut to
    // them at the end.
    spans.resize(pieces);
    SPAN* const first = spans.data();
    SPAN* written = first;
    crossed_splits_.resize(edges_.size(), k_unsettled);
    // Every edge's count is seen below.
    crossed_grown_.clear();
    // A piece is fresh where its edge has new splits and it is not one of the pieces the last
    // round took from that edge (a piece it cut in two is two fresh ones; the rest of the edge's
    // pieces are as they were, and so are their meetings). Each edge's pieces lie in order along
    // it, from its start in crossed_start_, and are kept from round to round for that.
    std::vector<int32_t>& round_start = round_start_;
    round_start.resize(edges_.size() + 1);
    // The fresh pieces, bent and straight. (The grid of the later rounds' pairs is made in the
    // third round, whose pieces make_fresh_pieces_last makes: the first two have none.)
    if (!seen_before) {
        piece_grid_.reset();
        piece_rounds_ = 0;
    }
#ifndef NDEBUG
    if (piece_grid_ || piece_rounds_ >= 2)
        std::abort();
#endif
    ++piece_rounds_;
    const uint8_t now = uint8_t(piece_rounds_);
    // The pieces taken over are the last round's less those of the edges with new splits: their
    // bent ones counted so, from the last round's count.
    if (seen_before)
        old_bent = piece_bent_;
    // The pieces of edges without new splits are the last round's, from `kept_from` up to
    // `kept_to` there: taken over in one block for each run of such edges, none of them fresh
    // (made in an earlier round).
    int32_t kept_from = 0, kept_to = 0;
    auto take_kept = [&] {
        if (kept_to == kept_from)
            return;
        written = std::copy(last.begin() + kept_from, last.begin() + kept_to, written);
        kept_from = kept_to;
    };
    const size_t n_edges = edges_.size();
    const EDGE* const edge_at = edges_.data();
    const size_t* const splits_seen = crossed_splits_.data();
    const int32_t* const last_start = crossed_start_.data();
    int32_t* const start_at = round_start.data();
    for (size_t i = 0; i < n_edges; ++i) {
        if (seen_before) {
            // A run of edges without new splits whose pieces follow the block taken so far (the
            // edges after the first of a run): each only its start written and the block
            // lengthened, in a loop of its own through pointers taken once (the loop below read
            // the vectors' bounds again for every edge, and most edges are such in a later
            // round). Their counts of splits are as seen, and the pieces' list is not changed.
            const int32_t base = int32_t(written - first) - kept_from;
            while (i < n_edges && splits_seen[i] == edge_at[i].splits.size() &&
                   last_start[i] == kept_to) {
                start_at[i] = base + kept_to;
                kept_to = last_start[i + 1];
                ++i;
            }
            if (i == n_edges)
                break;
        }
        const EDGE& e = edges_[i];
        const bool edge_fresh = crossed_splits_[i] != e.splits.size();
        crossed_splits_[i] = e.splits.size();
        round_start[i] = int32_t(written - first) + (kept_to - kept_from);
        if (!edge_fresh && seen_before) {
            if (kept_to != crossed_start_[i]) {
                take_kept();
                kept_from = crossed_start_[i];
            }
            kept_to = crossed_start_[i + 1];
            continue;
        }
        take_kept();
        if (seen_before)
            for (int32_t k = crossed_start_[i]; k < crossed_start_[i + 1]; ++k)
                old_bent -= last[size_t(k)].bent;
        if (!e.splits.empty() && e.ordered != e.splits.size())
            order_splits(e);
        // Each record written in place, member by member; on the first round every piece is
        // fresh, and on the second one that is not among the edge's last pieces.
        auto make = [&](auto seen) __attribute__((always_inline)) {
            const SPAN* before = seen ? last.data() + crossed_start_[i] : nullptr;
            const SPAN* const before_end = seen ? last.data() + crossed_start_[i + 1] : nullptr;
            for_each_search_piece(
                e, [&](lPOINT a, lPOINT b, bool ends_on) __attribute__((always_inline)) {
                    SPAN& t = *written;
                    write_piece(t.curve, e.curve, a, b);
                    const bool off = off_course(t.curve, e.curve, ends_on);
                    bool fresh = true;
                    if (seen) {
                        for (const SPAN* u = before; u != before_end; ++u)
                            if (u->curve.a == a && u->curve.b == b) {
                                fresh = false;
                                before = u + 1;
                                break;
                            }
                    }
                    count_piece(off, fresh, fresh_bent, old_bent, fresh_straight);
                    // (The first round's fresh bent ones too: the sweep's roles are made
                    // from them.)
                    if (fresh && (seen || off))
                        (off ? fresh_bent_at : fresh_straight_at)
                            .push_back(int32_t(written - first));
                    t.owner = int32_t(i);
                    t.bent = off;
                    t.made = fresh ? now : uint8_t(0);
                    t.turn = int8_t(k_turn_unknown);
                    t.xmin = double(std::min(a.x, b.x)) - 1.0;
                    t.xmax = double(std::max(a.x, b.x)) + 1.0;
                    t.ymin = double(std::min(a.y, b.y)) - 1.0;
                    t.ymax = double(std::max(a.y, b.y)) + 1.0;
                    ++written;
                });
        };
        if (seen_before)
            make(std::true_type());
        else
            make(std::false_type());
    }
    take_kept();
    release(last);
    spans.erase(spans.begin() + (written - first), spans.end());
    round_start[edges_.size()] = int32_t(spans.size());
    piece_bent_ = fresh_bent + old_bent;
    // The last round's lists take this round's pieces the next time.
    crossed_start_.swap(round_start);
    piece_live_ = spans.size();
    // (The grid's rounds read each edge's pieces up to crossed_end_.)
    if (piece_rounds_ >= 3)
        crossed_end_.assign(crossed_start_.begin() + 1, crossed_start_.end());
    return FRESH_PIECES{fresh_bent, old_bent, fresh_straight, std::move(fresh_bent_at),
                        std::move(fresh_straight_at)};
}

bool SET_OPERATION::split_at_piece_crossings() {
    step_checkpoint();
    std::optional<STAGE_TIMER> timer(std::in_place, STAGE_PIECE_SPANS);
    SPAN_LIST& spans = spans_;
    const bool seen_before = crossed_start_.size() == edges_.size() + 1;
    // From the third round on, the few edges with new splits have their pieces made again after
    // all others, which stay where they are (the whole array was copied at
    // every round for a few hundred pieces made again; pieces made after the others stay so until
    // a sweep through all of them puts them back in order).
    const bool in_place = seen_before && piece_rounds_ + 1 >= 3;
    if (in_place)
        ++piece_rounds_;
    FRESH_PIECES made = in_place ? make_fresh_pieces_last() : make_pieces_in_order(seen_before);
    const size_t fresh_bent = made.bent, old_bent = made.old_bent, fresh_straight = made.straight;
    std::vector<int32_t>& fresh_bent_at = made.bent_at;
    std::vector<int32_t>& fresh_straight_at = made.straight_at;
    static_assert(k_snap_rounds < 255, "a round's number is kept in a byte");
    const uint8_t now = uint8_t(piece_rounds_);
    auto is_fresh = [now](const SPAN& t) { return t.made == now; };
    PIECE_GRID* grid = piece_grid_.get();
    // Pieces on their edges' courses meet only where the edges met, which is known already:
    // only pairs with a bent piece are intersected, and without one there is nothing to do.
    // Nor is a pair of pieces that the previous round saw as they are: what they gave then is
    // among the splits, or an edge of theirs would have changed. So the pairs are those of a
    // fresh bent piece with any other, and those of a bent piece seen before with a fresh one on
    // its course.
    if (fresh_bent == 0 && (old_bent == 0 || fresh_straight == 0))
        return false;
    timer.reset();
    timer.emplace(STAGE_PIECE_MEETINGS);
    std::vector<std::pair<int32_t, lPOINT>> found, dropped;
    std::vector<lPOINT> points;
    // Meetings that are an end of neither piece split both, once their points are settled.
    std::vector<PIECE_MEETING> movable;
    // The pairs the cheap tests below leave: their meetings worked out and kept. Out of line,
    // so that the tests, which tell most pairs, keep few values about them.
    auto intersect = [&](int32_t k, int32_t i) __attribute__((noinline)) {
        SPAN& o = spans[k];
        SPAN& s = spans[i];
        tally(TALLY_PIECE_PAIRS_INTERSECTED);
        rounded_meetings(o.curve, curve_edge(o.curve), s.curve, curve_edge(s.curve), points);
        if (o.curve.arc && o.bent)
            keep_read_meetings(o.curve, s.curve, points);
        else if (s.curve.arc && s.bent)
            keep_read_meetings(s.curve, o.curve, points);
        if (!search_readings_) {
        } else if (o.curve.arc && o.bent) {
            if (searches_readings_of(o.curve)) {
                reading_crossings(o.curve, s.curve, points);
                ray_reading_crossings(o.curve, s.curve, points);
            }
        } else if (s.curve.arc && s.bent && searches_readings_of(s.curve)) {
            reading_crossings(s.curve, o.curve, points);
            ray_reading_crossings(s.curve, o.curve, points);
        }
        // A meeting of the pieces that is an end of neither (a crossing of a bent arc piece's
        // reading, the rounded touch of a bent piece) lies on pieces already bent up to a rounding
        // off their edges' courses, and rounded again it can lie two roundings off (a small cap
        // half a unit inside a bent arc, crossing its reading: 1.02 units off the big circle).
        // Such a point goes to the whole point next to it that lies nearest both edges' own
        // courses, as the first meetings do, where that one lies within one rounding of both and
        // is an end of neither edge (moved onto an edge's end, which splits no piece of that
        // edge, the pieces' readings would still cross there and the walk would stop).
        const CURVE& o_edge = edges_[size_t(o.owner)].curve;
        const CURVE& s_edge = edges_[size_t(s.owner)].curve;
        for (lPOINT& p : points)
            if (p != o.curve.a && p != o.curve.b && p != s.curve.a && p != s.curve.b) {
                const lPOINT q = nearest_to_both(o_edge, s_edge, p);
                if (q != o_edge.a && q != o_edge.b && q != s_edge.a && q != s_edge.b &&
                    curve_distance(o_edge, q) <= k_one_rounding &&
                    curve_distance(s_edge, q) <= k_one_rounding)
                    p = q;
            }
        for (const lPOINT p : points) {
            if (p != o.curve.a && p != o.curve.b && p != s.curve.a && p != s.curve.b) {
                movable.push_back(PIECE_MEETING{p, k, i});
                continue;
            }
            for (const SPAN* t : {&s, &o}) {
                if (p == t->curve.a || p == t->curve.b)
                    continue;
                // An end of the other piece that this piece does not pass (its pixel) and that
                // lies more than one rounding from this edge's own course is not a split of it,
                // as in the snapping: an arc piece bent half a unit inside its circle, its ends'
                // radii now differing, takes a vertex 1.3 units inside the circle for a meeting,
                // and bent onto it too the boundary would lie two roundings off. Unless the two
                // cross there (crosses_beside_end).
                // Nor, but on the fallback run, one that it passes: bent onto it, the piece can
                // pass the next end of a row a rounding farther on, and so along the row (an
                // edge rising at one in two to a row of box corners).
                const SPAN& other = t == &s ? o : s;
                if ((p == other.curve.a || p == other.curve.b) &&
                    curve_distance(edges_[size_t(t->owner)].curve, p) > k_one_rounding &&
                    !crosses_beside_end(t->curve, other.curve, p)) {
                    if (!passes_pixel(t->curve, p))
                        continue;
                    if (!fallback_run_) {
                        far_ends_left_.push_back(p);
                        continue;
                    }
                }
                auto held = [&](lPOINT q, bool own) {
                    const EDGE& e = edges_[size_t((own ? t : &other)->owner)];
                    return q == e.curve.a || q == e.curve.b ||
                           std::find(e.splits.begin(), e.splits.end(), q) != e.splits.end();
                };
                const lPOINT beside = crossing_beside_held_end(t->curve, other.curve, p, held);
                if (beside != p) {
                    movable.push_back(PIECE_MEETING{beside, k, i});
                    continue;
                }
                // Whether t's piece stays whole at p (asked only of two straight pieces that
                // cross properly: the lookups and the arc's places are not taken for the rest).
                const EDGE& t_edge = edges_[size_t(t->owner)];
                auto stays = [&] {
                    return held(p, true) ||
                           !(t_edge.curve.arc ? splits_arc_chord(t_edge.curve, t_edge.a_angle,
                                                                 t_edge.b_angle, t->curve, p)
                                              : splits_straight_piece(t_edge.curve, t->curve, p));
                };
                const lPOINT end = held_crossing_end(
                    t->curve, other.curve, edges_[size_t(other.owner)].curve, p, held, stays);
                // Where the other edge runs through both ends of t's piece, and t's edge through
                // both of the other piece's (or is split at p now), the two pieces are the
                // diagonals of a unit square whose every corner both edges run through (two arcs
                // bent within a rounding through all four, each in its angles' order), and no
                // split parts them. The other edge's split at the end of its piece that lies more
                // than a rounding off its circle or line (a corner it took as another edge's end
                // within a unit of it) is taken off: that edge then runs along the square's sides.
                if (end == p) {
                    const CURVE &c = t->curve, &d = other.curve;
                    const CURVE& d_edge = edges_[size_t(other.owner)].curve;
                    dPOINT x;
                    if (!c.arc && !d.arc && held(c.a, false) && held(c.b, false) &&
                        (held(d.a, true) || d.a == p) && (held(d.b, true) || d.b == p) &&
                        crosses_properly(c, d, x) && stays()) {
                        lPOINT far = p;
                        double far_d = k_one_rounding;
                        for (const lPOINT q : {d.a, d.b}) {
                            if (q == d_edge.a || q == d_edge.b)
                                continue;
                            const double dq = curve_distance(d_edge, dPOINT(q), ARC_RADIUS::STORED);
                            if (dq > far_d) {
                                far = q;
                                far_d = dq;
                            }
                        }
                        if (far != p)
                            dropped.push_back({other.owner, far});
                    }
                }
                if (end != p) {
                    found.push_back({other.owner, end});
                    if (held(p, true))
                        continue;
                }
                found.push_back({t->owner, p});
            }
        }
    };
    auto meet = [&](SPAN * at, int32_t k, int32_t i) __attribute__((always_inline)) {
        SPAN& o = at[k];
        SPAN& s = at[i];
        // An arc piece's turn, worked out the first time a pair asks for it and kept with the
        // piece (most pieces meet no bent one, and their turns are never asked for).
        auto turn = [](SPAN& t) {
            if (t.turn == k_turn_unknown)
                t.turn = arc_turn(t.curve);
            return int(t.turn);
        };
        // Most pairs are neighbours along a ring, or pieces ending at one meeting point, or
        // pieces near each other that do not meet: a few exact products tell most such pairs
        // apart before their meetings are worked out. Each test is asked only of the kinds of
        // pair it can pass (two straight pieces, a straight and an arc piece sharing one end or
        // none, two arcs), which its own first checks would otherwise tell for every pair.
        const CURVE& x = o.curve;
        const CURVE& y = s.curve;
        if (!x.arc && !y.arc) {
            const SHARED_ENDS same(x, y);
            if (same_straight_piece(x, y, same)) {
#ifndef NDEBUG
                // Debug builds check that the meetings passed over are the pieces' ends alone.
                rounded_meetings(x, curve_edge(x), y, curve_edge(y), points);
                for (const lPOINT p : points)
                    if (p != x.a && p != x.b)
                        std::abort();
#endif
                return;
            }
            if (meet_only_at_shared_end(x, y, same) || segments_apart(x, y))
                return;
        } else if (x.arc != y.arc) {
            if (!search_readings_) {
                // Sharing no end, the two are asked segment_clear_of_arc; sharing both, or with
                // a piece of no length, neither test passes them.
                bool apart = false;
                std::optional<SEGMENT_ARC_END> ends = segment_and_arc_at_one_end(x, y, &apart);
                if (ends)
                    ends->turn = turn(x.arc ? o : s);
                if (ends ? segment_leaves_arc_at_end(*ends) ||
                               segment_crosses_arc_circles_at_end(*ends) ||
                               segment_crosses_circle_only_at_shared_end(*ends)
                         : apart && segment_clear_of_arc(x.arc ? x : y, x.arc ? y : x,
                                                         (x.arc ? o : s).turn))
                    return;
            }
        } else if (x.c == y.c) {
            // Two arcs of one centre: only one_circle_pieces_apart's kind of pair can pass on one
            // circle (the tests of arcs of different circles refuse one centre at their first
            // checks), and on two circles only arcs sharing no end whose ends lie off each
            // other's circles (concentric_arcs_apart, as the edge meetings ask it).
            if (x.r != y.r) {
                if (!search_readings_ && x.a != y.a && x.a != y.b && x.b != y.a && x.b != y.b &&
                    concentric_arcs_apart(x, y)) {
#ifndef NDEBUG
                    // Debug builds check that the pair gives no meeting.
                    rounded_meetings(x, curve_edge(x), y, curve_edge(y), points);
                    if (!points.empty())
                        std::abort();
#endif
                    return;
                }
            } else if (one_circle_pieces_continue(x, turn(o), y, turn(s))) {
#ifndef NDEBUG
                // Debug builds check that the meetings passed over are shared ends alone.
                rounded_meetings(x, curve_edge(x), y, curve_edge(y), points);
                for (const lPOINT p : points)
                    if ((p != x.a && p != x.b) || (p != y.a && p != y.b))
                        std::abort();
#endif
                return;
            }
            if (x.r == y.r && one_circle_pieces_apart(x, y))
                return;
        } else if (!search_readings_ &&
                   arcs_meet_only_at_shared_end_or_apart(x, y, &o.turn, &s.turn)) {
            // (one_circle_pieces_apart refuses arcs of different centres at its first check.)
            return;
        }
        intersect(k, i);
    };
    // The pairs are met in blocks, in the order they are offered: the sweep only lists them, and
    // one loop, with the tests written out in it, goes through each block (a call of the tests
    // for every pair, and the sweep's values saved and read again around it, cost more than the
    // list). Neither depends on the other: the sweep reads the pieces' boxes and roles, which the
    // tests leave as they are.
    constexpr size_t k_block = 512;
    // Left unset (a pair's own constructor set the whole block to nought at every round).
    struct OFFERED {
        int32_t first, second;
    };
    std::array<OFFERED, k_block> block;
    size_t in_block = 0;
    auto meet_block = [&]() __attribute__((noinline)) {
        const size_t n = in_block;
        tally(TALLY_PIECE_PAIRS, n);
        // (The pieces' array is not changed while they are met.)
        SPAN* const at = spans.data();
        for (size_t b = 0; b < n; ++b)
            meet(at, block[b].first, block[b].second);
        in_block = 0;
    };
    auto offer = [&](int32_t k, int32_t i) __attribute__((always_inline)) {
        block[in_block] = {k, i};
        if (++in_block == k_block)
            meet_block();
    };
    // In a later round the fresh pieces are a few among a layer's hundred thousand, and a sweep
    // through all of them, for a few hundred pairs, was most of the round. Their pairs are then
    // found through a grid of the edges' boxes (each holds its pieces' boxes, so that a piece
    // whose box meets a fresh one's is a piece of an edge whose box does) and met as the sweep
    // meets them: the same pairs, each once, in the same orientation and order (by the later
    // piece's place in the sweep; for a marked later piece its marked partners before the
    // others; then by the partner's place).
    // The grid costs about one sweep to make: it is made in the third round, where later rounds
    // are likely (a layer that settles in two rounds is swept as before).
    const size_t n_spans = piece_live_;
    const bool later = piece_rounds_ >= 3;
    const bool few_bent = later && fresh_bent * 16 < n_spans - fresh_bent;
    const bool few_straight = later && fresh_straight * 16 < old_bent;
    if ((few_bent || few_straight) && !grid) {
        piece_grid_ = std::make_unique<PIECE_GRID>(spans, crossed_start_, crossed_end_);
        grid = piece_grid_.get();
    }
    // A sweep through all pieces takes them in the order of their edges and places along them:
    // where edges were made again after the others, the pieces are put in that order first (the
    // sweep's ties and pairs' sides follow the indices).
    if (in_place && spans.size() != piece_live_ &&
        ((!few_bent && fresh_bent > 0) || (old_bent > 0 && fresh_straight > 0 && !few_straight))) {
        std::tie(fresh_bent_at, fresh_straight_at) = put_pieces_in_edge_order();
    }
    // The sweep's place of a piece: by the low end of its box on x, ties by its edge and its
    // place along the edge (an edge's pieces lie in order, one after another).
    auto before = [&](int32_t l, int32_t r) {
        const SPAN& a = spans[size_t(l)];
        const SPAN& b = spans[size_t(r)];
        return a.xmin < b.xmin ||
               (a.xmin == b.xmin && (a.owner < b.owner || (a.owner == b.owner && l < r)));
    };
    struct PAIR {
        int32_t earlier, later;
        int group;
    };
    std::vector<PAIR> pairs;
    // fn(j) for every piece j other than t whose box meets t's (closed).
    auto meeting_pieces = [&](int32_t t, auto&& fn) {
        const SPAN& a = spans[size_t(t)];
        grid->meeting(a.xmin, a.xmax, a.ymin, a.ymax, [&](int32_t edge) {
            for (int32_t j = crossed_start_[size_t(edge)]; j < crossed_end_[size_t(edge)]; ++j) {
                const SPAN& b = spans[size_t(j)];
                if (j != t && b.xmax >= a.xmin && b.xmin <= a.xmax && b.ymax >= a.ymin &&
                    b.ymin <= a.ymax)
                    fn(j);
            }
        });
    };
    auto meet_in_sweep_order = [&] {
        std::sort(pairs.begin(), pairs.end(), [&](const PAIR& l, const PAIR& r) {
            if (l.later != r.later)
                return before(l.later, r.later);
            if (l.group != r.group)
                return l.group < r.group;
            return before(l.earlier, r.earlier);
        });
        for (const PAIR& p : pairs)
            offer(p.earlier, p.later);
        meet_block();
        pairs.clear();
    };
    if (few_bent) {
        // Marked: the fresh bent pieces; every other piece is plain.
        for (const int32_t m : fresh_bent_at)
            meeting_pieces(m, [&](int32_t j) {
                const SPAN& b = spans[size_t(j)];
                if (b.bent && is_fresh(b)) {
                    // Two marked pieces: taken once, from the later.
                    if (before(j, m))
                        pairs.push_back(PAIR{j, m, 0});
                } else if (before(j, m)) {
                    pairs.push_back(PAIR{j, m, 1});
                } else {
                    pairs.push_back(PAIR{m, j, 0});
                }
            });
        meet_in_sweep_order();
    } else if (fresh_bent > 0 && !in_place) {
        // Marked: the fresh bent pieces, which make_pieces_in_order lists (every one, in the
        // first round too); every other piece is plain. The roles are made from the list, not
        // read from the records (a pass over all of them, some megabytes in a large run's first
        // round).
#ifndef NDEBUG
        // Debug builds check that the list holds the fresh bent pieces, each once, and no other.
        std::vector<uint8_t> listed(spans.size(), 0);
        for (const int32_t m : fresh_bent_at)
            if (listed[size_t(m)]++ != 0)
                std::abort();
        for (size_t i = 0; i < spans.size(); ++i)
            if ((listed[i] != 0) != (spans[i].bent && is_fresh(spans[i])))
                std::abort();
#endif
        // The pieces' boxes are their whole ends widened by a unit.
        for_each_meeting_pair_in_order<true>(spans, MARKED_LIST{fresh_bent_at}, offer);
        meet_block();
    } else if (fresh_bent > 0) {
        // The pieces' boxes are their whole ends widened by a unit.
        for_each_meeting_pair_in_order<true>(
            spans,
            [at = spans.data(), now](size_t i) {
                // Without a branch: plain, and marked one above it.
                static_assert(SWEEP_MARKED == SWEEP_PLAIN + 1);
                return SWEEP_ROLE(SWEEP_PLAIN + (int(at[i].bent) & int(at[i].made == now)));
            },
            offer);
        meet_block();
    }
    if (old_bent > 0 && fresh_straight > 0 && few_straight) {
        // Marked: the bent pieces seen before; plain: the fresh straight ones (no two marked).
        for (const int32_t f : fresh_straight_at)
            meeting_pieces(f, [&](int32_t j) {
                const SPAN& b = spans[size_t(j)];
                if (b.bent && !is_fresh(b))
                    pairs.push_back(before(j, f) ? PAIR{j, f, 0} : PAIR{f, j, 0});
            });
        meet_in_sweep_order();
    } else if (old_bent > 0 && fresh_straight > 0)
        // The pieces' boxes are their whole ends widened by a unit.
        for_each_meeting_pair_in_order<true>(
            spans,
            [at = spans.data(), now](size_t i) {
                const SPAN& s = at[i];
                const bool fresh = s.made == now;
                return s.bent ? (fresh ? SWEEP_SKIPPED : SWEEP_MARKED)
                              : (fresh ? SWEEP_PLAIN : SWEEP_SKIPPED);
            },
            offer,
            // Two bent pieces seen before were met in an earlier round.
            false);
    meet_block();
    keep_piece_meetings_clear(movable);
    for (const PIECE_MEETING& m : movable)
        for (const int32_t t : {m.i, m.k})
            found.push_back({spans[size_t(t)].owner, m.at});
    bool added = false;
    for (const auto& [index, p] : found) {
        EDGE& e = edges_[index];
        if (p == e.curve.a || p == e.curve.b ||
            std::find(e.splits.begin(), e.splits.end(), p) != e.splits.end())
            continue;
        push_split_listed(size_t(index), p);
        added = true;
    }
    for (const auto& [index, p] : dropped) {
        drop_split_listed(size_t(index), p);
        added = true;
    }
    return added;
}

namespace {

// The hot points in a grid of square cells, each cell's points together (about one point a
// cell): a piece looks only through the cells near its course. The cells' side is a power of
// two and their corners whole points, so that a cell is found by a shift (a division and a
// floor for each cell's row and column were a sixth of the looks), and a look's window across a
// cell is taken in both directions: only the points within the window are given to it.
class HOT_GRID {
public:
    // `sorted`: the caller gives the points in order (not tested again).
    explicit HOT_GRID(const std::vector<lPOINT>& hot, bool sorted = false) {
        if (hot.empty())
            return;
        // Points given in order (as the engine gives them) fill each cell in order, and the
        // first and the last hold their least and greatest x.
#ifndef NDEBUG
        if (sorted && !std::is_sorted(hot.begin(), hot.end()))
            std::abort();
#endif
        const bool in_order = sorted || std::is_sorted(hot.begin(), hot.end());
        int32_t xa = hot[0].x, xb = xa, ya = hot[0].y, yb = ya;
        if (in_order) {
            xb = hot.back().x;
            for (const lPOINT p : hot) {
                ya = std::min(ya, p.y);
                yb = std::max(yb, p.y);
            }
        } else {
            for (const lPOINT p : hot) {
                xa = std::min(xa, p.x);
                xb = std::max(xb, p.x);
                ya = std::min(ya, p.y);
                yb = std::max(yb, p.y);
            }
        }
        x0_ = xa;
        y0_ = ya;
        x1_ = xb;
        y1_ = yb;
        const int64_t w = int64_t(xb) - xa + 1, h = int64_t(yb) - ya + 1;
        const double side = std::max(1.0, std::sqrt(double(w) * double(h) / double(hot.size())));
        shift_ = std::max(0, int(std::lround(std::log2(side))));
        // Not more cells than twice the points along either side's product.
        auto cells = [&](int s) { return double((w - 1) >> s) + 1; };
        auto rows = [&](int s) { return double((h - 1) >> s) + 1; };
        while (cells(shift_) * rows(shift_) > 2.0 * double(hot.size()) + 16)
            ++shift_;
        side_ = std::ldexp(1.0, shift_);
        nx_ = int32_t(cells(shift_));
        ny_ = int32_t(rows(shift_));
        x_reach_ = (int64_t(nx_) << shift_) - 1;
        y_reach_ = (int64_t(ny_) << shift_) - 1;
        // Cell k's count at start_[k + 2], summed to the start of cell k - 1 there (each cell
        // that holds points one place more, for its end mark); each point put at start_[k + 1]
        // of its cell k, which moves on to its end mark, and past it below. The places then
        // stand where they are kept, without a copy to fill from (a whole layer's arrays copied
        // cost more than their filling).
        // (Each point's cell found once, kept for the fill.)
        start_.assign(size_t(nx_) * size_t(ny_) + 2, 0);
        const std::unique_ptr<uint32_t[]> cell_room =
            std::make_unique_for_overwrite<uint32_t[]>(hot.size());
        uint32_t* const cell = cell_room.get();
        for (size_t i = 0; i < hot.size(); ++i) {
            cell[i] = uint32_t(cell_of(hot[i]));
            ++start_[cell[i] + 2];
        }
        for (size_t k = 2; k < start_.size(); ++k)
            start_[k] += start_[k - 1] + int32_t(start_[k] != 0);
        points_.resize(size_t(start_.back()));
        by_y_.resize(size_t(start_.back()));
        for (size_t i = 0; i < hot.size(); ++i) {
            const size_t at = size_t(start_[cell[i] + 1]++);
            points_[at] = hot[i];
            by_y_[at] = hot[i];
        }
        start_.pop_back();
        // Each cell's points by x (points_) and by y (by_y_): a piece crossing a crowded cell
        // looks only through those within its window across it. Real layers crowd their
        // points (pads, the vertices of traces' ends) in a small part of their box, where one
        // cell held a hundred points.
        // Each cell that holds points ends with a mark beyond every point along either list
        // (x, y at the greatest int32_t): a scan of a window that ends short of it stops there
        // without a test of the cell's end.
        for (size_t k = 0; k + 1 < start_.size(); ++k) {
            const int32_t first = start_[k], last = start_[k + 1];
            if (last == first)
                continue;
            points_[size_t(last)] = lPOINT{k_end_mark, k_end_mark};
            by_y_[size_t(last)] = lPOINT{k_end_mark, k_end_mark};
            ++start_[k + 1];
            if (last - first < 2)
                continue;
            if (!in_order)
                std::sort(points_.begin() + first, points_.begin() + last);
            if (in_order && last - first <= k_small_cell)
                insert_by_y(by_y_.data() + first, by_y_.data() + last);
            else
                std::sort(by_y_.begin() + first, by_y_.begin() + last, [](lPOINT l, lPOINT r) {
                    return l.y < r.y || (l.y == r.y && l.x < r.x);
                });
        }
    }

    // fn(point) for every point in the box [x0, x1] x [y0, y1].
    template <class FN> void in_box(double x0, double x1, double y0, double y1, FN&& fn) const {
        if (points_.empty())
            return;
        in_cells(row(y0), row(y1), column(x0), column(x1), x0, x1, y0, y1, fn);
    }

    // The same where the box meets at most `most` cells, and true; false, with fn not called,
    // where it meets more.
    template <class FN>
    bool in_small_box(double x0, double x1, double y0, double y1, int32_t most, FN&& fn) const {
        if (points_.empty())
            return true;
        const int32_t ra = row(y0), rb = row(y1), ca = column(x0), cb = column(x1);
        if (int64_t(rb - ra + 1) * (cb - ca + 1) > most)
            return false;
        in_cells(ra, rb, ca, cb, x0, x1, y0, y1, fn);
        return true;
    }

    // The same for a box of whole corners, worked out on whole numbers (the snapping's pieces'
    // boxes: their ends' box widened by a unit). ONE_CELL_FIRST: see in_whole_cells.
    template <bool ONE_CELL_FIRST = false, class FN>
    bool in_small_whole_box(int64_t x0, int64_t x1, int64_t y0, int64_t y1, int32_t most,
                            FN&& fn) const {
        // A box that reaches the cells' end marks is left to the walks (false).
        if (x1 >= k_end_mark || y1 >= k_end_mark)
            return false;
        if (points_.empty())
            return true;
        const int32_t ra = whole_cell(y0 - y0_, y_reach_), rb = whole_cell(y1 - y0_, y_reach_);
        const int32_t ca = whole_cell(x0 - x0_, x_reach_), cb = whole_cell(x1 - x0_, x_reach_);
        if (int64_t(rb - ra + 1) * (cb - ca + 1) > most)
            return false;
        in_whole_cells<ONE_CELL_FIRST>(ra, rb, ca, cb, x0, x1, y0, y1, fn);
        return true;
    }

    // in_box for a box of whole corners, on whole numbers (the small grid of added points: a
    // box clear of theirs reads nothing, where its cells were read as the nearest ones; inlined:
    // that grid is mostly empty, and the call cost the snapping's looks more than the read).
    // Only for a box that in_small_whole_box reads (short of the cells' end marks).
    template <class FN>
    [[gnu::always_inline]] void in_whole_box(int64_t x0, int64_t x1, int64_t y0, int64_t y1,
                                             FN&& fn) const {
#ifndef NDEBUG
        if (x1 >= k_end_mark || y1 >= k_end_mark)
            std::abort();
#endif
        if (points_.empty() || x1 < x0_ || x0 > x1_ || y1 < y0_ || y0 > y1_)
            return;
        in_whole_cells<false>(whole_cell(y0 - y0_, y_reach_), whole_cell(y1 - y0_, y_reach_),
                              whole_cell(x0 - x0_, x_reach_), whole_cell(x1 - x0_, x_reach_), x0,
                              x1, y0, y1, fn);
    }

    // The same for the points within `margin` of the straight piece from a to b across, column
    // by column (or row by row for a steep piece), so that a long slanted piece does not go
    // through the whole of its box.
    template <class FN> void along(lPOINT a, lPOINT b, double margin, FN&& fn) const {
        if (points_.empty())
            return;
        const double ax = a.x, ay = a.y, bx = b.x, by = b.y;
        const bool flat = std::abs(bx - ax) >= std::abs(by - ay);
        // u along the major axis, v across it.
        const double ua = flat ? ax : ay, ub = flat ? bx : by, va = flat ? ay : ax,
                     vb = flat ? by : bx;
        const double u0 = std::min(ua, ub) - margin, u1 = std::max(ua, ub) + margin;
        const double slope = ub != ua ? (vb - va) / (ub - ua) : 0.0;
        const double v_lo = std::min(va, vb), v_hi = std::max(va, vb);
        auto v_at = [&](double u) { return std::clamp(va + (u - ua) * slope, v_lo, v_hi); };
        const int32_t first = flat ? column(u0) : row(u0), last = flat ? column(u1) : row(u1);
        // A piece along an axis has the same window across in every column (row) and the
        // columns' windows along make up its own: its cells are read at once, each cell's points
        // tested against the same bounds as column by column (a long trace crossed tens of
        // columns, each worked out and read apart).
        if (va == vb) {
            const double w0 = va - margin, w1 = va + margin;
            if (flat)
                in_cells(row(w0), row(w1), first, last, u0, u1, w0, w1, fn);
            else
                in_cells(first, last, column(w0), column(w1), w0, w1, u0, u1, fn);
            return;
        }
        const double o = double(flat ? x0_ : y0_);
        // A point whose pixel the piece passes lies within its box, and (its slope along the
        // major axis at most one) within a unit across of the piece's course over the column
        // (row) of cells it lies in: only the points within the margin of that are looked at.
        for (int32_t k = first; k <= last; ++k) {
            const double s0 = std::max(u0, o + k * side_), s1 = std::min(u1, o + (k + 1) * side_);
            const double p = v_at(s0), q = v_at(s1);
            in_strip(flat, k, s0, s1, std::min(p, q) - margin, std::max(p, q) + margin, fn);
        }
    }

    // The same for an arc piece: the points of its box that the ring about its centre holds,
    // from the smallest to the largest radius it is read with (its ends' distances from the
    // centre and its own radius) widened by a unit, column by column (row by row for a steep
    // piece), each column's stretch widened by 1.5 across, so that a point within half a unit
    // square's diagonal of the arc is always among them. A long arc crossing a crowd of hot
    // points then meets only those near it, not its whole box.
    template <class FN> void along_arc(const CURVE& c, FN&& fn) const {
        if (points_.empty())
            return;
        const double x0 = std::min(c.a.x, c.b.x) - 1.0, x1 = std::max(c.a.x, c.b.x) + 1.0;
        const double y0 = std::min(c.a.y, c.b.y) - 1.0, y1 = std::max(c.a.y, c.b.y) + 1.0;
        // The window only: the points in it are tested one by one (a plain square root).
        auto from_centre = [&](lPOINT p) {
            const double dx = double(p.x) - c.c.x, dy = double(p.y) - c.c.y;
            return std::sqrt(dx * dx + dy * dy);
        };
        const double ra = from_centre(c.a), rb = from_centre(c.b), r = double(c.r);
        const double lo = std::max(0.0, std::min({ra, rb, r}) - 1.0);
        const double hi = std::max({ra, rb, r}) + 1.0;
        const bool flat = x1 - x0 >= y1 - y0;
        // u along the major axis, v across it.
        const double cu = flat ? c.c.x : c.c.y, cv = flat ? c.c.y : c.c.x;
        const double u0 = flat ? x0 : y0, u1 = flat ? x1 : y1;
        const double v0 = flat ? y0 : x0, v1 = flat ? y1 : x1;
        const double av = flat ? c.a.y : c.a.x, bv = flat ? c.b.y : c.b.x;
        // The side of the centre the arc runs on across the major axis.
        const int sv = av >= cv && bv >= cv ? 1 : (av <= cv && bv <= cv ? -1 : 0);
        if (sv == 0) {
            in_box(x0, x1, y0, y1, fn);
            return;
        }
        const double o = double(flat ? x0_ : y0_);
        // The stretch [w0, w1] across of the ring on the arc's side within the strip [s0, s1]
        // along, widened by 1.5 and kept within [lo_v, hi_v]; false when there is none.
        auto ring_across = [&](double s0, double s1, double lo_v, double hi_v, double& w0,
                               double& w1) {
            const double d0 = s0 - cu, d1 = s1 - cu;
            const double dmin = d0 <= 0 && d1 >= 0 ? 0.0 : std::min(std::abs(d0), std::abs(d1));
            const double dmax = std::max(std::abs(d0), std::abs(d1));
            if (dmin > hi)
                return false;
            const double near = std::sqrt(std::max(0.0, lo * lo - dmax * dmax));
            const double far = std::sqrt(std::max(0.0, hi * hi - dmin * dmin));
            w0 = cv + sv * near;
            w1 = cv + sv * far;
            if (w0 > w1)
                std::swap(w0, w1);
            w0 = std::max(w0 - 1.5, lo_v);
            w1 = std::min(w1 + 1.5, hi_v);
            return w0 <= w1;
        };
        // A point within half a unit square's diagonal of an arc within one quadrant lies within
        // the box of its ends widened by their difference of radius and 0.75, and within the
        // ring: only the points that lie within both are looked at.
        if (within_one_quadrant(c)) {
            const double m = std::max(1.0, std::abs(ra - rb) + 0.75);
            const double mu0 = (flat ? std::min(c.a.x, c.b.x) : std::min(c.a.y, c.b.y)) - m;
            const double mu1 = (flat ? std::max(c.a.x, c.b.x) : std::max(c.a.y, c.b.y)) + m;
            const double mv0 = std::min(av, bv) - m, mv1 = std::max(av, bv) + m;
            const int32_t mfirst = flat ? column(mu0) : row(mu0);
            const int32_t mlast = flat ? column(mu1) : row(mu1);
            for (int32_t k = mfirst; k <= mlast; ++k) {
                // The strip of the column's points that can lie within the widened box, a unit
                // wider on each side.
                const double s0 = std::max(mu0, o + k * side_) - 1.0;
                const double s1 = std::min(mu1, o + (k + 1) * side_) + 1.0;
                double w0, w1;
                if (ring_across(s0, s1, mv0, mv1, w0, w1))
                    in_strip(flat, k, s0, s1, w0, w1, fn);
            }
            return;
        }
        const int32_t first = flat ? column(u0) : row(u0), last = flat ? column(u1) : row(u1);
        for (int32_t k = first; k <= last; ++k) {
            const double s0 = std::max(u0, o + k * side_), s1 = std::min(u1, o + (k + 1) * side_);
            double w0, w1;
            if (ring_across(s0, s1, v0, v1, w0, w1))
                in_strip(flat, k, s0, s1, w0, w1, fn);
        }
    }

private:
    // fn(point) for the points of the cells in rows ra to rb and columns ca to cb within
    // [x0, x1] x [y0, y1], each cell read by x or by y, whichever side of the window is the
    // shorter.
    template <class FN>
    void in_cells(int32_t ra, int32_t rb, int32_t ca, int32_t cb, double x0, double x1, double y0,
                  double y1, FN&& fn) const {
        const bool by_x = x1 - x0 < y1 - y0;
        for (int32_t r = ra; r <= rb; ++r)
            for (int32_t c = ca; c <= cb; ++c) {
                const size_t k = size_t(r) * size_t(nx_) + size_t(c);
                if (start_[k] == start_[k + 1])
                    continue;
                if (by_x)
                    in_cell<true>(k, x0, x1, y0, y1, fn);
                else
                    in_cell<false>(k, x0, x1, y0, y1, fn);
            }
    }
    // The same for column k (flat: along x) or row k of cells, within [s0, s1] along it and
    // [w0, w1] across.
    template <class FN>
    void in_strip(bool flat, int32_t k, double s0, double s1, double w0, double w1,
                  FN&& fn) const {
        if (flat)
            in_cells(row(w0), row(w1), k, k, s0, s1, w0, w1, fn);
        else
            in_cells(k, k, column(w0), column(w1), w0, w1, s0, s1, fn);
    }
    // fn(point) for the points of cell k within [x0, x1] x [y0, y1], read in the order of x
    // (BY_X) or of y: along the window's shorter side; the window's ends V, real or whole.
    template <bool BY_X, class V, class FN>
    void in_cell(size_t k, V x0, V x1, V y0, V y1, FN&& fn) const {
        const auto& list = BY_X ? points_ : by_y_;
        auto along = [](lPOINT q) { return V(BY_X ? q.x : q.y); };
        auto across = [](lPOINT q) { return V(BY_X ? q.y : q.x); };
        const V a0 = BY_X ? x0 : y0, a1 = BY_X ? x1 : y1;
        const V c0 = BY_X ? y0 : x0, c1 = BY_X ? y1 : x1;
        // (The cell's points, its end mark past them.)
        const lPOINT* const end = list.data() + start_[k + 1] - 1;
        const lPOINT* it = list.data() + start_[k];
        // A cell of more than 16 points is searched for the window's start; fewer are read
        // from their first (about as many steps, each cheaper). The search halves its range
        // without a branch (std::lower_bound's branch on each step was no pattern): the same
        // first point not before a0.
        if (end - it > 16) {
            for (size_t n = size_t(end - it); n > 1;) {
                const size_t half = n / 2;
                it = along(it[half]) < a0 ? it + half : it;
                n -= half;
            }
            it += along(*it) < a0 ? 1 : 0;
        }
        if constexpr (std::is_integral_v<V>) {
            // On whole numbers (a window that ends short of the end mark, which stops both
            // scans) the points before the window are passed over first (a small cell is read
            // from its first), and the rest tested across by one unsigned comparison of their
            // offset from its start.
            while (along(*it) < a0)
                ++it;
            const uint64_t width = uint64_t(c1 - c0);
            for (; along(*it) <= a1; ++it)
                if (uint64_t(across(*it) - c0) <= width)
                    fn(*it);
        } else {
            for (; it != end && along(*it) <= a1; ++it)
                if (along(*it) >= a0 && across(*it) >= c0 && across(*it) <= c1)
                    fn(*it);
        }
    }

    // in_cells on whole numbers (inlined in both its callers: called, it cost the snapping's
    // looks more than their cells' reads). ONE_CELL_FIRST: a box within one cell (seven in ten
    // of the box reads on arduino-uno) reads it without the loops (for the snapping only: the
    // bends' looks, which read two boxes each, grew by more than they saved).
    template <bool ONE_CELL_FIRST, class FN>
    [[gnu::always_inline]] void in_whole_cells(int32_t ra, int32_t rb, int32_t ca, int32_t cb,
                                               int64_t x0, int64_t x1, int64_t y0, int64_t y1,
                                               FN&& fn) const {
        const bool by_x = x1 - x0 < y1 - y0;
        if (ONE_CELL_FIRST && ra == rb && ca == cb) {
            const size_t k = size_t(ra) * size_t(nx_) + size_t(ca);
            if (start_[k] == start_[k + 1])
                return;
            if (by_x)
                in_cell<true>(k, x0, x1, y0, y1, fn);
            else
                in_cell<false>(k, x0, x1, y0, y1, fn);
            return;
        }
        for (int32_t r = ra; r <= rb; ++r)
            for (int32_t c = ca; c <= cb; ++c) {
                const size_t k = size_t(r) * size_t(nx_) + size_t(c);
                if (start_[k] == start_[k + 1])
                    continue;
                if (by_x)
                    in_cell<true>(k, x0, x1, y0, y1, fn);
                else
                    in_cell<false>(k, x0, x1, y0, y1, fn);
            }
    }

    // At most how many points a cell's points put in order by y one by one hold.
    static constexpr int32_t k_small_cell = 32;
    // Both coordinates of each cell's end mark.
    static constexpr int32_t k_end_mark = std::numeric_limits<int32_t>::max();
    // Puts [first, last), in order of x (ties by y), in order of y (ties by x): one by one,
    // moving each only past those of greater y, so that those of one y keep their order of x.
    static void insert_by_y(lPOINT* first, lPOINT* last) {
        for (lPOINT* i = first + 1; i != last; ++i) {
            const lPOINT v = *i;
            lPOINT* j = i;
            for (; j != first && (j - 1)->y > v.y; --j)
                *j = *(j - 1);
            *j = v;
        }
    }

    int64_t x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0; // the points' box
    int shift_ = 0;
    double side_ = 1;
    int32_t nx_ = 0, ny_ = 0;
    // The last whole offset from (x0_, y0_) within the grid's cells along x and y.
    int64_t x_reach_ = 0, y_reach_ = 0;
    std::vector<int32_t> start_;
    // (Each written whole as the grid is made: their values are not set first.)
    std::vector<lPOINT, SET_OPERATION::UNSET_LIST_VALUES<lPOINT>> points_, by_y_;

    // The column of x (a coordinate, not necessarily whole), kept within the grid.
    int32_t column(double x) const { return cell_along(x - double(x0_), nx_); }
    int32_t row(double y) const { return cell_along(y - double(y0_), ny_); }
    int32_t cell_along(double t, int32_t n) const {
        if (!(t >= 1.0))
            return 0;
        const int64_t k = int64_t(std::min(t, 0x1p40)) >> shift_;
        return int32_t(std::min<int64_t>(k, n - 1));
    }
    // cell_along of a whole t, kept within [0, reach] (the last cell's last offset) before the
    // shift: the same cell, clamped once.
    int32_t whole_cell(int64_t t, int64_t reach) const {
        return int32_t(std::clamp<int64_t>(t, 0, reach) >> shift_);
    }
    size_t cell_of(lPOINT p) const {
        return size_t((int64_t(p.y) - y0_) >> shift_) * size_t(nx_) +
               size_t((int64_t(p.x) - x0_) >> shift_);
    }
};

} // namespace

// The hot points of the last snapping, kept from round to round of a run: a grid of the points
// at some round and a small grid of those added since, both looked through (a round adds tens
// of points to a layer's hundred thousand, and the whole grid made again each round was most
// of a later round's snapping). The two are made one again when the added ones grow to a
// quarter of the others. What a look finds does not depend on the grid it is taken from. The
// bends' checks make the first, which the first snapping takes: the few of its points that are
// no longer hot (a meeting moved off them) are dropped, the looks passing over them until the
// grids are made again, and the new ones added.
class SET_OPERATION::HOT_INDEX {
public:
    HOT_INDEX() : base_(std::vector<lPOINT>{}), extra_(std::vector<lPOINT>{}) {}
    // `hot`: all the points (sorted); `added`: those not given before (sorted).
    void update(const std::vector<lPOINT>& hot, const std::vector<lPOINT>& added) {
        if (added.empty())
            return;
        // A point given again after it was dropped would be read from both grids.
        bool again = false;
        for (size_t k = 0; k < added.size() && !dropped_.empty() && !again; ++k)
            again = std::binary_search(dropped_.begin(), dropped_.end(), added[k]);
        if (base_count_ == 0 || again || 4 * (extra_points_.size() + added.size()) > base_count_) {
            base_ = HOT_GRID(hot, true);
            base_count_ = hot.size();
            ++base_made_;
            extra_points_.clear();
            extra_ = HOT_GRID(extra_points_);
            dropped_.clear();
            return;
        }
        extra_points_.insert(extra_points_.end(), added.begin(), added.end());
        extra_ = HOT_GRID(extra_points_);
    }
    // Points given before that are no longer among them (sorted): the looks pass over them
    // until the grids are made again.
    void drop(const std::vector<lPOINT>& gone) {
        if (gone.empty())
            return;
        const size_t known = dropped_.size();
        dropped_.insert(dropped_.end(), gone.begin(), gone.end());
        std::inplace_merge(dropped_.begin(), dropped_.begin() + std::ptrdiff_t(known),
                           dropped_.end());
    }
    // The looks below are written out each with its filter of dropped points: a shared helper
    // taking the look as a lambda put the grid's look out of line in the snapping (26 million
    // instructions more in hellboard's union).
    template <class FN> void along(lPOINT a, lPOINT b, double margin, FN&& fn) const {
        if (!dropped_.empty()) {
            auto kept = [&](lPOINT p) {
                if (!dropped(p))
                    fn(p);
            };
            base_.along(a, b, margin, kept);
            extra_.along(a, b, margin, kept);
            return;
        }
        base_.along(a, b, margin, fn);
        extra_.along(a, b, margin, fn);
    }
    template <class FN> void along_arc(const CURVE& c, FN&& fn) const {
        if (!dropped_.empty()) {
            auto kept = [&](lPOINT p) {
                if (!dropped(p))
                    fn(p);
            };
            base_.along_arc(c, kept);
            extra_.along_arc(c, kept);
            return;
        }
        base_.along_arc(c, fn);
        extra_.along_arc(c, fn);
    }
    // fn(point) for every point in the box [x0, x1] x [y0, y1] where it meets at most `most`
    // cells of the larger grid, and true; false, with fn not called, where it meets more. A
    // short piece's box is read at once, without the walk along it cell by cell.
    template <class FN>
    bool in_small_box(double x0, double x1, double y0, double y1, int32_t most, FN&& fn) const {
        if (!dropped_.empty()) {
            auto kept = [&](lPOINT p) {
                if (!dropped(p))
                    fn(p);
            };
            if (!base_.in_small_box(x0, x1, y0, y1, most, kept))
                return false;
            extra_.in_box(x0, x1, y0, y1, kept);
            return true;
        }
        if (!base_.in_small_box(x0, x1, y0, y1, most, fn))
            return false;
        extra_.in_box(x0, x1, y0, y1, fn);
        return true;
    }

    // The same for a box of whole corners (inlined: the snapping, close to the compiler's
    // limit, put it out of line, and its million calls a layer cost more than its own reads).
    template <class FN>
    [[gnu::always_inline]] bool in_small_whole_box(int64_t x0, int64_t x1, int64_t y0, int64_t y1,
                                                   int32_t most, FN&& fn) const {
        if (!dropped_.empty()) {
            auto kept = [&](lPOINT p) {
                if (!dropped(p))
                    fn(p);
            };
            if (!base_.in_small_whole_box(x0, x1, y0, y1, most, kept))
                return false;
            extra_.in_whole_box(x0, x1, y0, y1, kept);
            return true;
        }
        if (!base_.in_small_whole_box(x0, x1, y0, y1, most, fn))
            return false;
        extra_.in_whole_box(x0, x1, y0, y1, fn);
        return true;
    }

    // The looks above with the points dropped given too, for a caller that turns those down
    // itself among the few points it tests (the snapping: its looks are given two million
    // points, nine in ten a piece's own ends, and the filter searched the dropped ones for each).
    bool any_dropped() const { return !dropped_.empty(); }
    // How many times the larger grid was made: its points are the same while this is.
    size_t base_made() const { return base_made_; }
    // The added points' grid alone read for a box of whole corners short of the cells' end
    // marks, for a caller that knows the larger grid's points there.
    template <class FN>
    [[gnu::always_inline]] void in_added_whole_box(int64_t x0, int64_t x1, int64_t y0, int64_t y1,
                                                   FN&& fn) const {
        extra_.in_whole_box(x0, x1, y0, y1, fn);
    }
    // The larger grid alone, for a caller that knows there are neither added nor dropped points
    // (the bends', made just before from all their points): its looks give the same points.
    const HOT_GRID& only_grid() const {
#ifndef NDEBUG
        if (!dropped_.empty() || !extra_points_.empty())
            std::abort();
#endif
        return base_;
    }
    bool dropped(lPOINT p) const { return std::binary_search(dropped_.begin(), dropped_.end(), p); }
    template <class FN> void along_all(lPOINT a, lPOINT b, double margin, FN&& fn) const {
        base_.along(a, b, margin, fn);
        extra_.along(a, b, margin, fn);
    }
    template <class FN> void along_arc_all(const CURVE& c, FN&& fn) const {
        base_.along_arc(c, fn);
        extra_.along_arc(c, fn);
    }
    template <class FN>
    [[gnu::always_inline]] bool in_small_whole_box_all(int64_t x0, int64_t x1, int64_t y0,
                                                       int64_t y1, int32_t most, FN&& fn) const {
        if (!base_.template in_small_whole_box<true>(x0, x1, y0, y1, most, fn))
            return false;
        extra_.in_whole_box(x0, x1, y0, y1, fn);
        return true;
    }

private:
    HOT_GRID base_, extra_;
    size_t base_count_ = 0, base_made_ = 0;
    std::vector<lPOINT> extra_points_, dropped_;
};

namespace {

// Whether p lies on the straight edge's segment, its ends included (exactly, on whole numbers).
// A point of the edge's line lies on the segment where it lies within the box of its ends, which
// is told first; an edge of no length (none is kept) holds every point, as its products said.
bool on_segment(const CURVE& edge, lPOINT p) {
    if (p == edge.a || p == edge.b || edge.a == edge.b)
        return true;
    if (p.x < std::min(edge.a.x, edge.b.x) || p.x > std::max(edge.a.x, edge.b.x) ||
        p.y < std::min(edge.a.y, edge.b.y) || p.y > std::max(edge.a.y, edge.b.y))
        return false;
    const int64_t ux = int64_t(edge.b.x) - edge.a.x, uy = int64_t(edge.b.y) - edge.a.y;
    // An edge along an axis (a pad's side, a trace) holds every point of its box.
    if (ux == 0 || uy == 0)
        return true;
    const int64_t vx = int64_t(p.x) - edge.a.x, vy = int64_t(p.y) - edge.a.y;
    return __int128(ux) * vy - __int128(uy) * vx == 0;
}

// Whether p lies on the straight piece c strictly between its ends (none on a piece of no
// length).
bool between_ends(const CURVE& c, lPOINT p) {
    return p != c.a && p != c.b && c.a != c.b && on_segment(c, p);
}

// At most how many grid cells a bent piece's box meets for its look to read it whole.
constexpr int32_t k_bends_small_box_cells = 9;

// At most how many points in doubt the first snapping looks for to keep the bends' grid.
constexpr size_t k_hot_doubts_most = 256;

// The box that holds every point whose pixel the piece c passes that the grid's walks along it
// can find: a segment passes pixels only within the box of its ends; an arc within one quadrant
// comes near none farther beyond it than 0.75 and its ends' difference of radius (passes_pixel
// refuses those), and the walk along any other arc reads nothing beyond a unit from it. The
// points are whole, so the box is cut to its whole corners and read on whole numbers; a larger
// box serves as well: an arc whose ends' radii differ by at most a quarter takes a unit, within
// one quadrant or not, without the quadrant's test. (x0, x1, y0, y1.)
[[gnu::always_inline]] inline std::array<int64_t, 4> pixel_box(const CURVE& c) {
    int64_t m = 0;
    if (c.arc) {
        auto from_centre = [&](lPOINT p) __attribute__((always_inline)) {
            const double dx = double(p.x) - c.c.x, dy = double(p.y) - c.c.y;
            return std::sqrt(dx * dx + dy * dy);
        };
        const double apart = std::abs(from_centre(c.a) - from_centre(c.b)) + 0.75;
        m = apart <= 1.0 || !within_one_quadrant(c) ? 1 : int64_t(apart);
    }
    return {int64_t(std::min(c.a.x, c.b.x)) - m, int64_t(std::max(c.a.x, c.b.x)) + m,
            int64_t(std::min(c.a.y, c.b.y)) - m, int64_t(std::max(c.a.y, c.b.y)) + m};
}

// passes_far_point for a piece of some length that is not a straight piece with both ends on its
// straight edge: the grid looked through.
template <class SKIP, class GRID>
bool passes_far_point_off_course(const CURVE& c, const CURVE& course, const GRID& grid,
                                 SKIP skipped) {
    bool far = false;
    const CURVE_MEASURE piece(c), along(course);
    const auto [x0, x1, y0, y1] = pixel_box(c);
    auto look = [&](lPOINT h) {
        if (far || h == c.a || h == c.b || h.x < x0 || h.x > x1 || h.y < y0 || h.y > y1 ||
            skipped(h))
            return;
        if (piece.passes_pixel(h) && along.distance(h) > k_one_rounding)
            far = true;
    };
    // The look turns down every point outside that box, and the walks give every point whose
    // pixel the piece passes: where the box meets few cells, it is read whole in their place.
    if (grid.in_small_whole_box(x0, x1, y0, y1, k_bends_small_box_cells, look))
        return far;
    if (c.arc)
        grid.along_arc(c, look);
    else
        grid.along(c.a, c.b, 1.5, look);
    return far;
}

// passes_far_point_off_course for a bent piece of some length, a flat arc piece taken as its
// chord, whether it is flat told only where needed. Most pieces' boxes hold no hot point but
// their ends: the box (an arc's, which holds its chord's) is read first where it meets few
// cells, the points besides the ends and those skipped kept, and the piece's measures and
// flatness are taken only where some are found. The points the chord's look would be given lie
// in that box; those it turns down (outside the chord's box) are turned down here too.
// CLEAR where the box was read whole and held no point but the ends and those skipped.
// (Inlined into the bends' checks, its one caller: as a call, the piece copied for it, it cost
// arduino-uno's union 1.4 million instructions more.)
enum class BENT_READ : uint8_t { NONE_FAR, FAR, CLEAR };
template <class SKIP, class GRID>
[[gnu::always_inline]] inline BENT_READ passes_far_bent_piece(CURVE c, const CURVE& course,
                                                              const GRID& grid, SKIP skipped) {
    auto far_if = [](bool far) { return far ? BENT_READ::FAR : BENT_READ::NONE_FAR; };
    const auto [x0, x1, y0, y1] = pixel_box(c);
    constexpr size_t k_kept = 8;
    std::array<lPOINT, k_kept> found;
    size_t n = 0;
    // The small box's read gives only points within it.
    auto keep = [&](lPOINT h) {
        if (h == c.a || h == c.b || skipped(h))
            return;
        if (n < k_kept)
            found[n] = h;
        ++n;
    };
    if (!grid.in_small_whole_box(x0, x1, y0, y1, k_bends_small_box_cells, keep)) {
        if (c.arc && is_flat_arc(c))
            c.arc = false;
        return far_if(passes_far_point_off_course(c, course, grid, skipped));
    }
    if (n == 0)
        return BENT_READ::CLEAR;
    // The box the look turns points down outside: the chord's, a flat arc's ends' box.
    int64_t bx0 = x0, bx1 = x1, by0 = y0, by1 = y1;
    if (c.arc && is_flat_arc(c)) {
        c.arc = false;
        bx0 = std::min(c.a.x, c.b.x);
        bx1 = std::max(c.a.x, c.b.x);
        by0 = std::min(c.a.y, c.b.y);
        by1 = std::max(c.a.y, c.b.y);
    }
    if (n > k_kept)
        return far_if(passes_far_point_off_course(c, course, grid, skipped));
    const CURVE_MEASURE piece(c), along(course);
    for (size_t k = 0; k < n; ++k) {
        const lPOINT h = found[k];
        if (h.x < bx0 || h.x > bx1 || h.y < by0 || h.y > by1)
            continue;
        if (piece.passes_pixel(h) && along.distance(h) > k_one_rounding)
            return BENT_READ::FAR;
    }
    return BENT_READ::NONE_FAR;
}

// Whether the piece passes the pixel of a hot point of the grid, other than its ends and those
// `skipped` refuses, that lies more than one rounding from its edge's own course (`course`).
template <class SKIP, class GRID>
bool passes_far_point(const CURVE& c, const CURVE& course, const GRID& grid, SKIP skipped) {
    if (c.a == c.b)
        return false;
    // A straight piece with both ends on its straight edge is a part of the edge. The pixels it
    // passes (open unit squares, passes_pixel) hold a point of it, so their centres lie less
    // than half a unit square's diagonal (0.70711) from the edge, within one rounding (0.7072,
    // far more than the arithmetic's error): it passes no far point and the grid need not be
    // looked through. An axis-parallel edge (a pad's side, a trace) cut at a rounded meeting
    // with its rounded coordinate on the edge's own line keeps such pieces.
    if (!c.arc && !course.arc && on_segment(course, c.a) && on_segment(course, c.b))
        return false;
    return passes_far_point_off_course(c, course, grid, skipped);
}

} // namespace

// A rounded meeting bends both its curves onto its point, and a bent piece can then pass the
// pixel of a hot point (an edge's end, another meeting) that lies more than one rounding from
// its edge's own course. The search for bent pieces' meetings splits it there, and the boundary
// then lies two roundings off: a circle bent onto its rounded crossing with a star's edge passing
// a box's corner a unit inside the circle, two thin spikes crossing at a few degrees whose
// crossings round to one point, so that each spike's bent side passes the pixel of the crossing
// of the other two sides and the crossing's area is lost. Such a meeting goes to another whole
// point within one rounding of its exact place and of both curves from which the bent pieces
// pass no such hot point, the nearest such. It stays where there is none, where its point is an
// edge's end, or where another meeting at that point has one of its edges (the point is then a
// vertex of that edge anyway).
void SET_OPERATION::keep_bends_clear(std::pmr::vector<MEETING>& meetings) {
    // The edges' ends and the meetings' points as the keys sort_points orders them by, merged
    // and told apart as keys (one comparison each). The arrays are written in place, neither
    // cleared first nor grown one by one: a whole layer's arrays cleared first cost more than
    // their filling.
    const std::unique_ptr<uint64_t[]> ends_room =
        std::make_unique_for_overwrite<uint64_t[]>(edges_.size());
    std::span<uint64_t> ends(ends_room.get(), edges_.size());
    for (size_t k = 0; k < edges_.size(); ++k)
        ends[k] = point_key(edges_[k].curve.a);
    radix_sort_keys(ends);
    ends = ends.first(size_t(std::unique(ends.begin(), ends.end()) - ends.begin()));
    // The meetings' points sorted by themselves and merged in (the ends are in order already).
    // The meetings come sorted on their points unless one was moved apart from a crossing (each
    // move noted among the doubts), and the keys keep the points' order: tested only then.
    const std::unique_ptr<uint64_t[]> at_room =
        std::make_unique_for_overwrite<uint64_t[]>(meetings.size());
    std::span<uint64_t> at(at_room.get(), meetings.size());
    // The meetings come sorted on their points (keep_crossings_apart): those at one point are
    // together, run_start[k] the first of k's point as it was before any moved (told by the
    // keys as they are written).
    // (Written whole before it is read: not set first.)
    const std::unique_ptr<uint32_t[]> run_start =
        std::make_unique_for_overwrite<uint32_t[]>(meetings.size());
    for (size_t k = 0; k < meetings.size(); ++k) {
        at[k] = point_key(meetings[k].at);
        run_start[k] = k > 0 && at[k] == at[k - 1] ? run_start[k - 1] : uint32_t(k);
    }
#ifndef NDEBUG
    if (bends_doubts_.empty() && !std::is_sorted(at.begin(), at.end()))
        std::abort();
#endif
    const bool at_in_order = bends_doubts_.empty() || std::is_sorted(at.begin(), at.end());
    if (!at_in_order)
        radix_sort_keys(at);
    std::vector<lPOINT> hot;
    hot.reserve(ends.size() + at.size());
    // Where the meetings come in order of their points, at_end[k] tells whether meeting k's
    // point (before any move) is an edge's end, found as the merge passes it: the point is an
    // end where it equals the last end the merge took (the first end before any: the points
    // taken before it are less).
    // (Written whole before it is read: not set first.)
    const std::unique_ptr<uint8_t[]> at_end = std::make_unique_for_overwrite<uint8_t[]>(at.size());
    {
        size_t i = 0, j = 0;
        uint64_t last = 0;
        auto add = [&](uint64_t k) {
            if (hot.empty() || last != k)
                hot.push_back(key_point(k));
            last = k;
        };
        uint64_t last_end = ends.empty() ? 0 : ends[0];
        // (The lists' next keys taken without branches: which comes first is no pattern.)
        while (i < ends.size() && j < at.size()) {
            const uint64_t a = at[j], e = ends[i];
            const bool take_at = a < e;
            at_end[j] = uint8_t(a == last_end);
            last_end = take_at ? last_end : e;
            j += size_t(take_at);
            i += size_t(!take_at);
            add(take_at ? a : e);
        }
        for (; i < ends.size(); ++i)
            add(ends[i]);
        for (; j < at.size(); ++j) {
            at_end[j] = uint8_t(!ends.empty() && at[j] == last_end);
            add(at[j]);
        }
    }
    // The grid is kept for the first snapping, whose points these nearly always are (a meeting
    // moved here, or one that splits neither edge, makes them differ).
    hot_index_ = std::make_unique<HOT_INDEX>();
    hot_index_->update(hot, hot);
    const HOT_GRID& grid = hot_index_->only_grid();
    bends_clear_grid_ = hot_index_->base_made();
    bends_clear_edges_ = edges_.size();
    // (Set to 0, none, at once.)
    bends_clear_head_ = std::make_unique<int32_t[]>(edges_.size());
    int32_t* const clear_head = bends_clear_head_.get();
    // Room for about one a meeting, grown where more (written in place, not set first).
    size_t clear_room = meetings.size() + 16, clear_count = 0;
    bends_clear_ = std::make_unique_for_overwrite<CLEAR_PIECE[]>(clear_room);
    CLEAR_PIECE* clear_at = bends_clear_.get();
    // Where along edge f its points lie, an arc's from the angles of its ends the edge keeps (the
    // same atan2 as CURVE_PLACES would take).
    auto places_along = [&](int32_t f) {
        const EDGE& e = edges_[size_t(f)];
        return CURVE_PLACES::with_end_angles(e.curve, e.a_angle, e.b_angle);
    };
    // Edge f's splits in order of their places (ties by point), each with its place on a segment,
    // its angle from the centre on an arc: the order the snapping's first cut asks for, made here
    // on the first question (and again after a meeting of the edge moves) and kept for it.
    auto order_of = [&](int32_t f) -> const std::vector<std::pair<double, lPOINT>>& {
        const EDGE& e = edges_[size_t(f)];
        if (e.ordered != e.splits.size())
            order_splits(e);
        return e.order;
    };
    // The pieces of edge f on either side of its split at p, were p at q: from the split
    // nearest before p (the first of those at one place, in the splits' order) or the edge's
    // start to the one nearest after it or its end. A split at p's own place is neither. (Flat
    // arc pieces are left arcs here: passes_far takes those it asks about as their chords.)
    auto bent_pieces = [&](int32_t f, lPOINT p, lPOINT q, CURVE out[2]) {
        const CURVE& c = edges_[size_t(f)].curve;
        const std::vector<lPOINT>& splits = edges_[size_t(f)].splits;
        auto bend = [&](lPOINT before, lPOINT after) {
            out[0] = c;
            out[0].b = q;
            out[0].a = before;
            out[1] = c;
            out[1].a = q;
            out[1].b = after;
        };
        // An edge split only at p (most edges meet one other) has its ends on either side: its
        // list of places is not made.
        if (splits.empty() || (splits.size() == 1 && splits[0] == p)) {
            bend(c.a, c.b);
            return;
        }
        // A split at p was placed in the order by the same reading: found there by its point
        // where the order is short, in place of another arc tangent or projection.
        const std::vector<std::pair<double, lPOINT>>& order = order_of(f);
        const CURVE_PLACES places = places_along(f);
        auto place = [&](size_t i) {
            return c.arc ? places.of_angle(order[i].first) : order[i].first;
        };
        double at = std::numeric_limits<double>::quiet_NaN();
        // The first place not before p's and the first beyond it: where p was found, the places
        // equal to its own lie about it, found by steps from it.
        size_t first = 0, beyond_at = 0;
        bool placed = false;
        // Where p was found, the places at first - 1 and at beyond_at that end those steps,
        // kept for the neighbours' tests below (each place of an arc's split an angle's reading).
        double place_below = 0, place_above = 0;
        if (splits.size() <= 16)
            for (size_t i = 0; i < order.size() && !placed; ++i)
                if (order[i].second == p) {
                    at = place(i);
                    first = i;
                    while (first > 0) {
                        place_below = place(first - 1);
                        if (place_below != at)
                            break;
                        --first;
                    }
                    beyond_at = i + 1;
                    while (beyond_at < order.size()) {
                        place_above = place(beyond_at);
                        if (place_above != at)
                            break;
                        ++beyond_at;
                    }
                    placed = true;
                }
        if (!placed)
            at = c.arc ? places.of_angle(kept_angle_of(p, c.c)) : places.of(p);
        lPOINT before = c.a, after = c.b;
        if (std::isnan(at)) {
            bend(before, after);
            return;
        }
        if (!placed) {
            size_t lo = 0, hi = order.size();
            while (lo < hi) {
                const size_t mid = lo + (hi - lo) / 2;
                if (place(mid) < at)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            first = lo;
            hi = order.size();
            while (lo < hi) {
                const size_t mid = lo + (hi - lo) / 2;
                if (place(mid) <= at)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            beyond_at = lo;
        }
        // Of the splits order[from, to), which share one place, the first in the splits' order
        // (the order ties them by point).
        auto earliest = [&](size_t from, size_t to) {
            if (to - from == 1)
                return order[from].second;
            size_t best = splits.size();
            for (size_t i = from; i < to; ++i)
                best =
                    std::min(best, size_t(std::find(splits.begin(), splits.end(), order[i].second) -
                                          splits.begin()));
            return splits[best];
        };
        if (first > 0) {
            // Those at the largest place before p.
            if (!placed)
                place_below = place(first - 1);
            size_t from = first - 1;
            while (from > 0 && place(from - 1) == place_below)
                --from;
            if (place_below > -1)
                before = earliest(from, first);
        }
        if (beyond_at < order.size()) {
            if (!placed)
                place_above = place(beyond_at);
            size_t to = beyond_at + 1;
            while (to < order.size() && place(to) == place_above)
                ++to;
            if (place_above < 4 * k_two_pi)
                after = earliest(beyond_at, to);
        }
#ifndef NDEBUG
        // Debug builds check the neighbours against each split's place worked out again: the
        // nearest place before p's and beyond it, the first in the splits' order of those at it.
        {
            lPOINT nearest_before = c.a, nearest_after = c.b;
            double low = 0, high = 0;
            size_t below = splits.size(), above = splits.size();
            for (size_t k = 0; k < splits.size(); ++k) {
                const double t =
                    c.arc ? places.of_angle(kept_angle_of(splits[k], c.c)) : places.of(splits[k]);
                if (t < at && (below == splits.size() || t > low)) {
                    low = t;
                    below = k;
                }
                if (t > at && (above == splits.size() || t < high)) {
                    high = t;
                    above = k;
                }
            }
            if (below != splits.size() && low > -1)
                nearest_before = splits[below];
            if (above != splits.size() && high < 4 * k_two_pi)
                nearest_after = splits[above];
            if (nearest_before != before || nearest_after != after)
                std::abort();
        }
#endif
        bend(before, after);
    };
    // Per edge, the ends of a piece found to pass no far hot point with none skipped: the last
    // one reaching from its bent point on to a later point. The answer depends only on the
    // edge and the piece's ends (the grid stays as it is), and the meetings, sorted on their
    // points, come along an edge in its order or against it: the piece between two of its
    // splits is asked about at the first and again at the second. Two equal ends (as they
    // start) make a piece of no length, which passes none.
    std::pmr::vector<std::array<lPOINT, 2>> clear_piece(edges_.size(), std::array<lPOINT, 2>{},
                                                        work_->small_arrays());
    // Whether edge f's pieces bent onto q (in place of its split at p) pass a hot point that is
    // more than one rounding from f's course; `moved` counts p as gone.
    // (Inlined where it is called: as a call it cost the stage about 1 % more on arduino-uno.)
    auto passes_far = [&](int32_t f, lPOINT p, lPOINT q, bool moved)
        __attribute__((always_inline)) {
        CURVE pieces[2];
        bent_pieces(f, p, q, pieces);
        const CURVE& course = edges_[size_t(f)].curve;
        const std::array<lPOINT, 2> known = clear_piece[size_t(f)];
        // passes_far_point's tests, whether q (the end the two pieces share) lies on a straight
        // edge found once for both.
        int q_on = -1;
        auto on_course = [&](const CURVE& c, lPOINT other) {
            if (c.arc || course.arc)
                return false;
            if (q_on < 0)
                q_on = on_segment(course, q) ? 1 : 0;
            return q_on == 1 && on_segment(course, other);
        };
        for (int k = 0; k < 2; ++k) {
            CURVE& c = pieces[k];
            if (!moved && known[0] == c.a && known[1] == c.b)
                continue;
            if (c.a != c.b && !on_course(c, k == 0 ? c.a : c.b)) {
                const BENT_READ read = passes_far_bent_piece(
                    c, course, grid, [&](lPOINT h) { return moved && h == p; });
                if (read == BENT_READ::FAR)
                    return true;
                // (With none skipped, the read found the grid's points there.)
                if (read == BENT_READ::CLEAR && !moved) {
                    if (clear_count == clear_room) {
                        clear_room *= 2;
                        auto more = std::make_unique_for_overwrite<CLEAR_PIECE[]>(clear_room);
                        std::copy_n(clear_at, clear_count, more.get());
                        bends_clear_ = std::move(more);
                        clear_at = bends_clear_.get();
                    }
                    clear_at[clear_count++] = {c.a, c.b, clear_head[f]};
                    clear_head[f] = int32_t(clear_count);
                }
            }
            if (!moved && q < (k == 0 ? c.a : c.b))
                clear_piece[size_t(f)] = {c.a, c.b};
        }
        return false;
    };
    // Whether meeting k's point (before any move) is an edge's end: told by the merge where the
    // meetings come in order of their points, searched for among the ends otherwise.
    auto at_an_end = [&](size_t k) {
        const uint64_t p = point_key(meetings[k].at);
#ifndef NDEBUG
        if (at_in_order && (at_end[k] != 0) != std::binary_search(ends.begin(), ends.end(), p))
            std::abort();
#endif
        if (at_in_order)
            return at_end[k] != 0;
        return std::binary_search(ends.begin(), ends.end(), p);
    };
    // The meetings' edges lie all over the edges' array (the meetings go by their points):
    // each one asked about is fetched some meetings ahead, and its splits' array a few meetings
    // after that, from the edge by then read in (the waits for them were a third of the time of
    // the looks).
    constexpr size_t k_edges_ahead = 8, k_splits_ahead = 4;
    auto fetch_edge = [&](int32_t f) {
        __builtin_prefetch(&edges_[size_t(f)].curve);
        __builtin_prefetch(&edges_[size_t(f)].splits);
    };
    auto fetch_splits = [&](int32_t f) {
        __builtin_prefetch(edges_[size_t(f)].splits.data());
        __builtin_prefetch(&clear_piece[size_t(f)]);
    };
    for (size_t k = 0; k < meetings.size(); ++k) {
        if (k + k_edges_ahead < meetings.size() && meetings[k + k_edges_ahead].split_both) {
            fetch_edge(meetings[k + k_edges_ahead].o);
            fetch_edge(meetings[k + k_edges_ahead].e);
        }
        if (k + k_splits_ahead < meetings.size() && meetings[k + k_splits_ahead].split_both) {
            fetch_splits(meetings[k + k_splits_ahead].o);
            fetch_splits(meetings[k + k_splits_ahead].e);
        }
        MEETING& m = meetings[k];
        if (!m.split_both || !std::isfinite(m.exact.x) || at_an_end(k))
            continue;
        // Another meeting at the point with one of these edges, and whether any meets there.
        bool shares_edge = false, shared = false;
        for (size_t j = run_start[k]; j < meetings.size() && run_start[j] == run_start[k]; ++j)
            if (j != k && meetings[j].at == m.at) {
                shared = true;
                shares_edge = shares_edge || meetings[j].o == m.o || meetings[j].o == m.e ||
                              meetings[j].e == m.o || meetings[j].e == m.e;
            }
        if (shares_edge || !(passes_far(m.o, m.at, m.at, false) || passes_far(m.e, m.at, m.at, false)))
            continue;
        const CURVE& o = edges_[size_t(m.o)].curve;
        const CURVE& e = edges_[size_t(m.e)].curve;
        const lPOINT best = nearest_other_point(m.at, m.exact, [&](lPOINT q) {
            return std::binary_search(hot.begin(), hot.end(), q) ||
                   curve_distance(o, q) > k_one_rounding || curve_distance(e, q) > k_one_rounding ||
                   passes_far(m.o, m.at, q, !shared) || passes_far(m.e, m.at, q, !shared);
        });
        if (best != m.at)
            move_meeting(m, best);
    }
    bends_hot_ = std::move(hot);
}

// A meeting of two pieces that is an end of neither (a crossing of a bent arc piece's reading, the
// rounded touch of a bent piece) bends both pieces onto its point, and as with the first meetings
// (keep_bends_clear) a bent piece can then pass the pixel of a hot point more than one rounding
// from its edge's own course, which the next round splits it at: the boundary then lies two
// roundings off (a circle's piece bent onto the crossing of its reading with a cap tangent to it
// inside passes 0.70 from the cap's start, 1.03 inside the circle; bent onto the crossing with a
// small cap touching it inside, it takes the small cap's end, 1.17 inside). Such a point goes to
// the whole point next to it, not hot and within one rounding of both edges' courses, from which
// neither bent piece passes one, the nearest both courses. It stays where there is none, where it
// is hot already, or where more than one pair of pieces meets at it.
void SET_OPERATION::keep_piece_meetings_clear(std::vector<PIECE_MEETING>& meetings) const {
    if (meetings.empty())
        return;
    // The pieces by their edges and places along them (as the indices order them where the
    // pieces lie in their edges' order).
    auto piece_before = [&](int32_t l, int32_t r) {
        const int32_t a = spans_[size_t(l)].owner, b = spans_[size_t(r)].owner;
        return a < b || (a == b && l < r);
    };
    std::sort(meetings.begin(), meetings.end(),
              [&](const PIECE_MEETING& l, const PIECE_MEETING& r) {
                  if (l.at != r.at)
                      return l.at < r.at;
                  if (l.k != r.k)
                      return piece_before(l.k, r.k);
                  return piece_before(l.i, r.i);
              });
    // A pair can give the same point twice.
    meetings.erase(std::unique(meetings.begin(), meetings.end(),
                               [](const PIECE_MEETING& l, const PIECE_MEETING& r) {
                                   return l.at == r.at && l.k == r.k && l.i == r.i;
                               }),
                   meetings.end());
    const std::vector<lPOINT>& hot = snapped_hot_;
    // The points of the last snapping, as it keeps them.
    const HOT_INDEX* grid = hot_index_.get();
    // Whether the span's piece, split at q, passes a far hot point.
    auto passes_far = [&](const SPAN& t, lPOINT q) {
        CURVE pieces[2] = {t.curve, t.curve};
        pieces[0].b = q;
        pieces[1].a = q;
        for (CURVE& c : pieces) {
            if (c.arc && is_flat_arc(c))
                c.arc = false;
            if (passes_far_point(c, edges_[size_t(t.owner)].curve, *grid,
                                 [](lPOINT) { return false; }))
                return true;
        }
        return false;
    };
    for (size_t n = 0; n < meetings.size(); ++n) {
        PIECE_MEETING& m = meetings[n];
        const bool alone = (n == 0 || meetings[n - 1].at != m.at) &&
                           (n + 1 == meetings.size() || meetings[n + 1].at != m.at);
        if (!alone || std::binary_search(hot.begin(), hot.end(), m.at))
            continue;
        const SPAN& o = spans_[size_t(m.k)];
        const SPAN& s = spans_[size_t(m.i)];
        if (!passes_far(o, m.at) && !passes_far(s, m.at))
            continue;
        const CURVE& o_edge = edges_[size_t(o.owner)].curve;
        const CURVE& s_edge = edges_[size_t(s.owner)].curve;
        double best_d = std::numeric_limits<double>::infinity();
        lPOINT best = m.at;
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx) {
                const lPOINT q{m.at.x + dx, m.at.y + dy};
                if (q == m.at || q.is_invalid() || std::binary_search(hot.begin(), hot.end(), q))
                    continue;
                const double d = std::max(curve_distance(o_edge, q), curve_distance(s_edge, q));
                if (d > k_one_rounding || d >= best_d || passes_far(o, q) || passes_far(s, q))
                    continue;
                best = q;
                best_d = d;
            }
        m.at = best;
    }
}

// At most how many grid cells a piece's box meets for the snapping to read it whole.
constexpr int32_t k_small_box_cells = 9;

namespace {

// A point's two coordinates as one word: two points are equal where their words are.
uint64_t point_word(lPOINT p) {
    static_assert(sizeof(lPOINT) == sizeof(uint64_t));
    return std::bit_cast<uint64_t>(p);
}

// Puts `added` (sorted, none of them among `points`) in place among `points` (sorted), from the
// back: the points after each added one are moved once, as a block.
void insert_sorted_points(std::vector<lPOINT>& points, const std::vector<lPOINT>& added) {
    if (added.empty())
        return;
    size_t end = points.size(), to = points.size() + added.size();
    points.resize(to);
    lPOINT* const at = points.data();
    for (size_t k = added.size(); k-- > 0;) {
        const size_t from = size_t(std::upper_bound(at, at + end, added[k]) - at);
        std::copy_backward(at + from, at + end, at + to);
        to -= end - from;
        at[--to] = added[k];
        end = from;
    }
}

} // namespace

bool SET_OPERATION::bends_hot_as_snapped(std::vector<lPOINT>& out) {
    if (bends_doubts_.empty() && bends_news_.empty()) {
        out = std::move(bends_hot_);
        return true;
    }
    // Each point in doubt is looked for among the edges' starts and splits, all read once.
    // Sorted in place: nothing reads them again in this run.
    std::vector<lPOINT>& doubts = bends_doubts_;
    std::vector<lPOINT>& news = bends_news_;
    for (std::vector<lPOINT>* list : {&doubts, &news}) {
        std::sort(list->begin(), list->end());
        list->erase(std::unique(list->begin(), list->end()), list->end());
    }
    std::vector<lPOINT> asked;
    std::set_union(doubts.begin(), doubts.end(), news.begin(), news.end(),
                   std::back_inserter(asked));
    if (asked.size() > k_hot_doubts_most)
        return false;
    std::vector<uint8_t> seen(asked.size(), 0);
    int32_t xa = asked[0].x, xb = xa, ya = asked[0].y, yb = ya;
    for (const lPOINT p : asked) {
        xa = std::min(xa, p.x);
        xb = std::max(xb, p.x);
        ya = std::min(ya, p.y);
        yb = std::max(yb, p.y);
    }
    auto meet = [&](lPOINT p) {
        if (p.x < xa || p.x > xb || p.y < ya || p.y > yb)
            return;
        const auto it = std::lower_bound(asked.begin(), asked.end(), p);
        if (it != asked.end() && *it == p)
            seen[size_t(it - asked.begin())] = 1;
    };
    for (const EDGE& e : edges_) {
        meet(e.curve.a);
        for (const lPOINT p : e.splits)
            meet(p);
    }
    auto is_seen = [&](lPOINT p) {
        return seen[size_t(std::lower_bound(asked.begin(), asked.end(), p) - asked.begin())] != 0;
    };
    // Gone: the bends' points in doubt that no edge starts or is split at; new: those an edge
    // starts or is split at that the bends did not have.
    std::vector<lPOINT> gone, fresh;
    for (const lPOINT p : doubts)
        if (!is_seen(p) && std::binary_search(bends_hot_.begin(), bends_hot_.end(), p))
            gone.push_back(p);
    for (const lPOINT p : news)
        if (is_seen(p) && !std::binary_search(bends_hot_.begin(), bends_hot_.end(), p))
            fresh.push_back(p);
    out.clear();
    out.reserve(bends_hot_.size() + fresh.size());
    size_t g = 0, f = 0;
    for (const lPOINT p : bends_hot_) {
        while (f < fresh.size() && fresh[f] < p)
            out.push_back(fresh[f++]);
        if (g < gone.size() && gone[g] == p) {
            ++g;
            continue;
        }
        out.push_back(p);
    }
    out.insert(out.end(), fresh.begin() + std::ptrdiff_t(f), fresh.end());
    hot_index_->drop(gone);
    hot_index_->update(out, fresh);
    return true;
}

void SET_OPERATION::later_hot_points(std::vector<lPOINT>& added) {
    std::vector<lPOINT>& fresh = hot_scratch_[2];
    fresh.clear();
    // Only the edges listed as their splits grew have new ones (most edges have none since; the
    // list's order is no matter, the points are sorted below). The lists are read through their
    // starts taken once: for all the compiler knows the insert could change them.
    const EDGE* const edge_at = edges_.data();
    size_t* const taken = hot_splits_.data();
#ifndef NDEBUG
    // Every edge with new splits is listed (once).
    if (edges_with_other_counts(edges_, taken) != hot_grown_.size())
        std::abort();
#endif
    for (const int32_t grown : hot_grown_) {
        const size_t i = size_t(grown);
        const std::vector<lPOINT>& splits = edge_at[i].splits;
        fresh.insert(fresh.end(), splits.begin() + std::ptrdiff_t(taken[i]), splits.end());
        taken[i] = splits.size();
        // An edge that settled with fewer splits is no longer settled: marked here, so that
        // the snapping's pass tells the settled edges from their boxes alone, without reading
        // the edges.
        if (snapped_splits_[i] != splits.size()) {
            snapped_splits_[i] = k_unsettled;
            snapped_box_[i] = k_unsettled_box;
        }
    }
    hot_grown_.clear();
    sort_points(fresh);
    fresh.erase(std::unique(fresh.begin(), fresh.end()), fresh.end());
    // The new points are tens or hundreds, the hot points tens of thousands: each is looked for
    // among them, and put in place (those after it moved once, as a block), where the lists
    // were read whole twice, for the difference and the merge into a new list.
    for (const lPOINT p : fresh)
        if (!std::binary_search(snapped_hot_.begin(), snapped_hot_.end(), p))
            added.push_back(p);
    insert_sorted_points(snapped_hot_, added);
}

void SET_OPERATION::snap_to_hot_points() {
    STAGE_TIMER timer(STAGE_SNAP);
    // Every point where pieces will end (edge ends and meeting points) is a hot point: a piece
    // that passes through its pixel (the unit square about it) is split there too. Otherwise a
    // piece bent onto a rounded meeting point could pass a vertex of the other side that its old
    // course missed, and the two sides would no longer agree about which pieces join. Splitting
    // makes new pieces, which are looked at again (a few rounds settle it). A point more than one
    // rounding (half a unit square's diagonal) from the edge's own course is left out: the piece
    // passes it only because it was bent onto another point, and bent onto it too the boundary
    // would lie two roundings off (a piece bent half a unit towards a vertex a unit from its
    // edge). A piece passing such a point is still met by the pieces there: where it crosses
    // one, the search for bent pieces' meetings splits both.
    // Splits only grow, so the hot points of the last snapping are among these: the points
    // are those and the splits made since (hot_splits_ counts each edge's splits taken).
    // The lists are kept between snappings and runs (hot_scratch_; in a run's first snapping
    // hot then takes the place of snapped_hot_, whose room the next run's list takes; a later
    // snapping puts its new points in place in snapped_hot_).
    std::vector<lPOINT>& hot = hot_scratch_[0];
    std::vector<lPOINT>& added = hot_scratch_[1];
    hot.clear();
    added.clear();
    // Whether the grid kept is one of these points already (the bends' checks made it).
    bool indexed = false;
    // Whether the new points are all of them (then not copied to `added`).
    bool added_are_hot = false;
    // Whether the new points were put in place among the last snapping's (a later snapping),
    // in place of gathering all of them in `hot`.
    bool in_place = false;
    if (hot_splits_.size() != edges_.size()) {
        hot_splits_.resize(edges_.size());
        for (size_t i = 0; i < edges_.size(); ++i)
            hot_splits_[i] = edges_[i].splits.size();
        hot_grown_.clear();
        if (hot_index_)
            indexed = bends_hot_as_snapped(hot);
        if (!indexed) {
            hot_index_.reset();
            size_t points = edges_.size();
            for (const EDGE& e : edges_)
                points += e.splits.size();
            hot.reserve(points);
            for (const EDGE& e : edges_) {
                hot.push_back(e.curve.a);
                hot.insert(hot.end(), e.splits.begin(), e.splits.end());
            }
            sort_points(hot);
            hot.erase(std::unique(hot.begin(), hot.end()), hot.end());
        }
        bends_hot_.clear();
        // A run's first snapping has none before it: all its points are new (read from hot).
        added_are_hot = snapped_hot_.empty();
        if (!added_are_hot)
            std::set_difference(hot.begin(), hot.end(), snapped_hot_.begin(), snapped_hot_.end(),
                                std::back_inserter(added));
    } else {
        later_hot_points(added);
        in_place = true;
    }
    // The hot points: those gathered above, or the last snapping's with the new ones put in.
    const std::vector<lPOINT>& all_hot = in_place ? snapped_hot_ : hot;
    if (!hot_index_)
        hot_index_ = std::make_unique<HOT_INDEX>();
    const std::vector<lPOINT>& news = added_are_hot ? all_hot : added;
    if (!indexed)
        hot_index_->update(all_hot, news);
    const HOT_INDEX& grid = *hot_index_;
    // An edge that settled at the last snapping (no hot point left to split it at) and has not
    // changed since can only pass the hot points that are new: it is looked at against those
    // first.
    // Made when a settled edge first asks (none has settled in a run's first snapping, where
    // the new points are all of them).
    std::optional<HOT_GRID> added_grid_made;
    auto added_grid = [&]() -> const HOT_GRID& {
        if (!added_grid_made)
            added_grid_made.emplace(news);
        return *added_grid_made;
    };
    // A straight piece is kept off a point that is only the end of another straight edge running
    // to the piece's own end (or to a point both are cut at), where the piece passes more than
    // half a unit from it: the two sides of a spike, their common end its tip, one side's end a
    // point rounded in an earlier run (where another ring's boundary cut the spike). Bent onto
    // it, the piece would run on that edge from there to the tip, and the spike, wider than the
    // rounding there, is lost.
    // The edges at each of their ends: a table of the points (open addressing, a slot the last
    // of its point's entries, each entry the one before of that point), made when first asked
    // (a sort of the ends was most of the test's time).
    struct EDGE_END {
        lPOINT at;
        int32_t edge, before;
    };
    std::vector<EDGE_END> edge_ends;
    std::vector<int32_t> end_slots;
    int end_bits = 4;
    auto end_slot = [&](lPOINT p) {
        size_t h = size_t((point_word(p) * 0x9E3779B97F4A7C15ull) >> (64 - end_bits));
        const size_t mask = end_slots.size() - 1;
        while (end_slots[h] >= 0 && edge_ends[size_t(end_slots[h])].at != p)
            h = (h + 1) & mask;
        return h;
    };
    auto keeps_off = [&](size_t i, const CURVE& c, lPOINT p) {
        if (c.arc || edges_[i].curve.arc || curve_distance(edges_[i].curve, p) <= 0.5)
            return false;
        // A piece bent onto the sides' ends already runs through the tip: the spike has no
        // width left to keep, and the tip unsplit would lie inside the piece.
        if (between_ends(c, p))
            return false;
        if (end_slots.empty()) {
            while ((size_t(1) << end_bits) < 4 * edges_.size())
                ++end_bits;
            end_slots.assign(size_t(1) << end_bits, -1);
            edge_ends.reserve(2 * edges_.size());
            for (size_t k = 0; k < edges_.size(); ++k)
                for (const lPOINT q : {edges_[k].curve.a, edges_[k].curve.b}) {
                    const size_t h = end_slot(q);
                    edge_ends.push_back({q, int32_t(k), end_slots[h]});
                    end_slots[h] = int32_t(edge_ends.size() - 1);
                }
        }
        bool beside_side = false;
        for (int32_t m = end_slots[end_slot(p)]; m >= 0 && !beside_side;
             m = edge_ends[size_t(m)].before) {
            const size_t k = size_t(edge_ends[size_t(m)].edge);
            const EDGE& f = edges_[k];
            if (k == i || f.curve.arc)
                continue;
            // The bent piece would run on f: its far end is f's other end or a point f is cut at.
            const lPOINT other = f.curve.a == p ? f.curve.b : f.curve.a;
            for (const lPOINT q : {c.a, c.b})
                beside_side = beside_side || q == other ||
                              std::find(f.splits.begin(), f.splits.end(), q) != f.splits.end();
        }
        if (!beside_side)
            return false;
        // A point where some edge is cut (a meeting, or a piece already bent onto it) is no
        // mere end; the splits grow during this snapping, so they are looked at as they are now.
        for (const EDGE& g : edges_)
            if (std::find(g.splits.begin(), g.splits.end(), p) != g.splits.end())
                return false;
        return true;
    };
    snapped_splits_.resize(edges_.size(), k_unsettled);
    snapped_box_.resize(edges_.size());
    std::vector<lPOINT> found;
    const bool any_dropped = grid.any_dropped();
    // Whether piece c of edge i (whose course is measured by `course`) is bent onto hot point
    // p, which is then found. Out of line, its state its arguments: most pieces test no point,
    // and where the test's closure was made for each piece, that was a tenth of a look. The
    // piece's box (widened by a unit) and the pixel are asked first: few points pass, and a
    // long edge has hundreds of splits to look through. The piece is measured for each point
    // (pieces that test any test one or two).
    auto test = [&](size_t i, const CURVE_MEASURE& course, const CURVE& c, const lPOINT p)
        __attribute__((noinline)) {
        if (int64_t(p.x) < int64_t(std::min(c.a.x, c.b.x)) - 1 ||
            int64_t(p.x) > int64_t(std::max(c.a.x, c.b.x)) + 1 ||
            int64_t(p.y) < int64_t(std::min(c.a.y, c.b.y)) - 1 ||
            int64_t(p.y) > int64_t(std::max(c.a.y, c.b.y)) + 1)
            return;
        // (The grid's points dropped are turned down here, among the few tested; the points of
        // the added grid are never among them: a point given again makes the grids again.)
        if (any_dropped && grid.dropped(p))
            return;
        const EDGE& e = edges_[i];
        // A point on a straight piece itself (a flat arc piece's chord, a bent piece) is split
        // at however far from the edge's course: unsplit it would lie inside the piece, and the
        // pieces that end there would run along it without sharing its ends. (A chord between
        // two ends rounded inside the circle runs through a triangle's tip that lies 0.76 inside
        // it, where the triangle's sides meet the chord only at its ends.)
        if (!CURVE_MEASURE(c).passes_pixel(p) ||
            !(course.distance(p) <= k_one_rounding || (!c.arc && between_ends(c, p))) ||
            std::find(e.splits.begin(), e.splits.end(), p) != e.splits.end() ||
            std::find(found.begin(), found.end(), p) != found.end())
            return;
        if (!keeps_off(i, c, p))
            found.push_back(p);
    };
    // The new points' box, and their columns of 2^shift: the first point at or past each
    // column's start (made when a settled edge first asks).
    int64_t ax0 = 0, ax1 = 0, ay0 = 0, ay1 = 0;
    int shift = 0;
    std::vector<uint32_t> column_first;
    std::vector<int64_t> new_x; // the new points' x, and one past them all
    CURVE whole; // the piece of an edge without splits
    const bool none_new = news.empty();
    // (The lists read through their starts taken once: for all the compiler knows the calls
    // in the loop could change them, and it read them again at every edge.)
    const size_t edge_count = edges_.size();
    EDGE* const edge_at = edges_.data();
    const size_t* const settled_at = snapped_splits_.data();
    const std::array<int32_t, 4>* const box_at = snapped_box_.data();
    const lPOINT* const new_at = news.data();
    const size_t new_count = news.size();
    // In a run's first snapping on the bends' grid, the pieces they found clear in it (none
    // otherwise): the larger grid holds no point but their ends there, and only the added
    // points' grid is read for them.
    const bool bends_clear = !in_place && indexed && bends_clear_ &&
                             hot_index_->base_made() == bends_clear_grid_ &&
                             bends_clear_edges_ == edge_count;
    const int32_t* const clear_head = bends_clear_head_.get();
    const CLEAR_PIECE* const clear_at = bends_clear_.get();
    // A settled edge finds a new point only within a unit of the box of its pieces' ends (its
    // own ends and splits): without one there, it stays settled. Its box is told from the new
    // points' box (widened by the unit) first; an edge not settled has k_unsettled_box, which
    // meets any, so that most settled edges are passed over on their boxes alone. In a run's
    // first snapping no edge has settled, and every one is looked at.
    int64_t bx0 = std::numeric_limits<int64_t>::min(), bx1 = std::numeric_limits<int64_t>::max();
    int64_t by0 = bx0, by1 = bx1;
    if (in_place && none_new) {
        // Only k_unsettled_box meets these (and a box reaching both ends of the range, which
        // the settled edges' test below passes over).
        bx0 = by0 = std::numeric_limits<int32_t>::max();
        bx1 = by1 = std::numeric_limits<int32_t>::min();
    } else if (in_place) {
        ax0 = news.front().x;
        ax1 = news.back().x;
        ay0 = ay1 = news.front().y;
        for (const lPOINT p : news) {
            ay0 = std::min<int64_t>(ay0, p.y);
            ay1 = std::max<int64_t>(ay1, p.y);
        }
        bx0 = ax0 - 1;
        bx1 = ax1 + 1;
        by0 = ay0 - 1;
        by1 = ay1 + 1;
    }
#ifndef NDEBUG
    // An edge marked settled still has the splits it settled with (later_hot_points marks
    // those grown since); one not settled has k_unsettled_box from the first snapping on.
    for (size_t i = 0; i < edge_count; ++i)
        if ((settled_at[i] != k_unsettled && settled_at[i] != edge_at[i].splits.size()) ||
            (in_place && settled_at[i] == k_unsettled && box_at[i] != k_unsettled_box))
            std::abort();
#endif
    for (size_t i = 0; i < edge_count; ++i) {
        // (One test of the four sides: which of them turns a box down is no matter.)
        const std::array<int32_t, 4>& box = box_at[i];
        if (in_place && ((box[1] < bx0) | (box[0] > bx1) | (box[3] < by0) | (box[2] > by1)))
            continue;
        EDGE& e = edge_at[i];
        const bool settled = settled_at[i] != k_unsettled;
        if (settled) {
            if (none_new)
                continue;
            // Its splits are the ones it settled with: the box kept then.
            // The new points are few and sorted on x: those within the box's columns are read.
            const int64_t x0 = int64_t(box[0]) - 1, x1 = int64_t(box[1]) + 1;
            const int64_t y0 = int64_t(box[2]) - 1, y1 = int64_t(box[3]) + 1;
            if (column_first.empty()) {
                while (uint64_t(ax1 - ax0) >> shift >= 2 * news.size())
                    ++shift;
                const size_t columns = size_t(uint64_t(ax1 - ax0) >> shift) + 1;
                column_first.resize(columns);
                size_t k = 0;
                for (size_t col = 0; col < columns; ++col) {
                    const int64_t from = ax0 + (int64_t(col) << shift);
                    while (news[k].x < from)
                        ++k;
                    column_first[col] = uint32_t(k);
                }
                new_x.resize(new_count + 1);
                for (size_t j = 0; j < new_count; ++j)
                    new_x[j] = new_at[j].x;
                new_x[new_count] = std::numeric_limits<int64_t>::max();
            }
            // The first point at or past x0 (the last point's x is at least x0).
            size_t k = x0 <= ax0 ? 0 : column_first[size_t(uint64_t(x0 - ax0) >> shift)];
            while (new_at[k].x < x0)
                ++k;
            // (The points' x read with a last one beyond every box, which ends the scan.)
            bool near = false;
            for (; new_x[k] <= x1; ++k)
                if (new_at[k].y >= y0 && new_at[k].y <= y1) {
                    near = true;
                    break;
                }
            if (!near)
                continue;
        }
        snapped_splits_[i] = k_unsettled;
        const CURVE_MEASURE course(e.curve);
        for (int round = 0; round < 4; ++round) {
            found.clear();
            // An edge without splits is its one piece, written here as edge_pieces writes it
            // (without the call: such are most of hellboard's edges).
            std::span<const CURVE> pieces(&whole, 1);
            // The first of the edge's pieces the bends found clear (0 where none).
            int32_t first_clear = 0;
            if (e.splits.empty()) {
                write_piece(whole, e.curve, e.curve.a, e.curve.b);
            } else {
                edge_pieces(e, piece_scratch_);
                pieces = piece_scratch_;
                if (bends_clear)
                    first_clear = clear_head[i];
            }
            for (const CURVE& c : pieces) {
                // The box on whole numbers.
                const WHOLE_SPAN sx = whole_span(c.a.x, c.b.x), sy = whole_span(c.a.y, c.b.y);
                const int64_t x0 = sx.lo - 1, x1 = sx.hi + 1;
                const int64_t y0 = sy.lo - 1, y1 = sy.hi + 1;
                // The piece's own ends are most of the points looked at: they are turned down
                // where the grid reads them, and only the others are tested (out of line).
                // (Compared as whole words.)
                const uint64_t end_a = point_word(c.a), end_b = point_word(c.b);
                auto look = [&](const lPOINT p) {
                    const uint64_t w = point_word(p);
                    if (w != end_a && w != end_b)
                        test(i, course, c, p);
                };
                // A piece the bends found clear: the larger grid gives it no point but its ends
                // and points whose pixel it does not pass (the bends' box holds its box, but for
                // a segment's margin of a unit, where it passes no pixel).
                if (first_clear != 0) {
                    bool clear = false;
                    for (int32_t m = first_clear; m != 0 && !clear; m = clear_at[m - 1].next)
                        clear = point_word(clear_at[m - 1].a) == end_a &&
                                point_word(clear_at[m - 1].b) == end_b;
                    // (A box that reaches the cells' end marks is read as any other.)
                    if (clear && x1 < std::numeric_limits<int32_t>::max() &&
                        y1 < std::numeric_limits<int32_t>::max()) {
#ifndef NDEBUG
                        // The larger grid gives the piece no point whose pixel it passes but
                        // its ends.
                        auto none = [&](lPOINT p) {
                            const uint64_t w = point_word(p);
                            if (w != end_a && w != end_b && CURVE_MEASURE(c).passes_pixel(p))
                                std::abort();
                        };
                        if (!grid.in_small_whole_box_all(x0, x1, y0, y1, k_small_box_cells, none))
                            c.arc ? grid.along_arc_all(c, none)
                                  : grid.along_all(c.a, c.b, 1.5, none);
#endif
                        grid.in_added_whole_box(x0, x1, y0, y1, look);
                        continue;
                    }
                }
                // A hot pixel that a straight piece passes lies within a unit of its course
                // across its major axis.
                // The look turns down every point outside the piece's box (widened by a unit),
                // and the walks give every point whose pixel it passes: where the box meets few
                // cells, it is read whole in their place.
                if (round > 0 || !settled) {
                    if (grid.in_small_whole_box_all(x0, x1, y0, y1, k_small_box_cells, look))
                        continue;
                    if (c.arc)
                        grid.along_arc_all(c, look);
                    else
                        grid.along_all(c.a, c.b, 1.5, look);
                } else if (c.arc) {
                    added_grid().along_arc(c, look);
                } else {
                    added_grid().along(c.a, c.b, 1.5, look);
                }
            }
            if (found.empty()) {
                snapped_splits_[i] = e.splits.size();
                const WHOLE_SPAN ex = whole_span(e.curve.a.x, e.curve.b.x);
                const WHOLE_SPAN ey = whole_span(e.curve.a.y, e.curve.b.y);
                std::array<int32_t, 4> box = {int32_t(ex.lo), int32_t(ex.hi), int32_t(ey.lo),
                                              int32_t(ey.hi)};
                for (const lPOINT p : e.splits) {
                    box[0] = std::min(box[0], p.x);
                    box[1] = std::max(box[1], p.x);
                    box[2] = std::min(box[2], p.y);
                    box[3] = std::max(box[3], p.y);
                }
                snapped_box_[i] = box;
                break;
            }
            // In order along the hot points' sort, as the points were looked through before.
            std::sort(found.begin(), found.end());
            for (lPOINT p : found)
                if (p != e.curve.a && p != e.curve.b) {
                    push_split_listed(i, p);
                }
        }
        // Not settled in its rounds: its box meets every box in the next snapping.
        if (snapped_splits_[i] == k_unsettled)
            snapped_box_[i] = k_unsettled_box;
    }
    if (!in_place) {
        snapped_hot_.swap(hot);
        bends_clear_head_.reset();
        bends_clear_.reset();
    }
}

namespace {

// At most how many splits an edge's order is kept in by putting each new split in place.
constexpr size_t k_small_order = 24;

} // namespace

void SET_OPERATION::order_splits(const EDGE& e) const {
    // The splits added since the last call are placed and merged into the order kept.
    std::vector<std::pair<double, lPOINT>>& at = e.order;
    if (at.capacity() == 0) {
        if (spare_orders_.empty()) {
            at.reserve(std::max(k_first_list_room, e.splits.size()));
        } else {
            at.swap(spare_orders_.back());
            spare_orders_.pop_back();
        }
    }
    if (e.ordered > e.splits.size()) {
        at.clear();
        e.ordered = 0;
    }
    const size_t known = at.size();
    const size_t count = e.splits.size();
    if (e.ordered < count) {
        // An arc keeps each split's angle from its centre (make_pieces takes the pieces'
        // middles from them), its place worked out from it for the order.
        const CURVE_PLACES places = CURVE_PLACES::with_end_angles(e.curve, e.a_angle, e.b_angle);
        // CURVE_PLACES::of's projection, its segment's terms taken once (the pushes keep the
        // compiler from keeping them).
        const double ax = e.curve.a.x, ay = e.curve.a.y;
        const double dx = double(e.curve.b.x) - e.curve.a.x, dy = double(e.curve.b.y) - e.curve.a.y;
        const double length2 = dx * dx + dy * dy;
        auto entry = [&](lPOINT p) -> std::pair<double, lPOINT> {
            if (e.curve.arc)
                return {kept_angle_of(p, e.curve.c), p};
            return {((double(p.x) - ax) * dx + (double(p.y) - ay) * dy) / length2, p};
        };
        auto place_of = [&](double first) { return e.curve.arc ? places.of_angle(first) : first; };
        if (count == 1) {
            // (One split alone is in order: its place is not needed.)
            at.push_back(entry(e.splits[0]));
            e.ordered = 1;
            return;
        }
        if (count <= k_small_order) {
            // Few splits (most edges cut anywhere have one to three): each new one is put in
            // place among those before it as it is written, each place worked out once. The
            // order is the sort's and the merge's below: places, ties by point, and no two
            // entries are alike unless their points are.
            std::array<double, k_small_order> place;
            for (size_t j = 0; j < known; ++j)
                place[j] = place_of(at[j].first);
            for (size_t k = e.ordered; k < count; ++k) {
                const std::pair<double, lPOINT> v = entry(e.splits[k]);
                const double pv = place_of(v.first);
                at.push_back(v);
                size_t j = at.size() - 1;
                for (; j > 0 &&
                       (pv < place[j - 1] || (pv == place[j - 1] && v.second < at[j - 1].second));
                     --j) {
                    at[j] = at[j - 1];
                    place[j] = place[j - 1];
                }
                at[j] = v;
                place[j] = pv;
            }
            e.ordered = count;
            return;
        }
        for (size_t k = e.ordered; k < count; ++k)
            at.push_back(entry(e.splits[k]));
        auto sort_in = [&](auto before) {
            // (One new place is in order already.)
            if (at.size() - known > 1)
                std::sort(at.begin() + std::ptrdiff_t(known), at.end(), before);
            // Merged through a buffer kept between calls (std::inplace_merge asks the heap for
            // one each time); both keep the earlier of equal places first.
            if (known > 0) {
                merge_scratch_.resize(at.size());
                std::merge(at.begin(), at.begin() + std::ptrdiff_t(known),
                           at.begin() + std::ptrdiff_t(known), at.end(), merge_scratch_.begin(),
                           before);
                std::copy(merge_scratch_.begin(), merge_scratch_.end(), at.begin());
            }
        };
        if (e.curve.arc) {
            sort_in([&](const std::pair<double, lPOINT>& l, const std::pair<double, lPOINT>& r) {
                const double pl = places.of_angle(l.first), pr = places.of_angle(r.first);
                return pl < pr || (pl == pr && l.second < r.second);
            });
        } else {
            sort_in([](const std::pair<double, lPOINT>& l, const std::pair<double, lPOINT>& r) {
                return l.first < r.first || (l.first == r.first && l.second < r.second);
            });
        }
    }
    e.ordered = e.splits.size();
}

namespace {

// The list's size set to n, new values unset (UNSET_LIST_VALUES): cut in place, grown through
// the call (resize, on the unset list, is not inlined).
template <class LIST> inline void set_size(LIST& v, size_t n) {
    if (n <= v.size())
        v.erase(v.begin() + std::ptrdiff_t(n), v.end());
    else
        v.resize(n);
}

} // namespace

void SET_OPERATION::edge_pieces(const EDGE& e, PIECE_LIST& out) const {
    // An arc piece that bulges less than half a unit is its chord from the first round on, as
    // it will be written (write_piece).
    auto write = [&](CURVE& c, lPOINT from, lPOINT to) { write_piece(c, e.curve, from, to); };
    if (e.splits.empty()) {
        set_size(out, 1);
        write(out[0], e.curve.a, e.curve.b);
        return;
    }
    // (An order holding every split stays up to date until a split is added or moved.)
    if (e.ordered != e.splits.size())
        order_splits(e);
    // The pieces, at most one more than the splits in order, are written in place and the list
    // cut to them at the end (a push_back for each, not inlined, cost more than the list's room).
    const size_t most = e.order.size() + 1;
    if (out.size() < most)
        out.resize(most);
    CURVE* written = out.data();
    for_each_edge_piece(
        e, [&](lPOINT from, lPOINT to, double, double) { write(*written++, from, to); });
    set_size(out, size_t(written - out.data()));
}

void SET_OPERATION::make_pieces() {
    step_checkpoint();
    STAGE_TIMER timer(STAGE_PIECES);
    pieces_.clear();
    size_t count = 0;
    for (const EDGE& e : edges_)
        count += e.splits.size() + 1;
    // Room for them all, written in place and cut to them at the end (its values are not set
    // first: each piece is written whole).
    pieces_.resize(count);
    PIECE* written = pieces_.data();
    // (The kept turns read through their start taken once.)
    KEPT_TURN* const turns = kept_turns();
    for (EDGE& e : edges_) {
        if (!e.splits.empty() && e.ordered != e.splits.size())
            order_splits(e);
        // The pieces as edge_pieces makes them, each arc piece's middle worked out from its
        // ends' angles (a split's kept in the edge's order, the edge's own ends' with it).
        // (Inlined at its three calls: out of line the walk cost more than the kept turns save.)
        for_each_edge_piece(
            e, [&](lPOINT from, lPOINT to, double from_angle,
                   double to_angle) __attribute__((always_inline)) {
                PIECE& p = *written++;
                CURVE& c = p.curve;
                // Flat arc pieces come as their chords (write_piece).
                write_piece(c, e.curve, from, to);
                p.operand = e.operand;
                // (A chord's middle as curve_mid_point takes it, without the call.)
                if (c.arc) {
                    // (arc_mid_point's arithmetic.)
                    const KEPT_TURN& k = kept_turn(turns, arc_mid_angle(c, from_angle, to_angle));
                    p.mid = dPOINT(c.c.x + c.r * k.ct, c.c.y + c.r * k.st);
                } else {
                    p.mid = dPOINT((double(from.x) + to.x) / 2, (double(from.y) + to.y) / 2);
                }
                p.xmin = std::min(from.x, to.x);
                p.xmax = std::max(from.x, to.x);
                p.ymin = std::min(from.y, to.y);
                p.ymax = std::max(from.y, to.y);
            });
        // (Most edges have no lists to give back.)
        if (holds_lists(e))
            spare_lists_of(e);
    }
    pieces_.resize(size_t(written - pieces_.data()));
    // Bundles: pieces joining the same two points along the same course. Pieces are taken in
    // order; each joins the first bundle of its two ends (in the order the bundles were made)
    // whose first piece's middle lies within a unit of its own, or makes a new one. So only
    // the pieces of one pair of ends meet, in their own order: each pair's bundles are listed
    // in the order they were made, the first found through a hash table of the pairs (one
    // probe a piece, where a sort of the pieces by their ends took a tenth of the stage), and
    // each piece is bundled as it comes, in one pass.
    bundles_.clear();
    const size_t n = pieces_.size();
    // A pair of ends as the words of its two points, the lower first (whichever way a piece
    // runs), hashed by a product's top bits.
    struct PAIR {
        uint64_t low, high;
        int32_t leader;    // the piece that made the bundle
        int32_t next = -1; // the pair's next bundle
    };
    int bits = 4;
    while ((size_t(1) << bits) < 2 * n)
        ++bits;
    const size_t mask = (size_t(1) << bits) - 1;
    std::pmr::memory_resource* const memory = work_->small_arrays();
    // The first bundle of the pair of ends a slot holds, and each bundle's pair.
    std::pmr::vector<int32_t> slot(mask + 1, -1, memory);
    // (Both written in place, in room for n that is not set first.)
    std::vector<PAIR, UNSET_WORK_VALUES<PAIR>> pair_of(memory);
    pair_of.resize(n);
    bundles_.resize(n);
    PIECE* const piece = pieces_.data();
    PAIR* const pair = pair_of.data();
    BUNDLE* const bundle = bundles_.data();
    int32_t made = 0;
    for (size_t i = 0; i < n; ++i) {
        PIECE& p = piece[i];
        const uint64_t wa = point_word(p.curve.a), wb = point_word(p.curve.b);
        const uint64_t low = std::min(wa, wb), high = std::max(wa, wb);
        size_t h =
            size_t(((low * 0x9E3779B97F4A7C15ull) ^ high) * 0xBF58476D1CE4E5B9ull >> (64 - bits));
        while (slot[h] >= 0 &&
               (pair[size_t(slot[h])].low != low || pair[size_t(slot[h])].high != high))
            h = (h + 1) & mask;
        int32_t* link = &slot[h];
        while (*link >= 0) {
            const PIECE& leader = piece[size_t(pair[size_t(*link)].leader)];
            // A straight piece and an arc piece between the same ends run the same course
            // only where the arc bulges less than half a unit (it is its chord then): one
            // bulging most of a unit, bundled with the chord, lost its cap of the result.
            if (run_together(leader.curve, leader.mid, p.curve, p.mid, !fallback_run_))
                break;
            link = &pair[size_t(*link)].next;
        }
        if (*link < 0) {
            // A new bundle: the piece is its first member, running as itself.
            *link = made;
            bundle[made] = BUNDLE{int32_t(i), {0, 0}, {0, 0}};
            ++bundle[made].same[p.operand];
            pair[made] = PAIR{low, high, int32_t(i), -1};
            p.bundle = made++;
            continue;
        }
        p.bundle = *link;
        BUNDLE& b = bundle[size_t(p.bundle)];
        b.joined = true;
        // An arc bundle is written and read as the member whose ends lie nearest its circle
        // (the first of them): a member bent onto a point beside its circle (an arc split at a
        // corner a unit inside it) would start the result's arc off its circle, where the
        // rings' own reading of the arc meets the neighbouring pieces. The members are counted
        // as they run against the one it is written as.
        // (A bundle's members join the same two points: a member on the first's own circle
        // has its ends as far off it as the first's, and is not chosen, without their hypots.)
        const CURVE& rep = piece[size_t(b.first)].curve;
        if (rep.arc && p.curve.arc && !(p.curve.c == rep.c && p.curve.r == rep.r) &&
            arc_end_error(p.curve) < arc_end_error(rep)) {
            if (p.curve.a != rep.a)
                for (int op = 0; op < 2; ++op)
                    std::swap(b.same[op], b.against[op]);
            b.first = int32_t(i);
        }
        if (piece[size_t(b.first)].curve.a == p.curve.a)
            ++b.same[p.operand];
        else
            ++b.against[p.operand];
    }
    set_size(bundles_, size_t(made));
}

namespace {

// The line a bundle's ray runs along and where it starts (step 3): along the axis the bundle's
// ends differ less in (0: +x, 1: +y), from the point of the bundle halfway between its ends
// across the ray. That point lies strictly inside the range the bundle spans across the ray
// (its ends are whole points at least one apart), as the half-open counts of its neighbours
// at the shared ends require; the middle of a short arc whose ends were rounded off its circle
// need not.
struct RAY {
    double line, start;
    // The bundle, its complement where the bundle has members besides its representative
    // (counted from the ray's start once the line is counted: most bundles have none).
    int32_t bundle;
    int32_t piece; // the bundle's representative
};

int ray_axis(const CURVE& rep) {
    const double dx = double(rep.b.x) - rep.a.x, dy = double(rep.b.y) - rep.a.y;
    return std::abs(dy) >= std::abs(dx) ? 0 : 1;
}

// `piece`: the bundle's representative; `radii`: its reading_radii where it is an arc (null:
// worked out). (Out of line: inline in the rays' making, it took that out of line instead.)
__attribute__((noinline)) RAY ray_of(const CURVE& rep, int axis, int32_t bundle, int32_t piece,
                                     const std::array<double, 2>* radii) {
    if (axis == 0) {
        const double y = (double(rep.a.y) + rep.b.y) / 2;
        return RAY{y, curve_coord_at(rep, y, 0, radii), bundle, piece};
    }
    const double x = (double(rep.a.x) + rep.b.x) / 2;
    return RAY{x, curve_coord_at(rep, x, 1, radii), bundle, piece};
}

// A piece as the rays along one axis read it: its span along the ray (near, far), whole
// numbers (the pieces' ends, which are their extremes: pieces are monotone), the count it adds
// where it lies beyond a ray's start, the sense of curve_ray_crossing, the ray it starts where it
// is its bundle's representative (its place in the rays sorted by line; -1: none), and where it
// is counted: k_no_tier in the sweep's cells, 2 in the sweep's list of the longest (set as the
// sweep takes it in), or apart from the sweep on each of its lines: k_one_line where it holds one
// line only, 2 from the first where its lines hold few rays (k_few_rays).
struct RAY_PIECE {
    int32_t near, far;
    int32_t piece, own_ray;
    int8_t operand, beyond, tier;
};
constexpr int8_t k_no_tier = 3, k_one_line = 4;
// A piece whose lines hold at most this many rays in all (it holds more than one line) is counted
// on each of its lines as the longest pieces are, apart from the sweep (in none of its lists),
// and kept out of the cells, their trees and their widths: taking it into a cell and its trees
// and out again cost more than those few counts. (Lines of many rays are left to the cells, which
// read a piece only against the rays near it.)
constexpr int32_t k_few_rays = 11;

// An array on the work memory whose values are unset where it is resized: the rays' arrays of
// the pieces are each written before they are read, and setting them first was a pass over each.
template <class T> using UNSET_ARRAY = std::vector<T, SET_OPERATION::UNSET_WORK_VALUES<T>>;

// `v` as n values to be written before they are read: emptied first, so that where it grows
// past its room (the second axis's arrays are larger) the old values are not copied over, one
// by one, as the allocator's constructions.
template <class T> void unset_resize(UNSET_ARRAY<T>& v, size_t n) {
    v.clear();
    v.resize(n);
}

// A copy of [from, to) in an array of the work memory, taken whole (a copy made through the
// allocator is an element's construction at a time).
template <class T>
UNSET_ARRAY<T> unset_copy(const T* from, const T* to, std::pmr::memory_resource* memory) {
    UNSET_ARRAY<T> v(memory);
    v.resize(size_t(to - from));
    std::copy(from, to, v.data());
    return v;
}

// Both operands' counts in one word, the first operand's in the low half as a signed 32-bit
// number and the second's above it: one sum adds both (a run's counts stay far inside 2^31).
inline int64_t packed_count(int op, int32_t v) {
    return op ? int64_t(v) * (int64_t(1) << 32) : int64_t(v);
}
inline std::array<int32_t, 2> unpacked_counts(int64_t s) {
    const int32_t first = int32_t(uint32_t(uint64_t(s)));
    return {first, int32_t((s - first) >> 32)};
}

} // namespace

void SET_OPERATION::count_rays() {
    STAGE_TIMER timer(STAGE_RAYS);
    // A ray counts every other piece whose span across it holds its line (half-open) and that
    // the line meets beyond the ray's start; the rays along one line meet the same pieces, so
    // one sweep across the lines keeps the pieces a line holds (they enter at the low end of
    // their span and leave at the high end) and each line's rays are counted together: a piece
    // that ends before the first start is crossed by none, one that lies wholly beyond the
    // last start by all, and the others are read on the line once and placed among the starts.
    // The pieces held are kept in cells of their near ends along the line, with the sum of
    // each operand's counts of the cells before each cell (a Fenwick tree): the pieces no
    // longer than a cell whose cells lie wholly before the first start (less a cell) end
    // before it, those whose cells lie beyond the last start lie beyond it, so a line reads
    // only the pieces of the cells between, its longer pieces, and one sum. The bundle's own
    // members are counted as well and then taken off again (they span the line as the bundle
    // does).
    const size_t nb = bundles_.size(), n = pieces_.size();
    ray_counts_.assign(nb, {0, 0});
    // The run's smaller arrays come from the work memory's lists, kept from run to run (most
    // runs are small); its large ones from the heap.
    std::pmr::memory_resource* const memory = work_->small_arrays();
    // Each bundle's members as a chain from its last (member_last) to its first, each member
    // naming the one before it (member_before; -1 ends a chain), made in the pass below.
    std::pmr::vector<int32_t> member_last(nb, -1, memory);
    UNSET_ARRAY<int32_t> member_before(memory);
    unset_resize(member_before, n);
    // An arc piece is read on several lines of both axes (and a bundle's first piece once more
    // for its ray's start): its ends' distances from its centre, once. An end where the piece
    // before ends round the same centre (the next piece of its edge, or the ring's next edge),
    // or where the first of such a chain starts (a round pad's two halves), has its radius
    // already: the same point and centre.
    UNSET_ARRAY<std::array<double, 2>> radii(n, work_.get());
    size_t chain_first = 0;
    for (size_t i = 0; i < n; ++i) {
        const PIECE& p = pieces_[i];
        int32_t& last = member_last[size_t(p.bundle)];
        member_before[i] = last;
        last = int32_t(i);
        const CURVE& c = p.curve;
        if (!c.arc)
            continue;
        const CURVE* const before = i > 0 ? &pieces_[i - 1].curve : nullptr;
        if (before && before->arc && before->b == c.a && before->c == c.c) {
            radii[i][0] = radii[i - 1][1];
        } else {
            chain_first = i;
            radii[i][0] = reading_radius(c, c.a);
        }
        const CURVE& first = pieces_[chain_first].curve;
        radii[i][1] = chain_first != i && first.a == c.b && first.c == c.c ? radii[chain_first][0]
                                                                           : reading_radius(c, c.b);
    }
    // Each piece that holds a line (its span across the rays more than one value, a line
    // within it), as the rays of the axis read it, in the order of the pieces (the lists of the
    // pieces that enter and leave at each line name them by their places here); the pieces held,
    // linked per cell (next, previous; -1 ends a list; each cell's first piece after them) or
    // in the list of the long ones.
    UNSET_ARRAY<RAY_PIECE> held(work_.get());
    UNSET_ARRAY<int32_t> next(memory), prev(memory), cell_of(memory);
    // The pieces held, in cells as wide as all but the longest hundredth of the pieces; the
    // longest in a list. (Cells as wide as all but the longest twentieth,
    // with a second tier of cells for the longest twentieth and the longest twentieth of those
    // in the list, cost more in the tiers' runs through each line and the longer list's counts.)
    // The pieces' counts (packed_count) held in each cell, as a Fenwick tree (numbered from 0:
    // entry k holds the cells from (k & (k + 1)) to k, one step fewer than the lowest bit's
    // arithmetic of the tree numbered from 1).
    std::pmr::vector<int64_t> cell_tree(memory);
    // The longest pieces held (n_long of them, in room for all the pieces held), and each one's
    // place among them.
    UNSET_ARRAY<int32_t> long_held(memory), long_at(memory);
    // The rays' starts in the order of line_rays.
    UNSET_ARRAY<double> ray_starts(memory);
    // The counts added at the lines' rays, per operand (each line's entries where it is sized,
    // and count_piece).
    std::pmr::vector<int32_t> add(memory);
    UNSET_ARRAY<int64_t> spans(memory);
    UNSET_ARRAY<RAY> line_rays(memory);
    // The lines in order: the first ray of each in line_rays (and the end of the last line's),
    // the whole coordinate at or below each; where a piece's span begins and ends among them.
    UNSET_ARRAY<int32_t> line_first(memory), line_floor(memory);
    UNSET_ARRAY<int32_t> bucket_line(memory);
    // Each held piece's lines of entering and leaving (in one array: the pieces' pass holds
    // fewer places at hand).
    UNSET_ARRAY<std::array<int32_t, 2>> piece_lines(memory);
    UNSET_ARRAY<int32_t> own_ray(memory);
    // The pieces that enter and leave the sweep at each line, by their places in `held`
    // (line_start[2 * g], line_start[2 * g + 1]: where line g's entering and leaving begin).
    UNSET_ARRAY<int32_t> enters(memory), leaves(memory);
    std::pmr::vector<int32_t> line_start(memory);
    // Each bundle's ray's axis and the floor of its line (the whole coordinate at or below the
    // middle of its representative's ends across the ray: twice the line is their sum, halved
    // down), told as the bundles are read once: the bundles of each axis listed with their
    // floors (along +x from the first place on, along +y from the last back), and each axis's
    // range of floors. (Each bundle's side met by its ray is told here too, where its
    // representative is read, for winding_beside: for a ray along +x the side of smaller x, the
    // left side when the bundle runs up; along +y the side of smaller y, the left side when it
    // runs to -x.)
    UNSET_ARRAY<std::array<int32_t, 2>> along(memory);
    unset_resize(along, nb);
    size_t n_along[2] = {0, 0};
    int32_t floor_lo[2] = {INT32_MAX, INT32_MAX}, floor_hi[2] = {INT32_MIN, INT32_MIN};
    for (size_t b = 0; b < nb; ++b) {
        const CURVE& rep = pieces_[size_t(bundles_[b].first)].curve;
        if (ray_axis(rep) == 0) {
            bundles_[b].left_meets = rep.b.y > rep.a.y;
            const int32_t f = int32_t((int64_t(rep.a.y) + rep.b.y) >> 1);
            along[n_along[0]++] = {int32_t(b), f};
            floor_lo[0] = std::min(floor_lo[0], f);
            floor_hi[0] = std::max(floor_hi[0], f);
        } else {
            bundles_[b].left_meets = rep.b.x < rep.a.x;
            const int32_t f = int32_t((int64_t(rep.a.x) + rep.b.x) >> 1);
            along[nb - ++n_along[1]] = {int32_t(b), f};
            floor_lo[1] = std::min(floor_lo[1], f);
            floor_hi[1] = std::max(floor_hi[1], f);
        }
    }
    for (int axis = 0; axis < 2; ++axis) {
        // Bundle b's ray, made where it is put. (Inline at its call, ray_of kept apart.)
        auto add_ray = [&](size_t b, RAY* const ray) __attribute__((always_inline)) {
            const BUNDLE& bundle = bundles_[b];
            const size_t first = size_t(bundle.first);
            const CURVE& rep = pieces_[first].curve;
            const int32_t named = bundle.joined ? ~int32_t(b) : int32_t(b);
            if (!rep.arc) {
                // A straight piece read at the middle of its span across the ray (its start) is
                // at the middle of its span along it: where the product of the spans is within
                // 2^53 (it is exact), half the one span times the other, divided by the first,
                // is half the other, exactly, and the end plus that half is the middle of both
                // ends, as curve_coord_at reads it.
                const double ax = rep.a.x, bx = rep.b.x, ay = rep.a.y, by = rep.b.y;
                if (std::abs((bx - ax) * (by - ay)) < 0x1p53) {
                    *ray = axis == 0 ? RAY{(ay + by) / 2, (ax + bx) / 2, named, int32_t(first)}
                                     : RAY{(ax + bx) / 2, (ay + by) / 2, named, int32_t(first)};
#ifndef NDEBUG
                    // Debug builds check the middle against the piece's reading there.
                    if (ray->start != curve_coord_at(rep, ray->line, axis, nullptr))
                        std::abort();
#endif
                    return;
                }
            }
            // (Made in place: ray_of writes it where it lies.)
            ::new (ray)
                RAY(ray_of(rep, axis, named, int32_t(first), rep.arc ? &radii[first] : nullptr));
        };
        const size_t n_line_rays = n_along[axis];
        if (n_line_rays == 0)
            continue;
        tally(TALLY_RAYS, n_line_rays);
        std::array<int32_t, 2>* const listed = along.data() + (axis == 0 ? 0 : nb - n_line_rays);
        // By line, then start, the lines found as they come: the bundles are counted into
        // buckets of their lines' floors (about one bucket a ray), their rays made in place by
        // bucket, and each bucket's few rays sorted by line and start, its lines, their first
        // rays and floors, each representative's ray and the rays' starts written as they are
        // sorted. Rays of one line and start get the same counts, whatever their order. The
        // buckets are those the pieces' pass finds the lines through (bucket_line, below).
        const uint64_t floor_range = uint64_t(int64_t(floor_hi[axis]) - floor_lo[axis]);
        int shift = 0;
        while ((floor_range >> shift) > n_line_rays)
            ++shift;
        const size_t buckets = size_t(floor_range >> shift) + 1;
        // Each bucket's rays counted (each listed floor replaced by its bucket), then the end of
        // each bucket's place among the sorted rays as they are made there (the start of the
        // next).
        unset_resize(bucket_line, buckets + 1);
        std::fill(bucket_line.begin(), bucket_line.end(), 0);
        int32_t* const bucket_at = bucket_line.data();
        for (size_t k = 0; k < n_line_rays; ++k) {
            const int32_t b = int32_t((uint32_t(listed[k][1]) - uint32_t(floor_lo[axis])) >> shift);
            listed[k][1] = b;
            ++bucket_at[b];
        }
        {
            int32_t at = 0;
            for (size_t b = 0; b < buckets; ++b) {
                const int32_t c = bucket_at[b];
                bucket_at[b] = at;
                at += c;
            }
        }
        unset_resize(line_rays, n_line_rays);
        for (size_t k = 0; k < n_line_rays; ++k)
            add_ray(size_t(listed[k][0]), &line_rays[size_t(bucket_at[listed[k][1]]++)]);
        unset_resize(line_first, n_line_rays + 1);
        unset_resize(line_floor, n_line_rays + 1);
        // Each representative's ray, by its place in line_rays (-1: none), and the rays' starts.
        unset_resize(own_ray, n);
        std::fill(own_ray.begin(), own_ray.end(), -1);
        unset_resize(ray_starts, n_line_rays);
        size_t lines = 0;
        // bucket_line[b] becomes the first line whose floor reaches the bucket's first value, its
        // complement where the bucket holds more than 8 lines (which are searched).
        {
            RAY* const sorted = line_rays.data();
            auto before = [](const RAY& l, const RAY& r) {
                return l.line < r.line || (!(r.line < l.line) && l.start < r.start);
            };
            size_t from = 0;
            for (size_t b = 0; b < buckets; ++b) {
                const size_t to = size_t(bucket_line[b]);
                bucket_line[b] = int32_t(lines);
                if (to == from)
                    continue;
                if (to - from > 16) {
                    std::sort(sorted + from, sorted + to, before);
                } else {
                    for (size_t k = from + 1; k < to; ++k)
                        for (size_t j = k; j > from && before(sorted[j], sorted[j - 1]); --j)
                            std::swap(sorted[j], sorted[j - 1]);
                }
                const size_t bucket_first = lines;
                for (size_t k = from; k < to; ++k) {
                    const RAY& r = sorted[k];
                    if (k == from || r.line != sorted[k - 1].line) {
                        line_first[lines] = int32_t(k);
                        line_floor[lines] = int32_t(int64_t(2 * r.line) >> 1);
                        ++lines;
                    }
                    own_ray[size_t(r.piece)] = int32_t(k);
                    ray_starts[k] = r.start;
                }
                if (lines - bucket_first > 8)
                    bucket_line[b] = ~int32_t(bucket_first);
                from = to;
            }
            bucket_line[buckets] = int32_t(lines);
        }
        line_first[lines] = int32_t(n_line_rays);
        // (A floor past every line's ends the buckets' scans.)
        line_floor[lines] = INT32_MAX;
        // A piece enters the sweep at the first line whose floor reaches the low end of its
        // span across the rays and leaves it at the first whose floor reaches the high end (it
        // holds the lines between, half-open). Those lines are found through the buckets above.
        // (Its values copied, so that the pieces' pass keeps them at hand as it writes.)
        struct LINE_SEARCH {
            const int32_t *floor, *bucket;
            int64_t lo;
            uint64_t range;
            int shift;
            int32_t lines;
            int32_t first_reaching(int32_t v) const {
                const uint64_t d = uint64_t(int64_t(v) - lo);
                if (d > range)
                    return v < lo ? 0 : lines;
                const size_t b = size_t(d >> shift);
                int32_t from = bucket[b];
                // Most buckets hold a line or none; a crowded one is searched. The scan stops
                // at the bucket's end at the latest: the next line's floor (or the one past
                // the lines) reaches the next bucket's first value, which lies beyond v.
                if (from < 0) {
                    const int32_t to = bucket[b + 1] < 0 ? ~bucket[b + 1] : bucket[b + 1];
                    return int32_t(std::lower_bound(floor + ~from, floor + to, v) - floor);
                }
                while (floor[from] < v)
                    ++from;
                return from;
            }
        };
        const LINE_SEARCH line_search{
            line_floor.data(), bucket_line.data(), floor_lo[axis], floor_range, shift,
            int32_t(lines)};
        // The pieces whose spans across the rays are more than one value (a single value holds
        // no line), and the lines where each enters and leaves; one that leaves at the line it
        // enters holds none and is not kept. Those the sweep takes in from the first, those
        // counted on their lines apart from it (of one line or of few rays) from the last back.
        unset_resize(held, n);
        unset_resize(piece_lines, n);
        line_start.assign(2 * (lines + 2), 0);
        // m: the pieces the sweep holds (neither of one line nor of few rays), whose spans and
        // range along the rays set the cells; held[direct_from, n): those counted apart.
        // (One loop for each axis, the axis's choices made once.)
        size_t m = 0, direct_from = n;
        auto take_pieces = [&](auto axis_constant) {
            constexpr int ax = decltype(axis_constant)::value;
            const LINE_SEARCH search = line_search;
            const PIECE* const pieces = pieces_.data();
            const int32_t* const own = own_ray.data();
            const int32_t* const first_ray = line_first.data();
            RAY_PIECE* const to_held = held.data();
            std::array<int32_t, 2>* const to_lines = piece_lines.data();
            int32_t* const line_count = line_start.data();
            size_t mm = 0, top = n;
            // The line found for the last piece's end (a piece's start is mostly the one
            // before's end): a value and its first reaching line, reused where a piece's start
            // has that value.
            int32_t known = INT32_MIN, known_line = search.first_reaching(INT32_MIN);
            const size_t count = n;
            for (size_t i = 0; i < count; ++i) {
                const PIECE& p = pieces[i];
                const int32_t lo = ax ? p.xmin : p.ymin, hi = ax ? p.xmax : p.ymax;
                if (lo == hi)
                    continue;
                const CURVE& c = p.curve;
                const bool up = ax ? c.b.x > c.a.x : c.b.y > c.a.y;
                const int32_t va = ax ? c.a.x : c.a.y, vb = ax ? c.b.x : c.b.y;
                const int32_t line_a = va == known ? known_line : search.first_reaching(va);
                known = vb;
                known_line = search.first_reaching(vb);
                const int32_t enter = up ? line_a : known_line, leave = up ? known_line : line_a;
                if (enter == leave)
                    continue;
                const int32_t near = ax ? p.ymin : p.xmin, far = ax ? p.ymax : p.xmax;
                const int8_t tier = leave == enter + 1                                  ? k_one_line
                                    : first_ray[leave] - first_ray[enter] <= k_few_rays ? int8_t(2)
                                                                                        : k_no_tier;
                const size_t at = tier == k_no_tier ? mm++ : --top;
                RAY_PIECE& h = to_held[at];
                h.near = near;
                h.far = far;
                h.piece = int32_t(i);
                h.own_ray = own[i];
                h.operand = int8_t(p.operand);
                h.beyond = int8_t(up != (ax == 1) ? 1 : -1);
                h.tier = tier;
                to_lines[at] = {enter, leave};
                if (tier == k_no_tier) {
                    ++line_count[2 * size_t(enter)];
                    ++line_count[2 * size_t(leave) + 1];
                }
            }
            m = mm;
            direct_from = top;
        };
        if (axis == 0)
            take_pieces(std::integral_constant<int, 0>{});
        else
            take_pieces(std::integral_constant<int, 1>{});
        if (m == 0 && direct_from == n)
            continue;
        unset_resize(spans, m);
        int64_t v_lo = INT32_MAX, v_hi = INT32_MIN;
        if (m > 0) {
            int32_t lowest = INT32_MAX, highest = INT32_MIN;
            for (size_t k = 0; k < m; ++k) {
                const RAY_PIECE& h = held[k];
                spans[k] = int64_t(h.far) - h.near;
                lowest = std::min(lowest, h.near);
                highest = std::max(highest, h.far);
            }
            v_lo = lowest;
            v_hi = highest;
        }
        // The counts summed up to each line's (where its lists end), then the pieces placed
        // from the last, each line's ends stepped back to its lists' starts.
        {
            int32_t entered = 0, left = 0;
            for (size_t g = 0; g < lines + 2; ++g) {
                entered = line_start[2 * g] += entered;
                left = line_start[2 * g + 1] += left;
            }
        }
        unset_resize(enters, m);
        unset_resize(leaves, m);
        for (size_t i = m; i-- > 0;) {
            const auto [enter, leave] = piece_lines[i];
            enters[size_t(--line_start[2 * size_t(enter)])] = int32_t(i);
            leaves[size_t(--line_start[2 * size_t(leave) + 1])] = int32_t(i);
        }
        unset_resize(cell_of, m);
        unset_resize(long_at, m);
        unset_resize(long_held, m);
        int32_t* const longest = long_held.data();
        size_t n_long = 0;
        // The cells as wide as all but the longest hundredth of their pieces, not more of them
        // than twice those pieces.
        const double extent = double(v_hi - v_lo) + 1;
        // A value's cell is its distance from cell_v0 times cell_per_width, truncated: a product
        // in place of a quotient, as monotone in the value (the pieces' cells and the rays' cells
        // are compared only as that order of values, with a unit to spare). No cells where no
        // piece is held in them.
        double cell_width = std::numeric_limits<double>::infinity(), cell_per_width = 0,
               cell_v0 = 0;
        int32_t cells = 0;
        if (!spans.empty()) {
            const size_t tail = spans.size() - 1 - spans.size() / 100;
            std::nth_element(spans.begin(), spans.begin() + std::ptrdiff_t(tail), spans.end());
            cell_width =
                std::max({1.0, double(spans[tail]), std::ceil(extent / double(2 * spans.size()))});
            cells = int32_t(std::min(extent / cell_width, double(2 * spans.size()))) + 1;
            cell_per_width = 1 / cell_width;
            cell_v0 = double(v_lo);
            cell_tree.assign(size_t(cells), 0);
        }
        // The cells' lists linked through next and prev, each cell's head as the next of a link
        // of its own after the pieces' (link m + c), and a spare link before them all, at -1:
        // a piece is taken out of its list, first or not, last or not, without a test (the end's
        // -1 names the spare link, written and never read).
        unset_resize(next, 1 + m + size_t(cells));
        unset_resize(prev, 1 + m + size_t(cells));
        std::fill(next.begin() + 1 + std::ptrdiff_t(m), next.end(), -1);
        int32_t* const head = next.data() + 1 + m;
        int64_t* const tree = cell_tree.data();
        auto cell = [=](double v) __attribute__((always_inline)) {
            // Within the cells (most asks) the floor is the conversion's truncation.
            const double x = (v - cell_v0) * cell_per_width;
            if (x >= 0 && x < double(cells))
                return int32_t(x);
            return int32_t(std::clamp(std::floor(x), -1.0, double(cells)));
        };
        // The first cell of a run, cell() but at least 0, without a test: the truncation of the
        // place clamped to [0, cells] (its floor there).
        auto first_cell = [=](double v) __attribute__((always_inline)) {
            return int32_t(std::clamp((v - cell_v0) * cell_per_width, 0.0, double(cells)));
        };
        // (c is one of the cells: its own entry is always added to.)
        auto tree_add = [=](int32_t c, int64_t v) __attribute__((always_inline)) {
            size_t k = size_t(c);
            do {
                tree[k] += v;
                k |= k + 1;
            } while (k < size_t(cells));
        };
        // The counts of the pieces held in cells 0 to c (one of the cells).
        auto tree_sum = [=](int32_t c) __attribute__((always_inline)) {
            int64_t sum = 0;
            ptrdiff_t k = c;
            do {
                sum += tree[size_t(k)];
                k = (k & (k + 1)) - 1;
            } while (k >= 0);
            return sum;
        };
        // The counts of the pieces the cells hold, and how many.
        int64_t cells_held = 0;
        int32_t cells_pieces = 0;
        // The rays of the line being counted, in line_rays, and their starts.
        int32_t line_rays_from = 0, line_rays_to = 0;
        const double* starts = nullptr;
        // The first of the rays j0 to j1 - 1 whose start is not below v (a run's few starts
        // searched in order).
        auto first_not_below = [&](size_t j0, size_t j1, double v) {
            if (j1 - j0 > 8)
                return size_t(std::lower_bound(starts + j0, starts + j1, v) - starts);
            size_t j = j0;
            while (j < j1 && starts[j] < v)
                ++j;
            return j;
        };
        auto read_place = [&](const RAY_PIECE& p, double line, size_t j0, size_t j1) {
            const size_t i = size_t(p.piece);
            const CURVE& c = pieces_[i].curve;
            tally(TALLY_RAY_READS);
            const double x = curve_coord_at(c, line, axis, c.arc ? &radii[i] : nullptr);
            return first_not_below(j0, j1, x);
        };
        // Where among the rays j0 to j1 - 1 of the line a piece whose span meets their starts'
        // range lies: how many of those rays start before its reading on the line. (Its callers
        // have found that it ends beyond the first start and begins at or before the last, so
        // some start of the run is at or beyond a unit before its span: the first where the run
        // holds one start.)
        auto place = [&](const RAY_PIECE& p, double line, size_t j0, size_t j1)
            __attribute__((always_inline)) {
            if (j1 - j0 > 1) {
                const size_t lo = first_not_below(j0, j1, double(p.near) - 1.0);
                if (starts[lo] > double(p.far) + 1.0) {
                    // No start lies within a unit of the piece's span: its reading on the
                    // line (within the span, up to the arithmetic's last bits) lies after the
                    // same starts as the span does.
                    return lo;
                }
            }
            // A representative read on its own ray's line reads that ray's start (the same
            // reading of the same piece), which the rays hold: most of the reads, each of
            // which would fetch the piece. The first of the run's starts not below it is at
            // that ray's place (or the run's end past it) or at an equal start before.
            if (p.own_ray >= line_rays_from && p.own_ray < line_rays_to) {
                const size_t k = size_t(p.own_ray - line_rays_from);
                const double own = starts[k];
                size_t j = std::clamp(k, j0, j1);
                while (j > j0 && !(starts[j - 1] < own))
                    --j;
                return j;
            }
            return read_place(p, line, j0, j1);
        };
        // The piece counted on all the rays of the line whose starts its reading lies beyond
        // (ray k's count is the sum of the line's add from k + 1 on: the piece is added where the
        // first ray past its reading is; the line's entry 0 is not summed). One that ends before
        // the first start is crossed by none of them, one that begins after the last by all.
        auto count_piece = [&](const RAY_PIECE& p, double line, size_t q, int32_t* to_add)
            __attribute__((always_inline)) {
            if (!(p.far > starts[0]))
                return;
            const size_t before = p.near > starts[q - 1] ? q : place(p, line, 0, q);
            to_add[2 * before + size_t(p.operand)] += p.beyond;
        };
        // Each line's entries in add (the counts added at each of its rays and one more, each
        // operand's), the line's first ray and the line's place on: all zero to begin with.
        add.assign(2 * (line_rays.size() + lines), 0);
        // (The stage's counts summed here, told once.)
        size_t visits = 0, long_counted = 0;
        // The pieces of one line and of few rays, each counted on its lines apart from the
        // sweep (on the lines where it lies as it would be held there), in no list.
        // (count_piece, the line's rays set only where the piece is placed among them.)
        for (size_t d = direct_from; d < n; ++d) {
            const RAY_PIECE& p = held[d];
            const double near = p.near, far = p.far;
            const size_t at = size_t(p.operand);
            const int32_t beyond = p.beyond;
            const auto [enter, leave] = piece_lines[d];
            for (int32_t l = enter; l < leave; ++l) {
                const int32_t g = line_first[size_t(l)], g1 = line_first[size_t(l) + 1];
                const double* const line_starts = ray_starts.data() + g;
                if (!(far > line_starts[0]))
                    continue;
                size_t before = size_t(g1 - g);
                if (!(near > line_starts[before - 1])) {
                    starts = line_starts;
                    line_rays_from = g;
                    line_rays_to = g1;
                    before = place(p, line_rays[size_t(g)].line, 0, before);
                }
                add[2 * (size_t(g) + size_t(l) + before) + at] += beyond;
            }
        }
        // (Those of few rays counted on each line as the longest are, told with them.)
        if (g_engine_log_on)
            for (size_t d = direct_from; d < n; ++d)
                if (held[d].tier == 2)
                    long_counted += size_t(piece_lines[d][1] - piece_lines[d][0]);
        // The sweep's fixed arrays at hand (a piece's tier, written as it enters, is a byte,
        // after whose writing the arrays' places would be fetched again).
        RAY_PIECE* const held_at = held.data();
        int32_t *const next_at = next.data() + 1, *const prev_at = prev.data() + 1,
                       *const cell_at = cell_of.data();
        const int32_t *const enter_list = enters.data(), *const leave_list = leaves.data();
        const int32_t* const line_from = line_start.data();
        for (size_t l = 0; l < lines; ++l) {
            const size_t g = size_t(line_first[l]), g1 = size_t(line_first[l + 1]);
            line_rays_from = int32_t(g);
            line_rays_to = int32_t(g1);
            const double line = line_rays[g].line;
            const size_t q = g1 - g;
            starts = ray_starts.data() + g;
            int32_t* const line_add = add.data() + 2 * (g + l);
            for (int32_t e = line_from[2 * l]; e < line_from[2 * l + 2]; ++e) {
                const size_t i = size_t(enter_list[e]);
                RAY_PIECE& p = held_at[i];
                // The longest go to the list (tier 2), the others to the cells.
                if (double(p.far) - p.near > cell_width) {
                    p.tier = 2;
                    long_at[i] = int32_t(n_long);
                    longest[n_long++] = int32_t(i);
                    continue;
                }
                // (Its tier is left as it was, k_no_tier: the cells', apart from the list's.)
                // A near end lies in the cells' range: its cell is one of theirs.
                const int32_t c = int32_t((double(p.near) - cell_v0) * cell_per_width);
                const int32_t first = head[c];
                cell_at[i] = c;
                next_at[i] = first;
                prev_at[i] = int32_t(m) + c;
                prev_at[first] = int32_t(i);
                head[c] = int32_t(i);
                const int64_t v = packed_count(p.operand, p.beyond);
                tree_add(c, v);
                cells_held += v;
                ++cells_pieces;
            }
            for (int32_t e = line_from[2 * l + 1]; e < line_from[2 * l + 3]; ++e) {
                const size_t i = size_t(leave_list[e]);
                const RAY_PIECE& p = held_at[i];
                if (p.tier == 2) {
                    const int32_t at = long_at[i];
                    longest[size_t(at)] = longest[--n_long];
                    long_at[size_t(longest[size_t(at)])] = at;
                    continue;
                }
                const int32_t c = cell_at[i], before = prev_at[i], after = next_at[i];
                next_at[before] = after;
                prev_at[after] = before;
                const int64_t v = packed_count(p.operand, p.beyond);
                tree_add(c, -v);
                cells_held -= v;
                --cells_pieces;
            }
            // The rays in runs whose cells meet, each run read on its own: from the cell of a
            // unit more than a cell before its first start (a piece no longer than a cell whose
            // near end lies in an earlier cell ends more than a unit before that start) to the
            // cell of a unit beyond its last start (one in a later cell lies more than a unit
            // beyond it). A line's rays far apart read only the pieces near each, not all those
            // between.
            long_counted += n_long;
            if (cells_pieces != 0) {
                for (size_t j0 = 0; j0 < q;) {
                    const int32_t c_first = first_cell(starts[j0] - cell_width - 1.0);
                    int32_t c_last = cell(starts[j0] + 1.0);
                    size_t j1 = j0 + 1;
                    for (; j1 < q && first_cell(starts[j1] - cell_width - 1.0) <= c_last; ++j1)
                        c_last = cell(starts[j1] + 1.0);
                    // (None beyond a run that reaches the last cell.)
                    const int64_t beyond_held = c_last < 0 ? cells_held
                                                : c_last >= cells - 1
                                                    ? 0
                                                    : cells_held - tree_sum(c_last);
                    if (beyond_held != 0) {
                        const std::array<int32_t, 2> beyond = unpacked_counts(beyond_held);
                        for (size_t op = 0; op < 2; ++op) {
                            line_add[2 * j1 + op] += beyond[op];
                            line_add[2 * j0 + op] -= beyond[op];
                        }
                    }
                    // count_piece, its quick answers here, its starts and arrays at hand; the
                    // run's pieces taken off again before ray j0.
                    const double first_start = starts[j0], last_start = starts[j1 - 1];
                    const RAY_PIECE* const pieces_held = held.data();
                    const int32_t* const next_held = next_at;
                    int32_t* const to_add = line_add;
                    const int32_t c_end = std::min(c_last, cells - 1);
                    for (int32_t c = c_first; c <= c_end; ++c)
                        for (int32_t i = head[size_t(c)]; i >= 0; i = next_held[size_t(i)]) {
                            ++visits;
                            const RAY_PIECE& p = pieces_held[size_t(i)];
                            if (!(p.far > first_start))
                                continue;
                            const size_t before = p.near > last_start ? j1 : place(p, line, j0, j1);
                            to_add[2 * before + size_t(p.operand)] += p.beyond;
                            to_add[2 * j0 + size_t(p.operand)] -= p.beyond;
                        }
                    j0 = j1;
                }
            }
            for (const int32_t i : std::span(longest, n_long))
                count_piece(held[size_t(i)], line, q, line_add);
            int32_t sum[2] = {0, 0};
            for (size_t k = q; k > 0; --k) {
                for (size_t op = 0; op < 2; ++op)
                    sum[op] += line_add[2 * k + op];
                const RAY& ray = line_rays[g + k - 1];
                // The representative reads on the line at the ray's start itself, which it
                // does not lie beyond; most bundles have no other member.
                if (ray.bundle >= 0) {
                    ray_counts_[size_t(ray.bundle)] = {sum[0], sum[1]};
                    continue;
                }
                std::array<int32_t, 2>& counts = ray_counts_[size_t(~ray.bundle)];
                counts = {sum[0], sum[1]};
                for (int32_t m = member_last[size_t(~ray.bundle)]; m >= 0;
                     m = member_before[size_t(m)]) {
                    const size_t i = size_t(m);
                    if (m == ray.piece)
                        continue;
                    // curve_ray_crossing from the ray's start, an arc read through the radii
                    // taken above (reading_radii's, the same values).
                    const CURVE& c = pieces_[i].curve;
                    const double ay = axis ? c.a.x : c.a.y, by = axis ? c.b.x : c.b.y;
                    if (!(std::min(ay, by) <= line && line < std::max(ay, by)))
                        continue;
                    if (!(curve_coord_at(c, line, axis, c.arc ? &radii[i] : nullptr) > ray.start))
                        continue;
                    // (The mirror of axis 1 turns the sense of the count.)
                    const int up = by > ay ? 1 : -1;
                    counts[pieces_[i].operand] -= axis ? -up : up;
                }
            }
        }
        tally(TALLY_RAY_LINES, lines);
        tally(TALLY_RAY_LONG, long_counted);
        tally(TALLY_RAY_VISITS, visits);
    }
    release(held);
    release(radii);
}

// (Inline at its one call, in the bundles' loop of classify.)
inline __attribute__((always_inline)) void
SET_OPERATION::winding_beside(const BUNDLE& bundle, int32_t left[2], int32_t right[2]) const {
    const std::array<int32_t, 2>& base = ray_counts_[size_t(&bundle - bundles_.data())];
    // The side whose ray meets the bundle (count_rays told it, where it read the
    // representative). A member running as the representative counts as the bundle's direction
    // does on that ray.
    const bool left_meets = bundle.left_meets;
    const int sense = left_meets ? 1 : -1;
    for (int op = 0; op < 2; ++op) {
        const int32_t own = sense * (bundle.same[op] - bundle.against[op]);
        left[op] = base[op] + (left_meets ? own : 0);
        right[op] = base[op] + (left_meets ? 0 : own);
    }
}

bool SET_OPERATION::inside(const int32_t w[2]) const {
    const bool in_a = (w[0] & 1) != 0, in_b = (w[1] & 1) != 0;
    switch (mode_) {
    case SET_UNION:
        return in_a || in_b;
    case SET_INTERSECTION:
        return in_a && in_b;
    case SET_DIFFERENCE:
        return in_a && !in_b;
    case SET_CLEAN_WINDING:
        return clean_winding_inside(w[0]);
    case SET_CLEAN_OUTLINE:
        return w[0] != 0;
    case SET_CLEAN_POSITIVE:
        return w[0] > 0;
    }
    return false;
}

namespace {

// How far from a bend's two new sides every other piece of the result stays.
constexpr double k_bend_clearance = 0.75;

// A flat arc piece is its chord (edge_pieces), which lies where its rounded ends put it. Where
// both ends were rounded inside the circle, the rounding and the bulge add up: ends 0.66 and
// 0.35 inside and a bulge of 0.48 put the chord's middle a unit inside. For the straight piece c
// that is such a chord (it keeps its arc's circle), the whole point nearest the arc's middle,
// where the chord's middle lies more than one rounding inside the circle; c.a where it does not.
lPOINT flat_chord_bend(const CURVE& c) {
    if (c.arc || c.r <= 0)
        return c.a;
    const double mx = (double(c.a.x) + c.b.x) / 2 - c.c.x, my = (double(c.a.y) + c.b.y) / 2 - c.c.y;
    const double d = std::hypot(mx, my);
    if (!(d > 0) || c.r - d <= k_one_rounding)
        return c.a;
    const lPOINT m{int32_t(std::lround(c.c.x + mx * c.r / d)),
                   int32_t(std::lround(c.c.y + my * c.r / d))};
    // Strictly on the arc's side of the chord (away from the centre).
    const double ux = double(c.b.x) - c.a.x, uy = double(c.b.y) - c.a.y;
    const double side_m = ux * (double(m.y) - c.a.y) - uy * (double(m.x) - c.a.x);
    const double side_c = ux * (double(c.c.y) - c.a.y) - uy * (double(c.c.x) - c.a.x);
    if (side_m == 0 || (side_m > 0) == (side_c > 0))
        return c.a;
    return m;
}

// Whether the piece p keeps clear of the chord a..b bent through m: no end of it (other than a
// or b) in the triangle the bend adds, and k_bend_clearance from the two new sides, less near an
// end it shares with them (a quarter of the distance from that end: pieces leaving the end at
// more than about 15 degrees from a new side keep clear).
bool clear_of_bend(const CURVE& p, lPOINT a, lPOINT m, lPOINT b) {
    const int turn = point_side_of_line(b, a, m);
    for (const lPOINT e : {p.a, p.b})
        if (e != a && e != b && point_side_of_line(e, a, m) != -turn &&
            point_side_of_line(e, m, b) != -turn && point_side_of_line(e, b, a) != -turn)
            return false;
    // The sides' points are measured from p only near p's box. A segment's points lie in the
    // box of its ends; an arc within one quadrant is read at radii between its ends' (no farther
    // beyond that box than their difference) or at its own radius (no farther than that radius
    // from its start's). A point farther out than that by the clearance and a unit keeps clear.
    const CURVE_MEASURE measure(p);
    double reach = 0;
    if (p.arc) {
        const double ra = std::hypot(double(p.a.x) - p.c.x, double(p.a.y) - p.c.y);
        const double rb = std::hypot(double(p.b.x) - p.c.x, double(p.b.y) - p.c.y);
        reach = within_one_quadrant(p) ? std::abs(ra - rb) + std::abs(double(p.r) - ra)
                                       : std::numeric_limits<double>::infinity();
    }
    const double near = k_bend_clearance + reach + 1;
    const double x0 = std::min(p.a.x, p.b.x) - near, x1 = std::max(p.a.x, p.b.x) + near;
    const double y0 = std::min(p.a.y, p.b.y) - near, y1 = std::max(p.a.y, p.b.y) + near;
    for (const auto& [from, to] : {std::pair{a, m}, std::pair{m, b}}) {
        const double dx = double(to.x) - from.x, dy = double(to.y) - from.y;
        const int steps = std::max(1, int(std::ceil(std::hypot(dx, dy) / 0.25)));
        for (int k = 0; k <= steps; ++k) {
            const dPOINT s(from.x + dx * k / steps, from.y + dy * k / steps);
            if (s.x < x0 || s.x > x1 || s.y < y0 || s.y > y1)
                continue;
            double clearance = k_bend_clearance;
            for (const lPOINT e : {a, b})
                if (e == p.a || e == p.b)
                    clearance = std::min(clearance, 0.25 * std::hypot(s.x - e.x, s.y - e.y));
            if (measure.distance(s) < clearance)
                return false;
        }
    }
    return true;
}

// The selected pieces listed in `flat` (each a bundle of one piece) that are chords of flat arcs
// with their middles more than one rounding inside the circle are each written as two straight
// pieces through the whole point nearest the arc's middle (flat_chord_bend): the second piece is
// added at the end. The pieces were classified as the chord, so a chord is bent only where every
// other selected piece keeps clear of the bend (clear_of_bend) and no other bend lies near.
void bend_flat_chords(std::vector<CURVE>& selected, const std::vector<size_t>& flat) {
    struct BEND {
        size_t piece;
        lPOINT at;
        double x0, x1, y0, y1; // the box of the chord and the point, widened by the clearance
        bool kept;
    };
    std::vector<BEND> bends;
    for (const size_t i : flat) {
        const CURVE& c = selected[i];
        const lPOINT m = flat_chord_bend(c);
        if (m == c.a)
            continue;
        bends.push_back(BEND{i, m, std::min({c.a.x, c.b.x, m.x}) - k_bend_clearance,
                             std::max({c.a.x, c.b.x, m.x}) + k_bend_clearance,
                             std::min({c.a.y, c.b.y, m.y}) - k_bend_clearance,
                             std::max({c.a.y, c.b.y, m.y}) + k_bend_clearance, true});
    }
    if (bends.empty())
        return;
    std::sort(bends.begin(), bends.end(), [](const BEND& l, const BEND& r) {
        return l.x0 < r.x0 || (l.x0 == r.x0 && l.piece < r.piece);
    });
    double widest = 0;
    for (size_t k = 0; k < bends.size(); ++k) {
        widest = std::max(widest, bends[k].x1 - bends[k].x0);
        for (size_t j = k + 1; j < bends.size() && bends[j].x0 <= bends[k].x1; ++j)
            if (bends[j].y0 <= bends[k].y1 && bends[k].y0 <= bends[j].y1)
                bends[k].kept = bends[j].kept = false;
    }
    // Every piece against the bends whose boxes meet its own (an arc piece lies within one
    // quadrant of its centre, so its ends span it).
    for (size_t i = 0; i < selected.size(); ++i) {
        const CURVE& p = selected[i];
        const double x0 = std::min(p.a.x, p.b.x), x1 = std::max(p.a.x, p.b.x);
        const double y0 = std::min(p.a.y, p.b.y), y1 = std::max(p.a.y, p.b.y);
        auto it = std::lower_bound(bends.begin(), bends.end(), x0 - widest,
                                   [](const BEND& l, double v) { return l.x0 < v; });
        for (; it != bends.end() && it->x0 <= x1; ++it) {
            if (!it->kept || it->piece == i || it->x1 < x0 || it->y1 < y0 || it->y0 > y1)
                continue;
            const CURVE& c = selected[it->piece];
            if (!clear_of_bend(p, c.a, it->at, c.b))
                it->kept = false;
        }
    }
    // In the order of the pieces, so that the result does not depend on the sort above.
    std::sort(bends.begin(), bends.end(),
              [](const BEND& l, const BEND& r) { return l.piece < r.piece; });
    for (const BEND& bend : bends) {
        if (!bend.kept)
            continue;
        CURVE second = selected[bend.piece];
        second.a = bend.at;
        selected[bend.piece].b = bend.at;
        selected.push_back(second);
    }
}

} // namespace

void SET_OPERATION::classify() {
    step_checkpoint();
    selected_.clear();
    reverse_selected_.clear();
    overlap_ = false;
    // The selected chords of flat arc pieces that run alone (another operand's piece along the
    // same course may be the boundary instead) may be bent towards their arcs.
    auto lone_flat_chord = [&](const BUNDLE& b) {
        const CURVE& c = pieces_[b.first].curve;
        return !c.arc && c.r > 0 && !b.joined;
    };
    std::vector<size_t> flat, reverse_flat;
    count_rays();
    STAGE_TIMER timer(STAGE_SELECT);
    tally(TALLY_PIECES, pieces_.size());
    tally(TALLY_BUNDLES, bundles_.size());
    // The bundles' loop made once for each rule, the mode's test written out in it (inside()
    // was a call and a switch for each side).
    auto select = [&](auto inside_of) __attribute__((always_inline)) {
        for (const BUNDLE& b : bundles_) {
            int32_t left[2], right[2];
            winding_beside(b, left, right);
            if (((left[0] & left[1]) | (right[0] & right[1])) & 1)
                overlap_ = true;
            if (both_ways_) {
                // b minus a: the operands' counts swapped.
                const int32_t l2[2] = {left[1], left[0]}, r2[2] = {right[1], right[0]};
                const bool l = inside_of(l2), r = inside_of(r2);
                if (l != r) {
                    const CURVE& c = pieces_[b.first].curve;
                    if (lone_flat_chord(b))
                        reverse_flat.push_back(reverse_selected_.size());
                    reverse_selected_.push_back(l ? c : reversed(c));
                }
            }
            const bool l = inside_of(left), r = inside_of(right);
            if (l == r)
                continue;
            const CURVE& c = pieces_[b.first].curve;
            if (lone_flat_chord(b))
                flat.push_back(selected_.size());
            selected_.push_back(l ? c : reversed(c));
        }
    };
    switch (mode_) {
    case SET_CLEAN_OUTLINE:
        select([](const int32_t w[2]) { return w[0] != 0; });
        break;
    case SET_CLEAN_POSITIVE:
        select([](const int32_t w[2]) { return w[0] > 0; });
        break;
    case SET_CLEAN_WINDING:
        select([](const int32_t w[2]) { return clean_winding_inside(w[0]); });
        break;
    default: {
        // The rules of two operands read the counts' parities alone: inside() for each of the
        // four (bit k: the first operand's parity k & 1, the second's k >> 1).
        uint32_t rule = 0;
        for (uint32_t k = 0; k < 4; ++k) {
            const int32_t w[2] = {int32_t(k & 1), int32_t(k >> 1)};
            rule |= uint32_t(inside(w)) << k;
        }
        select([rule](const int32_t w[2]) {
            return (rule >> (uint32_t(w[0] & 1) | uint32_t(w[1] & 1) << 1) & 1) != 0;
        });
        break;
    }
    }
    bend_flat_chords(selected_, flat);
    bend_flat_chords(reverse_selected_, reverse_flat);
    release(pieces_);
    ray_counts_.clear();
}

void SET_OPERATION::walk_stopped(lPOINT at) const {
    // Stops are searched near their points first, then everywhere; a stop after that is final.
    if (!search_readings_ || !search_near_.empty())
        throw WALK_STOPPED{at};
    throw_internal_error("The ring walk cannot continue at (%d, %d).", int(at.x), int(at.y));
}

void SET_OPERATION::walk_rings() {
    step_checkpoint();
    STAGE_TIMER timer(STAGE_WALK);
    rings_.clear();
    const size_t n = selected_.size();
    // The pieces leaving each point: slots of the start points, each holding its point's first
    // piece, and each piece the next piece of its start, by their indices.
    POINT_SLOTS slots(n);
    std::vector<int32_t> slot_first(slots.size(), -1);
    // (Each piece's next written as the piece is taken: not set first.)
    std::vector<int32_t, UNSET_LIST_VALUES<int32_t>> next_same(n);
    const auto taken = [&](size_t h) { return slot_first[h] >= 0; };
    std::vector<uint64_t> junction_keys;
    for (size_t i = n; i-- > 0;) {
        const uint64_t key = point_key(selected_[i].a);
        const size_t h = slots.slot(key, taken);
        next_same[i] = -1;
        if (slot_first[h] >= 0) {
            // A second piece from the point: a junction.
            if (next_same[size_t(slot_first[h])] < 0)
                junction_keys.push_back(key);
            next_same[i] = slot_first[h];
        }
        slots.hold(h, key);
        slot_first[h] = int32_t(i);
    }
    // The junctions by point (the keys order them as lPOINT::operator< does).
    std::sort(junction_keys.begin(), junction_keys.end());
    std::vector<lPOINT> junctions(junction_keys.size());
    for (size_t k = 0; k < junction_keys.size(); ++k)
        junctions[k] = key_point(junction_keys[k]);
    std::vector<char> used(n, 0);
    // Room for a ring of every piece (each piece is walked once), and one more.
    PIECE_LIST& ring = walk_scratch_[0];
    if (ring.size() < n + 1)
        ring.resize(n + 1);
    // The first piece leaving point p, -1 if none.
    auto first_leaving = [&](lPOINT p) { return slot_first[slots.slot(point_key(p), taken)]; };
    for (size_t s = 0; s < n; ++s) {
        if (used[s])
            continue;
        step_checkpoint();
        size_t length = 0;
        size_t cur = s;
        for (;;) {
            used[cur] = 1;
            ring[length++] = selected_[cur];
            const CURVE& c = selected_[cur];
            const int32_t first = first_leaving(c.b);
            if (first < 0)
                walk_stopped(c.b);
            // Leave by the first piece clockwise from the way back that is not walked yet
            // (or closes the ring). Where rounding has bent nearly parallel pieces past each
            // other, the pieces in and out of a point no longer alternate round it, and the
            // first piece clockwise may be one this ring already left by; any piece still free
            // keeps every piece walked once, and the loops are cut apart at the point below.
            int32_t best = -1;
            if (next_same[size_t(first)] < 0) {
                // The one piece leaving, taken without the turns.
                if (!used[size_t(first)] || size_t(first) == s)
                    best = first;
            } else {
                DIRECTION back = curve_direction(c, true);
                back.dx = -back.dx;
                back.dy = -back.dy;
                back.curvature = -back.curvature;
                DIRECTION best_dir;
                for (int32_t j = first; j >= 0; j = next_same[size_t(j)]) {
                    if (used[size_t(j)] && size_t(j) != s)
                        continue;
                    const DIRECTION d = curve_direction(selected_[size_t(j)], false);
                    if (best < 0 || turns_less(back, best_dir, d)) {
                        best = j;
                        best_dir = d;
                    }
                }
            }
            if (best < 0)
                walk_stopped(c.b);
            if (size_t(best) == s)
                break;
            if (length > n)
                walk_stopped(c.b);
            cur = size_t(best);
        }
        for (size_t k = 0; k < length; ++k)
            if (ring[k].arc && is_flat_arc(ring[k]))
                ring[k].arc = false;
        split_into_loops(std::span<const CURVE>(ring.data(), length), junctions, rings_,
                         walk_scratch_[1]);
    }
    selected_.clear();
}

lPOLYGROUP* SET_OPERATION::assemble() {
    step_checkpoint();
    STAGE_TIMER timer(STAGE_ASSEMBLE);
    struct RING {
        lPOLY poly;
        double area;
        size_t index;
    };
    std::vector<RING> outlines, holes;
    lPOLY_COLLECTOR collector;
    SHARED_POINTS shared(rings_);
    for (size_t i = 0; i < rings_.size(); ++i) {
        if (is_rounding_sliver(rings_[i]))
            continue;
        join_arc_ends_to_their_rows(rings_[i], rings_, shared);
        lPOLY p = ring_polygon(rings_[i], collector);
        if (p.count < 2)
            continue;
        const double area = p.area();
        // Rings of no area (a piece walked out and back) and rounding crumbs are dropped.
        if (std::abs(area) < 1.0)
            continue;
        p.set_orientation_flag(area < 0);
        (area > 0 ? outlines : holes).push_back(RING{std::move(p), area, i});
    }
    std::stable_sort(outlines.begin(), outlines.end(),
                     [](const RING& l, const RING& r) { return l.area < r.area; });
    std::vector<std::vector<std::unique_ptr<lPOLY>>> owned_holes(outlines.size());
    // The smallest outline holding a point just beside piece k of a ring, on the material side
    // (its left); outlines.size() where none does.
    auto owner_beside = [&](const std::vector<CURVE>& ring, size_t k)
        __attribute__((always_inline)) {
        dPOINT t;
        const dPOINT m = curve_mid_point(ring[k], &t);
        const double len = std::hypot(t.x, t.y);
        constexpr double eps = 1e-3;
        const dPOINT q(m.x - t.y / len * eps, m.y + t.x / len * eps);
        for (size_t o = 0; o < outlines.size(); ++o) {
            const lRECT& box = outlines[o].poly.box;
            if (q.x < box.xmin - 1 || q.x > box.xmax + 1 || q.y < box.ymin - 1 ||
                q.y > box.ymax + 1)
                continue;
            if (ring_holds(rings_[outlines[o].index], q))
                return o;
        }
        return outlines.size();
    };
    auto chord_length = [](const CURVE& c) {
        const double dx = double(c.b.x) - c.a.x, dy = double(c.b.y) - c.a.y;
        return dx * dx + dy * dy;
    };
    // The point beside a hole's longest piece lies on the piece itself (an arc's on its circle),
    // and the outline is read through its pieces' rounded ends: where the hole's piece runs
    // within a rounding of the outline's, the point can lie beyond the outline as read (a lens's
    // arc passing 0.8 below a disc's top, both bent onto one point there: the disc's piece, its
    // end 0.8 inside the circle, is read two units inside it beside the arc's middle). The
    // points beside the hole's other pieces are then tried, longest first. (Out of line: it is
    // seldom asked.)
    auto owner_beside_others = [&](const std::vector<CURVE>& ring, size_t longest)
        __attribute__((noinline)) {
        std::vector<size_t> others;
        for (size_t k = 0; k < ring.size(); ++k)
            if (k != longest)
                others.push_back(k);
        std::stable_sort(others.begin(), others.end(), [&](size_t l, size_t r) {
            return chord_length(ring[l]) > chord_length(ring[r]);
        });
        for (size_t k : others)
            if (const size_t owner = owner_beside(ring, k); owner != outlines.size())
                return owner;
        return outlines.size();
    };
    for (RING& h : holes) {
        step_checkpoint();
        // The outline holding the point beside the hole's longest piece.
        const std::vector<CURVE>& ring = rings_[h.index];
        size_t longest = 0;
        double best = -1;
        for (size_t k = 0; k < ring.size(); ++k) {
            const double length = chord_length(ring[k]);
            if (length > best) {
                best = length;
                longest = k;
            }
        }
        size_t owner = owner_beside(ring, longest);
        if (owner == outlines.size())
            owner = owner_beside_others(ring, longest);
        if (owner == outlines.size())
            throw_internal_error("A hole of the result lies in no outline (%d, %d).",
                                 int(h.poly.box.xmin), int(h.poly.box.ymin));
        owned_holes[owner].push_back(std::make_unique<lPOLY>(std::move(h.poly)));
    }
    // Largest outline first; each group owns its polygons from here on.
    lPOLYGROUP* head = nullptr;
    try {
        for (size_t o = 0; o < outlines.size(); ++o) {
            auto group = std::make_unique<lPOLYGROUP>();
            group->polygons = new lPOLY(std::move(outlines[o].poly));
            for (std::unique_ptr<lPOLY>& h : owned_holes[o]) {
                h->next = group->polygons->next;
                group->polygons->next = h.release();
            }
            group->next = head;
            head = group.release();
        }
    } catch (...) {
        free_poly_group_chain(head);
        throw;
    }
    return head;
}
