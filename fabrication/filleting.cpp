/*
 * Adds fillets where traces meet pads, either as extra round pads (snowmen) or as fans of traces
 * (teardrops). Each picked layer is read into pads grouped by D code and into straight trace
 * segments; for one pad D code at a time the global contact tables are filled, and the contacts on
 * each segment then drive the construction. New elements go to the pending table and are committed
 * only after all layers are done, so an abandoned or aborted run can discard them along with the
 * unused D codes it made. The contact tables and current slot are shared state, restored after
 * each D code.
 */
#include "fabrication/filleting.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/database_units.h"
#include "database/db_services.h"
#include "database/element_engine.h"
#include "database/element_items.h"
#include "database/element_values.h"
#include "database/element_walks.h"
#include "database/kind_actions.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "editing/edit_scaffolding.h"
#include "editing/unused_pads.h"
#include "fabrication/shape_records.h"
#include "fabrication/trace_pad_contacts.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/progress.h"
#include "foundation/round_to_int.h"
#include "foundation/small_numeric.h"
#include "foundation/units.h"
#include "geometry/CHORD_PARAMS.h"
#include "geometry/SIN_COS.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/element_insertion.h"
#include "view/selection_state.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

LAYER_CHOOSER_BASE g_fillet_layers;

namespace {

// A run is abandoned by throwing this; what it made is discarded.
struct FILLET_ABANDONED {};

// Pads use the point and traces use the segment. Both are handed on by store(), and the kind
// decides which one counts.
struct NEW_ELEMENT {
    uint8_t kind = KIND_PAD;
    int32_t slot = 0;
    int32_t layer = 0;
    int32_t sublayer = 0;
    lPOINT point;
    END_PTS seg;
};

// The factors scale the pad's half extent, while the tolerance is a fraction of the snowman
// diameter.
struct FILLET_SETTINGS {
    uint8_t flags = 0;
    double rf = 0.5, cf = 1.0, ef = 1.5, tolerance = 0.1;
    int32_t first_dcode = 100;
    int round_index = 1;
    bool teardrop() const { return (flags & FILLET_TEARDROP) != 0; }
};

FILLET_SETTINGS read_settings() {
    using namespace settings_field;
    FILLET_SETTINGS s;
    s.flags = g_app_settings.get(fillet_flags);
    s.rf = g_app_settings.get(fillet_reduction_factor);
    s.cf = g_app_settings.get(fillet_centerpoint_factor);
    s.ef = g_app_settings.get(fillet_endpoint_factor);
    s.tolerance = g_app_settings.get(fillet_dcode_tolerance);
    s.first_dcode = g_app_settings.get(fillet_first_dcode);
    s.round_index = g_app_settings.get(fillet_round_index);
    return s;
}

// The pads of one D code on the layer being processed.
struct PAD_GROUP {
    int32_t slot = 0;
    std::vector<SHAPE_REC> pads;                   // p1 = p2 = the position, link = the pad
    std::map<const ITEM_LINK*, int32_t> sublayers; // by pad
};

// One trace segment (an arc gives one per chord); each is a contact run of its own.
struct TRACE_REC {
    END_PTS seg;
    DBP element;
    int32_t slot = 0;
    int32_t half_width = 0;
    int32_t sublayer = 0;
};

// The contact finder's tables hold one pad D code's pads and contacts while it is worked on.
struct CONTACT_TABLES_SCOPE {
    int32_t saved_slot = g_current_slot[0];
    ~CONTACT_TABLES_SCOPE() {
        free_contacts();
        collect_pads(false);
        g_current_slot[0] = saved_slot;
    }
};

bool in_frame(const lRECT* frame, const lPOINT& p) {
    return !frame || frame->contains(p);
}

// The paint pads (by D code) and traces (arcs as chords) of a layer's unselected table.
void collect_layer(int layer, const lRECT* frame, int current_dcode,
                   std::map<int, PAD_GROUP>& pads, std::vector<TRACE_REC>& traces) {
    const ELEMENT_TABLE& table = ELEMENT_TABLES[0];
    if (layer > table.highest_layer)
        return;
    CHORD_PARAMS chords;
    chords.mode = 3;
    // At least one database unit, so that coarse units cannot round the sagitta to zero.
    chords.sagitta = std::max(1, round_to_int(g_db_units_per_mil));
    chords.chord_length = chords.length_bound = round_to_int(4 * g_db_units_per_mil);
    chords.angle = chords.bounded_angle = 10.0;
    for (SUBLAYER* s = table.layers[layer].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next) {
            if (!r->is_leaf() || !r->is_visible() || !r->is_top_level() || r->is_scratch())
                continue;
            const APERTURE* a = aperture_of_slot(r->slot);
            if (!a)
                continue;
            if (r->kind == KIND_PAD) {
                const DIX_DESC& d = g_dcode_table.entries[r->slot];
                // The D code limit applies to pads only. Traces of every D code are still
                // collected, since any of them may touch the chosen pads.
                if (current_dcode > 0 && d.number != current_dcode)
                    continue;
                // Keyed by D code number, so regions of the same D code in different sublayers
                // share one group. The sublayer of each pad is therefore remembered separately, by
                // item address.
                PAD_GROUP& g = pads[d.number];
                g.slot = r->slot;
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    const lPOINT p = static_cast<PAD_ITEM*>(i)->pos;
                    if (!in_frame(frame, p))
                        continue;
                    SHAPE_REC rec;
                    rec.p1 = rec.p2 = p;
                    rec.link = DBP{r, i};
                    rec.dcode_slot = r->slot;
                    g.pads.push_back(rec);
                    g.sublayers[i] = s->number;
                }
                continue;
            }
            if (r->kind != KIND_TRACE && r->kind != KIND_ARC)
                continue;
            if (a->x <= 0 || a->shape == k_shape_rectangle)
                continue;
            // Integer halving: a width of 101 gives 50.
            const int32_t half = a->x / 2;
            for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                const auto add = [&](const END_PTS& e) {
                    // Both ends must lie inside the frame, so a segment that crosses its edge is
                    // left out. For arcs the test is made per chord, and part of an arc can
                    // remain. Segments without length are dropped because they have no direction.
                    if (e.p1 == e.p2 || !in_frame(frame, e.p1) || !in_frame(frame, e.p2))
                        return;
                    traces.push_back({e, DBP{r, i}, r->slot, half, s->number});
                };
                if (r->kind == KIND_TRACE)
                    add(static_cast<TRACE_ITEM*>(i)->seg);
                else
                    chords.arc_to_chords(static_cast<ARC_ITEM*>(i)->arc, true, add);
            }
        }
}

int64_t rounded_distance(const lPOINT& a, const lPOINT& b) {
    return std::llround(std::hypot(double(a.x) - b.x, double(a.y) - b.y));
}

// The crossings of the line through s with the circle of radius r about the origin, s given
// relative to the circle's centre. False when there is none.
bool line_circle_crossings(double r, const END_PTS& s, lPOINT& q1, lPOINT& q2) {
    // 64-bit differences keep coordinates far apart from overflowing.
    const int64_t x1 = s.p1.x, y1 = s.p1.y;
    const int64_t dx = int64_t(s.p2.x) - s.p1.x, dy = int64_t(s.p2.y) - s.p1.y;
    const auto root = [&](double v) { return double(r) * r - v * v; };
    // A vertical line gets its own case, because the general one divides by dx. With r = 5 and x =
    // 3 the crossings are (3, 4) and (3, -4).
    if (dx == 0) {
        if (std::llabs(x1) > r)
            return false;
        const int32_t y = round_to_int(std::sqrt(std::max(0.0, root(double(x1)))));
        q1 = lPOINT(int32_t(x1), y);
        q2 = lPOINT(int32_t(x1), -y);
        return true;
    }
    if (dy == 0) {
        if (std::llabs(y1) > r)
            return false;
        const int32_t x = round_to_int(std::sqrt(std::max(0.0, root(double(y1)))));
        q1 = lPOINT(x, int32_t(y1));
        q2 = lPOINT(-x, int32_t(y1));
        return true;
    }
    // The line is y = (dy * x + c) / dx; put into x² + y² = r² it gives the quadratic solved here.
    // For r = 5 and the line from (0, 5) to (5, 0), c is 25 and the equation is 50x² - 250x = 0,
    // so x is 0 or 5 and the crossings are the two end points.
    const double c = double(dx) * y1 - double(dy) * x1;
    QUADRATIC_ROOTS roots;
    if (!roots.solve(double(dx) * dx + double(dy) * dy, 2.0 * dy * c, c * c - r * r * dx * dx))
        return false;
    const int32_t xa = round_to_int(roots.r1), xb = round_to_int(roots.r2);
    const auto at = [&](int32_t x, lPOINT& q) {
        if (std::abs(double(x)) > r)
            return false;
        // The height comes from the circle, which keeps the point on it, and the line only decides
        // the sign. The clamp to 0 covers a rounded x that lands just at the rim.
        int32_t y = round_to_int(std::sqrt(std::max(0.0, root(double(x)))));
        if (y1 + round_to_int((double(x) - x1) * dy / double(dx)) < 0)
            y = -y;
        q = lPOINT(x, y);
        return true;
    };
    // On a steep line both roots can round to the same x. The sign test would then give one point
    // twice, so the crossings are taken as mirror images, as for a vertical line.
    if (xa == xb) {
        if (std::abs(double(xa)) > r)
            return false;
        const int32_t y = round_to_int(std::sqrt(std::max(0.0, root(double(xa)))));
        q1 = lPOINT(xa, y);
        q2 = lPOINT(xa, -y);
        return true;
    }
    return at(xa, q1) && at(xb, q2);
}

// Carries one run across its layers: layer() collects, pad_dcode() finds the contacts, and
// snowmen() or teardrops() builds from them. The settings are held by reference and must outlive
// the object.
class FILLET_RUN {
public:
    FILLET_RUN(const FILLET_SETTINGS& s, int destination) : s_(s), destination_(destination) {}

    int added = 0;

    void layer(int l, const lRECT* frame, int current_dcode) {
        layer_ = l;
        std::map<int, PAD_GROUP> pads;
        std::vector<TRACE_REC> traces;
        collect_layer(l, frame, current_dcode, pads, traces);
        if (traces.empty())
            return;
        for (auto& [number, group] : pads) {
            if (group.pads.empty())
                continue;
            // Aborts are polled once per pad D code. The exception passes through to
            // run_filleting, which discards the pending elements.
            if (poll_user_abort())
                throw USER_CANCEL_EXCEPTION();
            pad_dcode(number, group, traces);
        }
    }

private:
    // New elements go to the pending table at once, so that the D codes they use count as used.
    void store(const NEW_ELEMENT& e) {
        g_target_table = 2;
        ELEMENT_VALUE v;
        v.kind = e.kind;
        v.slot = e.slot;
        v.table = 2;
        v.layer = e.layer;
        v.sublayer = e.sublayer;
        v.point = e.point;
        v.seg = e.seg;
        if (store_value(v, true))
            ++added;
    }

    // A sublayer number is meaningful only on its own layer. When the output goes to another
    // layer, one is chosen there instead.
    int32_t output_sublayer(int32_t own) const {
        if (destination_ == 0 || destination_ == layer_)
            return own;
        return choose_sublayer_number(false, destination_, lRECT());
    }
    int32_t output_layer() const { return destination_ == 0 ? layer_ : destination_; }

    // The D-code choice of a new fillet aperture; abandons the run when none can be had.
    int32_t fillet_dcode_for(const APERTURE& aperture, int mode, int32_t tolerance) {
        // The rounding step is a power of ten: with 5 decimals and round index 1 the exponent is 2
        // and the step 100. An exponent of 0 or less leaves the step at 1.
        const int exponent = db_unit_decimals() - 2 - s_.round_index;
        int32_t step = 1;
        for (int k = 0; k < exponent; ++k)
            step *= 10;
        const int slot =
            find_or_make_dcode_for(aperture, mode, s_.first_dcode, tolerance, step, false);
        if (slot == k_no_dcode_slot)
            throw FILLET_ABANDONED{};
        return slot;
    }

    void pad_dcode(int number, PAD_GROUP& group, const std::vector<TRACE_REC>& traces) {
        const APERTURE* pad = aperture_of_slot(group.slot);
        if (!pad || pad->shape == k_shape_blanked)
            return;
        // Teardrops are built on a circle whose radius is the half extent in x, so only round pads
        // and drill tools qualify.
        if (s_.teardrop() && pad->shape != k_shape_circle && pad->shape != k_shape_drill)
            return;
        // Squares and octagons are taken as round zones, rectangles and their kin as oblong.
        int shape = pad->shape;
        if (shape == k_shape_square || shape == k_shape_octagon)
            shape = k_shape_circle;
        else if (shape == k_shape_rectangle || shape == k_shape_rounded_rect ||
                 shape == k_shape_bullet)
            shape = k_shape_obround;
        const CONTACT_TABLES_SCOPE tables;
        // The order from here on matters: the slot is set before the zone is classified, the pads
        // are collected and sorted before segments are tested against them, and the contacts are
        // closed before any run is read.
        g_current_slot[0] = group.slot;
        if (!classify_pad_zone(true, shape))
            return;
        // Copied into members because the construction steps need the zone of this D code after
        // further calls into the contact finder.
        half_extent_ = g_pad_half_extent;
        zone_class_ = g_pad_zone_class;
        show_progress("Working on D Code %d, layer %d", number, layer_);
        g_candidate_table.begin();
        for (const SHAPE_REC& rec : group.pads)
            g_candidate_table.append(rec);
        g_candidate_table.end();
        sort_candidates();
        free_contacts();
        // The segment index is passed along and comes back as the piece of each contact, which is
        // how the builders find the trace again.
        for (size_t k = 0; k < traces.size(); ++k)
            if (set_trace_zone(traces[k].slot, traces[k].half_width))
                add_segment_contacts(traces[k].seg, traces[k].element, uint32_t(k));
        // Without usable contacts only this D code ends; the run goes on with the next one.
        if (!close_contacts(false))
            return;
        if (s_.teardrop())
            teardrops(traces);
        else
            snowmen(group, traces);
    }

    // ---- Snowman fillets: one pass per trace width.
    void snowmen(const PAD_GROUP& group, const std::vector<TRACE_REC>& traces) {
        // The snowman size depends on the trace width, so the distinct half widths are gathered
        // first and each gets one D code. Runs with nothing but covered contacts add no width,
        // which avoids asking for a D code that no pad would use.
        std::vector<int32_t> widths;
        for_each_contact_run([&](const INT_P* run) {
            const INT_P* end = next_contact_run(run);
            const int32_t t = traces[run->piece].half_width;
            for (const INT_P* p = run; p < end; ++p)
                if (p->kind != CONTACT_COVERED &&
                    std::find(widths.begin(), widths.end(), t) == widths.end())
                    widths.push_back(t);
            return end;
        });
        const int32_t hx = half_extent_.x, hy = half_extent_.y;
        for (const int32_t t : widths) {
            // A centre factor of 1.0 gives no offset. With 0.8 and a smaller half extent of 1000,
            // the snowman moves 200 towards the pad.
            const int32_t offset = round_to_int(std::min(hx, hy) * (1.0 - s_.cf));
            const int32_t sz = (s_.flags & FILLET_SNOWMAN_PAD_AND_TRACE) ? t : 0;
            // For a zone that is oblong along x the half extent across it is the one in y. Other
            // zones use x.
            const int32_t h = zone_class_ == PAD_ZONE_OBLONG_X ? hy : hx;
            if (h - sz <= 0)
                continue; // traces this wide get no snowman at these pads
            // With h = 1000, a counted trace half width of 200 and a reduction factor of 0.5, the
            // diameter is 2 * (400 + 200) = 1200. When the trace is not counted it is 2 * 500 =
            // 1000.
            const int32_t diameter = 2 * (round_to_int((h - sz) * s_.rf) + sz);
            if (diameter <= 0)
                continue; // a snowman of no size: the pass has nothing to place
            APERTURE round;
            round.reset(k_shape_circle);
            round.x = diameter;
            round.y = 0;
            const bool make = (s_.flags & FILLET_SNOWMAN_NEW_DCODES) != 0;
            // The tolerance follows the size: a diameter of 1200 at 0.1 allows 120.
            const int32_t slot =
                fillet_dcode_for(round, make ? 0 : 1, round_to_int(diameter * s_.tolerance));
            for_each_contact_run([&](const INT_P* run) {
                const INT_P* end = next_contact_run(run);
                if (traces[run->piece].half_width != t)
                    return end;
                // Each snowman sits at half the trace width plus the offset from its contact,
                // towards the pad.
                g_trace_half_width = t;
                g_contact_offset = offset;
                emit_contact_pieces(run, nullptr, 1, [&](const END_PTS& at, const INT_P& contact) {
                    NEW_ELEMENT e;
                    e.kind = KIND_PAD;
                    e.slot = slot;
                    e.layer = output_layer();
                    // The lookup throws for an unknown pad, but the candidate table held only pads
                    // of this group, and each was entered in the map when it was collected.
                    e.sublayer = output_sublayer(group.sublayers.at(contact.pad.item));
                    e.point = at.p1;
                    store(e);
                });
                return end;
            });
        }
    }

    // ---- Teardrops.
    void teardrops(const std::vector<TRACE_REC>& traces) {
        // Half widths are never negative, so -1 makes the first usable run choose a D code. Both
        // values live across the runs, and the choice is repeated only when the half width changes
        // from one to the next.
        int32_t state = -1, slot = 0;
        for_each_contact_run([&](const INT_P* run) {
            const INT_P* end = next_contact_run(run);
            teardrop_run(run, end, traces, state, slot);
            return end;
        });
    }

    void teardrop_run(const INT_P* run, const INT_P* end, const std::vector<TRACE_REC>& traces,
                      int32_t& state, int32_t& slot) {
        const INT_P& first = *run;
        if (first.kind == CONTACT_COVERED)
            return;
        const TRACE_REC& trace = traces[first.piece];
        const int32_t t = trace.half_width;
        // The circle for the centre lines lies inside the pad edge by half the trace width, so the
        // strokes' outer edge just touches the pad outline: R = 500 and t = 100 give 400. A trace
        // as wide as the pad leaves no room and gets no teardrop.
        const int64_t R = half_extent_.x, rho = R - t;
        if (rho <= 0)
            return;
        if (t != state) {
            if (s_.flags & FILLET_TEARDROP_NEW_DCODE) {
                const APERTURE* own = aperture_of_slot(first.dcode_slot);
                slot = own ? fillet_dcode_for(*own, 0, 0) : first.dcode_slot;
            } else {
                slot = first.dcode_slot;
            }
            state = t;
        }
        TEARDROP td{slot, t, R, rho, trace.sublayer};
        // The tip's distance from the pad centre, shortened by half a width because the stroke's
        // end reaches that much further. An endpoint factor of 1.5 with R = 500 and t = 100 gives
        // 650.
        td.length = round_to_int(s_.ef * double(R) - t);
        const END_PTS S{first.seg_p1, first.seg_p2};
        // The pieces of the run: from the trace start to the first entry, from each exit to
        // the next entry (or the trace end).
        const INT_P* i = run;
        // Returns the end of the run when no contact of that kind is left.
        const auto next_of = [&](const INT_P* from, int32_t kind) {
            while (from < end && from->kind != kind)
                ++from;
            return from;
        };
        const INT_P *lead = next_of(run, CONTACT_ENTRY), *exit0 = next_of(run, CONTACT_EXIT);
        // An entry before any exit means that the trace starts outside the pads, so its first
        // stretch has a pad only at the far end.
        if (lead < exit0) {
            piece(td, S, nullptr, lead);
            i = lead + 1;
        }
        while (true) {
            const INT_P* e = next_of(i, CONTACT_EXIT);
            if (e >= end)
                break;
            // For the contacts exit, entry, exit this yields one piece between two pads and one
            // from the last exit to the trace end.
            const INT_P* f = next_of(e + 1, CONTACT_ENTRY);
            piece(td, S, e, f < end ? f : nullptr);
            if (f >= end)
                break;
            i = f + 1;
        }
    }

    // The measures shared by all teardrops of one run; the length is filled in after the braced
    // initialisation.
    struct TEARDROP {
        int32_t slot;
        int32_t t;
        int64_t R, rho;
        int32_t sublayer;
        int32_t length = 0;
    };

    void piece(const TEARDROP& td, const END_PTS& S, const INT_P* near, const INT_P* far) {
        const lPOINT a = near ? near->pad_at : S.p1;
        const lPOINT b = far ? far->pad_at : S.p2;
        double D = std::hypot(double(a.x) - b.x, double(a.y) - b.y);
        // Two pads facing each other share the distance, so that their teardrops do not run past
        // one another. With pads 1000 apart and a wanted length of 650, each gets 500.
        if (near && far)
            D /= 2;
        const double len = std::min(double(td.length), D);
        // A length that rounds to zero is refused here, because build_teardrop divides by it.
        if (round_to_int(len) <= 0)
            return;
        if (near)
            build_teardrop(td, near->at, S, a, len);
        if (far)
            build_teardrop(td, far->at, S, b, len);
    }

    // The points are given with the pad centre as origin and the teardrop axis as x; they are
    // rotated and shifted back here. Strokes shorter than half the trace width are left out.
    void add_frame_trace(const TEARDROP& td, const SIN_COS& d, const lPOINT& P, lPOINT u,
                         lPOINT v) {
        if (rounded_distance(u, v) < td.t)
            return;
        const lPOINT ru = d.rotate_lpoint(u), rv = d.rotate_lpoint(v);
        NEW_ELEMENT e;
        e.kind = KIND_TRACE;
        e.slot = td.slot;
        e.layer = output_layer();
        e.sublayer = output_sublayer(td.sublayer);
        e.seg = {lPOINT(ru.x + P.x, ru.y + P.y), lPOINT(rv.x + P.x, rv.y + P.y)};
        store(e);
    }

    void build_teardrop(const TEARDROP& td, const lPOINT& C, const END_PTS& S, const lPOINT& P,
                        double len) {
        int64_t Li = round_to_int(len);
        const double rho = double(td.rho);
        // This is where the tangents from the tip touch the inner circle, measured along the axis.
        // For rho = 400 and a length of 650 it is 160000 / 650, rounded to 246, and the height b
        // above the axis is then 315.
        const int64_t a = round_to_int(rho * rho / len);
        SIN_COS d;
        // A contact at the pad centre gives no direction for the axis.
        if (C == P)
            return;
        d.set_direction(lPOINT(C.x - P.x, C.y - P.y));
        const END_PTS rel{lPOINT(S.p1.x - P.x, S.p1.y - P.y), lPOINT(S.p2.x - P.x, S.p2.y - P.y)};
        const double cross = double(rel.p1.x) * rel.p2.y - double(rel.p1.y) * rel.p2.x;
        // A nonzero product means that the trace's line misses the pad centre. The axis is then
        // turned towards the point where that line crosses the circle through the tip, taking the
        // crossing nearer to the contact, so the tip lands on the trace.
        if (cross != 0) {
            lPOINT q1, q2;
            if (!line_circle_crossings(double(Li), rel, q1, q2))
                return;
            const lPOINT c(C.x - P.x, C.y - P.y);
            const lPOINT q = rounded_distance(q2, c) < rounded_distance(q1, c) ? q2 : q1;
            END_PTS box = S;
            box.extend(2.0 * td.t);
            const lRECT r = box.bounding_box();
            const lPOINT absolute(q.x + P.x, q.y + P.y);
            // The crossing lies on the endless line, so it has to be near the actual segment as
            // well. If it is not, the axis keeps pointing at the contact.
            if (absolute.x >= r.xmin && absolute.x <= r.xmax && absolute.y >= r.ymin &&
                absolute.y <= r.ymax) {
                d.set_direction(q);
                // The turned axis no longer runs along the trace, so it gets a stroke of its own
                // when the tip lies outside the pad.
                if (Li > td.R)
                    add_frame_trace(td, d, P, lPOINT(int32_t(Li), 0), lPOINT(int32_t(a), 0));
            }
        }
        // From a tip on or within the inner circle no tangent can be drawn to both sides.
        if (Li <= td.rho)
            return;
        int64_t b = sqrt_diff_squares(int32_t(td.rho), int32_t(a));
        if (b <= 0)
            return; // the tangent points meet the axis: no fan to build
        const int64_t w = 2 * int64_t(td.t);
        // The strokes are spaced a little closer than their width so that neighbours overlap; very
        // thin traces use the full width.
        const int64_t p = w > 10 * RESOLUTION ? w - 10 * RESOLUTION : w;
        // The two steps move each stroke inwards by p while keeping it parallel to the tangent.
        // With rho = 400, length 650, b = 315 and p = 200, the tip moves by 325 and the inner end
        // by 254.
        const int64_t dL = std::llround(double(Li) * p / rho);
        const int64_t dB = std::llround(double(p) * rho / double(b));
        if (dL == 0 || dB == 0)
            return;
        // Each turn adds a mirrored pair. The filling ends once the tip is inside the inner circle
        // or the inner ends have passed the axis, so in the example above one pair is enough.
        while (Li > td.rho && b >= 0) {
            add_frame_trace(td, d, P, lPOINT(int32_t(Li), 0), lPOINT(int32_t(a), int32_t(b)));
            add_frame_trace(td, d, P, lPOINT(int32_t(Li), 0), lPOINT(int32_t(a), int32_t(-b)));
            Li -= dL;
            b -= dB;
        }
    }

    const FILLET_SETTINGS& s_;
    int destination_;
    int layer_ = 0;
    lPOINT half_extent_{0, 0}; // the pad zone of the D code worked on
    uint8_t zone_class_ = 0;
};

// Pending elements keep their D codes in use, so the pending tables must be cleared first for
// these to be found. The entries are gathered before removal so that the table does not change
// while it is walked.
void drop_dcodes_made(const std::set<int>& before) {
    std::vector<DIX_DESC*> made;
    for_each_dcode([&](DIX_DESC& e) {
        if (!before.count(e.number) && !e.is_used())
            made.push_back(&e);
    });
    for (DIX_DESC* e : made)
        remove_dcode(e);
}

} // namespace

// Returns the number of elements added, 0 when there was nothing to fillet, or -1 when the
// settings are refused or the run is abandoned or aborted.
int run_filleting(int destination) {
    const FILLET_SETTINGS s = read_settings();
    // Leaving the trace width aside, the snowman's centre lies at CF of the half extent and its
    // radius is RF of it, so their sum must exceed 1 to reach past the pad edge. The defaults 0.5
    // and 1.0 do; 0.3 and 0.6 would stay inside.
    if (!s.teardrop() && !(s.rf + s.cf > 1.0)) {
        show_error("The settings RF=%.10g and CF=%.10g are inconsistent", s.rf, s.cf);
        return -1;
    }
    select_all(false);
    const BUSY_GUARD busy(1);
    report_error(0);
    g_dcodes_changed = 0;
    std::set<int> existing;
    // Taken before the run, because it is the only way to tell later which D codes the run made.
    for_each_dcode([&](DIX_DESC& e) { existing.insert(e.number); });
    LAYER_CHOOSER_BASE picked;
    picked.init_from_predicate(is_layer_picked, 0);
    const lRECT frame_box = job_frame();
    // "Inside the job frame only" goes to the layer walks of the run.
    set_layer_job_hidden((s.flags & FILLET_IN_FRAME) != 0);
    const lRECT* frame = layer_job_hidden() ? &frame_box : nullptr;
    const int current = (s.flags & FILLET_CURRENT_DCODE) ? g_selection_state.dcode() : 0;
    FILLET_RUN run(s, destination);
    UndoStepScope undo;
    try {
        for (int l = 0; picked.next(l);)
            if (l != destination)
                run.layer(l, frame, current);
    } catch (const FILLET_ABANDONED&) {
        // Error 94 was reported: nothing of the run is kept.
        clear_pending_tables();
        drop_dcodes_made(existing);
        return -1;
    } catch (const USER_CANCEL_EXCEPTION&) {
        clear_pending_tables();
        drop_dcodes_made(existing);
        show_status("Aborted");
        return -1;
    }
    // Read before the destination is cleared and the result committed, so that it counts only what
    // the run itself did.
    const int made = g_dcodes_changed;
    if (destination != 0 && (s.flags & FILLET_CLEAR_DESTINATION)) {
        // The destination is emptied first (with undo); the fillets wait in the pending tables.
        clear_destination_layer(destination);
    }
    const int n = run.added;
    if (n > 0)
        commit_pending_redraw(false, true, false);
    if (n > 0) {
        g_db_services.mark_data_changed();
        show_info("%ss added = %d. D Codes set = %d", s.teardrop() ? "Trace" : "Pad", n, made);
    } else {
        // A D code can have been made for a width whose contacts then yielded no element, so this
        // path cleans up as well.
        drop_dcodes_made(existing);
        show_info("No fillets");
    }
    return n;
}
