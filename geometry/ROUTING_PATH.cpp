/*
 * Holds a tool path with its settings and its lead-in and lead-out edges, and derives the
 * compensated outline when it is first needed. comp() is the centre of this: it returns the cached
 * outline, or asks the service table for an offset, or falls back to the plain path. The start
 * point, shortest edge and point distance go through it, so these queries can fill the cache or
 * clear compensation flags. The offset and self-crossing services must be filled in before use, or
 * their callers throw.
 */
#include "geometry/ROUTING_PATH.h"

#include "foundation/seam_check.h"
#include "foundation/units.h"
#include "geometry/edge_queries.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>

ROUTING_PATH_SERVICES g_routing_path_services;

namespace {

std::vector<const char*> unfilled_routing_path_services(SeamProgram) {
    std::vector<const char*> missing;
    note_unfilled(missing, g_routing_path_services.offset != nullptr, "offset");
    note_unfilled(missing, g_routing_path_services.ring_crosses_itself != nullptr,
                  "ring_crosses_itself");
    note_unfilled(missing, g_routing_path_services.tool_diameter != nullptr, "tool_diameter");
    return missing;
}

const SeamRegistration g_routing_path_services_registration("ROUTING_PATH_SERVICES",
                                                            unfilled_routing_path_services);

[[noreturn]] void routing_path_service_missing(const char* entry) {
    throw std::logic_error(std::string("The seam ROUTING_PATH_SERVICES has no entry ") + entry);
}

} // namespace

std::unique_ptr<lPOLY> ROUTING_PATH::offset_through_seam(int32_t d, bool polyline_mode) const {
    if (!g_routing_path_services.offset)
        routing_path_service_missing("offset");
    return g_routing_path_services.offset(*this, d, polyline_mode);
}

bool ROUTING_PATH::ring_crosses_itself(const lPOLY& ring) {
    if (!g_routing_path_services.ring_crosses_itself)
        routing_path_service_missing("ring_crosses_itself");
    return g_routing_path_services.ring_crosses_itself(ring);
}

// 1.5 mil in integer units, read from the current scale at each call: 10 units per mil give 15,
// and the next two functions then give 1 and 10.
int32_t rout_snap_tolerance() {
    return int32_t(std::lround(1.5 * g_db_units_per_mil));
}

int32_t rout_cleanup_tolerance() {
    return int32_t(std::lround(0.1 * g_db_units_per_mil));
}

int32_t rout_offset_tolerance() {
    return int32_t(std::lround(g_db_units_per_mil));
}

lPOLY_EDGE zero_length_edge(lPOINT p) {
    lPOLY_EDGE e;
    e.start = e.end = p;
    return e;
}

ROUTING_PATH::ROUTING_PATH(const lPOLY& p, int32_t t, uint32_t spare_word, uint8_t flags)
    : path(p), spare(spare_word), compensation_flags(flags), tool(t) {
    reset_lead();
}

// The cached outline is copied deeply, so the two records share nothing through it. Without it the
// copy starts with no cache and comp() works the outline out again.
ROUTING_PATH::ROUTING_PATH(const ROUTING_PATH& other, bool with_cache)
    : path(other.path), net(other.net), spare(other.spare),
      compensation_flags(other.compensation_flags), lead(other.lead), tool(other.tool),
      lead_in(other.lead_in), lead_out(other.lead_out), entry_direction(other.entry_direction),
      path_number(other.path_number),
      cache_(with_cache && other.cache_ ? std::make_unique<lPOLY>(*other.cache_) : nullptr) {}

ROUTING_PATH::ROUTING_PATH(const ROUTING_PATH& other) : ROUTING_PATH(other, true) {}

ROUTING_PATH& ROUTING_PATH::operator=(const ROUTING_PATH& other) {
    // Copied aside first, so that a failed allocation leaves this record unchanged.
    ROUTING_PATH copy(other, true);
    // std::move selects the move assignment below, so this does not call itself.
    return *this = std::move(copy);
}

// The source keeps its tool and flags but loses its cached outline along with its path.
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
    return ROUTING_PATH(*this, false);
}

// Net, path number, entry direction, lead edges and cache do not take part. Overlap and the other
// lead settings count only when a lead is in use. Because positions may differ by 0.001, equality
// does not carry over: 0, 0.0008 and 0.0016 match pairwise only as neighbours.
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

// Unlike the other services, a missing entry gives 0 here instead of throwing; comp() then has no
// offset to make and returns the path.
int32_t ROUTING_PATH::tool_diameter() const {
    const auto diameter = g_routing_path_services.tool_diameter;
    return diameter ? diameter(tool) : 0;
}

int ROUTING_PATH::compensation() const {
    if (!(compensation_flags & k_rout_compensated))
        return 0;
    return (compensation_flags & k_rout_positive_side) ? 2 : 1;
}

// The order of the names has to match the values 0, 1 and 2 of compensation().
const char* ROUTING_PATH::compensation_name() const {
    static const char* const names[] = {"None", "Left", "Right"};
    return names[compensation()];
}

const char* ROUTING_PATH::orientation_name() {
    if (path.is_open())
        return "Open";
    return path.is_clockwise() ? "CW" : "CCW";
}

// A filled cache is returned without checking it against the path, flags or tool, so whoever
// changes one of these must drop the cache too. The reference is to the cache or to the path
// itself, and edits through it change this record.
lPOLY& ROUTING_PATH::comp() {
    if (cache_)
        return *cache_;
    if (compensation_flags & k_rout_compensated) {
        const int32_t diameter = tool_diameter();
        // Integer division rounds the radius down, the same on both sides: diameter 7 gives 3 or
        // -3.
        const int32_t d =
            (compensation_flags & k_rout_positive_side) ? diameter / 2 : -(diameter / 2);
        if (d != 0) {
            cache_ = offset_through_seam(d, (compensation_flags & k_rout_open_offsets) != 0);
            if (cache_ && cache_->count >= 2)
                return *cache_;
            // The tool does not fit: the path is cut uncompensated.
            cache_.reset();
            // With the flags cleared, later calls do not try the failed offset again, and
            // compensation() reports 0 from now on, which also affects operator==.
            compensation_flags &=
                uint8_t(~(k_rout_compensated | k_rout_positive_side | k_rout_open_offsets));
        }
    }
    return path;
}

LEAD_EDGES ROUTING_PATH::lead_edges_for(lPOLY& poly, int32_t diameter) const {
    LEAD_EDGES edges;
    edges.compute(lead, poly, diameter);
    return edges;
}

lPOINT ROUTING_PATH::start_point() {
    const lPOLY& c = comp();
    return c.count > 0 ? c.vertex_point(0) : lPOINT{};
}

lRECT ROUTING_PATH::bounding_box(bool grow_by_tool) {
    lRECT box = compensated_path().box;
    if (lead.mode != 0) {
        box.include(lead_in.bounding_box());
        box.include(lead_out.bounding_box());
    }
    if (grow_by_tool) {
        // Rounds the radius up, so that the box does not fall short of an odd diameter: 7 grows it
        // by 4.
        box.inflate((tool_diameter() + 1) / 2);
    }
    return box;
}

void ROUTING_PATH::translate(lPOINT v) {
    path.translate(v);
    // Moving the cached outline along keeps it in step with the path and spares a new offset.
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
        // Overlap is a multiple of the tool diameter, and whole rounds are taken off: diameter 100
        // and overlap 2.5 make 250, which adds 50 on a perimeter of 200. A zero perimeter would
        // make fmod return NaN.
        if (perimeter > 0)
            total += std::fmod(tool_diameter() * lead.overlap, perimeter);
        total += lead_in.length() + lead_out.length();
    }
    return total;
}

int32_t ROUTING_PATH::shortest_edge() {
    int32_t best = -1;
    comp().for_each_edge([&](const lPOLY_EDGE& e, int32_t) {
        const int32_t len = edge_length_rounded(e);
        if (best < 0 || len < best)
            best = len;
    });
    // An outline without edges leaves -1 in best, reported as 0.
    return std::max(best, 0);
}

// Returns -1 when nothing could be measured. Modes 0 and 1 take the point found on each edge for
// that coordinate, skip edges that have none, and leave the lead edges out whatever with_leads
// says. Other modes use the distance to the edges themselves.
int64_t ROUTING_PATH::distance_to_point(lPOINT p, int mode, bool with_leads) {
    const lPOLY& c = comp();
    if (mode == 0 || mode == 1) {
        double best = -1;
        c.for_each_edge([&](const lPOLY_EDGE& e, int32_t) {
            const lPOINT q = edge_point_at_coordinate(e, mode, p.x, p.y);
            if (q.is_invalid())
                return;
            const double dist = std::hypot(double(q.x) - p.x, double(q.y) - p.y);
            if (best < 0 || dist < best)
                best = dist;
        });
        return best < 0 ? -1 : int64_t(std::llround(best));
    }
    int64_t best = -1;
    auto consider = [&](const lPOLY_EDGE& e) {
        const int64_t dist = distance_to_edge(p, e);
        if (best < 0 || dist < best)
            best = dist;
    };
    // A single vertex is measured as an edge of no length, so that it still yields a distance.
    if (c.count == 1)
        consider(zero_length_edge(c.vertex_point(0)));
    c.for_each_edge([&](const lPOLY_EDGE& e, int32_t) { consider(e); });
    if (with_leads)
        for_each_lead_edge(consider);
    return best;
}

// Without a lead mode nothing is passed on, so whatever the two stored edges hold cannot affect a
// distance.
void ROUTING_PATH::for_each_lead_edge(const std::function<void(const lPOLY_EDGE&)>& fn) const {
    if (lead.mode == 0)
        return;
    fn(lead_in);
    fn(lead_out);
}
