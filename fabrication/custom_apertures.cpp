/*
 * Converts both ways between custom apertures and ordinary layer elements. Going out,
 * plan_primitive turns primitives into elements relative to the aperture's origin, with the D code
 * slots they need, and emit_plan places such a plan at a point in pending table 2 for its caller
 * to commit. Going in, build_custom_from_frame gathers what lies wholly inside the job frame,
 * shifts it by the cursor position and collects it in a MACRO_BUILDER. The remaining functions
 * simplify a custom aperture to a built-in shape or load one from a file. Plans are complete
 * before any pad is removed.
 */
#include "fabrication/custom_apertures.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/LAYER_DATA.h"
#include "database/LYDESC.h"
#include "database/MACRO_BUILDER.h"
#include "database/REGION.h"
#include "database/aperture_primitives.h"
#include "database/db_services.h"
#include "database/element_counts.h"
#include "database/element_engine.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "database/kind_actions.h"
#include "database/primitive_arc.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "editing/area_fill.h"
#include "export/custom_shape_file.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/units.h"
#include "geometry/lPOLYGROUP.h"
#include "gerber_nc_import/custom_shape_file.h"
#include "polyops/POLYGON_TRACER.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/aperture_recognition.h"
#include "view/coordinate_display.h"
#include "view/element_insertion.h"
#include "view/view_window_ops.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <set>

// Read only for slanted square-ended lines: when set, they become round traces instead of
// polygons, so their ends change shape.
bool g_rounded_ends_ok = false;
// Shared result of the last run. slot_for and emit_pads add to it as they go, so a run that wants
// its own figures has to clear it first.
PRIMITIVE_RUN_COUNTS g_primitive_counts;

namespace {

// One element made from a primitive, relative to the point it is placed at.
struct PRIM_ELEMENT {
    // The kind decides which field below counts: pad for a pad, seg for a trace, arc for an arc,
    // group for a polygon.
    int kind = KIND_PAD;
    // Stays NO_SLOT for polygons, which need no aperture.
    int slot = NO_SLOT;
    bool dark = true;
    lPOINT pad;
    END_PTS seg;
    lARC arc;
    // Shared and const because one plan serves many placements; emit_plan moves a copy, never this
    // group.
    std::shared_ptr<const lPOLYGROUP> group;
};

// The slot of an aperture: an equal D code, else one found or made (counted as new). An
// aperture of no extent becomes the polygon-outline aperture.
bool slot_for(APERTURE aperture, int* slot) {
    // Only a size of zero in both directions counts as no extent; a shape with one zero side keeps
    // its own aperture.
    const lPOINT size = aperture.get_size(false);
    if (size.x == 0 && size.y == 0) {
        aperture.reset(k_shape_fill);
        aperture.x = -1;
        aperture.y = 0;
    }
    // Asked before get_dcode_slot_for, since afterwards the D code would be found in either case
    // and nothing would count as new.
    const bool existed = find_identical_dcode(aperture, 0, 0) != nullptr;
    if (!get_dcode_slot_for(slot, aperture, 3, 10, false))
        return false;
    if (!existed)
        ++g_primitive_counts.new_dcodes;
    return true;
}

APERTURE simple_aperture(int shape, int32_t x, int32_t y) {
    APERTURE a;
    a.reset(shape);
    a.x = x;
    a.y = y;
    return a;
}

// The two half-width offset vectors of a line drawn with a square aperture of width w: the
// left-hand perpendicular of the direction from the first (ordered) end to the second.
void square_line_corners(lPOINT out[2], END_PTS line, int32_t w) {
    // Ordering the ends first gives a line and its reverse the same two vectors. For an ordered
    // line from (0,0) to (300,400) with w = 100, len is 500 and half is 50, so the vectors are
    // (-40,30) and (40,-30).
    line.normalize();
    const double dx = double(line.p2.x) - line.p1.x, dy = double(line.p2.y) - line.p1.y;
    const double len = std::hypot(dx, dy);
    // Integer division drops the odd unit: a width of 101 is offset by 50 on each side.
    const int32_t half = w / 2;
    lPOINT v(0, 0);
    // A line of no length has no direction; both vectors then stay zero and the division is
    // avoided.
    if (len > 0)
        v = lPOINT(int32_t(std::lround(-dy / len * half)), int32_t(std::lround(dx / len * half)));
    out[0] = v;
    out[1] = lPOINT(-v.x, -v.y);
}

std::shared_ptr<const lPOLYGROUP> group_of(std::vector<lPOINT> v) {
    return std::make_shared<lPOLYGROUP>(lPOLY(v.data(), int(v.size())));
}

// The elements of one primitive.
bool plan_primitive(const PRIM_TYPE* rec, std::vector<PRIM_ELEMENT>& out) {
    // The meaning of the body words depends on the primitive type, so each case below reads its
    // own layout.
    const int32_t* b = rec->body();
    PRIM_ELEMENT e;
    e.dark = rec->polarity != 0;
    auto pad = [&](const APERTURE& a, lPOINT at) {
        e.kind = KIND_PAD;
        e.pad = at;
        // A failed slot ends the plan with false; a primitive that merely covers nothing returns
        // true and adds no element.
        if (!slot_for(a, &e.slot))
            return false;
        out.push_back(e);
        return true;
    };
    auto trace = [&](const APERTURE& a, lPOINT p1, lPOINT p2) {
        // A trace whose ends coincide is planned as a single pad with the same aperture.
        if (p1 == p2)
            return pad(a, p1);
        e.kind = KIND_TRACE;
        e.seg = END_PTS(p1, p2);
        if (!slot_for(a, &e.slot))
            return false;
        out.push_back(e);
        return true;
    };
    auto polygon = [&](std::shared_ptr<const lPOLYGROUP> g) {
        if (!g || g->is_empty())
            return true;
        e.kind = KIND_POLYGON;
        e.slot = NO_SLOT;
        // The group is moved into e, and push_back then copies e, which shares the same group
        // rather than duplicating its polygons.
        e.group = std::move(g);
        out.push_back(e);
        return true;
    };
    switch (rec->type) {
    case k_prim_circle:
        return pad(simple_aperture(k_shape_circle, b[0], 0), {b[1], b[2]});
    case k_prim_rect:
        // Equal sides are stored as a square, so that the slot search can match an existing square
        // aperture instead of making a rectangle for the same shape.
        return b[0] == b[1] ? pad(simple_aperture(k_shape_square, b[0], 0), {b[2], b[3]})
                            : pad(simple_aperture(k_shape_rectangle, b[0], b[1]), {b[2], b[3]});
    case k_prim_line_square: {
        const int32_t w = b[0];
        const lPOINT p1(b[1], b[2]), p2(b[3], b[4]);
        // A line without width has no area to draw with a square; it is kept as a trace of the
        // polygon-outline aperture.
        if (w == 0)
            return trace(simple_aperture(k_shape_fill, -1, 0), p1, p2);
        const bool horizontal = p1.y == p2.y, vertical = p1.x == p2.x;
        // The primitive ends flat at its end points, while a drawn square reaches half its side
        // past them. An axis-parallel line is therefore redrawn as a square of the shorter side,
        // run along the longer one. With w = 100 from (0,0) to (500,0), side is 100 and reach is
        // 200, so the trace goes from (50,0) to (450,0) and covers x from 0 to 500 exactly.
        if (horizontal || vertical) {
            const int32_t length = horizontal ? std::abs(p2.x - p1.x) : std::abs(p2.y - p1.y);
            // The sum is taken in 64 bits because two large coordinates of the same sign can
            // overflow 32 bits before the halving.
            const lPOINT mid((int32_t)((int64_t(p1.x) + p2.x) / 2),
                             (int32_t)((int64_t(p1.y) + p2.y) / 2));
            const int32_t side = std::min(w, length), reach = (std::max(w, length) - side) / 2;
            const APERTURE square = simple_aperture(k_shape_square, side, 0);
            // Reach is zero when the rectangle is square, or longer by a single unit, which the
            // halving drops; one pad then does the work.
            if (reach == 0)
                return pad(square, mid);
            // Along the longer side of the w x length rectangle.
            const bool along_x = horizontal == (length >= w);
            // The run turns across the line when the line is shorter than it is wide. A horizontal
            // line of length 40 with w = 100 gives side 40 and reach 30, so the square runs
            // vertically from 30 below the middle to 30 above it.
            const lPOINT d = along_x ? lPOINT(reach, 0) : lPOINT(0, reach);
            return trace(square, mid - d, mid + d);
        }
        if (g_rounded_ends_ok)
            return trace(simple_aperture(k_shape_circle, w, 0), p1, p2);
        lPOINT v[2];
        square_line_corners(v, END_PTS(p1, p2), w);
        // The corners go round the rectangle: along one side from p1 to p2, then back along the
        // other. The vectors come from the ordered line and may be swapped relative to p1 and p2,
        // but as they are opposite this only changes the direction of the ring.
        return polygon(group_of({p1 + v[0], p2 + v[0], p2 + v[1], p1 + v[1]}));
    }
    case k_prim_line_round:
        return trace(simple_aperture(k_shape_circle, b[0], 0), {b[1], b[2]}, {b[3], b[4]});
    case k_prim_ring:
        // The second parameter of the circle carries the hole, so a ring needs one pad and no
        // clear primitive.
        return pad(simple_aperture(k_shape_circle, b[0], b[1]), {b[2], b[3]});
    case k_prim_outline:
    case k_prim_outline2:
    case k_prim_polyset:
        return polygon(std::shared_ptr<const lPOLYGROUP>(rec->to_poly_group()));
    case k_prim_arc:
    case k_prim_arc2: {
        e.kind = KIND_ARC;
        e.arc = primitive_arc(*rec);
        // The two arc types share the body layout and differ only in the aperture that draws them,
        // square for k_prim_arc and round for k_prim_arc2.
        if (!slot_for(
                simple_aperture(rec->type == k_prim_arc ? k_shape_square : k_shape_circle, b[0], 0),
                &e.slot))
            return false;
        out.push_back(e);
        return true;
    }
    // A type without a case adds nothing and does not fail the plan, so the other primitives of
    // the aperture are still placed.
    default:
        return true;
    }
}

// The elements of every primitive of a custom aperture, relative to its origin. False when an
// aperture could not be had.
bool plan_aperture(const APERTURE& a, std::vector<PRIM_ELEMENT>& out) {
    // An aperture of another shape, or a custom one without a header, has no primitives to plan
    // and is reported as a failure.
    const S_HEADER* h = a.shape == k_shape_custom ? a.macro_header() : nullptr;
    if (!h)
        return false;
    bool ok = true;
    for_each_primitive_fn(&h->list, [&](const PRIM_TYPE* rec) {
        // The result is also the callback's return value, so a failure is handed to the walk at
        // once. On false, out may already hold the elements of earlier primitives and must not be
        // used.
        ok = plan_primitive(rec, out);
        return ok;
    });
    return ok;
}

// Adds a plan at a point into pending table 2 on a layer. Paint elements go to odd pending
// sublayers, scratch ones to even ones, a new sublayer at every change of polarity so that the
// primitives keep their order; `invert` exchanges the two (a pad of a scratch sublayer).
int emit_plan(const std::vector<PRIM_ELEMENT>& plan, const lPOINT& at, int layer, bool invert,
              int& sublayer) {
    int n = 0;
    for (const PRIM_ELEMENT& e : plan) {
        // Sublayer numbers only rise. A plan of dark, dark, clear, dark starting from 0 uses
        // sublayers 1, 1, 2 and 3; with invert set it uses 2, 2, 3 and 4. As sublayer is a
        // reference, the caller can carry the number on to the next pad of the same layer.
        const bool paint = e.dark != invert;
        if (sublayer == 0)
            sublayer = paint ? 1 : 2;
        else if (((sublayer & 1) != 0) != paint)
            ++sublayer;
        const EL_PLACE place{2, layer, sublayer};
        REGION* group = nullptr;
        bool added = false;
        switch (e.kind) {
        case KIND_PAD:
            group = place.add_region(KIND_PAD, e.slot);
            added = add_pad_item(e.pad + at);
            break;
        case KIND_TRACE:
            group = place.add_region(KIND_TRACE, e.slot);
            added = add_trace_item(END_PTS(e.seg.p1 + at, e.seg.p2 + at));
            break;
        case KIND_ARC: {
            lARC arc = e.arc;
            // Only the centre moves; the start and end of an lARC are kept relative to it.
            arc.centre = arc.centre + at;
            group = place.add_region(KIND_ARC, e.slot);
            added = add_arc_item(arc);
            break;
        }
        case KIND_POLYGON: {
            // The plan's group is shared by all placements, so a copy is translated and handed
            // over to the new item.
            auto* g = new lPOLYGROUP(*e.group);
            g->translate(at);
            group = place.add_region(KIND_POLYGON, NO_SLOT);
            added = add_polygon_item(g);
            break;
        }
        default:
            break;
        }
        // The region is made before its item, so a refused item would otherwise leave an empty
        // region behind.
        if (!added && group)
            delete_region_if_empty(group);
        n += added;
    }
    return n;
}

// A placed pad that is to be replaced.
struct PLACED_PAD {
    // Copied by value, so that the record outlives the pad item and region it was read from.
    int slot;
    lPOINT at;
    int layer;
    // Whether the pad sat in a scratch sublayer; emit_plan takes this as invert, so dark
    // primitives of such a pad clear and clear ones paint.
    bool scratch;
};

// Plans of the custom slots among the pads; a slot whose plan fails is left out (its pads stay).
std::map<int, std::vector<PRIM_ELEMENT>> plans_for(const std::set<int>& slots) {
    std::map<int, std::vector<PRIM_ELEMENT>> plans;
    for (int slot : slots) {
        const APERTURE* a = aperture_of_slot(slot);
        std::vector<PRIM_ELEMENT> plan;
        // Planning may create D codes through slot_for, which is why callers do it before they
        // delete any pad.
        if (a && plan_aperture(*a, plan))
            plans[slot] = std::move(plan);
    }
    return plans;
}

// Removes the listed pads (with undo records) from tables 0 and 1 and adds their primitives;
// the caller holds the undo step and commits.
int emit_pads(const std::vector<PLACED_PAD>& pads,
              const std::map<int, std::vector<PRIM_ELEMENT>>& plans) {
    // An entry springs up as 0 on first use, which tells emit_plan to choose the starting
    // sublayer. Pads on one layer then share the rising number, so a clear primitive of a later
    // pad lies above the elements of earlier ones.
    std::map<int, int> sublayers; // per layer
    int n = 0;
    for (const PLACED_PAD& p : pads) {
        // The pads themselves are removed by the callers; here their positions are only read. A
        // pad without a plan is passed over and not counted.
        const auto it = plans.find(p.slot);
        if (it == plans.end())
            continue;
        n += emit_plan(it->second, p.at, p.layer, p.scratch, sublayers[p.layer]);
        ++g_primitive_counts.pads;
    }
    return n;
}

// False as well for a slot without an aperture or a custom aperture without a header. Both replace
// functions use this to choose slots, so what it turns down keeps its pads.
bool custom_slot(int slot) {
    const APERTURE* a = aperture_of_slot(slot);
    return a && a->shape == k_shape_custom && a->macro_header() && a->macro_header()->mode != 3;
}

// Whether a custom aperture's primitives are all dark.
bool all_dark(int slot) {
    const APERTURE* a = aperture_of_slot(slot);
    // A missing header gives false, the same answer as for an aperture with clear primitives.
    const S_HEADER* h = a ? a->macro_header() : nullptr;
    return h && h->list.summary == 1;
}

// The walk's current pad as one to replace.
PLACED_PAD cursor_pad() {
    // Usable only inside a callback of run_element_operation while the cursor stands on a pad: the
    // item is cast to PAD_ITEM without a look at its kind.
    const REGION* r = g_walk_cursor.region;
    return {r->slot, static_cast<const PAD_ITEM*>(g_walk_cursor.item)->pos, g_element_value.layer,
            r->sublayer_is_scratch()};
}

} // namespace

// Places one copy of the aperture's primitives without needing a pad. Returns false for a wrong
// shape, a layer outside 1 to 255, a failed plan, or a plan that yields no element.
bool make_primitives_at(const APERTURE& aperture, const lPOINT& at, int layer) {
    if (aperture.shape != k_shape_custom || layer < 1 || layer > 255)
        return false;
    BUSY_GUARD busy(1);
    g_primitive_counts = {};
    int n = 0;
    {
        UndoStepScope undo;
        std::vector<PRIM_ELEMENT> plan;
        if (!plan_aperture(aperture, plan)) {
            // Nothing is committed on this path, so whatever is pending is dropped before the undo
            // scope closes.
            clear_pending_tables();
            return false;
        }
        // Zero lets the polarity of the first primitive pick the sublayer, 1 for dark and 2 for
        // clear.
        int sublayer = 0;
        n = emit_plan(plan, at, layer, false, sublayer);
        commit_pending_redraw(false, true, true);
    }
    g_primitive_counts.elements = n;
    if (n == 0)
        return false;
    show_info("%s generated in layer %d at (%s)\n%s",
              count_noun_text(n, "element", true).GetString(), layer,
              vertex_position_text(at).GetString(),
              count_found_text(g_primitive_counts.new_dcodes, "new D Code", "created").GetString());
    return true;
}

// Returns -1 when the selection is not confirmed, 0 when no pad was replaced, and otherwise the
// number of pads, not of elements. It walks the selection twice, first to learn which slots occur
// and then to take the pads whose slot has a plan.
int replace_custom_pads() {
    if (!confirm_selection_without_sr())
        return -1;
    BUSY_GUARD busy(1);
    g_primitive_counts = {};
    // First the pads and their plans, with nothing changed, so that every D code is had before
    // any pad goes.
    std::set<int> slots;
    run_element_operation(
        [] {
            return g_current_block->kind == KIND_PAD && custom_slot(g_current_block->slot)
                       ? ACT_KEEP
                       : ACT_SKIP;
        },
        [&] {
            // A set, because many pads usually share a slot and one plan is enough for all of
            // them.
            slots.insert(g_walk_cursor.region->slot);
            return ACT_KEEP;
        });
    int n = 0;
    {
        UndoStepScope undo;
        const auto plans = plans_for(slots);
        std::vector<PLACED_PAD> pads;
        run_element_operation(
            [&] {
                return g_current_block->kind == KIND_PAD && plans.count(g_current_block->slot)
                           ? ACT_KEEP
                           : ACT_SKIP;
            },
            [&] {
                // One with clear primitives only where the pad covers area.
                if (!all_dark(g_walk_cursor.region->slot) &&
                    aperture_of_slot(g_walk_cursor.region->slot)->get_size(false) == lPOINT(0, 0))
                    return ACT_KEEP;
                // The position is saved before ACT_DELETE is returned. The elements are added
                // after the walk, from this list, so the walk never meets its own output.
                pads.push_back(cursor_pad());
                return ACT_DELETE;
            });
        g_primitive_counts.elements = emit_pads(pads, plans);
        n = g_primitive_counts.pads;
        if (n > 0)
            commit_pending_redraw(true, true, true);
    }
    if (n == 0) {
        show_status("There are NO visible M-type pads in selection");
        return 0;
    }
    show_status("%d %s %s", n, n == 1 ? "pad" : "pads", "replaced with primitives");
    g_view_dirty = 1;
    if (g_db_services.mark_data_changed)
        g_db_services.mark_data_changed();
    return n;
}

// Works on all pads of one D code, whatever the selection. It opens no undo step and does not
// clear g_primitive_counts; the pad and D code counts add to what is already there. True means the
// slot had a plan, even if no pad used it.
bool replace_dcode_pads_with_primitives(int dcode) {
    const int slot = dcode_slot_of(dcode);
    if (!custom_slot(slot))
        return false;
    const auto plans = plans_for({slot});
    if (!plans.count(slot))
        return false;
    std::vector<PLACED_PAD> pads;
    // Top-level pad groups of the D code in tables 0 and 1: recorded whole for undo, then gone.
    for (int t = 0; t < 2; ++t)
        for (int layer = 1; layer <= ELEMENT_TABLES[t].highest_layer; ++layer)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s;) {
                // Read before any region goes, so the walk does not depend on this sublayer
                // surviving the deletions.
                SUBLAYER* next_sublayer = s->next;
                for (REGION* r = s->first; r;) {
                    if (r->kind != KIND_PAD || r->slot != slot) {
                        r = r->next;
                        continue;
                    }
                    // Positions have to be copied out here, as the items disappear with their
                    // region just below.
                    for (const ITEM_LINK* i = r->items.next; i; i = i->next)
                        pads.push_back({slot, static_cast<const PAD_ITEM*>(i)->pos, layer,
                                        r->sublayer_is_scratch()});
                    // The undo record needs the region while it is still whole, so it comes before
                    // the deletion; delete_region_whole then returns the region to go on with.
                    undo_record_region(r, 1);
                    r = delete_region_whole(r);
                }
                s = next_sublayer;
            }
    g_primitive_counts.elements = emit_pads(pads, plans);
    commit_pending_redraw(false, true, true);
    return true;
}

namespace {

// A closed outline drawn with polygon-outline (F) apertures, traced as the polygon fill traces
// it: the outline and its holes in job coordinates, dark unless its layer is a scratch layer.
struct FRAMED_CONTOUR {
    std::unique_ptr<lPOLYGROUP> group;
    bool scratch = false;
};

// Gives an outline and its holes opposite directions: callers ask for counterclockwise outlines
// and clockwise holes. The result is a new polygon that the caller puts into an lPOLYGROUP.
lPOLY* ring_polygon(const POINT_RING& ring, bool clockwise) {
    auto* p = new lPOLY(ring.points.data(), int(ring.points.size()));
    if (p->is_clockwise() != clockwise)
        p->reverse();
    return p;
}

// The traced outlines of a layer that lie wholly inside the frame; an island inside a hole is
// an outline of its own.
void add_framed_contours(const std::list<TRACED_POLYGON>& list, const lRECT& frame, bool scratch,
                         std::vector<FRAMED_CONTOUR>& out) {
    for (const TRACED_POLYGON& p : list) {
        // Fewer than three points enclose no area. The ring's box must lie wholly in the frame, as
        // a contour is never cut at its edge.
        if (p.ring.count() >= 3 && frame.contains_rect(p.ring.box)) {
            FRAMED_CONTOUR c;
            c.group = std::make_unique<lPOLYGROUP>();
            c.group->polygons = ring_polygon(p.ring, false);
            for (const TRACED_POLYGON& h : p.holes)
                if (h.ring.count() >= 3)
                    c.group->add_hole(ring_polygon(h.ring, true));
            // A ring that collapses to a line covers nothing; its collapsed holes go too.
            c.group->remove_degenerate_holes();
            c.scratch = scratch;
            if (!c.group->is_empty())
                out.push_back(std::move(c));
        }
        // Goes down even when the outline itself was rejected. A framed island within the hole of
        // an outline larger than the frame is thus still found.
        for (const TRACED_POLYGON& h : p.holes)
            add_framed_contours(h.holes, frame, scratch, out);
    }
}

// A cheap test that spares a layer the trace when it has no line or arc drawn with the
// polygon-outline aperture. Empty regions do not count.
bool layer_has_outline_draws(int layer) {
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_TRACE || r->kind == KIND_ARC)
                    if (const APERTURE* a = aperture_of_slot(r->slot);
                        a && a->shape == k_shape_fill && r->items.next)
                        return true;
    return false;
}

std::vector<FRAMED_CONTOUR> framed_outline_contours(const LAYER_CHOOSER_BASE& layers,
                                                    const lRECT& frame) {
    std::vector<FRAMED_CONTOUR> out;
    // The tracer's options are the process's: the build leaves them as it found them, and
    // never lets the tracer delete the outlines it follows.
    struct KEEP_OPTIONS {
        // Saved on construction and restored by the destructor, so the options also come back when
        // the tracer throws.
        TRACE_OPTIONS kept = g_trace_options;
        ~KEEP_OPTIONS() { g_trace_options = kept; }
    } keep;
    for (int layer = 1; layer <= 255; ++layer) {
        if (!layers.contains(layer) || !layer_has_outline_draws(layer))
            continue;
        const bool scratch = (layer_desc(layer).state & LAYER_SCRATCH) != 0;
        // Runs for each layer ahead of the settings below, so that these have the last word over
        // the defaults it sets up.
        init_trace_options(g_fill_setup.gap_mode, uint32_t(g_fill_setup.gap_tolerance));
        g_trace_options.remove_sources = false;
        g_trace_options.cancel_doubles = false;
        g_trace_options.layer = layer;
        // The contours are built inside the callback, while trace_poly_list holds the result for
        // this layer.
        trace_polygons_by_id(nullptr,
                             [&] { add_framed_contours(trace_poly_list, frame, scratch, out); });
    }
    return out;
}

} // namespace

// Works in three stages: collect and check the framed elements, fix the origin, then add
// primitives shifted by it. The target is written only at the very end, so a false return leaves
// it as it was. A defining_dcode of 0 turns off the check for self-reference.
bool build_custom_from_frame(APERTURE& target, bool autocenter, int defining_dcode) {
    const lRECT frame = job_frame();
    if (autocenter) {
        // Null means no extent in either direction; a frame with only one zero side passes.
        if (frame.xmin == frame.xmax && frame.ymin == frame.ymax) {
            show_error("Frame is null. Please create a non-null frame around elements");
            return false;
        }
    }
    const LAYER_CHOOSER_BASE layers = operation_layer_range_set();
    // The framed elements, per kind, with their apertures checked first.
    struct FRAMED {
        int kind;
        const APERTURE* aperture;
        const ITEM_LINK* item;
        bool scratch;
    };
    std::vector<FRAMED> framed;
    lRECT box;
    for (int layer = 1; layer <= 255; ++layer) {
        if (!layers.contains(layer))
            continue;
        for (int t = 0; t < 2; ++t)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next) {
                    if (r->kind > KIND_POLYGON)
                        continue;
                    // Polygons have no aperture, so their entry carries a null pointer, which
                    // later code must test before use.
                    const APERTURE* a =
                        r->kind == KIND_POLYGON ? nullptr : aperture_of_slot(r->slot);
                    for (const ITEM_LINK* i = r->items.next; i; i = i->next) {
                        // An element has to lie wholly inside, aperture width included as far as
                        // item_extent reports it; one that crosses the frame is left out.
                        const lRECT e = item_extent(r->kind, i);
                        if (e.is_inverted() || !frame.contains_rect(e))
                            continue;
                        if (r->kind != KIND_POLYGON) {
                            const int number = g_dcode_table.entries[r->slot].number;
                            // An aperture cannot be built out of elements drawn with itself, so
                            // one such element in the frame stops the build.
                            if (defining_dcode && number == defining_dcode) {
                                report_error(82, number);
                                return false;
                            }
                            if (!a || a->shape == k_shape_undefined) {
                                report_error(50, number);
                                return false;
                            }
                            // Left out because these draws count only as closed outlines, which
                            // are traced after this loop; taking them here too would add them
                            // twice.
                            if (a->shape == k_shape_fill)
                                continue;
                        }
                        framed.push_back({r->kind, a, i, s->is_scratch()});
                        box.include(e);
                    }
                }
    }
    // The closed outlines drawn with F apertures come in as traced contours.
    const std::vector<FRAMED_CONTOUR> contours = framed_outline_contours(layers, frame);
    // The outlines join the box before the centre is computed, so autocentering takes account of
    // them as well.
    for (const FRAMED_CONTOUR& c : contours)
        box.include(c.group->outline()->box);
    if (framed.empty() && contours.empty()) {
        report_error(21);
        return false;
    }
    // The middle of the elements is used, not that of the frame. Elements from x = 100 to 300 in a
    // frame from 0 to 1000 put the origin at x = 200.
    if (autocenter)
        set_cursor((int32_t)((int64_t(box.xmin) + box.xmax) / 2),
                   (int32_t)((int64_t(box.ymin) + box.ymax) / 2));
    // Read after set_cursor so that it picks up the new centre; without autocenter the cursor's
    // present position becomes the aperture's origin.
    const lPOINT ref = view_cursor();
    BUSY_GUARD busy(1);
    MACRO_BUILDER builder("<Screen>", 2);
    auto has_hole = [](const APERTURE* a) {
        if (a->shape == k_shape_custom) {
            const S_HEADER* h = a->macro_header();
            return h && h->list.summary != 1;
        }
        return (shape_flags(a->shape) & k_sf_y_is_hole) && a->y != 0;
    };
    for (const FRAMED_CONTOUR& c : contours) {
        lPOLYGROUP g(*c.group);
        g.translate(lPOINT(-ref.x, -ref.y));
        PrimListBuffer one;
        one.append_polyset(c.scratch ? 0 : 1, g);
        builder.add_list(one.header());
    }
    // Elements whose aperture has a hole go in the first pass, the others in the second. A clear
    // primitive removes what was added before it, so in the opposite order the hole of one pad
    // could cut into a plain element beneath it.
    for (int pass = 0; pass < 2; ++pass)
        for (const FRAMED& f : framed) {
            const bool holed = f.aperture && has_hole(f.aperture);
            if ((pass == 0) != holed)
                continue;
            const int dark = f.scratch ? 0 : 1;
            PrimListBuffer one;
            switch (f.kind) {
            case KIND_PAD: {
                const lPOINT at = static_cast<const PAD_ITEM*>(f.item)->pos - ref;
                const PRIM_LIST_HEADER* list = f.aperture->rotated_primitive_list();
                for_each_primitive_fn(list, [&](const PRIM_TYPE* rec) {
                    // The record belongs to the aperture's own list, so a copy is shifted and the
                    // aperture in the table keeps its shape.
                    std::vector<uint32_t> copy = rec->copy();
                    auto* p = reinterpret_cast<PRIM_TYPE*>(copy.data());
                    p->translate(at.x, at.y);
                    // In a scratch sublayer the polarity is reversed, so that a pad's dark parts
                    // clear and its holes paint.
                    builder.add_primitive(p, f.scratch ? !rec->polarity : rec->polarity);
                    return true;
                });
                // The pad's primitives are already in the builder, so the add_list after the
                // switch, meant for the other kinds, is skipped.
                continue;
            }
            case KIND_TRACE: {
                END_PTS seg = static_cast<const TRACE_ITEM*>(f.item)->seg;
                seg.p1 = seg.p1 - ref;
                seg.p2 = seg.p2 - ref;
                const APERTURE& a = *f.aperture;
                int32_t w = a.x;
                // The line primitive ends flat at its points, so an axis-parallel draw is
                // lengthened by half the aperture at both ends. A square of 100 drawn from (0,0)
                // to (500,0) becomes a line from (-50,0) to (550,0) with w = 100, which
                // plan_primitive turns back into the same trace. A slanted draw keeps its ends.
                if (a.shape != k_shape_circle) {
                    if (seg.p1.y == seg.p2.y) {
                        const int32_t ext = (a.x + 1) / 2;
                        const int32_t dir = seg.p2.x >= seg.p1.x ? 1 : -1;
                        seg.p1.x -= dir * ext;
                        seg.p2.x += dir * ext;
                        // The width is the side across the line: y for a horizontal draw, or x
                        // where y is 0 as for a square. A vertical draw keeps w = a.x.
                        w = a.y ? a.y : a.x;
                    } else if (seg.p1.x == seg.p2.x) {
                        const int32_t ext = ((a.y ? a.y : a.x) + 1) / 2;
                        const int32_t dir = seg.p2.y >= seg.p1.y ? 1 : -1;
                        seg.p1.y -= dir * ext;
                        seg.p2.y += dir * ext;
                    }
                }
                one.append_line(dark,
                                a.shape == k_shape_circle ? k_prim_line_round : k_prim_line_square,
                                w, seg.p1.x, seg.p1.y, seg.p2.x, seg.p2.y);
                break;
            }
            case KIND_ARC: {
                const lARC& arc = static_cast<const ARC_ITEM*>(f.item)->arc;
                int32_t* b = one.append(dark, k_prim_arc2, 9)->body();
                b[0] = f.aperture->x;
                // Start and end are relative to the arc's centre, so only the centre is shifted by
                // the origin.
                b[1] = arc.start.x;
                b[2] = arc.start.y;
                b[3] = arc.end.x;
                b[4] = arc.end.y;
                b[5] = arc.centre.x - ref.x;
                b[6] = arc.centre.y - ref.y;
                b[7] = arc.radius;
                break;
            }
            case KIND_POLYGON: {
                // A copy is shifted; the polygon on the layer stays where it is.
                lPOLYGROUP g(static_cast<const POLY_ITEM*>(f.item)->group);
                g.translate(lPOINT(-ref.x, -ref.y));
                one.append_polyset(dark, g);
                break;
            }
            default:
                continue;
            }
            builder.add_list(one.header());
        }
    if (builder.dark_count() + builder.clear_count() == 0) {
        report_error(21);
        return false;
    }
    const int paint = builder.dark_count(), scratch = builder.clear_count();
    // The builder fills a copy, so a failing assign_to cannot leave the caller's aperture half
    // changed.
    APERTURE result = target;
    if (!builder.assign_to(result))
        return false;
    target = result;
    g_view_dirty = 1;
    if (g_db_services.mark_data_changed)
        g_db_services.mark_data_changed();
    show_info("Shape primitives: Paint=%d Scratch=%d", paint, scratch);
    return true;
}

// Builds with autocentering into a D code that is made if needed. The result goes into a separate
// aperture and reaches the entry only on success.
bool automation_build_custom_from_frame(int dcode) {
    UndoStepScope undo;
    const bool existed = find_dcode(dcode) != nullptr;
    DIX_DESC* entry = get_or_create_dcode_rec(dcode);
    if (!entry)
        return false;
    APERTURE built = entry->aperture;
    // The D code passes its own number, so that finding its own draws in the frame is an error.
    if (!build_custom_from_frame(built, true, dcode)) {
        // A D code made for a build that failed goes again.
        if (!existed)
            remove_dcode(entry);
        return false;
    }
    // Recorded before set_aperture, while the entry still holds the old shape that undo has to
    // bring back.
    undo_record_dcode(dcode);
    entry->set_aperture(built);
    if (g_db_services.redraw_view)
        g_db_services.redraw_view();
    return true;
}

CString convert_custom_to_builtin(const std::vector<int>& numbers) {
    // A twentieth of a mil in database units: at 100 units per mil this is 5.
    const int32_t tolerance = int32_t(std::lround(0.05 * g_db_units_per_mil));
    CString text;
    UndoStepScope undo;
    for (int n : numbers) {
        DIX_DESC* e = find_dcode(n);
        if (!e || e->aperture.shape != k_shape_custom)
            continue;
        APERTURE a = e->aperture;
        // Tried on a copy, and a result that is still custom is ignored, so such a D code gets
        // neither an undo record nor a line of text.
        if (!simplify_custom_aperture(a, tolerance, true, 0) || a.shape == k_shape_custom)
            continue;
        undo_record_dcode(n);
        e->set_aperture(a);
        text += format_cstring("\nD%d converted to %c", n, shape_letter(a.shape));
    }
    // The text doubles as the sign that something changed; if no D code was converted, it is empty
    // and the data is not marked.
    if (!text.IsEmpty()) {
        g_view_dirty = 1;
        if (g_db_services.mark_data_changed)
            g_db_services.mark_data_changed();
    }
    return text;
}

// Looks for the file by the name stored in the entry's own header. An empty result means that
// nothing was loaded, without a message when the entry has no custom shape.
CString import_custom_shape_file(DIX_DESC& entry, const char* folder) {
    const S_HEADER* h =
        entry.aperture.shape == k_shape_custom ? entry.aperture.macro_header() : nullptr;
    if (!h)
        return CString();
    // The length is bounded because a name that fills the array need not end in a zero byte.
    const CString name(h->name, int(strnlen(h->name, sizeof h->name)));
    CString why;
    if (!custom_shape_file_name_ok(name, &why)) {
        report_error(58, name.GetString());
        return CString();
    }
    return import_custom_shape_path(entry, custom_shape_file_path(name, folder));
}

CString import_custom_shape_path(DIX_DESC& entry, const char* path) {
    const char* slash = std::strrchr(path, '/');
    // The name is what follows the last slash, extension included, cut to 30 characters; a path
    // without a slash is used whole.
    const CString name = CString(slash ? slash + 1 : path).Left(30);
    APERTURE shape;
    CString form, error;
    // Reads into a local aperture, so a file that cannot be read leaves the entry untouched and
    // opens no undo step.
    if (read_custom_shape_file(path, name, shape, form, &error) != ShapeFileResult::read) {
        show_error("%s", error.GetString());
        return CString();
    }
    {
        UndoStepScope undo;
        undo_record_dcode(entry.number);
        entry.set_aperture(shape);
    }
    g_view_dirty = 1;
    if (g_db_services.mark_data_changed)
        g_db_services.mark_data_changed();
    return format_cstring("D%d loaded from file '%s' (%s)", entry.number, path, form.GetString());
}
