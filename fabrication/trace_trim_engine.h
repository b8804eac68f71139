#pragma once
// The trace-trimming engine: the pads of one D code of a layer taken as windows that cut traces.
// A window is a pad's outline grown (or shrunk) by a distance: every point within `radius` of
// the box |dx| <= core_x, |dy| <= core_y about the pad's position (a round pad is a box of no
// size, a rectangle its box, an oblong the box of its straight part). A trace is cut against the
// windows of the pads near it: the stretches of its centre line inside a window go, the pieces
// outside stay. The engine also answers which pad a point lies in and which single pad holds a
// whole trace.
//
// `TRIM_TRACES` is the working list of an operation that cuts a layer's traces pad D code after
// pad D code: pieces made for one D code are cut again by the next; `apply_trace_changes` then
// writes the outcome (deleted, transferred, updated and new elements) as one set of changes with
// undo records. User-interface thread only.

#include "database/DBP.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "foundation/geometry_types.h"

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

struct TRIM_WINDOW {
    int32_t core_x = 0, core_y = 0; // half sizes of the box
    int32_t radius = 0;             // added all round
    bool empty = true;
};

struct TRIM_PAD {
    lPOINT at;
    DBP element;
};

class TRACE_TRIM_ENGINE {
public:
    // Takes the pad outline of a shape code with the aperture sizes of `slot`: round shapes
    // (circle, octagon, drill, thermal) as a circle, squares, rectangles, diamonds and rounded
    // rectangles as their box, oblongs as an oblong; false for shapes it cannot handle (targets,
    // crosses, macros, custom and blanked apertures). With `any_shape` an unhandled shape stands
    // in as its box instead.
    bool classify_shape(int shape, int32_t slot, bool any_shape = false);
    // A round outline of that radius (the hole of a pad); false for a radius of 0 or less.
    bool classify_round(int32_t radius);
    // The pads of `slot` on `layer` (both tables, visible; only those inside `frame` when one is
    // given), sorted by x. False when there are none.
    bool begin(int layer, int32_t slot, const lRECT* frame);
    void end();

    // The outline grown by `grow` (negative shrinks; an outline shrunk to nothing is empty).
    TRIM_WINDOW window(int32_t grow) const;
    static bool inside(const TRIM_WINDOW& w, lPOINT centre, lPOINT p);
    // The parameter interval (along p1 -> p2, not clipped) of the segment's line inside the
    // window; false when the line misses it.
    static bool span(const TRIM_WINDOW& w, lPOINT centre, const END_PTS& s, double& t0,
                     double& t1);

    // Calls f with every pad whose x lies within `distance` of p's x, in x order; f returns
    // false to stop.
    void for_pads_near(lPOINT p, int32_t distance, const std::function<bool(const TRIM_PAD&)>& f) const;
    // Cuts the segment against the windows of the pads: every piece of it outside them goes to
    // `piece` (in order along the segment). True when a window touches the segment.
    bool trim_current_trace(const END_PTS& s, const TRIM_WINDOW& w,
                            const std::function<void(const END_PTS&)>& piece) const;
    // The first pad whose window holds the whole segment, or null.
    const TRIM_PAD* covering_pad(const END_PTS& s, const TRIM_WINDOW& w) const;

    const std::vector<TRIM_PAD>& pads() const { return pads_; }

private:
    int32_t hx_ = 0, hy_ = 0;
    uint8_t outline_ = 0; // 0 round, 1 box, 2 oblong
    std::vector<TRIM_PAD> pads_;
};

// A trace of the working list: an element of the layer (`original`) or a piece made by the run.
struct TRIM_TRACE {
    DBP original;     // empty for a piece
    END_PTS seg;      // its current ends
    int32_t slot = 0; // D code slot
    int32_t half_width = 0;
    int32_t sublayer = 0;
    int32_t net = 0;
    int32_t source = 0; // index in the list of the original it comes from
    uint8_t table = 0;  // 0 unselected, 1 selected
    bool alive = true;
    bool moved = false;  // an original with new end points
    bool touched = false;
};

// Calls f with the visible leaf groups of one kind on a layer, both tables, with the table and
// the sublayer number.
void for_each_layer_group(int layer, int kind,
                          const std::function<void(REGION*, int, int32_t)>& f);

// The visible straight traces of a layer in both tables (only those with both ends inside
// `frame` when one is given) drawn with a round aperture.
std::vector<TRIM_TRACE> collect_trim_traces(int layer, const lRECT* frame);
// The slots of the pad groups of a layer, each once, in D code order.
std::vector<int32_t> pad_slots_of_layer(int layer);

// Cuts the live traces against the engine's pads, each with the window `window_of` gives for it
// (an empty window skips the trace): a touched trace dies and its pieces join the list as new
// traces. The number of traces touched.
int trim_traces(std::vector<TRIM_TRACE>& traces, const TRACE_TRIM_ENGINE& engine,
                const std::function<TRIM_WINDOW(const TRIM_TRACE&)>& window_of);

// What happens to the elements listed as found: transferred (moved to the destination layer, or
// selected on their own layer when there is none) or deleted.
enum class FOUND_ACTION { transfer, remove };

// Writes the changes on the layers: `found` by the action, `updated` traces get new end points,
// dead originals of `traces` are deleted, moved ones updated and live pieces added to their
// layer `layer`. Every change has its undo record; the pending tables are committed.
void apply_trace_changes(const LAYER_CHOOSER_BASE& layers, const std::vector<DBP>& found,
                         FOUND_ACTION action, const std::map<ITEM_LINK*, END_PTS>& updated,
                         int destination, int layer = 0,
                         const std::vector<TRIM_TRACE>* traces = nullptr);
