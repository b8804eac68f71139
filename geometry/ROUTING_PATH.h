#pragma once
// A routing path: the path a routing tool follows, the tool that cuts it, the side of the drawn
// path the tool runs on (cutter compensation) and how the tool enters and leaves the cut (the
// lead). Coordinates are database units.
//
// Stored truth: the path, net, spare word, compensation flags, lead record and tool. Derived and
// rebuilt on demand: the compensated path (cached, owned, dropped by every change of the path,
// the side or the offset mode), the lead edges and the entry direction (rebuilt at the end of
// every edit). The element's custom properties live beside the record in the element store.

#include "geometry/lPOLY.h"
#include "geometry/lPOLY_EDGE.h"

#include <cstdint>
#include <memory>

// How the tool enters and leaves the cut.
struct ROUTING_LEAD {
    int32_t mode = 0;      // 0 none, 1 straight lead lines, 2 tangent lead arcs
    double position = 0.0; // attach point: perimeter parameter on the compensated path (0..1)
    double overlap = 0.0;  // run past the attach point before leaving, in tool diameters
    double along = 0.0;    // lead-in start relative to the attach point, along the path direction
    double left = 0.0;     // the same, to the left of the path direction
};

enum : uint8_t {
    k_rout_compensated = 0x2,   // the tool runs beside the path, not on it
    k_rout_positive_side = 0x4, // with compensation: the positive offset side ("Right")
    k_rout_open_offsets = 0x8,  // closed paths offset as polylines
};

// Tool diameter (database units) of a tool number from the job's tool table; installed by the
// database at start-up. Unset, every tool has diameter 0.
extern int32_t (*g_rout_tool_diameter)(int32_t tool);

class ROUTING_PATH {
public:
    lPOLY path;                     // closed ring or open polyline (POLY_OPEN)
    int32_t net = -64;              // -64: no net
    uint32_t spare = 0;             // copied with the element, not interpreted here
    uint8_t compensation_flags = 0; // k_rout_* bits
    ROUTING_LEAD lead;
    int32_t tool = 0;        // 1..255
    lPOLY_EDGE lead_in;      // from the lead start to the attach point
    lPOLY_EDGE lead_out;     // from the overlap end to the lead end
    lPOINT entry_direction;  // direction the tool enters in, for the entry mark
    int32_t path_number = 0; // serial number the NC reader gives its paths

    // Empty path, no net, no lead.
    ROUTING_PATH() = default;
    // A copy of `path` cut by `tool`; computes the compensated path and puts a lead of mode 0 at
    // its first vertex.
    ROUTING_PATH(const lPOLY& path, int32_t tool, uint32_t spare, uint8_t flags);
    // Copies every field and the cache, the net included (saving, undo and the clipboard copy
    // elements and must not lose their nets).
    ROUTING_PATH(const ROUTING_PATH& other);
    // Copies every field including the net; the cache is copied or null like the source's.
    ROUTING_PATH& operator=(const ROUTING_PATH& other);
    // Moves transfer everything including the net; the source is left empty without a cache.
    ROUTING_PATH(ROUTING_PATH&& other) noexcept;
    ROUTING_PATH& operator=(ROUTING_PATH&& other) noexcept;
    ~ROUTING_PATH();

    // A copy (net included) without the cached compensated path.
    ROUTING_PATH copy_without_cache() const;

    // Same tool, flags and lead mode, positions within 0.001, for a lead the overlap, along and
    // left exactly equal, and the same path words. Net, spare word and caches do not count.
    bool operator==(const ROUTING_PATH& other) const;
    bool operator!=(const ROUTING_PATH& other) const { return !(*this == other); }

    // Bytes the element occupies, as the element store counts them.
    int32_t memory_size() const;

    // The cached compensated path (null when not computed); compensated_path() computes it.
    const lPOLY* cached_path() const { return cache_.get(); }
    void drop_cache() { cache_.reset(); }
    // The path the tool centre follows: the offset of the path by half the tool diameter on
    // the compensation side, cached; the path itself when not compensated or the offset is 0.
    // An offset that leaves no usable polygon clears the compensation flags.
    const lPOLY& compensated_path();

    // The tool table's diameter of the tool (0 without a tool table).
    int32_t tool_diameter() const;
    // 0 none, 1 left, 2 right.
    int compensation() const;
    // "None", "Left", "Right".
    const char* compensation_name() const;
    // "Open", "CW", "CCW".
    const char* orientation_name();
    bool is_closed() const { return !path.is_open(); }

    // Box of the compensated path, united with the lead edges' boxes when a lead is set; grown
    // by (diameter + 1) / 2 when grow_by_tool.
    lRECT bounding_box(bool grow_by_tool);
    // Moves the path, the cache and both lead edges by v.
    void translate(lPOINT v);

    // Tool travel: the compensated perimeter; with a lead also the overlap run (modulo the
    // perimeter) and the lengths of both lead edges.
    double length();
    int32_t vertex_count() const { return path.count; }
    // Rebuilds the lead edges from the lead record and the entry direction from them.
    void update_entry_direction();

    // Compensation side: false when unchanged; 0 clears all compensation flags, 1 sets 0x2,
    // 2 sets 0x2 and 0x4. Drops the cache when it changes.
    bool set_compensation(int side);

private:
    std::unique_ptr<lPOLY> cache_;
};

class lPOLY_COLLECTOR;

// A path from the collected outline with the tool and compensation side (0 none, 1 left, 2
// right). closed: the outline is a ring (its last vertex equals its first); else a polyline.
// False, target untouched, when nothing was collected.
bool make_routing_path(lPOLY_COLLECTOR& collector, int32_t tool, int side, bool closed,
                       ROUTING_PATH& target);
