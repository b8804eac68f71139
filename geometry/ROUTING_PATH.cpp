#include "geometry/ROUTING_PATH.h"

#include "geometry/lPOLY_COLLECTOR.h"

#include <algorithm>
#include <climits>
#include <cmath>

int32_t (*g_rout_tool_diameter)(int32_t tool) = nullptr;

namespace {

lPOLY_EDGE point_edge(lPOINT p) {
    lPOLY_EDGE e;
    e.start = e.end = p;
    return e;
}

// Valid coordinates keep a difference in range; others are pinned rather than wrapped.
int32_t clamped_difference(int32_t a, int32_t b) {
    return int32_t(std::clamp<int64_t>(int64_t(a) - b, INT32_MIN + 1, INT32_MAX - 1));
}

} // namespace

ROUTING_PATH::ROUTING_PATH(const lPOLY& p, int32_t t, uint32_t spare_word, uint8_t flags)
    : path(p), spare(spare_word), compensation_flags(flags), tool(t) {
    const lPOLY& comp = compensated_path();
    if (comp.count > 0) {
        const lPOINT first = comp.vertex_point(0);
        lead.position = lPOLY(comp).fraction_of_point(first.x, first.y);
    }
    update_entry_direction();
}

ROUTING_PATH::ROUTING_PATH(const ROUTING_PATH& other)
    : path(other.path), net(other.net), spare(other.spare),
      compensation_flags(other.compensation_flags), lead(other.lead), tool(other.tool),
      lead_in(other.lead_in), lead_out(other.lead_out), entry_direction(other.entry_direction),
      path_number(other.path_number),
      cache_(other.cache_ ? std::make_unique<lPOLY>(*other.cache_) : nullptr) {}

ROUTING_PATH& ROUTING_PATH::operator=(const ROUTING_PATH& other) {
    if (this == &other)
        return *this;
    // The cache copy is made first so that a failed allocation leaves this record unchanged.
    std::unique_ptr<lPOLY> cache = other.cache_ ? std::make_unique<lPOLY>(*other.cache_) : nullptr;
    path = other.path;
    net = other.net;
    spare = other.spare;
    compensation_flags = other.compensation_flags;
    lead = other.lead;
    tool = other.tool;
    lead_in = other.lead_in;
    lead_out = other.lead_out;
    entry_direction = other.entry_direction;
    path_number = other.path_number;
    cache_ = std::move(cache);
    return *this;
}

ROUTING_PATH::ROUTING_PATH(ROUTING_PATH&& other) noexcept
    : path(std::move(other.path)), net(other.net), spare(other.spare),
      compensation_flags(other.compensation_flags), lead(other.lead), tool(other.tool),
      lead_in(other.lead_in), lead_out(other.lead_out), entry_direction(other.entry_direction),
      path_number(other.path_number), cache_(std::move(other.cache_)) {}

ROUTING_PATH& ROUTING_PATH::operator=(ROUTING_PATH&& other) noexcept {
    if (this == &other)
        return *this;
    path = std::move(other.path);
    net = other.net;
    spare = other.spare;
    compensation_flags = other.compensation_flags;
    lead = other.lead;
    tool = other.tool;
    lead_in = other.lead_in;
    lead_out = other.lead_out;
    entry_direction = other.entry_direction;
    path_number = other.path_number;
    cache_ = std::move(other.cache_);
    return *this;
}

ROUTING_PATH::~ROUTING_PATH() = default;

ROUTING_PATH ROUTING_PATH::copy_without_cache() const {
    ROUTING_PATH copy;
    copy.path = path;
    copy.net = net;
    copy.spare = spare;
    copy.compensation_flags = compensation_flags;
    copy.lead = lead;
    copy.tool = tool;
    copy.lead_in = lead_in;
    copy.lead_out = lead_out;
    copy.entry_direction = entry_direction;
    copy.path_number = path_number;
    return copy;
}

bool ROUTING_PATH::operator==(const ROUTING_PATH& other) const {
    if (tool != other.tool || compensation_flags != other.compensation_flags ||
        lead.mode != other.lead.mode)
        return false;
    if (std::fabs(lead.position - other.lead.position) > 0.001)
        return false;
    if (lead.mode != 0 && (lead.overlap != other.lead.overlap || lead.along != other.lead.along ||
                           lead.left != other.lead.left))
        return false;
    return path == other.path;
}

int32_t ROUTING_PATH::memory_size() const {
    int32_t size = 200 + 4 * path.used;
    if (cache_)
        size += 44 + 4 * cache_->used;
    return size;
}

int32_t ROUTING_PATH::tool_diameter() const {
    return g_rout_tool_diameter ? g_rout_tool_diameter(tool) : 0;
}

int ROUTING_PATH::compensation() const {
    if (!(compensation_flags & k_rout_compensated))
        return 0;
    return (compensation_flags & k_rout_positive_side) ? 2 : 1;
}

const char* ROUTING_PATH::compensation_name() const {
    static const char* const names[] = {"None", "Left", "Right"};
    return names[compensation()];
}

const char* ROUTING_PATH::orientation_name() {
    if (path.is_open())
        return "Open";
    return path.is_clockwise() ? "CW" : "CCW";
}

bool ROUTING_PATH::set_compensation(int side) {
    if (side < 0 || side > 2 || side == compensation())
        return false;
    if (side == 0)
        compensation_flags &=
            uint8_t(~(k_rout_compensated | k_rout_positive_side | k_rout_open_offsets));
    else if (side == 1)
        compensation_flags =
            uint8_t((compensation_flags | k_rout_compensated) & ~k_rout_positive_side);
    else
        compensation_flags |= k_rout_compensated | k_rout_positive_side;
    cache_.reset();
    update_entry_direction();
    return true;
}

const lPOLY& ROUTING_PATH::compensated_path() {
    return cache_ ? *cache_ : path;
}

lRECT ROUTING_PATH::bounding_box(bool grow_by_tool) {
    lRECT box = compensated_path().box;
    if (lead.mode != 0) {
        box.include(lead_in.bounding_box());
        box.include(lead_out.bounding_box());
    }
    if (grow_by_tool) {
        box.inflate((tool_diameter() + 1) / 2);
    }
    return box;
}

void ROUTING_PATH::translate(lPOINT v) {
    path.translate(v);
    if (cache_)
        cache_->translate(v);
    lead_in.translate(v);
    lead_out.translate(v);
}

double ROUTING_PATH::length() {
    const lPOLY& comp = compensated_path();
    const double perimeter = comp.count > 1 ? comp.perimeter() : 0.0;
    double total = perimeter;
    if (lead.mode != 0) {
        if (perimeter > 0)
            total += std::fmod(tool_diameter() * lead.overlap, perimeter);
        total += lead_in.length() + lead_out.length();
    }
    return total;
}

void ROUTING_PATH::update_entry_direction() {
    const lPOLY& comp = compensated_path();
    entry_direction = {};
    if (lead.mode == 0) {
        const lPOINT first = comp.count > 0 ? comp.vertex_point(0) : lPOINT{};
        lead_in = lead_out = point_edge(first);
    }
    if (lead.mode != 0 && lead_in.start_point() != lead_in.end_point()) {
        entry_direction = lead_in.normal_at(lead_in.start_point(), true);
        return;
    }
    if (comp.count < 2)
        return;
    const END_PTS ends = comp.edge_end_points(0);
    entry_direction = {clamped_difference(ends.p2.y, ends.p1.y),
                       clamped_difference(ends.p1.x, ends.p2.x)};
}

bool make_routing_path(lPOLY_COLLECTOR& collector, int32_t tool, int side, bool closed,
                       ROUTING_PATH& target) {
    collector.set_open(!closed);
    lPOLY path;
    if (!collector.get(path))
        return false;
    path.recount();
    path.recompute_arc_flag();
    target.path = std::move(path);
    target.drop_cache();
    target.tool = tool;
    target.lead = ROUTING_LEAD{};
    if (!target.set_compensation(side))
        target.update_entry_direction();
    return true;
}
