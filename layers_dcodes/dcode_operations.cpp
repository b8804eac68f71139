/*
 * Walks the listed D codes, hands a copy of each aperture to a step and stores the copy when the
 * step answers true. run_dcode_table_operation picks the step from the operation code and the
 * global parameters. Custom apertures are rebuilt primitive by primitive in a MACRO_BUILDER; hole
 * removal first merges the primitives into one region. Deleting, blanking and the allocator bypass
 * that walk and change the table directly, the first two recording undo themselves.
 * run_dcode_table_operation and round_dcodes clear g_last_error_code at the start and read it at
 * the end to decide how the result is shown.
 */
#include "layers_dcodes/dcode_operations.h"

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/MACRO_BUILDER.h"
#include "database/REGION.h"
#include "database/THERMAL_PARAMS.h"
#include "database/TOOL_TABLE.h"
#include "database/aperture_primitives.h"
#include "database/db_services.h"
#include "database/element_counts.h"
#include "database/primitive_arc.h"
#include "database/region_visitors.h"
#include "database/undo_recording.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/units.h"
#include "geometry/lARC.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "geometry/transform.h"
#include "polyops/polygon_offset.h"
#include "polyops/set_operations.h"
#include "polysets/stroke_outlines.h"
#include "view/aperture_recognition.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <stdexcept>

// The angle is usable from the start, while the starting amount 0 and factor 1.0 below are the
// values run_dcode_table_operation refuses as null operations.
double g_dcode_rotation_angle = 90.0;
int32_t g_dcode_swell_amount = 0;
double g_dcode_scale_factor = 1.0;

namespace {

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3. The rounded value must
// fit in 32 bits, which the caller has to ensure before the cast.
int32_t round_half_away(double v) {
    return static_cast<int32_t>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5));
}

void dcodes_redraw_needed() {
    g_view_dirty = 1;
}

// The callback is optional, so it is tested before the call.
void data_changed() {
    if (g_db_services.mark_data_changed)
        g_db_services.mark_data_changed();
}

// The numbers that stay even when no pad, trace or arc counts them: those a used drawn target
// ('Y') draws with, and those of text blocks (whose own D code the element counters leave out),
// in every element table, blocks inside blocks included.
std::set<int> dcodes_kept_unused() {
    std::set<int> kept;
    for_each_dcode([&](DIX_DESC& e) {
        // For a cross, y holds the number of another D code, not a length.
        if (e.is_used() && e.aperture.shape == k_shape_cross)
            kept.insert(e.aperture.y);
    });
    for (ELEMENT_TABLE& table : ELEMENT_TABLES)
        inspect_table_regions(table, [&](const REGION* r) {
            // The slot indexes the table, so its range is tested before entries is read. The set
            // holds D-code numbers, hence the translation from slot to number.
            if (r->kind == KIND_TEXT && r->slot >= 0 && r->slot < k_no_dcode_slot)
                kept.insert(g_dcode_table.entries[r->slot].number);
            return REGION_CHAIN::ENTER;
        });
    return kept;
}

// An unused D code that may go: not the target of a used drawn target nor a text block's.
bool deletable(const DIX_DESC& e, const std::set<int>& kept) {
    return !e.is_used() && !kept.count(e.number);
}

// Outline and polygon-set primitives: the primitive's shape offset by the amount `a` (its
// boundary moves a / 2 outward for a positive a, as the sizes of the other types grow by a),
// every group of the result stored as a polygon-set record of the primitive's polarity. An
// offset that empties the shape drops the primitive; a / 2 of 0 keeps it as it is. A ring the
// offset cannot take throws KRV_EXCEPTION and leaves the aperture to its caller unchanged.
void swell_polygon_primitive(const PRIM_TYPE* r, int32_t a, bool sharp_corners,
                             MACRO_BUILDER& builder) {
    // Integer division truncates toward zero, so amounts of -1, 0 and 1 all take this path.
    if (a / 2 == 0) {
        builder.add_primitive(r, r->polarity);
        return;
    }
    const std::unique_ptr<lPOLYGROUP> group = r->to_poly_group();
    lPOLYGROUP_CHAIN swollen;
    try {
        swollen.head = offset_group(*group, a, sharp_corners);
    } catch (const std::runtime_error& e) {
        // The text has no subject because run_dcode_table_operation puts "D<number>: The aperture
        // " in front of it. The change of exception type matters too: swell_custom catches
        // KRV_EXCEPTION.
        throw KRV_EXCEPTION(format_cstring("has an outline that cannot be offset (%s)", e.what()));
    }
    PrimListBuffer records;
    // Groups without polygons are skipped. When no group has any, the list stays empty and the
    // primitive is gone from the rebuilt aperture.
    for (const lPOLYGROUP* g = swollen.head; g; g = g->next)
        if (g->polygons)
            records.append_polyset(r->polarity, *g);
    builder.add_list(records.header());
}

// Swells one primitive record in place; false drops it from the rebuilt aperture. Outline and
// polygon-set records are not swelled here (swell_polygon_primitive).
bool swell_primitive(PRIM_TYPE* r, int32_t a, int32_t b, bool grow) {
    int32_t* w = r->body();
    switch (r->type) {
    case k_prim_rect:
        // Only the height is handled here; the width in w[0] is changed by the second switch. A
        // 100 by 60 rectangle with a = -80 and b = -20 becomes 20 by 40. A size of exactly 0
        // passes, a negative one drops the record.
        w[1] += b;
        if (w[1] < 0)
            return false;
        break;
    case k_prim_line_square: {
        END_PTS line({w[1], w[2]}, {w[3], w[4]});
        // Square ends stop at the end points, so the line has to be lengthened as well as widened.
        // A round-ended line needs no such step, since its caps move out with the width.
        if (!line.extend(a))
            return false;
        w[1] = line.p1.x;
        w[2] = line.p1.y;
        w[3] = line.p2.x;
        w[4] = line.p2.y;
        break;
    }
    case k_prim_ring:
        // w[1] is the hole's diameter. With a = 10, a ring of 100 with a hole of 40 becomes 110
        // with a hole of 30 when swelling, or 50 when growing. The hole stops at 0, which means no
        // hole.
        w[1] = std::max<int32_t>(0, w[1] + (grow ? a : -a));
        break;
    default:
        break;
    }
    // For these types w[0] is the diameter, width or stroke width, so one addition serves them
    // all.
    switch (r->type) {
    case k_prim_circle:
    case k_prim_rect:
    case k_prim_line_square:
    case k_prim_line_round:
    case k_prim_ring:
    case k_prim_arc:
    case k_prim_arc2:
        w[0] += a;
        if (w[0] < 0)
            return false;
        break;
    default:
        // Other types are kept as they are.
        break;
    }
    return true;
}

bool swell_custom(APERTURE& a, bool grow, int32_t dx, int32_t dy, bool sharp_corners,
                  CString* why) {
    S_HEADER* h = a.macro_header();
    // Without a macro header there are no primitives to rebuild, and the caller treats this as a
    // failure.
    if (!h)
        return false;
    MACRO_BUILDER builder(*h);
    bool refused = false;
    for_each_primitive_fn(&h->list, [&](const PRIM_TYPE* rec) {
        // A dark primitive, or any when growing, gets the amounts; a clear one when swelling
        // their opposites.
        const bool outward = rec->polarity != 0 || grow;
        // Swelling by 10 turns a dark circle of 50 into 60 and a clear one into 40, so the copper
        // gains on both. Growing makes both 60.
        const int32_t amount_x = outward ? dx : -dx;
        const int32_t amount_y = outward ? dy : -dy;
        try {
            if (rec->type == k_prim_outline || rec->type == k_prim_outline2 ||
                rec->type == k_prim_polyset) {
                // The offset takes a single amount, so the Y amount has no effect on outlines and
                // polygon sets.
                swell_polygon_primitive(rec, amount_x, sharp_corners, builder);
                return true;
            }
            // swell_primitive writes into the record, so it gets this buffer and the aperture's
            // own record stays as it was read.
            std::vector<uint32_t> copy = rec->copy();
            PRIM_TYPE* r = reinterpret_cast<PRIM_TYPE*>(copy.data());
            if (swell_primitive(r, amount_x, amount_y, grow))
                builder.add_primitive(r, r->polarity);
        } catch (const KRV_EXCEPTION& e) {
            if (why)
                *why = e.message();
            // Returning false from the callback stops the walk, but the cause would be lost; this
            // flag carries the refusal to the final return.
            refused = true;
            return false;
        }
        return true;
    });
    // The aperture is written only here, after the walk. A refusal skips assign_to, and what the
    // builder has collected is dropped.
    return !refused && builder.assign_to(a);
}

// The shape one primitive covers, centred as the aperture's records are; empty for the
// records that cover nothing.
lPOLYGROUP_CHAIN primitive_shape(const PRIM_TYPE* r) {
    const int32_t* b = r->body();
    lPOLYGROUP_CHAIN shape;
    // Rings too small to enclose an area are left out, so the result may be an empty chain;
    // custom_aperture_region tests for that.
    auto add = [&](lPOLY&& ring) {
        if (!ring.is_degenerate())
            shape.push_front(new lPOLYGROUP(ring));
    };
    switch (r->type) {
    case k_prim_circle:
        add(lPOLY(b[1], b[2], b[0]));
        break;
    case k_prim_rect: {
        // The record holds the centre, the rectangle needs corners. The far corner is found by
        // adding the full size, so an odd width survives: width 5 at centre 0 runs from -2 to 3.
        const int32_t x = b[2] - b[0] / 2, y = b[3] - b[1] / 2;
        add(lPOLY(lRECT(x, y, x + b[0], y + b[1])));
        break;
    }
    case k_prim_line_square:
    case k_prim_line_round:
        add(lPOLY(END_PTS({b[1], b[2]}, {b[3], b[4]}), b[0], r->type == k_prim_line_round ? 1 : 0));
        break;
    case k_prim_ring:
        add(lPOLY(b[2], b[3], b[0]));
        // The hole belongs to the outer ring's group, so it can be added only if that ring was
        // accepted. A hole diameter of 0 means a plain disc.
        if (shape.head && b[1] > 0)
            shape.head->add_hole(new lPOLY(b[2], b[3], b[1]));
        break;
    case k_prim_arc:
    case k_prim_arc2: {
        auto group = std::make_unique<lPOLYGROUP>();
        arc_stroke_group(*group, primitive_arc(*r), b[0], 0);
        // Ownership passes to the chain only when the stroke produced polygons; otherwise the
        // unique_ptr frees the empty group.
        if (group->polygons)
            shape.push_front(group.release());
        break;
    }
    case k_prim_outline:
    case k_prim_outline2:
    case k_prim_polyset:
        shape.push_front(r->to_poly_group().release());
        break;
    default:
        break;
    }
    shape.remove_empty();
    shape.orient(true);
    return shape;
}

// Remove Holes of a custom aperture: when the area it covers is one outline with holes, the
// aperture becomes the standard shape that outline is (within a tenth of a mil, on the flash
// point), else one dark polygon-set primitive of it (name and mode kept), and the answer is
// true; any other aperture is left as it is (false).
bool remove_custom_holes(APERTURE& a, const DIX_DESC& e) {
    S_HEADER* h = a.macro_header();
    if (!h)
        return false;
    lPOLYGROUP_CHAIN region;
    try {
        region = custom_aperture_region(a);
    } catch (const std::runtime_error& failure) {
        // apply_to_dcodes catches KRV_EXCEPTION, so the engine's error is turned into one here,
        // with the D-code number at its front as error 42 shows it.
        throw KRV_EXCEPTION(
            format_cstring("D%d: The aperture's outline cannot be found (%s)", e.number,
                           failure.what()));
    }
    // Several separate pieces, nothing at all, or one piece without holes all answer false, so the
    // D code is neither stored nor counted.
    if (region.count() != 1 || !region.head->holes())
        return false;
    region.head->free_holes();
    PrimListBuffer records;
    records.append_polyset(1, *region.head);
    // The builder starts from the present header, which is how name and mode carry over; the
    // aperture still has its old primitives until assign_to succeeds.
    MACRO_BUILDER builder(*h);
    builder.add_list(records.header());
    if (!builder.assign_to(a))
        return false;
    // The outline left becomes a standard shape when one matches it within a tenth of a mil
    // where the aperture lies; else it stays a custom aperture of that outline.
    const int32_t tolerance = std::max<int32_t>(1, int32_t(std::lround(0.1 * g_db_units_per_mil)));
    simplify_custom_aperture(a, tolerance, true, 0);
    return true;
}

CString step_failure(const DIX_DESC& e, const char* what) {
    return format_cstring("D%d: %s", e.number, what);
}

} // namespace

bool swell_aperture(APERTURE& aperture, bool grow, int32_t dx, int32_t dy, bool sharp_corners,
                    CString* why) {
    const int shape = aperture.shape;
    // Both amounts have to be 0 to stop here; a swell along one axis alone goes on.
    if ((dx == 0 && dy == 0) || shape == k_shape_target || shape == k_shape_blanked ||
        shape == k_shape_fill)
        return true;
    APERTURE c(aperture);
    // The signed change for inner dimensions: with dx = 10 it is 10 when growing and -10 when
    // swelling.
    const int32_t inner = grow ? dx : -dx;
    const uint8_t flags = shape_flags(shape);
    if (shape == k_shape_custom) {
        if (!swell_custom(c, grow, dx, dy, sharp_corners, why))
            return false;
    } else {
        // A diamond's x is its diagonal. For its sides to move out like those of a square, the
        // diagonal has to change by dx times the square root of 2: 10 gives 14.
        c.x += shape == k_shape_diamond ? round_half_away(dx * std::sqrt(2.0)) : dx;
        if (flags & k_sf_y_is_hole) {
            // A hole shrinks as the shape swells and stops at 0; no hole stays no hole.
            if (c.y != 0)
                c.y = std::max<int32_t>(0, c.y + inner);
        }
        // These shapes have a second dimension or attached data that must follow x; the others are
        // finished.
        switch (shape) {
        case k_shape_rectangle:
        case k_shape_obround:
        case k_shape_obround_x:
        case k_shape_bullet:
            c.y += dy;
            break;
        case k_shape_thermal:
            c.y += inner;
            // The inner size is kept in the block as well as in y, so a thermal without a block of
            // its own is refused before that write. Both values must be changed before
            // build_thermal runs.
            if (!c.owns_block())
                return false;
            thermal_inner(c.block()) += inner;
            if (!c.build_thermal())
                return false;
            break;
        case k_shape_drill: {
            if (c.x < 1)
                return false;
            // y of a drill shape is a tool number, looked up from the diameter already changed
            // above. An answer of 0 means no tool can be had, and the swell fails.
            const int tool = find_tool_for_diameter(c.x);
            if (!tool)
                return false;
            if (tool != c.y) {
                c.y = tool;
                // Starting from the table's entry keeps the tool's other settings; only the
                // diameter and type are replaced.
                TOOL_DESC d = TOOL_DESC::from_table(tool);
                d.diameter = c.x;
                d.type = k_tool_keep;
                if (!g_tool_table.set_tool(d))
                    return false;
            }
            break;
        }
        case k_shape_rounded_rect:
            // The corner radius grows by half of dx because x counts both sides: dx = 10 adds 5.
            // The inner cast does the sum in signed 32 bits, so a negative dx works.
            c.data = static_cast<uintptr_t>(static_cast<int32_t>(c.data) + dx / 2);
            c.y += dy;
            break;
        default:
            break;
        }
    }
    // Everything so far happened on the copy c; the caller's aperture is assigned only after its
    // sizes pass.
    if (!c.check_sizes(false))
        return false;
    aperture = c;
    return true;
}

lPOLYGROUP_CHAIN custom_aperture_region(const APERTURE& aperture) {
    lPOLYGROUP_CHAIN region;
    if (aperture.shape != k_shape_custom)
        return region;
    for_each_primitive_fn(aperture.macro_list_header(), [&](const PRIM_TYPE* r) {
        const lPOLYGROUP_CHAIN shape = primitive_shape(r);
        // A clear primitive with nothing under it removes nothing, so it is skipped. Order counts:
        // a clear circle placed before a dark one leaves the dark one whole.
        if (shape.is_empty() || (!r->polarity && region.is_empty()))
            return true;
        // The result goes to a second chain because combine_groups still reads region while it
        // works.
        lPOLYGROUP_CHAIN next(
            combine_groups(region.head, shape.head, r->polarity ? SET_UNION : SET_DIFFERENCE));
        region = std::move(next);
        return true;
    });
    return region;
}

int apply_to_dcodes(const DCODE_STEP& step, const DCODES_LIST& list) {
    int count = 0;
    UndoStepScope undo;
    bool recorded = false;
    try {
        list.for_each([&](int n) {
            DIX_DESC* e = find_dcode(n);
            if (!e)
                return true;
            APERTURE copy(e->aperture);
            // False means nothing to change: no undo record, no store, no count. Unknown numbers
            // are passed over in the same way.
            if (!step(copy, *e))
                return true;
            if (!recorded) {
                // The whole table as it was, once, before the first change.
                undo_record_dcodes(0);
                recorded = true;
            }
            e->set_aperture(copy);
            ++count;
            return true;
        });
    } catch (const KRV_EXCEPTION& e) {
        // The exception has already left the walk, so later D codes are untouched, while count
        // still tells how many were stored before it.
        report_error(42, e.message().GetString());
    }
    return count;
}

int32_t rounding_step(DCODE_TABLE_OP op) {
    const bool metric = METRIC_UNITS != 0;
    const int32_t res = RESOLUTION;
    // Going by the texts below, RESOLUTION is the units per micron in metric jobs and per tenth of
    // a mil otherwise. So 10 * res is 0.01 mm or one mil. The coarse step is ten times that in
    // metric jobs but a tenth of it in the others.
    switch (op) {
    case k_op_round_10:
        return 10 * res;
    case k_op_round_coarse:
        return metric ? 100 * res : res;
    case k_op_round_fine:
        return metric ? res : res / 10;
    default:
        return 0;
    }
}

const char* rounding_step_text(DCODE_TABLE_OP op) {
    // These texts describe the steps computed in rounding_step, so the two switches must be
    // changed together.
    const bool metric = METRIC_UNITS != 0;
    switch (op) {
    case k_op_round_10:
        return metric ? "0.01 mm" : "mil";
    case k_op_round_coarse:
        return metric ? "0.1 mm" : "0.1 mil";
    case k_op_round_fine:
        return metric ? "micron" : "0.01 mil";
    default:
        return "";
    }
}

int round_dcodes(int32_t step, const DCODES_LIST& list) {
    // Clearing the code first lets the test at the end see errors of this run alone.
    g_last_error_code = 0;
    const int count = apply_to_dcodes(
        [&](APERTURE& copy, const DIX_DESC& e) {
            const int r = copy.snap_sizes(step);
            // snap_sizes answers 0 for failure and 1 for a change; any other answer means the
            // sizes were already on the step, so the D code is not counted.
            if (r == 0)
                throw KRV_EXCEPTION(step_failure(e, "Cannot round shape"));
            return r == 1;
        },
        list);
    // This comes before the error test because D codes rounded ahead of a failure stay rounded,
    // even though the function then returns -1.
    if (count) {
        dcodes_redraw_needed();
        data_changed();
    }
    const bool error = g_last_error_code != 0;
    show_info_or_status(!error, "%s", count_found_text(count, "D Code", "rounded").GetString());
    return error ? -1 : count;
}

int run_dcode_table_operation(DCODE_TABLE_OP op, const DCODES_LIST& list) {
    g_last_error_code = 0;
    int count = 0;
    const char* verb = "changed";
    switch (op) {
    case k_op_rotate:
        // The step passes no angle, so the shared rotation has to be set before the walk starts.
        current_rotation.set_angle_and_apply(g_dcode_rotation_angle);
        count = apply_to_dcodes(
            [](APERTURE& copy, const DIX_DESC&) { return copy.apply_transform(true); }, list);
        verb = "rotated";
        break;
    case k_op_swell:
    case k_op_grow: {
        if (g_dcode_swell_amount == 0) {
            report_error(19);
            return 0;
        }
        const bool grow = op == k_op_grow;
        count = apply_to_dcodes(
            [&](APERTURE& copy, const DIX_DESC& e) {
                CString why;
                if (swell_aperture(copy, grow, g_dcode_swell_amount, g_dcode_swell_amount, false,
                                   &why))
                    return true;
                // An outline failure brings its own reason; an empty text means a size or tool was
                // refused, and the general message is used.
                if (!why.IsEmpty())
                    throw KRV_EXCEPTION(
                        format_cstring("D%d: The aperture %s", e.number, why.GetString()));
                throw KRV_EXCEPTION(step_failure(e, grow ? "Cannot grow shape or its primitives"
                                                         : "Cannot swell shape or its primitives"));
            },
            list);
        verb = "swelled";
        break;
    }
    case k_op_scale_dimensions:
    case k_op_scale_area: {
        if (g_dcode_scale_factor == 1.0) {
            report_error(19);
            return 0;
        }
        // Written as a negated comparison so that NaN is refused along with zero and negative
        // factors; isfinite takes care of infinity.
        if (!(g_dcode_scale_factor > 0) || !std::isfinite(g_dcode_scale_factor)) {
            show_error("%.10g is not a valid scale factor", g_dcode_scale_factor);
            return 0;
        }
        // Lengths scale by the square root of the area factor: an area factor of 4 doubles each
        // dimension.
        const double f =
            op == k_op_scale_area ? std::sqrt(g_dcode_scale_factor) : g_dcode_scale_factor;
        count = apply_to_dcodes(
            [&](APERTURE& copy, const DIX_DESC& e) {
                if (!copy.scale(f, true) || !copy.check_sizes(false))
                    throw KRV_EXCEPTION(step_failure(e, "Cannot scale shape"));
                return true;
            },
            list);
        verb = "scaled";
        break;
    }
    case k_op_round_10:
    case k_op_round_coarse:
    case k_op_round_fine:
        // Returns directly because round_dcodes does its own redraw and result text and uses -1
        // for errors.
        return round_dcodes(rounding_step(op), list);
    case k_op_remove_holes:
        count = apply_to_dcodes(
            [](APERTURE& copy, const DIX_DESC& e) {
                if (shape_flags(copy.shape) & k_sf_y_is_hole) {
                    // No hole to remove: answering false keeps the D code out of the count and the
                    // undo record.
                    if (copy.y == 0)
                        return false;
                    copy.y = 0;
                    return true;
                }
                return copy.shape == k_shape_custom && remove_custom_holes(copy, e);
            },
            list);
        break;
    case k_op_convert_to_custom:
        count = convert_dcodes_to_custom(list);
        verb = "converted";
        break;
    default:
        show_error("%s", "Transcoding is not one of the D-code table operations");
        return 0;
    }
    if (count)
        dcodes_redraw_needed();
    show_info_or_status(g_last_error_code == 0, "%s",
                        count_found_text(count, "D Code", verb).GetString());
    return count;
}

int convert_dcodes_to_custom(const DCODES_LIST& list) {
    return apply_to_dcodes(
        [](APERTURE& copy, const DIX_DESC&) {
            // Apertures that are already custom are passed over, so the count covers real
            // conversions only.
            return copy.shape != k_shape_custom && copy.convert_to_custom();
        },
        list);
}

namespace {

// Deletes the D codes that pass, never the last one, as one undo step of the whole table.
int delete_where(const std::function<bool(const DIX_DESC&)>& take) {
    // Gathered once before anything is deleted. It stays valid during the removals, since it comes
    // from used crosses and text blocks, and only unused D codes go.
    const std::set<int> kept = dcodes_kept_unused();
    // Numbers are collected first and removed afterwards, so the table does not change while it is
    // being walked.
    std::vector<int> doomed;
    for_each_dcode([&](DIX_DESC& e) {
        if (take(e) && deletable(e, kept))
            doomed.push_back(e.number);
    });
    // With 5 D codes in the table and all 5 collected, the last one collected is spared.
    if (!doomed.empty() && static_cast<int>(doomed.size()) >= g_dcode_table.count)
        doomed.pop_back(); // the last remaining D code stays
    int count = 0;
    if (!doomed.empty()) {
        UndoStepScope undo;
        undo_record_dcodes(0);
        for (int n : doomed)
            if (DIX_DESC* e = find_dcode(n)) {
                remove_dcode(e);
                ++count;
            }
    }
    report_operation_count(count, "D Code", "deleted");
    if (count)
        data_changed();
    return count;
}

} // namespace

int delete_dcodes(const DCODES_LIST& list) {
    return delete_where([&](const DIX_DESC& e) { return list.contains(e.number); });
}

int delete_unused_dcodes() {
    // Accepts every D code; the tests in delete_where decide which ones really go.
    return delete_where([](const DIX_DESC&) { return true; });
}

// Records no undo, so a caller that wants the change undoable records the table first, as
// set_dcodes_blanked does.
bool set_dcode_blanked(int want, int dcode) {
    DIX_DESC* e = find_dcode(dcode);
    if (!e)
        return false;
    const bool blanked = e->aperture.shape == k_shape_blanked;
    // A want of -1 matches neither case, so it goes through to the toggle.
    if ((want == 1 && blanked) || (want == 0 && !blanked))
        return false;
    APERTURE copy(e->aperture);
    copy.toggle_blank();
    e->set_aperture(copy);
    return true;
}

int set_dcodes_blanked(const std::vector<int>& blank, const std::vector<int>& unblank) {
    UndoStepScope undo;
    bool recorded = false;
    int count = 0;
    auto change = [&](int want, int n) {
        const DIX_DESC* e = find_dcode(n);
        // The same test as in set_dcode_blanked, made earlier so that a call with nothing to
        // change leaves no undo record.
        if (!e || (e->aperture.shape == k_shape_blanked) == (want == 1))
            return;
        if (!recorded) {
            undo_record_dcodes(0);
            recorded = true;
        }
        if (set_dcode_blanked(want, n))
            ++count;
    };
    // Blanking runs first, so a number in both lists ends unblanked; if it was not blanked at the
    // start, it counts twice.
    for (int n : blank)
        change(1, n);
    for (int n : unblank)
        change(0, n);
    if (count)
        dcodes_redraw_needed();
    return count;
}

NEW_DCODE_ALLOCATOR::NEW_DCODE_ALLOCATOR(int first, int last, double tolerance, int32_t step)
    : next_(first), first_(first), last_(last), tolerance_(tolerance), rounding_step_(step) {}

int NEW_DCODE_ALLOCATOR::allocate(const APERTURE& aperture) {
    APERTURE copy(aperture);
    // Rounding comes before the comparison, so apertures that differ by less than the step can
    // share a D code.
    if (rounding_step_ != 0)
        copy.snap_sizes(rounding_step_);
    // Compares with apertures this allocator has handed out; a matching D code that was in the
    // table before is not reused.
    for (const auto& [slot, made] : created_)
        if (made.same_as(copy, tolerance_))
            return slot;
    // With a range of 10 to 12, 10 used, 11 unused and 12 absent, two different apertures get 11
    // and 12, and a third throws. An unused entry has its aperture overwritten.
    for (;; ++next_) {
        if (next_ > last_)
            throw KRV_EXCEPTION(format_cstring(
                "Cannot generate any more new D Codes in the range:%d-%d", first_, last_));
        DIX_DESC* e = find_dcode(next_);
        if (e && e->is_used())
            continue;
        if (!e)
            e = get_or_create_dcode_rec(next_);
        if (!e)
            throw KRV_EXCEPTION(format_cstring(
                "Cannot generate any more new D Codes in the range:%d-%d", first_, last_));
        // Moving on now is essential: the new D code is not used by any element yet, so the next
        // call would otherwise take it again and overwrite it.
        ++next_;
        e->set_aperture(copy);
        const int slot = g_dcode_table.slot_of(e);
        created_.emplace_back(slot, copy);
        return slot;
    }
}

namespace {

bool read_dcodes_argument(const char* text, DCODES_LIST& list) {
    // A null text is refused before it is parsed.
    return text && list.from_text(text);
}

} // namespace

int automation_delete_dcodes_if_unused(const char* dcodes) {
    DCODES_LIST list;
    if (!read_dcodes_argument(dcodes, list))
        return 0;
    return delete_dcodes(list);
}

int automation_convert_dcodes_to_custom(const char* dcodes) {
    DCODES_LIST list;
    if (!read_dcodes_argument(dcodes, list))
        return 0;
    const int count = convert_dcodes_to_custom(list);
    // convert_dcodes_to_custom does not ask for a redraw itself, so it is done here.
    if (count)
        dcodes_redraw_needed();
    return count;
}

int automation_round_dcode_sizes(double size, const char* dcodes) {
    // A size of 0.001 gives 10 * RESOLUTION, the same step as k_op_round_10.
    const double step = size * 10000.0 * RESOLUTION;
    // The negated test also refuses NaN, and the limit of 1e9 keeps the step within the 32 bits
    // round_half_away returns.
    if (!(size > 0) || !std::isfinite(step) || step > 1e9) {
        show_error("%.10g is not a valid rounding size", size);
        return -1;
    }
    DCODES_LIST list;
    if (!read_dcodes_argument(dcodes, list))
        return -1;
    return round_dcodes(round_half_away(step), list);
}

void automation_blank_dcode(long dcode, long blank) {
    // The range is tested on the long value, before the casts to int below could cut it off.
    if (dcode < k_min_dcode_number || dcode > k_max_dcode_number) {
        report_error(18, static_cast<int>(dcode));
        return;
    }
    // Exactly one of the two lists gets the number; any nonzero blank means blanking.
    if (set_dcodes_blanked(blank ? std::vector<int>{int(dcode)} : std::vector<int>{},
                           blank ? std::vector<int>{} : std::vector<int>{int(dcode)}))
        dcodes_redraw_needed();
}
