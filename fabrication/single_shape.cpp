// The single-shape search and replacement engine, the model and shape files, and the runs of
// Single Shape, Autorecord, the conversion library and subfigures.
#include "fabrication/single_shape.h"

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/EL_COUNTER.h"
#include "database/EL_PLACE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LAYER_DATA.h"
#include "database/LYDESC.h"
#include "database/aperture_primitives.h"
#include "database/db_services.h"
#include "database/element_engine.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "editing/tool_layers.h"
#include "export/gerber_file_writer.h"
#include "fabrication/draw_to_flash.h"
#include "fabrication/shape_records.h"
#include "fabrication/trace_pad_contacts.h"
#include "foundation/CFolderUtils.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/progress.h"
#include "foundation/units.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLY_EDGE.h"
#include "gerber_nc_import/ImportSink.h"
#include "gerber_nc_import/custom_shape_file.h"
#include "gerber_nc_import/import_dispatch.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/selection_state.h"
#include "view/view_window_ops.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <unordered_map>

// The pad that fit_new_pad_aperture derived last. plan_library_entry sets it for an entry whose
// old shape is a file, uses it for automatic dimensions and as the outline search's pad, and
// convert_single_shape reads it after the run to name the recorded file. It outlives the run, and
// a later file entry overwrites it.
APERTURE g_new_pad_aperture;
// Sum of the copies found by the active entries of the latest run. run_library_entries sets it to
// zero before it plans anything, so the status texts and expand_subfigure_pads must read it after
// the run and before the next one.
int32_t g_run_found_count = 0;

namespace {

// Slots of apertures that a shape file defines and the job does not have.
constexpr int32_t k_model_slot_base = 20000;
// An aperture at index i has the slot k_model_slot_base + i, so the third one pushed gets 20002.
// Those slots mean something only until the vector is cleared, which RUN_SCOPE does on entry and
// exit and count_shape_file_records does after reading. Slots that must last longer go through
// job_slot first.
std::vector<APERTURE> g_model_apertures;

// Resolves model slots and job slots alike, so the matching code need not know where a record came
// from. The pointer may lead into g_model_apertures and is then valid only until the next
// push_back or clear there. A result of null has to be handled by the caller.
const APERTURE* record_aperture(int32_t slot) {
    if (slot >= k_model_slot_base && size_t(slot - k_model_slot_base) < g_model_apertures.size())
        return &g_model_apertures[size_t(slot - k_model_slot_base)];
    return aperture_of_slot(slot);
}

// The box an aperture covers around a point (round apertures by their diameter).
lRECT aperture_box_at(int32_t slot, lPOINT at) {
    const APERTURE* a = record_aperture(slot);
    int32_t hx = 0, hy = 0;
    if (a) {
        const lPOINT size = a->get_size(true);
        // Without an aperture both halves stay 0 and the box shrinks to the point itself. A circle
        // of size 2000 by 0 gives 1000 in both directions, because a y size of 0 falls back to the
        // x half. Odd sizes lose half a unit: 2001 also gives 1000.
        hx = std::abs(size.x) / 2;
        hy = std::abs(size.y) / 2;
        if (a->shape == k_shape_circle || hy == 0)
            hy = hx;
    }
    return lRECT(at.x - hx, at.y - hy, at.x + hx, at.y + hy);
}

// The first rectangle replaces the box instead of being merged with it. Merging into the initial
// all-zero box would pull the origin into the extent of a model that lies elsewhere. The flag
// belongs to the caller and must start false unless the box already holds a real rectangle.
void grow(lRECT& box, bool& has, const lRECT& r) {
    if (!has) {
        box = r;
        has = true;
        return;
    }
    box.xmin = std::min(box.xmin, r.xmin);
    box.ymin = std::min(box.ymin, r.ymin);
    box.xmax = std::max(box.xmax, r.xmax);
    box.ymax = std::max(box.ymax, r.ymax);
}

// A shape read from a shape file: its records (relative to the file's origin) and extent.
struct SHAPE_MODEL {
    std::vector<SHAPE_REC> recs;
    lRECT extent{0, 0, 0, 0};
    bool has_extent = false;
};

// Receives a shape file's elements as records. Apertures the job has keep their job slot;
// others get a model slot. Clear (scratch) objects are left out: the model is its paint.
class MODEL_SINK : public IgnoringImportSink {
public:
    explicit MODEL_SINK(SHAPE_MODEL& model) : model_(model) {}

    // Maps the file's D-code number to a slot. Reusing the job's slot for an identical aperture
    // lets records_compatible accept a pair by slot number alone. An aperture that can't be
    // converted stays unmapped, and its objects then get slot 10000 from slot(). If a number is
    // defined again, records already stored keep their former slot.
    bool define_dcode(int32_t number, const ReaderAperture& aperture, bool) override {
        APERTURE a;
        if (!make_table_aperture(aperture, a))
            return true;
        int32_t slot = 10000;
        if (DIX_DESC* e = find_identical_dcode(a, 0, 0))
            slot = g_dcode_table.slot_of(e);
        else {
            g_model_apertures.push_back(a);
            slot = k_model_slot_base + int32_t(g_model_apertures.size() - 1);
        }
        slots_[number] = slot;
        return true;
    }
    // Number 0 leaves the current selection as it is.
    void select_dcode(int32_t number) override {
        if (number != 0)
            dcode_ = number;
    }
    void set_sublayer_position(int position) override { clear_ = position == -2; }
    void flash(const lPOINT& at) override {
        if (clear_)
            return;
        SHAPE_REC r;
        r.p1 = r.p2 = at;
        r.dcode_slot = slot();
        r.kind = 0;
        add(r, aperture_box_at(r.dcode_slot, at));
    }
    bool draw(const lPOINT& a, const lPOINT& b) override {
        if (a == b)
            return false;
        if (clear_)
            return true;
        SHAPE_REC r;
        r.p1 = a;
        r.p2 = b;
        r.kind = 1;
        // Edges drawn between the start and the end of a region contour wait in contour_recs_ and
        // reach the model when region_contour finishes it. They carry slot 10000, the same slot
        // collect_layer_records gives to polygon edges, so that the two can match.
        if (contour_) {
            r.dcode_slot = 10000;
            contour_recs_.push_back(r);
            return true;
        }
        r.dcode_slot = slot();
        // The stroke's extent is the union of the aperture's boxes at its two ends. A round
        // aperture of 1000 drawn from (0,0) to (5000,0) gives x from -500 to 5500 and y from -500
        // to 500.
        lRECT box = aperture_box_at(r.dcode_slot, a);
        bool has = true;
        grow(box, has, aperture_box_at(r.dcode_slot, b));
        add(r, box);
        return true;
    }
    void arc(const lARC& arc) override {
        if (clear_)
            return;
        SHAPE_REC r;
        r.p1 = arc.start_abs();
        r.p2 = arc.end_abs();
        // A full circle has no meaningful start, so its rightmost point stands for both ends:
        // centre (100,200) with radius 50 gives (150,200) twice. collect_layer_records uses the
        // same convention, which makes a circle comparable whatever point it was drawn from. Equal
        // ends on an arc record mean a full circle throughout.
        if (arc.is_full_circle())
            r.p1 = r.p2 = lPOINT{arc.centre.x + arc.radius, arc.centre.y};
        r.centre = arc.centre;
        r.kind = 2;
        if (contour_) {
            r.dcode_slot = 10000;
            contour_recs_.push_back(r);
            return;
        }
        r.dcode_slot = slot();
        lRECT box = arc.bounding_box();
        const lRECT a = aperture_box_at(r.dcode_slot, {0, 0});
        box = lRECT(box.xmin + a.xmin, box.ymin + a.ymin, box.xmax + a.xmax, box.ymax + a.ymax);
        add(r, box);
    }
    void polygon(const std::vector<lPOINT>& outline) override {
        if (clear_ || outline.size() < 2)
            return;
        // The index wraps round, so the last point is joined to the first. If the outline already
        // repeats its first point, that closing edge has no length and is skipped below.
        for (size_t i = 0; i < outline.size(); ++i) {
            SHAPE_REC r;
            r.p1 = outline[i];
            r.p2 = outline[(i + 1) % outline.size()];
            if (r.p1 == r.p2)
                continue;
            r.kind = 1;
            r.dcode_slot = 10000;
            add(r, lRECT(std::min(r.p1.x, r.p2.x), std::min(r.p1.y, r.p2.y),
                         std::max(r.p1.x, r.p2.x), std::max(r.p1.y, r.p2.y)));
        }
    }
    void region_contour(bool start_new, bool finish_current) override {
        // The finished contour is stored before the buffer is emptied, since one call may both
        // finish a contour and start the next. When the call doesn't finish the contour, the
        // buffered edges are dropped.
        if (finish_current)
            for (const SHAPE_REC& r : contour_recs_) {
                lRECT box(std::min(r.p1.x, r.p2.x), std::min(r.p1.y, r.p2.y),
                          std::max(r.p1.x, r.p2.x), std::max(r.p1.y, r.p2.y));
                if (r.kind == 2) {
                    lARC a;
                    a.centre = r.centre;
                    box = lRECT(std::min(box.xmin, r.centre.x), std::min(box.ymin, r.centre.y),
                                std::max(box.xmax, r.centre.x), std::max(box.ymax, r.centre.y));
                }
                add(r, box);
            }
        contour_recs_.clear();
        contour_ = start_new;
    }
    bool contour_takes_arcs() override { return contour_; }

private:
    // Objects drawn with an unmapped D code, or before a D code was selected, fall back to slot
    // 10000.
    int32_t slot() const {
        const auto it = slots_.find(dcode_);
        return it == slots_.end() ? 10000 : it->second;
    }
    void add(const SHAPE_REC& r, const lRECT& box) {
        model_.recs.push_back(r);
        grow(model_.extent, model_.has_extent, box);
    }

    SHAPE_MODEL& model_;
    std::map<int32_t, int32_t> slots_;
    int32_t dcode_ = 0;
    bool clear_ = false;
    bool contour_ = false;
    std::vector<SHAPE_REC> contour_recs_;
};

// Anything the model held before is discarded. The apertures the sink adds to g_model_apertures
// pile up across loads of one run, so the records of an old shape stay valid while the new shape's
// file is read. After a false result the model must not be used, as it may hold part of the file.
bool load_shape_model(const CString& path, SHAPE_MODEL& model) {
    model = SHAPE_MODEL{};
    MODEL_SINK sink(model);
    if (!read_gerber_file_plainly(sink, path, path)) {
        show_error("Can't read shape file '%s'", path.GetString());
        return false;
    }
    return true;
}

// Record order: p1, kind, centre (arcs), slot.
bool rec_less(const SHAPE_REC& a, const SHAPE_REC& b) {
    // p1.x has to be the leading key, because x_window searches the sorted records by it. The
    // other keys cover the fields by which turned_model recognises duplicates, so equal records
    // end up side by side. State and link take no part in the order.
    if (a.p1.x != b.p1.x)
        return a.p1.x < b.p1.x;
    if (a.p1.y != b.p1.y)
        return a.p1.y < b.p1.y;
    if (a.kind != b.kind)
        return a.kind < b.kind;
    if (a.kind >= 2) {
        if (a.centre.x != b.centre.x)
            return a.centre.x < b.centre.x;
        if (a.centre.y != b.centre.y)
            return a.centre.y < b.centre.y;
    }
    if (a.p2.x != b.p2.x)
        return a.p2.x < b.p2.x;
    if (a.p2.y != b.p2.y)
        return a.p2.y < b.p2.y;
    return a.dcode_slot < b.dcode_slot;
}

bool point_less(const lPOINT& a, const lPOINT& b) {
    return a.x != b.x ? a.x < b.x : a.y < b.y;
}

// Ends in order (p1 <= p2); an arc whose ends were exchanged changes kind 2 <-> 3.
void normalise_rec(SHAPE_REC& r) {
    // Pads have no direction, and equal ends, as on a full circle, need no exchange. An arc of
    // kind 2 from (10,0) to (0,10) becomes kind 3 from (0,10) to (10,0): the exchange of ends
    // reverses the direction of travel, and the changed kind keeps the curve the same.
    if (r.kind == 0 || !point_less(r.p2, r.p1))
        return;
    std::swap(r.p1, r.p2);
    if (r.kind == 2)
        r.kind = 3;
    else if (r.kind == 3)
        r.kind = 2;
}

// Turn 1 maps (10,3) to (-3,10), turn 2 to (-10,-3) and turn 3 to (3,-10). The mask makes the turn
// count cyclic, so 4 is the same as 0.
lPOINT rotate_quarter(lPOINT p, int q) {
    switch (q & 3) {
    case 1:
        return {-p.y, p.x};
    case 2:
        return {-p.x, -p.y};
    case 3:
        return {p.y, -p.x};
    default:
        return p;
    }
}

// The model turned by q quarter turns about its origin, normalised, sorted, without duplicates.
std::vector<SHAPE_REC> turned_model(const std::vector<SHAPE_REC>& recs, int q) {
    std::vector<SHAPE_REC> out;
    out.reserve(recs.size());
    for (SHAPE_REC r : recs) {
        r.p1 = rotate_quarter(r.p1, q);
        r.p2 = rotate_quarter(r.p2, q);
        r.centre = rotate_quarter(r.centre, q);
        // The ends are put in order again after the turn, since turning can reverse them. A
        // segment from (0,0) to (10,0) turned twice runs from (0,0) to (-10,0) and is stored as
        // (-10,0) to (0,0), the order in which a candidate drawn there is stored.
        normalise_rec(r);
        out.push_back(r);
    }
    std::sort(out.begin(), out.end(), rec_less);
    // Duplicates must go because match_model marks a candidate as used once a model record has
    // claimed it. A model holding the same stroke twice would otherwise demand two separate
    // strokes at that place in the job.
    out.erase(std::unique(out.begin(), out.end(),
                          [](const SHAPE_REC& a, const SHAPE_REC& b) {
                              return a.p1 == b.p1 && a.p2 == b.p2 && a.kind == b.kind &&
                                     (a.kind < 2 || a.centre == b.centre) &&
                                     a.dcode_slot == b.dcode_slot;
                          }),
              out.end());
    return out;
}

// The allowance is relative to the second value. With 0.01 percent and b = 10000 the difference
// may be 1; with b = 0 only an equal value passes.
bool within_percent(int32_t a, int32_t b, double percent) {
    return std::fabs(double(a) - double(b)) <= std::fabs(double(b)) * percent / 100.0;
}

// Whether a candidate record can stand for a model record turned by `rotation` quarter turns.
bool records_compatible(const SHAPE_REC& c, const SHAPE_REC& m, int rotation) {
    if (c.state != 0 || c.kind != m.kind)
        return false;
    // The same slot settles the question as long as the turn is even. After an odd turn an oblong
    // with the same slot lies across the model's, so the sizes below have to decide.
    if (c.dcode_slot == m.dcode_slot && (rotation & 1) == 0)
        return true;
    const APERTURE* ca = record_aperture(c.dcode_slot);
    const APERTURE* ma = record_aperture(m.dcode_slot);
    // Where either aperture is unknown there are no sizes to compare, and equal slots are the
    // remaining test. Edges with slot 10000 can still match each other this way.
    if (!ca || !ma)
        return c.dcode_slot == m.dcode_slot;
    if (ca->shape != ma->shape)
        return false;
    // Shapes of these two kinds match whatever their sizes are.
    if (ca->shape == k_shape_fill || ca->shape == k_shape_undefined)
        return true;
    if (ca->shape == k_shape_custom)
        return rotation == 0 && ca->equals(*ma) == 1;
    lPOINT cs = ca->get_size(false);
    lPOINT ms = ma->get_size(false);
    // The second size has no meaning for circles and squares, so it is cleared on both sides
    // before the comparison.
    if (ca->shape == k_shape_circle || ca->shape == k_shape_square)
        cs.y = ms.y = 0;
    // On an odd turn the candidate's sizes are exchanged instead of the model's: a candidate of
    // 3000 by 1000 is compared as 1000 by 3000 and so fits a model pad of 1000 by 3000 found a
    // quarter turn round.
    if ((rotation & 1) != 0 && ca->shape != k_shape_circle && ca->shape != k_shape_square)
        std::swap(cs.x, cs.y);
    return within_percent(cs.x, ms.x, 0.01) && within_percent(cs.y, ms.y, 0.01) &&
           (rotation == 0 || ca->shape != k_shape_custom);
}

bool near(lPOINT a, lPOINT b, int32_t t) {
    // The tolerance applies to x and y separately and includes its limit, so the accepted area is
    // a square. The subtraction is done in 64 bits because the difference of two 32-bit
    // coordinates can overflow.
    return std::abs(int64_t(a.x) - b.x) <= t && std::abs(int64_t(a.y) - b.y) <= t;
}

// The new pad at a place, grown by a tolerance: whether a point with an aperture's reach around
// it lies inside. Squares and rectangles test a box; round and oblong pads the distance from
// their straight core.
struct NEW_PAD_FIT {
    double cx = 0, cy = 0; // centre
    double hx = 0, hy = 0; // half sizes
    bool box = false;
    double tol = 0;

    NEW_PAD_FIT(const APERTURE& a, double x, double y, double tolerance, bool turned)
        : cx(x), cy(y), tol(tolerance) {
        // Squares and circles use the x size for both halves. Shapes other than square and
        // rectangle are measured as oblongs, with a circle as the case whose straight core has no
        // length. A pad used for an odd quarter turn has its halves exchanged.
        box = a.shape == k_shape_square || a.shape == k_shape_rectangle;
        hx = std::abs(a.x) / 2.0;
        hy = a.shape == k_shape_circle || a.shape == k_shape_square ? hx : std::abs(a.y) / 2.0;
        if (turned)
            std::swap(hx, hy);
    }
    bool inside(lPOINT p, double reach_x, double reach_y) const {
        double dx = std::fabs(p.x - cx), dy = std::fabs(p.y - cy);
        if (box)
            return dx + reach_x <= hx + tol && dy + reach_y <= hy + tol;
        double r = 0;
        // The distance is measured from the core segment along the longer axis. For an oblong of
        // 3000 by 1000 the core reaches 1000 either side of the centre: a point at (1300,200) is
        // 300 beyond its end and 200 off its line, about 361 away, and lies inside while that plus
        // the reach stays within 500 plus the tolerance.
        if (hx >= hy) {
            dx = std::max(0.0, dx - (hx - hy));
            r = hy;
        } else {
            dy = std::max(0.0, dy - (hy - hx));
            r = hx;
        }
        // For round ends the larger of the two reaches counts in every direction, so a long
        // aperture is treated as if it were round with its longer half as radius.
        return std::hypot(dx, dy) + std::max(reach_x, reach_y) <= r + tol;
    }
};

// The points of a record that bound it: a pad's position, a segment's ends, an arc's ends and
// the axis points it passes.
std::vector<lPOINT> record_points(const SHAPE_REC& r) {
    if (r.kind == 0)
        return {r.p1};
    if (r.kind == 1)
        return {r.p1, r.p2};
    std::vector<lPOINT> out{r.p1, r.p2};
    lARC arc;
    arc.centre = r.centre;
    // The arc object wants its ends relative to the centre, while records store absolute points.
    // The radius comes from the start point, since a record keeps no radius.
    arc.start = r.p1 - r.centre;
    arc.end = r.p2 - r.centre;
    arc.radius = int32_t(std::lround(std::hypot(double(arc.start.x), double(arc.start.y))));
    try {
        // Equal ends mean a full circle and can't be told from an empty arc by their angles, so
        // the circle is built explicitly. Otherwise kind 3 selects the opposite direction to kind
        // 2, which keeps the curve right after normalise_rec exchanged the ends.
        if (r.p1 == r.p2)
            arc = lARC::make_circle(arc.centre, arc.radius);
        else
            arc.complete(r.kind == 3);
    } catch (const std::exception&) {
        return out; // an arc without a fitting centre: its ends
    }
    // The points where the arc crosses the axes through its centre are needed because it bulges
    // beyond its ends there. They come back relative to the centre and are shifted to absolute
    // positions before being added.
    lPOINT axis[6];
    const int n = arc.axis_points(axis, false);
    for (int i = 0; i < n; ++i)
        out.push_back(axis[i] + arc.centre);
    return out;
}

// Whether a record, drawn with its aperture, lies inside the pad.
bool record_inside_pad(const SHAPE_REC& r, const NEW_PAD_FIT& pad) {
    // Taken around the origin, the box's upper corner is the aperture's half size in x and y,
    // which inside() adds to the distance of each bounding point.
    const lRECT reach = aperture_box_at(r.dcode_slot, {0, 0});
    for (const lPOINT& p : record_points(r))
        if (!pad.inside(p, reach.xmax, reach.ymax))
            return false;
    return true;
}

// One copy of the model found on a layer.
struct INSTANCE {
    lPOINT at;        // where the model's origin lies
    int rotation = 0; // quarter turns of the pass that found it
    int32_t sublayer = 1;
};

// A layer's candidates and where their elements are.
// One element of a filleted new shape: a pad (p1 = p2) or a trace at a trace's contact with an
// old pad.
struct FILLET_PIECE {
    uint8_t kind = 0; // 0 pad, 1 trace
    int32_t slot = 0;
    END_PTS at;
    int32_t sublayer = 1;
};

// A layer's candidates and where their elements are.
struct LAYER_SEARCH {
    int layer = 0;
    // Sorted by rec_less, as x_window requires. The lists in polygon_records are indices into this
    // vector, so it must not be sorted again or change its length while a search runs; match_model
    // and take_inside_pad change just the states in it.
    std::vector<SHAPE_REC> cands;
    std::vector<INSTANCE> instances;
    // Elements that belong to copies. A polygon appears once for each of its edges that was taken,
    // so the list may repeat an item until run_library_entries reduces it.
    std::vector<ITEM_LINK*> matched;
    std::vector<FILLET_PIECE> fillets;
    // Outlines only: the candidates of each polygon (a polygon belongs to a copy whole or not).
    std::unordered_map<const ITEM_LINK*, std::vector<size_t>> polygon_records;
};

int32_t paint_sublayer_of(const REGION* r) {
    // An even sublayer number is raised to the next odd one and an odd number is kept: 4 gives 5,
    // and 3 gives 3.
    const int32_t n = EL_PLACE::of_region(r).sublayer;
    return (n & 1) != 0 ? n : n + 1;
}

// What counts as inside differs by kind. A pad is judged by its position alone, so its copper may
// stick out of the frame; a trace is judged by its centre line, an arc by its bounding box without
// its width, and a polygon by the box of its outline. A polygon without an outline is outside.
bool element_in_frame(const lRECT& frame, int kind, const ITEM_LINK* i) {
    switch (kind) {
    case KIND_PAD:
        return frame.contains(static_cast<const PAD_ITEM*>(i)->pos);
    case KIND_TRACE:
        return frame.contains_segment(static_cast<const TRACE_ITEM*>(i)->seg);
    case KIND_ARC:
        return frame.contains_rect(static_cast<const ARC_ITEM*>(i)->arc.bounding_box());
    case KIND_POLYGON: {
        const lPOLY* o = static_cast<const POLY_ITEM*>(i)->group.outline();
        return o && frame.contains_rect(o->box);
    }
    default:
        return false;
    }
}

// The paint elements of a layer (both tables) as records: pads, traces, arcs, polygon edges.
// With a slot only that slot's pads.
std::vector<SHAPE_REC> collect_layer_records(int layer, const lRECT* frame, int32_t pad_slot) {
    std::vector<SHAPE_REC> out;
    for (int t = 0; t < 2; ++t) {
        ELEMENT_TABLE& table = ELEMENT_TABLES[t];
        if (layer > table.highest_layer)
            continue;
        for (SUBLAYER* s = table.layers[layer].head; s; s = s->next) {
            if (s->is_scratch())
                continue;
            for (REGION* r = s->first; r; r = r->next) {
                if (!r->is_leaf() || !r->is_visible() || r->kind > KIND_POLYGON)
                    continue;
                // A negative slot turns this filter off and collects the kinds up to polygons.
                // Slot 0 or above limits the result to the pads of that D code.
                if (pad_slot >= 0 && (r->kind != KIND_PAD || r->slot != pad_slot))
                    continue;
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    if (frame && !element_in_frame(*frame, r->kind, i))
                        continue;
                    SHAPE_REC rec;
                    rec.link = DBP{r, i};
                    rec.dcode_slot = r->slot;
                    switch (r->kind) {
                    case KIND_PAD:
                        rec.p1 = rec.p2 = static_cast<const PAD_ITEM*>(i)->pos;
                        rec.kind = 0;
                        out.push_back(rec);
                        break;
                    case KIND_TRACE:
                        rec.p1 = static_cast<const TRACE_ITEM*>(i)->seg.p1;
                        rec.p2 = static_cast<const TRACE_ITEM*>(i)->seg.p2;
                        rec.kind = 1;
                        out.push_back(rec);
                        break;
                    case KIND_ARC: {
                        const lARC& a = static_cast<const ARC_ITEM*>(i)->arc;
                        rec.p1 = a.start_abs();
                        rec.p2 = a.end_abs();
                        if (a.is_full_circle())
                            rec.p1 = rec.p2 = lPOINT{a.centre.x + a.radius, a.centre.y};
                        rec.centre = a.centre;
                        rec.kind = 2;
                        out.push_back(rec);
                        break;
                    }
                    case KIND_POLYGON: {
                        // Polygon edges use slot 10000 instead of the region's own slot, in line
                        // with what MODEL_SINK stores for polygons and contours. The link still
                        // names the whole polygon, so several records share one element.
                        rec.dcode_slot = 10000;
                        const lPOLYGROUP& g = static_cast<const POLY_ITEM*>(i)->group;
                        // The walk follows the chain from the outline onwards, so the edges of the
                        // further members of the group become records too.
                        for (const lPOLY* p = g.outline(); p; p = p->next)
                            p->for_each_edge([&](const lPOLY_EDGE& e, int32_t index) {
                                const END_PTS ends = p->edge_end_points(index);
                                SHAPE_REC er = rec;
                                er.p1 = ends.p1;
                                er.p2 = ends.p2;
                                if (e.is_arc()) {
                                    er.centre = e.centre;
                                    er.kind = e.is_ccw() ? 3 : 2;
                                } else {
                                    er.kind = 1;
                                }
                                // Straight edges without length are dropped, as MODEL_SINK does
                                // for its outlines. An arc edge with equal ends is kept, since
                                // that is a full circle.
                                if (er.p1 != er.p2 || er.kind != 1)
                                    out.push_back(er);
                            });
                        break;
                    }
                    default:
                        break;
                    }
                }
            }
        }
    }
    // The ends must be put in order before the sort, because an exchange changes p1 and with it
    // the record's place in the table.
    for (SHAPE_REC& r : out)
        normalise_rec(r);
    std::sort(out.begin(), out.end(), rec_less);
    return out;
}

// The candidates whose p1 lies in the x window, as an index range.
std::pair<size_t, size_t> x_window(const std::vector<SHAPE_REC>& cands, int32_t lo, int32_t hi) {
    // Both limits belong to the window. The records must be sorted by p1.x. An empty window gives
    // two equal indices, so the callers' loops don't run.
    const auto first = std::lower_bound(cands.begin(), cands.end(), lo,
                                        [](const SHAPE_REC& r, int32_t x) { return r.p1.x < x; });
    const auto last = std::upper_bound(first, cands.end(), hi,
                                       [](int32_t x, const SHAPE_REC& r) { return x < r.p1.x; });
    return {size_t(first - cands.begin()), size_t(last - cands.begin())};
}

bool ends_fit(const SHAPE_REC& c, const SHAPE_REC& m, lPOINT off, int32_t t) {
    const lPOINT a = m.p1 + off, b = m.p2 + off;
    if (m.kind >= 2 && !near(c.centre, m.centre + off, t))
        return false;
    if (t == 0)
        return c.p1 == a && c.p2 == b;
    // Within a tolerance the two ends may have been ordered differently. A model segment from
    // (0,0) to (0,5000) keeps that order, but a candidate from (1,0) to (0,5000) is stored with
    // (0,5000) first, because its x is smaller. Comparing the ends crosswise as well finds it; the
    // exact test needs no such care, as equal segments are ordered equally.
    return (near(c.p1, a, t) && near(c.p2, b, t)) || (near(c.p1, b, t) && near(c.p2, a, t));
}

// Outlines only: the model is reduced to the records on its outline, the convex hull of its
// points (arc points pushed out from the centre by the square root of two, so that the hull
// encloses the arc). Copies are found by those records alone; whatever else lies inside the new
// pad of a copy and is drawn like an element of the model belongs to the copy too, so drawn pads
// whose insides are filled differently are found by their outlines.
struct OUTLINE_MODE {
    std::vector<SHAPE_REC> kinds; // one model record per kind and D code
    lPOINT centre{0, 0};          // the new pad's centre, model coordinates
    APERTURE pad;
    int32_t tolerance = 0;
};

std::vector<lPOINT> convex_hull(std::vector<lPOINT> points) {
    std::sort(points.begin(), points.end(), point_less);
    points.erase(std::unique(points.begin(), points.end()), points.end());
    // Fewer than three different points can't enclose an area. They are returned as they are, and
    // outline_records takes the short result as a sign to keep the whole model.
    if (points.size() < 3)
        return points;
    const auto turn = [](lPOINT o, lPOINT a, lPOINT b) {
        // Each difference of two 32-bit coordinates can need 33 bits, so the product of two may
        // exceed 64 bits. A positive result means that the path o, a, p turns left.
        return __int128(int64_t(a.x) - o.x) * (int64_t(b.y) - o.y) -
               __int128(int64_t(a.y) - o.y) * (int64_t(b.x) - o.x);
    };
    std::vector<lPOINT> hull(2 * points.size());
    size_t k = 0;
    for (const lPOINT& p : points) {
        // Points that turn right or lie on a straight line are removed, which leaves only true
        // corners. The first loop builds the lower chain from left to right, and the second
        // returns along the upper one; its limit stops it from removing points of the lower chain.
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], p) <= 0)
            --k;
        hull[k++] = p;
    }
    for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && turn(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    // The second loop ends at the starting point, which is then stored twice, so the last entry is
    // cut off. For the square (0,0), (10,0), (10,10), (0,10) five entries become four. Points on
    // one line leave just two.
    hull.resize(k - 1);
    return hull;
}

// An arc's points pushed out from its centre by the square root of two.
std::vector<lPOINT> expanded_arc_points(const SHAPE_REC& r) {
    std::vector<lPOINT> out;
    // A circle of radius 1000 gives axis points such as (1000,0) and (0,1000), and the straight
    // line between them would cut through the arc. Pushed out to (1414,0) and (0,1414), the line
    // passes about 1000 from the centre and just touches it.
    for (const lPOINT& p : record_points(r))
        out.push_back({int32_t(std::lround(r.centre.x + (double(p.x) - r.centre.x) * M_SQRT2)),
                       int32_t(std::lround(r.centre.y + (double(p.y) - r.centre.y) * M_SQRT2))});
    return out;
}

// Whether a point lies on the hull edge a-b (within one unit of it).
bool on_edge(lPOINT p, lPOINT a, lPOINT b) {
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double len = std::hypot(dx, dy);
    if (len == 0)
        return p == a;
    // The point is split into its distance along the edge and its distance across it. The unit
    // allowed in each direction absorbs the rounding of the pushed-out arc points. An edge without
    // length has no direction and is compared as a point above.
    const double along = ((p.x - double(a.x)) * dx + (p.y - double(a.y)) * dy) / len;
    const double across = std::fabs((p.x - double(a.x)) * dy - (p.y - double(a.y)) * dx) / len;
    return across <= 1.0 && along >= -1.0 && along <= len + 1.0;
}

// The model records on its outline: segments lying on a hull edge, arcs with a point on the
// hull. A model without three hull points, or without any record on its outline, stays whole.
std::vector<SHAPE_REC> outline_records(const std::vector<SHAPE_REC>& model) {
    std::vector<lPOINT> points;
    for (const SHAPE_REC& r : model) {
        // Pads contribute their position to the hull and not their size, and they are never chosen
        // as outline records below. A model made of pads alone therefore comes back whole.
        const std::vector<lPOINT> p = r.kind >= 2 ? expanded_arc_points(r) : record_points(r);
        points.insert(points.end(), p.begin(), p.end());
    }
    const std::vector<lPOINT> hull = convex_hull(points);
    if (hull.size() < 3)
        return model;
    std::vector<SHAPE_REC> out;
    for (const SHAPE_REC& r : model) {
        bool outline = false;
        if (r.kind == 1) {
            for (size_t i = 0; i < hull.size() && !outline; ++i) {
                const lPOINT a = hull[i], b = hull[(i + 1) % hull.size()];
                // Both ends must lie on the same hull edge. A diagonal from corner to corner has
                // both ends on the hull but on no common edge, so it counts as inside.
                outline = on_edge(r.p1, a, b) && on_edge(r.p2, a, b);
            }
        } else if (r.kind >= 2) {
            // The points are computed by the same function that fed the hull, so a point that
            // became a corner is found again by exact comparison in spite of the rounding.
            for (const lPOINT& p : expanded_arc_points(r))
                outline |= std::find(hull.begin(), hull.end(), p) != hull.end();
        }
        if (outline)
            out.push_back(r);
    }
    return out.empty() ? model : out;
}

// Whether a candidate is drawn like some element of the model (kind and aperture).
bool drawn_like_model(const SHAPE_REC& c, const OUTLINE_MODE& o, int rotation) {
    // The model record is copied so that its kind can be changed. Arcs of kind 2 and 3 are drawn
    // alike and differ only in the order of their ends, but records_compatible insists on equal
    // kinds, so the copy takes over the candidate's kind first.
    for (SHAPE_REC m : o.kinds) {
        if ((c.kind >= 2) != (m.kind >= 2) || (c.kind < 2 && c.kind != m.kind))
            continue;
        m.kind = c.kind;
        if (records_compatible(c, m, rotation))
            return true;
    }
    return false;
}

// Adds to a copy found at `off` every free candidate inside its new pad that is drawn like the
// model (a polygon only when all its edges are).
void take_inside_pad(LAYER_SEARCH& search, const OUTLINE_MODE& o, lPOINT off, int rotation,
                     std::vector<size_t>& taken) {
    std::vector<SHAPE_REC>& cands = search.cands;
    // The pad's centre is turned with the model and then shifted by the copy's offset: a centre of
    // (100,0) in a copy found by turn 1 at (5000,5000) lies at (5000,5100).
    const lPOINT centre = rotate_quarter(o.centre, rotation) + off;
    const NEW_PAD_FIT pad(o.pad, centre.x, centre.y, o.tolerance, (rotation & 1) != 0);
    // A record inside the pad has its p1 there as well, so a window on p1.x as wide as the pad's
    // larger half plus the tolerance misses none. Rounding outwards keeps records on the limit in
    // it.
    const double reach = std::max(pad.hx, pad.hy) + pad.tol;
    auto [lo, hi] = x_window(cands, int32_t(std::floor(centre.x - reach)),
                             int32_t(std::ceil(centre.x + reach)));
    for (size_t k = lo; k < hi; ++k) {
        SHAPE_REC& c = cands[k];
        if (c.state != 0 || !drawn_like_model(c, o, rotation) || !record_inside_pad(c, pad))
            continue;
        const auto parts = search.polygon_records.find(c.link.item);
        // The map has entries for polygons only, so a candidate missing from it is an element of
        // its own and can be taken at once.
        if (parts == search.polygon_records.end()) {
            c.state = 1;
            taken.push_back(k);
            continue;
        }
        // A polygon can only be deleted or moved as one element, so one edge that sticks out or is
        // already used excludes the rest. When it is taken, its edges are marked together, and the
        // loop then passes over them by their state.
        const bool whole = std::all_of(parts->second.begin(), parts->second.end(), [&](size_t i) {
            return cands[i].state == 0 && record_inside_pad(cands[i], pad);
        });
        if (!whole)
            continue;
        for (size_t i : parts->second) {
            cands[i].state = 1;
            taken.push_back(i);
        }
    }
}

// Finds the copies of the (turned) model among the free candidates: exactly, then within the
// tolerance. Matched candidates become used (state 1).
void match_model(LAYER_SEARCH& search, const std::vector<SHAPE_REC>& model, int rotation,
                 int32_t tolerance, const OUTLINE_MODE* outline) {
    if (model.empty())
        return;
    std::vector<SHAPE_REC>& cands = search.cands;
    const SHAPE_REC& m0 = model[0];
    // The whole layer is searched exactly before a tolerance is allowed. In one combined pass a
    // slightly misplaced group could claim elements that belong to an exact copy next to it.
    for (int32_t t : {int32_t(0), tolerance}) {
        for (size_t ci = 0; ci < cands.size(); ++ci) {
            if ((ci & 1023) == 0)
                throw_if_user_abort();
            SHAPE_REC& c = cands[ci];
            if (!records_compatible(c, m0, rotation))
                continue;
            const lPOINT ext = c.p2 - c.p1, mext = m0.p2 - m0.p1;
            if (t == 0 ? ext != mext : !near(ext, mext, t))
                continue;
            // The first model record fixes where a copy would lie. With m0.p1 at (-500,-500) and
            // the candidate at (9500,4500) the offset is (10000,5000), and the other records are
            // looked for at their own place plus that. This offset becomes the instance's
            // position.
            const lPOINT off = c.p1 - m0.p1;
            if (m0.kind >= 2 && !near(c.centre, m0.centre + off, t))
                continue;
            std::vector<size_t> taken{ci};
            // The anchor is marked before the search for the rest, so that it can't also serve as
            // a second record of the same copy. The same holds for each record found below.
            c.state = 1;
            bool ok = true;
            for (size_t mi = 1; mi < model.size() && ok; ++mi) {
                const SHAPE_REC& m = model[mi];
                const lPOINT target = m.p1 + off;
                auto [lo, hi] = x_window(cands, target.x - t, target.x + t);
                bool found = false;
                // Among the free candidates in the window the first that fits is taken, in table
                // order.
                for (size_t k = lo; k < hi && !found; ++k) {
                    SHAPE_REC& other = cands[k];
                    if (!records_compatible(other, m, rotation))
                        continue;
                    if (!ends_fit(other, m, off, t))
                        continue;
                    other.state = 1;
                    taken.push_back(k);
                    found = true;
                }
                ok = found;
            }
            if (!ok) {
                // One missing record breaks the copy, so whatever it had claimed is set free again
                // for other anchors and later passes.
                for (size_t k : taken)
                    cands[k].state = 0;
                continue;
            }
            // This has to come before the instance is built, because the elements it adds to the
            // list must also be removed with the copy and take part in the choice of sublayer.
            if (outline)
                take_inside_pad(search, *outline, off, rotation, taken);
            INSTANCE inst;
            inst.at = off;
            inst.rotation = rotation;
            int32_t lowest = INT32_MAX;
            for (size_t k : taken) {
                search.matched.push_back(cands[k].link.item);
                // The new shape goes on the lowest sublayer that the copy's elements occupy, after
                // rounding to an odd number.
                lowest = std::min(lowest, paint_sublayer_of(cands[k].link.region));
            }
            inst.sublayer = lowest == INT32_MAX ? 1 : lowest;
            search.instances.push_back(inst);
        }
        // With a tolerance of zero the second round would repeat the exact search.
        if (tolerance == 0)
            break;
    }
}

// Run state of one library run; reset on every way out.
struct RUN_PARAMS {
    DTOF_PARAMS params;
    bool frame_only = false;
    // Gives the new D code the fitted pad's aperture, provided that the D code isn't in use yet.
    bool automatic_dimensions = false;
    // Set when the model is the temporary file convert_single_shape wrote. resolve_entry_file then
    // takes the path as it stands instead of looking for a shape file, and messages say "in frame"
    // in place of the path.
    bool frame_model = false;
    CString frame_model_path;
    // 0 to 3 are quarter turns and 4 to 7 are mirrored placements; plan_library_entry applies them
    // to the new shape's records.
    int orientation = 0; // of a loaded new shape
    int destination = 0; // first new shapes layer, 0 the same layer
};
// Points at the caller's RUN_PARAMS while a RUN_SCOPE lives and is null otherwise.
// plan_library_entry, resolve_entry_file and run_library_entries read it without a check, so they
// may only be called inside library_run.
RUN_PARAMS* g_run = nullptr;

struct RUN_SCOPE {
    explicit RUN_SCOPE(RUN_PARAMS& run) {
        // Throwing from the constructor means that this object's destructor doesn't run, so the
        // run in progress keeps its parameters and its model apertures.
        if (g_run)
            throw_error("A draw to flash conversion is running already");
        g_run = &run;
        g_model_apertures.clear();
    }
    ~RUN_SCOPE() {
        g_run = nullptr;
        g_model_apertures.clear();
    }
    RUN_SCOPE(const RUN_SCOPE&) = delete;
    RUN_SCOPE& operator=(const RUN_SCOPE&) = delete;
};

// Fits the new pad to the model's extent: round or oblong when the model lies inside that,
// else square or rectangle.
void fit_new_pad_aperture(const SHAPE_MODEL& model, int32_t tolerance) {
    const lRECT& e = model.extent;
    const int32_t w = e.xmax - e.xmin, h = e.ymax - e.ymin;
    APERTURE a;
    // Sides that differ by more than a thirtieth of the longer one make an oblong. 3000 by 2900
    // gives 100 * 30 = 3000, which isn't more than 3000, and stays a circle of 3000; 3000 by 2800
    // gives 6000 and becomes an oblong.
    const bool oblong = int64_t(std::abs(w - h)) * 30 > std::max(std::abs(w), std::abs(h));
    if (oblong) {
        a.reset(k_shape_obround);
        a.x = w;
        a.y = h;
    } else {
        a.reset(k_shape_circle);
        a.x = std::max(w, h);
        a.y = 0;
    }
    const int32_t tol =
        std::max<int32_t>(tolerance, int32_t(std::lround(db_units_per(1) / 2)));
    bool keep = false;
    // A model of one record isn't tested for fit. The round or oblong guess stands if the record
    // has slot 10000, no known aperture, or an aperture whose letter is in the list.
    if (model.recs.size() == 1) {
        const int32_t slot = model.recs[0].dcode_slot;
        const APERTURE* ap = record_aperture(slot);
        keep = slot == 10000 || !ap ||
               std::string("COFML").find(shape_letter(ap->shape)) != std::string::npos;
    } else {
        // Every point of the model (with its aperture's reach) inside the pad.
        const NEW_PAD_FIT pad(a, (e.xmin + double(e.xmax)) / 2, (e.ymin + double(e.ymax)) / 2, tol,
                              false);
        keep = std::all_of(model.recs.begin(), model.recs.end(),
                           [&](const SHAPE_REC& r) { return record_inside_pad(r, pad); });
    }
    if (!keep) {
        // Here only exactly equal sides give a square. An extent of 3000 by 2999 that doesn't fit
        // the circle becomes a rectangle of that size.
        if (w == h) {
            a.reset(k_shape_square);
            a.x = w;
            a.y = 0;
        } else {
            a.reset(k_shape_rectangle);
            a.x = w;
            a.y = h;
        }
    }
    g_new_pad_aperture = a;
}

// A job slot for a record's slot (model slots get a D code of their aperture).
int32_t job_slot(int32_t slot) {
    // Slot 10000 has no aperture to copy, so a circle of size 2000 is used for drawing such edges.
    // An identical D code in the job is preferred to a new one, here and for model slots.
    if (slot == 10000) {
        APERTURE fill;
        fill.reset(k_shape_circle);
        fill.x = 2000;
        fill.y = 0;
        if (DIX_DESC* e = find_identical_dcode(fill, 0, 0))
            return g_dcode_table.slot_of(e);
        const int n = next_free_dcode_number(10);
        if (n <= 0 || !define_dcode(fill, n)) {
            report_error(7);
            throw_error_plain();
        }
        return dcode_slot_of(n);
    }
    // Slots below the base already belong to the job. This test must follow the one for 10000,
    // which is below the base too.
    if (slot < k_model_slot_base)
        return slot;
    const APERTURE& a = g_model_apertures[size_t(slot - k_model_slot_base)];
    // The job is searched again although define_dcode found no match when the file was read: an
    // earlier record of this shape may have had the same aperture defined in the meantime, and the
    // second record then shares that D code.
    if (DIX_DESC* e = find_identical_dcode(a, 0, 0))
        return g_dcode_table.slot_of(e);
    const int n = next_free_dcode_number(10);
    if (n <= 0 || !define_dcode(a, n)) {
        report_error(7);
        throw_error_plain();
    }
    return dcode_slot_of(n);
}

// The slot of a D-code text "D<n>" (the D code created when missing); -1 a file, -2 nothing.
int32_t parse_shape_text(const CString& text) {
    const char* s = text.GetString();
    // An empty text or a leading question mark means that no shape is given. "D12" gives the slot
    // of D code 12, and a name that starts with D but has no digit after it is taken as a file.
    // Numbers outside 4 to 99999 end the run with an error.
    if (!*s || *s == '?')
        return -2;
    if ((*s == 'D' || *s == 'd') && std::isdigit(static_cast<unsigned char>(s[1]))) {
        const long n = std::strtol(s + 1, nullptr, 10);
        int slot = 0;
        if (n < 4 || n > 99999 || !get_or_create_dcode(&slot, int(n))) {
            report_error(18, int(n));
            throw_error_plain();
        }
        return slot;
    }
    return -1;
}

CString resolve_entry_file(const CString& text) {
    // The temporary model's path is compared as well as the flag, because the same entry's new
    // shape also passes through here and may name an ordinary shape file. A file that can't be
    // found raises an error that ends the run.
    if (g_run->frame_model && text == g_run->frame_model_path)
        return text;
    CString path, why;
    if (!shape_file_path(text, true, path, &why)) {
        report_error(33, text.GetString());
        throw_error_plain();
    }
    return path;
}

// A new shape element turned by the instance's rotation when asked.
lPOINT place(lPOINT p, const INSTANCE& inst, bool turn) {
    // The turn is made about the shape's own origin, before the shift. With turn 1, (100,0) in a
    // copy at (5000,5000) lands on (5000,5100).
    return (turn ? rotate_quarter(p, inst.rotation) : p) + inst.at;
}

struct ENTRY_PLAN {
    std::vector<LAYER_SEARCH> layers;
    // 0 or above is the D code to flash, -1 means that new_shape holds the records of a file, and
    // -2 means that nothing is inserted.
    int32_t new_slot = -2;
    // The D code flashed for copies found by an odd quarter turn. It equals new_slot unless the
    // new pad has two different sizes and is to turn with the copy.
    int32_t rotated_slot = -2;
    std::vector<SHAPE_REC> new_shape; // job slots
    bool rotate_new = false;
    bool filleted = false;
    int found = 0;
};

// The contact finder's state for one filleted entry: the trace zone of the old D code's pads,
// the pads of the layer searched, their contacts. Put back on every way out.
struct FILLET_SCOPE {
    // Initialised before the constructor's body replaces the global slot, so it holds the earlier
    // value for the destructor. The constructor indexes the D-code table directly and needs a job
    // slot of 0 or above.
    int32_t saved_slot = g_current_slot[0];
    bool zone_ok = false;
    explicit FILLET_SCOPE(int32_t old_slot) {
        g_current_slot[0] = old_slot;
        // Squares and octagons meet traces as round pads do, rectangles and their kin as
        // oblongs.
        int shape = g_dcode_table.entries[old_slot].aperture.shape;
        if (shape == k_shape_square || shape == k_shape_octagon)
            shape = k_shape_circle;
        else if (shape == k_shape_rectangle || shape == k_shape_rounded_rect ||
                 shape == k_shape_bullet)
            shape = k_shape_obround;
        zone_ok = classify_pad_zone(true, shape);
    }
    ~FILLET_SCOPE() {
        free_contacts();
        g_candidate_table.free();
        g_current_slot[0] = saved_slot;
    }
    FILLET_SCOPE(const FILLET_SCOPE&) = delete;
    FILLET_SCOPE& operator=(const FILLET_SCOPE&) = delete;
};

// Filleted search of one layer: the old pads (the candidates) that traces touch become the
// copies, and the new shape is planned at each contact: a new D code's pad half a trace width
// inside the pad from where the trace meets it; a shape file's pads and traces placed from there,
// turned to the trace's direction.
void find_fillets(LAYER_SEARCH& search, const ENTRY_PLAN& plan) {
    g_candidate_table.begin();
    for (SHAPE_REC c : search.cands) {
        // The contact finder marks touched pads in the state field, so the copies start with it
        // cleared. The search's own candidate list isn't changed by what follows.
        c.state = 0;
        g_candidate_table.append(c);
    }
    g_candidate_table.end();
    g_candidate_table.sort(compare_points_then_link);
    const int layer = search.layer;
    // The callback hands out layers one after another. It answers the first request, made with a
    // negative value, with this layer and then ends the list with -1, so a single layer is walked.
    find_trace_pad_contacts([layer](int previous) { return previous < 0 ? layer : -1; }, false,
                            false);
    // Record 0 is the leading sentinel, so the real pads run from 1 to count(). State 8 marks
    // those that a trace touches; the others are left alone and not counted.
    for (int i = 1; i <= g_candidate_table.count(); ++i) {
        const SHAPE_REC& pad = g_candidate_table[size_t(i)];
        if (pad.state != 8)
            continue;
        INSTANCE inst;
        inst.at = pad.p1;
        inst.sublayer = paint_sublayer_of(pad.link.region);
        search.instances.push_back(inst);
        search.matched.push_back(pad.link.item);
    }
    const auto add = [&](uint8_t kind, int32_t slot) {
        // Makes a callback bound to one kind and slot, which emit_contact_pieces calls with the
        // finished position. The piece takes its sublayer from the old pad it replaces. A trace
        // whose ends fall together is left out.
        return [&search, kind, slot](const END_PTS& at, const INT_P& contact) {
            if (kind == 1 && at.p1 == at.p2)
                return;
            search.fillets.push_back({kind, slot, at, paint_sublayer_of(contact.pad.region)});
        };
    };
    for_each_contact_run([&](const INT_P* run) {
        // The points lie half this trace's width inside the pad (the walk left the width of
        // the last trace group it prepared).
        if (const APERTURE* a = aperture_of_slot(run->dcode_slot))
            g_trace_half_width = a->x / 2;
        if (plan.new_slot >= 0) {
            emit_contact_pieces(run, nullptr, 1, add(0, plan.new_slot));
        } else {
            for (const SHAPE_REC& r : plan.new_shape) {
                // A pad of the shape is placed by one point and a trace by two, so the count
                // passed along decides how many of the two offsets are used.
                const lPOINT offsets[2] = {r.p1, r.p2};
                emit_contact_pieces(run, offsets, r.kind == 0 ? 1 : 2, add(r.kind, r.dcode_slot));
            }
        }
        return next_contact_run(run);
    });
    free_contacts();
    g_candidate_table.free();
}

// Finds every copy of the entry's old shape in the picked layers; changes nothing in the job
// (a new D code of the entry may be defined).
ENTRY_PLAN plan_library_entry(BLOB_MAP& entry, const std::vector<int>& layers) {
    RUN_PARAMS& run = *g_run;
    const DTOF_PARAMS& p = run.params;
    ENTRY_PLAN plan;
    if (entry.old_shape.IsEmpty())
        return plan;
    const int32_t old_slot = parse_shape_text(entry.old_shape);
    if (old_slot == -2)
        return plan;
    // For the highlight action the new shape's text isn't even parsed, so a D code named there
    // isn't created and its file isn't read.
    plan.new_slot = p.action == k_old_highlight ? -2 : parse_shape_text(entry.new_shape);
    // Filleted: each trace that touches a pad of the old D code gets the new shape where it
    // meets the pad; the pads without traces are no copies.
    const bool rotate_new = (p.options & k_dtof_rotate_new) != 0 && plan.new_slot != -2;
    plan.filleted = rotate_new && (p.options & k_dtof_filleted) != 0 && old_slot >= 0;

    SHAPE_MODEL model;
    std::unique_ptr<OUTLINE_MODE> outline;
    if (old_slot == -1) {
        const CString path = resolve_entry_file(entry.old_shape);
        if (!load_shape_model(path, model))
            throw_error_plain();
        if (model.recs.empty()) {
            show_error("Shape %s is empty",
                       run.frame_model ? "in frame" : entry.old_shape.GetString());
            throw_error_plain();
        }
        // Moves the middle of the extent to the origin, so that a copy's position is its centre
        // and the new shape lands there. An extent of x 1000 to 3000 and y 0 to 1000 is shifted by
        // (2000,500) and becomes -1000 to 1000 by -500 to 500. Centres are moved for arcs alone,
        // as other records don't use them.
        if ((p.options & k_dtof_auto_centres) != 0) {
            const lPOINT c{int32_t((int64_t(model.extent.xmin) + model.extent.xmax) / 2),
                           int32_t((int64_t(model.extent.ymin) + model.extent.ymax) / 2)};
            for (SHAPE_REC& r : model.recs) {
                r.p1 = r.p1 - c;
                r.p2 = r.p2 - c;
                if (r.kind >= 2)
                    r.centre = r.centre - c;
            }
            model.extent = lRECT(model.extent.xmin - c.x, model.extent.ymin - c.y,
                                 model.extent.xmax - c.x, model.extent.ymax - c.y);
        }
        // The fit has to come before outline_records reduces the model, because it must hold for
        // the complete shape. It also uses the extent after centring.
        fit_new_pad_aperture(model, p.tolerance);
        if ((p.options & k_dtof_outlines_only) != 0) {
            outline = std::make_unique<OUTLINE_MODE>();
            // The list of drawing styles is taken from the full model too: elements inside the pad
            // may use apertures that don't occur on its outline. Arcs of both directions count as
            // one kind here.
            for (const SHAPE_REC& r : model.recs)
                if (std::none_of(outline->kinds.begin(), outline->kinds.end(),
                                 [&](const SHAPE_REC& k) {
                                     return (k.kind >= 2) == (r.kind >= 2) &&
                                            (r.kind >= 2 || k.kind == r.kind) &&
                                            k.dcode_slot == r.dcode_slot;
                                 }))
                    outline->kinds.push_back(r);
            outline->centre = {int32_t((int64_t(model.extent.xmin) + model.extent.xmax) / 2),
                               int32_t((int64_t(model.extent.ymin) + model.extent.ymax) / 2)};
            outline->pad = g_new_pad_aperture;
            outline->tolerance =
                std::max<int32_t>(p.tolerance, int32_t(std::lround(db_units_per(1) / 2)));
            model.recs = outline_records(model.recs);
        }
    }
    // Number of extra passes, so 3 means four directions. Pads of a D code are found by their slot
    // and need no turned search.
    const int passes = old_slot == -1 && (p.options & k_dtof_rotations) != 0 ? 3 : 0;

    if (plan.new_slot == -1) {
        SHAPE_MODEL shape;
        if (!load_shape_model(resolve_entry_file(entry.new_shape), shape))
            throw_error_plain();
        for (SHAPE_REC r : shape.recs) {
            switch (run.orientation) {
            case 1: case 2: case 3:
                r.p1 = rotate_quarter(r.p1, run.orientation);
                r.p2 = rotate_quarter(r.p2, run.orientation);
                r.centre = rotate_quarter(r.centre, run.orientation);
                break;
            case 4: case 5: case 6: case 7: {
                // The four mirrored placements. (10,3) becomes (-10,3) for 4, (3,10) for 5,
                // (10,-3) for 6 and (-3,-10) for 7.
                auto f = [o = run.orientation](lPOINT q) -> lPOINT {
                    if (o == 4)
                        return {-q.x, q.y};
                    if (o == 5)
                        return {q.y, q.x};
                    if (o == 6)
                        return {q.x, -q.y};
                    return {-q.y, -q.x};
                };
                r.p1 = f(r.p1);
                r.p2 = f(r.p2);
                r.centre = f(r.centre);
                // A mirror image runs the other way round, so the arc's kind is exchanged while
                // its ends stay in their order. The pure turns above keep the direction and need
                // no such step.
                if (r.kind >= 2)
                    r.kind = r.kind == 2 ? 3 : 2;
                break;
            }
            default:
                break;
            }
            // The slot is translated during planning because model slots lose their meaning when
            // the run ends, and because failing to define a D code should stop the run before
            // elements are changed.
            r.dcode_slot = job_slot(r.dcode_slot);
            plan.new_shape.push_back(r);
        }
    }
    plan.rotate_new = rotate_new;
    if (plan.filleted && std::any_of(plan.new_shape.begin(), plan.new_shape.end(),
                                     [](const SHAPE_REC& r) { return r.kind >= 2; })) {
        show_error("Shape %s holds arcs: filleted new shapes are made of pads and traces",
                   entry.new_shape.GetString());
        throw_error_plain();
    }
    // Held by a pointer at function level so that the contact finder's state lasts through the
    // layer loop below and is put back on return as well as on an exception.
    std::unique_ptr<FILLET_SCOPE> fillet;
    if (plan.filleted) {
        fillet = std::make_unique<FILLET_SCOPE>(old_slot);
        if (!fillet->zone_ok)
            return plan; // a pad shape without a trace zone: nothing of this entry is found
    }
    if (plan.new_slot >= 0 && run.automatic_dimensions && old_slot == -1) {
        DIX_DESC& e = g_dcode_table.entries[plan.new_slot];
        // A D code already in use keeps its dimensions, since changing them would alter the pads
        // that use it.
        if (!e.is_used() && !define_dcode(g_new_pad_aperture, e.number)) {
            report_error(7);
            throw_error_plain();
        }
    }
    plan.rotated_slot = plan.new_slot;
    if (plan.new_slot >= 0 && passes > 0 && plan.rotate_new) {
        APERTURE turned = g_dcode_table.entries[plan.new_slot].aperture;
        const lPOINT size = turned.get_size(false);
        // Circles, squares and pads with equal sizes look the same after a quarter turn and keep
        // their D code. For a pad of 3000 by 1000 a second D code of 1000 by 3000 is looked up, or
        // created under the next free number after the original's.
        if (turned.shape != k_shape_circle && turned.shape != k_shape_square && size.x != size.y &&
            size.y != 0) {
            std::swap(turned.x, turned.y);
            if (DIX_DESC* e = find_identical_dcode(turned, 0, 0))
                plan.rotated_slot = g_dcode_table.slot_of(e);
            else {
                const int n =
                    next_free_dcode_number(g_dcode_table.entries[plan.new_slot].number + 1);
                if (n <= 0 || !define_dcode(turned, n)) {
                    report_error(7);
                    throw_error_plain();
                }
                plan.rotated_slot = dcode_slot_of(n);
            }
        }
    }

    const lRECT frame = job_frame();
    for (int layer : layers) {
        progress_printf("Searching layer %d for shape %s", layer,
                        run.frame_model ? "in frame" : entry.old_shape.GetString());
        LAYER_SEARCH search;
        search.layer = layer;
        search.cands = collect_layer_records(layer, run.frame_only ? &frame : nullptr,
                                             old_slot >= 0 ? old_slot : -1);
        // Built after the records are sorted, because it stores their final indices.
        if (outline)
            for (size_t i = 0; i < search.cands.size(); ++i)
                if (search.cands[i].link.region->kind == KIND_POLYGON)
                    search.polygon_records[search.cands[i].link.item].push_back(i);
        if (plan.filleted) {
            find_fillets(search, plan);
        } else if (old_slot >= 0) {
            // For an old D code there is nothing to match: each of its pads is a copy with
            // rotation 0 at its own position.
            for (SHAPE_REC& c : search.cands) {
                INSTANCE inst;
                inst.at = c.p1;
                inst.sublayer = paint_sublayer_of(c.link.region);
                search.instances.push_back(inst);
                search.matched.push_back(c.link.item);
            }
        } else {
            // The passes share one candidate list, and what one pass matched stays used. A shape
            // that looks the same after a half turn is therefore found once and not again by the
            // later pass. turned_model is needed for pass 0 too, as it also sorts the records and
            // removes duplicates.
            for (int pass = 0; pass <= passes; ++pass)
                match_model(search, turned_model(model.recs, pass), pass, p.tolerance,
                            outline.get());
        }
        plan.found += int(search.instances.size());
        if (!search.instances.empty())
            plan.layers.push_back(std::move(search));
    }
    return plan;
}

// Inserts the new shape of every instance into the pending table.
void insert_new_shapes(const ENTRY_PLAN& plan, int pending_table, int layer_offset) {
    CURRENT_ELEMENT_SAVER saver;
    for (const LAYER_SEARCH& search : plan.layers) {
        const int layer = search.layer + layer_offset;
        if (plan.filleted) {
            for (const FILLET_PIECE& f : search.fillets) {
                EL_PLACE{pending_table, layer, f.sublayer}.add_region(
                    f.kind == 0 ? KIND_PAD : KIND_TRACE, f.slot);
                if (f.kind == 0)
                    add_pad_item(f.at.p1);
                else
                    add_trace_item(f.at);
            }
            continue;
        }
        for (const INSTANCE& inst : search.instances) {
            if (plan.new_slot >= 0) {
                // Without rotation of the new shape both slots are equal, so the choice matters
                // only where a turned D code was prepared.
                const int32_t slot = (inst.rotation & 1) != 0 ? plan.rotated_slot : plan.new_slot;
                EL_PLACE{pending_table, layer, inst.sublayer}.add_region(KIND_PAD, slot);
                add_pad_item(inst.at);
                continue;
            }
            for (const SHAPE_REC& r : plan.new_shape) {
                switch (r.kind) {
                case 0:
                    EL_PLACE{pending_table, layer, inst.sublayer}.add_region(KIND_PAD,
                                                                           r.dcode_slot);
                    add_pad_item(place(r.p1, inst, plan.rotate_new));
                    break;
                case 1:
                    EL_PLACE{pending_table, layer, inst.sublayer}.add_region(KIND_TRACE,
                                                                           r.dcode_slot);
                    add_trace_item(END_PTS(place(r.p1, inst, plan.rotate_new),
                                           place(r.p2, inst, plan.rotate_new)));
                    break;
                default: {
                    lARC arc;
                    // The centre is placed first because the arc's ends are stored relative to it.
                    // Turning all three points the same way keeps the direction, so the kind can
                    // be used unchanged.
                    arc.centre = place(r.centre, inst, plan.rotate_new);
                    arc.start = place(r.p1, inst, plan.rotate_new) - arc.centre;
                    arc.end = place(r.p2, inst, plan.rotate_new) - arc.centre;
                    arc.radius = int32_t(std::lround(std::hypot(double(arc.start.x),
                                                                double(arc.start.y))));
                    if (r.p1 == r.p2)
                        arc = lARC::make_circle(arc.centre, arc.radius);
                    else
                        arc.complete(r.kind == 3);
                    EL_PLACE{pending_table, layer, inst.sublayer}.add_region(KIND_ARC,
                                                                           r.dcode_slot);
                    add_arc_item(arc);
                    break;
                }
                }
            }
        }
    }
}

int current_layer() {
    return g_db_services.current_layer ? g_db_services.current_layer() : g_selection_state.layer;
}

// The layers chosen on the sheet's layer page; before any choice the current layer.
std::vector<int> picked_layers() {
    std::vector<int> layers;
    for (int l = 1; l <= 255; ++l)
        if (is_layer_picked(l))
            layers.push_back(l);
    if (layers.empty() && current_layer() >= 1 && current_layer() <= 255)
        layers.push_back(current_layer());
    return layers;
}

// Runs every active entry: plans all of them, then one walk over the old shapes and the new
// shapes into the pending tables, committed at the end.
bool run_library_entries() {
    RUN_PARAMS& run = *g_run;
    const DTOF_PARAMS& p = run.params;
    g_run_found_count = 0;
    for_each_active_library_entry([](BLOB_MAP& e) { e.count = 0; });
    // Pointers into the library vector, so no entry may be added or removed until the run is over.
    std::vector<BLOB_MAP*> active;
    for (BLOB_MAP& e : g_shape_library)
        if (e.active)
            active.push_back(&e);
    if (active.empty()) {
        report_error(102);
        return false;
    }
    const std::vector<int> layers = picked_layers();
    if (layers.empty()) {
        show_error("No layers are chosen for the draw to flash conversion");
        return false;
    }
    std::vector<ENTRY_PLAN> plans;
    // A layer is searched by one entry after another; what one entry matched is no candidate
    // of the next (its elements are gone once the run is applied).
    std::unordered_map<const ITEM_LINK*, int> taken;
    for (BLOB_MAP* e : active) {
        ENTRY_PLAN plan = plan_library_entry(*e, layers);
        for (LAYER_SEARCH& s : plan.layers) {
            std::vector<ITEM_LINK*> kept;
            // emplace succeeds only for the first mention of an element. This also reduces a
            // polygon, listed once per edge, to a single item.
            for (ITEM_LINK* i : s.matched)
                if (taken.emplace(i, s.layer).second)
                    kept.push_back(i);
            s.matched.swap(kept);
        }
        e->count += uint32_t(plan.found);
        g_run_found_count += plan.found;
        plans.push_back(std::move(plan));
    }
    // Finding nothing is a success: the run ends here without touching the pending tables.
    if (g_run_found_count == 0)
        return true;

    const int first = layers.front();
    // Layers are moved by a common distance counted from the lowest chosen layer. With layers 3
    // and 5 and a transfer layer of 10 the offset is 7, and they go to 10 and 12.
    const int transfer_offset = p.transfer_layer - first;
    const int destination_offset = run.destination > 0 ? run.destination - first : 0;
    for (int l : layers) {
        // Checked for the whole set before the first element is changed. The destination needs no
        // lower limit, since it is at least 1 for the lowest layer and higher for the others.
        if ((p.action == k_old_transfer && (l + transfer_offset > 255 || l + transfer_offset < 1)) ||
            l + destination_offset > 255) {
            report_error(10);
            return false;
        }
    }
    // The elements of the copies: deleted, transferred or highlighted in one walk.
    if (p.action != k_old_keep) {
        LAYER_CHOOSER_BASE set;
        for (int l : layers)
            set.set(l, true);
        // The walk moves what it takes into the pending partner of its table (2 or 3).
        const bool ok = process_two_tables_guarded(0, set, ELEMENT_VISITOR{}, [&]() -> ACT_V {
            if (taken.count(g_walk_cursor.item) == 0)
                return ACT_KEEP;
            switch (p.action) {
            case k_old_delete:
                return ACT_DELETE;
            case k_old_transfer:
                // The element is recorded for undo before its layer is altered, so that the record
                // holds the old layer.
                undo_record_current_item(1);
                g_element_value.layer += transfer_offset;
                return ACT_MOVE;
            default:
                return ACT_MOVE;
            }
        });
        if (!ok)
            return false;
    }
    // Runs before the new shapes are inserted, so they can't be cleared with the old contents.
    // With an offset of 0 the destination is the searched layer itself; its layers are taken out
    // of the set again and nothing is cleared.
    if ((p.options & k_dtof_clear_destination) != 0 && run.destination > 0 &&
        p.action != k_old_highlight) {
        LAYER_CHOOSER_BASE set;
        for (int l : layers)
            set.set(l + destination_offset, true);
        for (int l : layers)
            if (destination_offset == 0)
                set.set(l, false);
        if (!process_two_tables_guarded(0, set, ELEMENT_VISITOR{}, [] { return ACT_DELETE; }))
            return false;
    }
    // Pending table 3 is used where the new shapes replace the deleted ones on the same layer, and
    // table 2 where the old elements are kept or transferred or the new shapes go to another
    // layer.
    const bool new_selected = p.action == k_old_highlight ||
                              (p.action == k_old_delete && run.destination == 0);
    if (p.action != k_old_highlight)
        for (const ENTRY_PLAN& plan : plans)
            if (plan.new_slot != -2)
                insert_new_shapes(plan, new_selected ? 3 : 2, destination_offset);
    // Highlighted copies (pending in both partners) all end selected.
    commit_pending_to(p.action == k_old_highlight, p.action != k_old_highlight,
                      p.action == k_old_highlight);
    g_db_services.mark_data_changed();
    g_db_services.redraw_view();
    return true;
}

// The picked flag on exactly the given layers; the previous flags are put back by the scope.
struct PICKED_SCOPE {
    std::vector<bool> saved = std::vector<bool>(256, false);
    explicit PICKED_SCOPE(const std::vector<int>& layers) {
        for (int l = 1; l <= 255; ++l) {
            // The flag is saved before it is cleared, for layers 1 to 255; element 0 isn't used,
            // so that the layer number can serve as index.
            saved[size_t(l)] = is_layer_picked(l);
            set_layer_flags(l, false, LAYER_PICKED);
        }
        for (int l : layers)
            set_layer_flags(l, true, LAYER_PICKED);
    }
    ~PICKED_SCOPE() {
        for (int l = 1; l <= 255; ++l)
            set_layer_flags(l, saved[size_t(l)], LAYER_PICKED);
    }
};

bool library_run(RUN_PARAMS& run) {
    RUN_SCOPE scope(run);
    report_error(0);
    bool ok = false;
    const bool guarded = run_guarded([&] {
        PROGRESS_SCOPE progress("Working", false, true);
        ok = run_library_entries();
    });
    // An error thrown while planning or applying ends up here. Elements already moved to the
    // pending tables are handed back, so the caller sees a plain false.
    if (!guarded) {
        return_pending_elements();
        return false;
    }
    return ok;
}

CString picked_layers_text() {
    CString text;
    const std::vector<int> layers = picked_layers();
    for (size_t i = 0; i < layers.size();) {
        size_t j = i;
        // Joins neighbouring numbers into ranges: layers 1, 2, 3 and 7 give "layers 1-3, 7".
        while (j + 1 < layers.size() && layers[j + 1] == layers[j] + 1)
            ++j;
        if (!text.IsEmpty())
            text += ", ";
        text += j > i ? format_cstring("%d-%d", layers[i], layers[j])
                      : format_cstring("%d", layers[i]);
        i = j + 1;
    }
    return "layers " + text;
}

} // namespace

bool write_shape_file(const char* path, bool quiet, ELEMENT_COUNTS& counts) {
    const lRECT frame = job_frame();
    return write_gerber_file(path, quiet, true, true, counts, &frame);
}

int count_shape_file_records(const char* path) {
    SHAPE_MODEL model;
    MODEL_SINK sink(model);
    const bool read = read_gerber_file_plainly(sink, path, path);
    // No RUN_SCOPE is active here to empty the aperture list, so it is done by hand. For the same
    // reason this must not be called during a run, whose model slots would lose their apertures.
    // The result is -1 for an unreadable file and 0 for one without records.
    g_model_apertures.clear();
    return read ? int(model.recs.size()) : -1;
}

bool read_shape_file(const char* path) {
    const lPOINT cursor = view_cursor();
    GUESSED_READ at;
    at.offset_x = -double(cursor.x);
    at.offset_y = -double(cursor.y);
    const bool ok = import_gerber_file(path, current_layer(), nullptr, nullptr, at);
    if (ok) {
        g_db_services.mark_data_changed();
        g_db_services.redraw_view();
    }
    return ok;
}

bool convert_library_in_picked_layers(bool frame_only, bool automatic_dimensions,
                                      bool clear_destination, bool report) {
    RUN_PARAMS run;
    run.params = dtof_params();
    // The stored clear-destination option gives way to the argument, while the other options stay
    // as set. The change is made to a copy and doesn't reach the settings.
    run.params.options = uint8_t((run.params.options & ~k_dtof_clear_destination) |
                                 (clear_destination ? k_dtof_clear_destination : 0));
    run.frame_only = frame_only;
    run.automatic_dimensions = automatic_dimensions;
    run.destination = run.params.action == k_old_highlight
                          ? 0
                          : parse_layer_text(run.params.layer_text.GetString());
    if (!library_run(run))
        return false;
    if (report)
        show_status("%d found in %s", g_run_found_count, picked_layers_text().GetString());
    return true;
}

bool run_library_conversion() {
    if (g_shape_library.empty()) {
        show_error("No entries in library");
        return false;
    }
    const DTOF_PARAMS p = dtof_params();
    // Every action but Highlight changes the job (Keep adds the new shapes): one undo step.
    const bool undo = p.action != k_old_highlight;
    if (undo)
        undo_step(true);
    const bool ok =
        convert_library_in_picked_layers((p.options & k_dtof_frame_only) != 0,
                                         (p.options & k_dtof_auto_dimensions) != 0,
                                         (p.options & k_dtof_clear_destination) != 0, true);
    // The undo step is closed after a failed run too, so that it isn't left open for the next
    // command.
    if (undo)
        undo_step(false);
    return ok;
}

// Turns the elements inside the frame into a temporary model file, lets one library entry refer to
// it as its old shape and runs the conversion with just that entry active. Afterwards the active
// flags and, except after a successful autorecord, the entry's old shape are put back. Entry 0 is
// the working entry unless autorecord picks another.
bool convert_single_shape(bool subfigure, bool autorecord, bool automatic_dimensions,
                          bool clear_destination) {
    if (g_run) {
        show_error("A draw to flash conversion is running already");
        return false;
    }
    if (g_shape_library.empty())
        add_library_entry();
    DTOF_PARAMS p = dtof_params();
    int index = 0;
    if (autorecord) {
        // Autorecord fills the first entry without an old shape, or a new one at the end. It only
        // highlights the copies, and proposes a new D code from the base number plus the index:
        // base 50 and index 2 give D52.
        index = -1;
        for (size_t i = 0; i < g_shape_library.size() && index < 0; ++i)
            if (g_shape_library[i].old_shape.IsEmpty())
                index = int(i);
        if (index < 0)
            index = add_library_entry();
        p.action = k_old_highlight;
        g_shape_library[size_t(index)].new_shape =
            format_cstring("D%d", g_app_settings.get(settings_field::dtof_autorecord_base) + index);
    } else if (!subfigure) {
        p.layer_text = g_destination_layer == 0 ? CString("All")
                                                : format_cstring("%d", int(g_destination_layer));
    }
    // This reference stays valid only while the library keeps its entries, so it is taken after
    // add_library_entry has run. Later steps use the index again.
    BLOB_MAP& entry = g_shape_library[size_t(index)];
    if (p.action != k_old_highlight) {
        int n = p.pad_dcode;
        // With the choice set, the dialog's number is where the search for a free D code begins;
        // otherwise it is used as it is.
        if (p.pad_dcode_choice)
            n = next_free_dcode_number(p.pad_dcode);
        int slot = 0;
        if (n <= 0 || !check_dcode_number(n) || !get_or_create_dcode(&slot, n)) {
            report_error(18, n);
            return false;
        }
        g_selection_state.set_current_dcode(n);
        entry.new_shape = format_cstring("D%d", n);
    }
    const CString kept_old = entry.old_shape;
    // Declared at function level because the model file is needed twice: library_run reads it, and
    // autorecord copies it at the very end.
    TEMP_FOLDER_SCOPE scratch("dtof");
    if (scratch.path().IsEmpty()) {
        show_error("No private temporary folder for the model shape");
        return false;
    }
    const CString model_path = scratch.path() + "/model.tmp";
    const int layer = current_layer();
    ELEMENT_COUNTS counts;
    bool ok = false;
    {
        // The model: the current layer's elements inside the frame, relative to the cursor.
        ok = run_guarded([&] { ok = write_shape_file(model_path.GetString(), true, counts); }) &&
             std::filesystem::exists(model_path.GetString());
    }
    if (!ok)
        return false;
    // A model without a single counted element can't be searched for, so the run isn't started.
    if (counts.n[0] + counts.n[1] + counts.n[2] + counts.n[3] == 0) {
        report_error(109, layer);
        return false;
    }
    entry.old_shape = model_path;
    // The working entry is the only active one for the run.
    std::vector<uint8_t> active;
    // The flags are remembered by position, in library order, and cleared; the working entry is
    // switched on after the loop so that the loop can't clear it.
    for (BLOB_MAP& e : g_shape_library) {
        active.push_back(e.active);
        e.active = 0;
    }
    entry.active = 1;
    RUN_PARAMS run;
    run.params = p;
    run.params.options = uint8_t((p.options & ~k_dtof_clear_destination) |
                                 (clear_destination ? k_dtof_clear_destination : 0));
    run.frame_only = (p.options & k_dtof_frame_only) != 0;
    run.automatic_dimensions = automatic_dimensions;
    run.frame_model = true;
    run.frame_model_path = model_path;
    run.destination =
        p.action == k_old_highlight ? 0 : parse_layer_text(p.layer_text.GetString());
    // Every action but Highlight changes the job (Keep adds the new shapes): one undo step.
    const bool undo = p.action != k_old_highlight;
    if (undo)
        undo_step(true);
    {
        std::unique_ptr<PICKED_SCOPE> only_current;
        // Autorecord counts the copies on the current layer alone, whatever layers are picked. The
        // scope ends with the block, so the user's choice is back before the rest of the function
        // runs.
        if (autorecord)
            only_current = std::make_unique<PICKED_SCOPE>(std::vector<int>{layer});
        ok = library_run(run);
    }
    if (undo)
        undo_step(false);
    for (size_t i = 0; i < g_shape_library.size() && i < active.size(); ++i)
        g_shape_library[i].active = active[i];
    // Whatever its flag was before, the working entry is left active.
    g_shape_library[size_t(index)].active = 1;
    if (!ok) {
        g_shape_library[size_t(index)].old_shape = kept_old;
        return false;
    }
    if (!autorecord) {
        g_shape_library[size_t(index)].old_shape = kept_old;
        show_status("%d found in %s", g_run_found_count, picked_layers_text().GetString());
        return true;
    }
    // Autorecord: the model becomes a shape file named after the fitted pad's size.
    const int32_t resolution = std::max<int32_t>(1, RESOLUTION);
    const int32_t modulo = 10000 * resolution;
    // Each size is written with four digits in whole resolution steps, and the remainder keeps it
    // to four: 1500 by 800 steps give "15000800" plus the shape's letter, and 12345 steps would be
    // written as 2345. The lower limit of 1 on the resolution avoids a division by zero.
    const CString name = format_cstring(
        "%04d%04d.%c", int((std::abs(g_new_pad_aperture.x) % modulo) / resolution),
        int((std::abs(g_new_pad_aperture.y) % modulo) / resolution),
        shape_letter(g_new_pad_aperture.shape));
    CString target;
    shape_file_path(name, false, target);
    if (std::filesystem::exists(target.GetString()) &&
        ask_question_box(format_cstring("Shape file '%s' exists already.\nReplace it?",
                                        target.GetString())
                             .GetString(),
                         false, false) != 1) {
        g_shape_library[size_t(index)].old_shape = kept_old;
        show_status("Aborted");
        return false;
    }
    std::error_code ec;
    // The model is copied beside the target first and renamed over it only when the copy
    // succeeded, so a full disk or a failed write doesn't destroy an existing shape file.
    std::filesystem::copy_file(model_path.GetString(), std::string(target.GetString()) + ".new",
                               std::filesystem::copy_options::overwrite_existing, ec);
    if (!ec)
        std::filesystem::rename(std::string(target.GetString()) + ".new", target.GetString(), ec);
    if (ec) {
        show_error("Can't write shape file '%s': %s", target.GetString(), ec.message().c_str());
        g_shape_library[size_t(index)].old_shape = kept_old;
        return false;
    }
    // The entry now refers to the recorded file by its bare name, since the temporary path it held
    // during the run is about to go out of use.
    g_shape_library[size_t(index)].old_shape = name;
    show_info("%d found. Recorded as shape %s", g_run_found_count, name.GetString());
    return true;
}

// Replaces the pads of a subfigure's D code by the elements of the shape file it is named after.
// It runs the ordinary library conversion with a temporary library of one entry: old shape "D<n>",
// new shape the name from the aperture's header. Returns the number of pads replaced, 0 when there
// were none, or -1 on failure.
int expand_subfigure_pads(int dcode) {
    const DIX_DESC* e = find_dcode(dcode);
    const S_HEADER* h =
        e && e->aperture.shape == k_shape_custom ? e->aperture.macro_header() : nullptr;
    if (!h || h->mode != 3) {
        show_error("D%d is no subfigure", dcode);
        return -1;
    }
    char name[33] = {};
    // The name field is copied with its full 32 bytes into a zeroed array of 33, so the text is
    // terminated even when the field is full.
    std::memcpy(name, h->name, 32);
    std::vector<int> layers;
    if (g_selection_state.all_layers()) {
        for (int l = 1; l <= 255; ++l)
            if (layer_has_data(l))
                layers.push_back(l);
    } else {
        layers.push_back(current_layer());
    }
    if (layers.empty())
        return -1;
    std::vector<BLOB_MAP> saved_library;
    // The user's library is set aside by a swap and swapped back after the run, which costs no
    // copying and leaves its entries as they were.
    saved_library.swap(g_shape_library);
    BLOB_MAP entry;
    entry.old_shape = format_cstring("D%d", dcode);
    entry.new_shape = name;
    g_shape_library.push_back(entry);
    RUN_PARAMS run;
    run.params = dtof_params();
    // The stored options are dropped, so centring, rotation and filleting don't apply here. With
    // the delete action and a destination left at 0 the new elements take the pads' place on the
    // same layer.
    run.params.options = 0;
    run.params.action = k_old_delete;
    run.params.layer_text = "All";
    run.frame_only = true;
    // Values above 7 aren't orientations and are treated as 0.
    run.orientation = h->zero2 <= 7 ? h->zero2 : 0;
    bool ok = false;
    {
        PICKED_SCOPE picked(layers);
        undo_step(true);
        ok = library_run(run);
        undo_step(false);
    }
    g_shape_library.swap(saved_library);
    return ok ? g_run_found_count : -1;
}
