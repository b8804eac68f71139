/*
 * Checks placed components against copper, drill holes and the board outline, and turns each
 * problem into a marker in the global list. run_component_validation gathers the board data once,
 * then handles the upper and the lower side with a fresh COMP_VALIDATION each. For a side, the
 * copper is split into separate pieces first, then a region walk runs the package, outline and pin
 * checks on each component, stopping at the first of the first two that reports. Components that
 * get as far as the pin check are remembered with their offset, and the overlap check compares
 * them at the end.
 */
#include "analyses/component_validation.h"

#include "analyses/result_windows.h"
#include "components/COMP_ITEM.h"
#include "components/ComponentInfo.h"
#include "components/Package.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/element_counts.h"
#include "database/element_walks.h"
#include "database/layer_types.h"
#include "editing/selection_edits.h"
#include "export/three_d_data.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/units.h"
#include "geometry/distance.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "layers_dcodes/layer_booleans.h"
#include "polyops/DBP_outlines.h"
#include "polysets/boolean_engine.h"
#include "polysets/pkPOLY.h"
#include "view/markers.h"

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <vector>

VALUE_WITH_UNITS comp_val_margin() {
    return VALUE_WITH_UNITS(g_app_settings.get(settings_field::comp_val_margin_value),
                            g_app_settings.get(settings_field::comp_val_margin_unit));
}

void set_comp_val_margin(const VALUE_WITH_UNITS& margin) {
    g_app_settings.set(settings_field::comp_val_margin_value, margin.value);
    g_app_settings.set(settings_field::comp_val_margin_unit, int8_t(margin.unit));
}

bool comp_val_connectors_also() {
    return g_app_settings.get(settings_field::comp_val_connectors_also) != 0;
}

void set_comp_val_connectors_also(bool on) {
    g_app_settings.set(settings_field::comp_val_connectors_also, uint8_t(on ? 1 : 0));
}

VALUE_WITH_UNITS pad_spacing_setting() {
    return VALUE_WITH_UNITS(g_app_settings.get(settings_field::pad_spacing_thousandths) / 1000.0,
                            g_app_settings.get(settings_field::pad_spacing_unit));
}

void set_pad_spacing_setting(const VALUE_WITH_UNITS& spacing) {
    const double v = std::max(0.0, spacing.value);
    // Stored as whole thousandths, so 0.25 becomes 250 and the getter divides it back. Negative
    // input was raised to 0 above because the field is unsigned.
    g_app_settings.set(settings_field::pad_spacing_thousandths, uint32_t(std::llround(v * 1000)));
    g_app_settings.set(settings_field::pad_spacing_unit, int8_t(spacing.unit));
}

namespace {

lPOINT middle(const lRECT& b) {
    return {int32_t((int64_t(b.xmin) + b.xmax) / 2), int32_t((int64_t(b.ymin) + b.ymax) / 2)};
}

lRECT moved(lRECT b, lPOINT d) {
    // An inverted box stands for an empty one and has no position to shift.
    if (b.is_inverted())
        return b;
    b.xmin += d.x;
    b.xmax += d.x;
    b.ymin += d.y;
    b.ymax += d.y;
    return b;
}

// Board data shared by both sides. A null outline means that none could be used: the outline check
// is then skipped and pins are not filtered by being off the board.
struct COMP_VAL_BOARD {
    int outline_layer = 0;
    std::vector<lPOINT> hole_points;
    std::unique_ptr<pkPOLY> outline;
};

// The item pointer is borrowed from the database; the same item appears once for each copy that
// reached the pin check.
struct VALIDATED {
    COMP_ITEM* item;
    lPOINT offset; // the step-and-repeat copy's offset
};

// Working state of one component and copper layer pair. It must start empty for each side, because
// the verdicts, the copper pieces and the error flag belong to that pair alone.
struct COMP_VALIDATION {
    int component_layer = 0;
    int copper_layer = 0;
    COMP_VAL_BOARD* board = nullptr;
    std::vector<VALIDATED> validated;
    std::vector<std::unique_ptr<pkPOLY>> copper;
    // Package id to "has a problem": true means that a marker was already added and that
    // components of this package skip the remaining checks.
    std::map<uint32_t, bool> verdicts;
    bool errors = false;
    int markers = 0;
};

// Every marker of a run goes through here, which keeps the error flag and the count in step with
// the global list.
void add_validation_marker(COMP_VALIDATION& v, GX_MARKER marker) {
    v.errors = true;
    ++v.markers;
    add_marker(g_marker_list, std::move(marker));
}

GX_MARKER point_marker(int layer, int second, lPOINT p, const CString& text) {
    GX_MARKER m;
    m.kind = 1;
    m.layer = layer;
    m.second_layer = second;
    m.text = text;
    // A point is stored as a box whose two corners coincide: x in elements 0 and 2, y in 1 and 3.
    m.box[0] = m.box[2] = p.x;
    m.box[1] = m.box[3] = p.y;
    m.scale = 1.0;
    return m;
}

void add_point_marker(COMP_VALIDATION& v, lPOINT p, const CString& text) {
    add_validation_marker(v, point_marker(v.component_layer, v.copper_layer, p, text));
}

// The placed pins that share a point with the placed outline.
std::unique_ptr<lPOLYGROUP_CHAIN> pins_touching_outline(const KRV::ComponentInfo& c) {
    std::unique_ptr<lPOLYGROUP_CHAIN> pins = c.placed_pins();
    const std::unique_ptr<lPOLYGROUP_CHAIN> outline = c.placed_outline();
    // The result is never null, so callers use it without a test. No pins or no usable outline
    // both give an empty chain, which check_package reports as all pins outside.
    if (!pins)
        return std::make_unique<lPOLYGROUP_CHAIN>();
    if (!outline || !outline->head || !outline->head->polygons) {
        pins->clear();
        return pins;
    }
    pkPOLY o(std::make_unique<lPOLYGROUP>(*outline->head));
    // Returning true removes the pin. The polygons are copied because each pkPOLY takes ownership
    // of the group it is given.
    pins->remove_if_fn([&](lPOLYGROUP* g) {
        if (!g->polygons)
            return true;
        pkPOLY p(std::make_unique<lPOLYGROUP>(*g));
        return !p.group || !o.group || o.interaction(p) == INTERACTION_APART;
    });
    return pins;
}

// Returns true when the package has a problem, which makes the caller skip the component. The
// verdict is worked out for the first component met with this package id and reused for later
// ones, so the single marker sits on that first component.
bool check_package(COMP_VALIDATION& v, const KRV::ComponentInfo& c, lPOINT offset) {
    const auto known = v.verdicts.find(c.packageId);
    if (known != v.verdicts.end())
        return known->second;
    const char* format = nullptr;
    if (c.has_overlapping_pins())
        format = "Package %s has overlapping pins";
    else if (pins_touching_outline(c)->is_empty())
        format = "Package %s has all pins outside outline";
    if (!format) {
        v.verdicts[c.packageId] = false;
        return false;
    }
    CString text;
    text.Format(format, c.package_name().GetString());
    // The component's extent is without the copy's offset, so it is shifted before its middle
    // becomes the marker position.
    add_validation_marker(
        v, point_marker(v.component_layer, 0, middle(moved(c.extent(), offset)), text));
    v.verdicts[c.packageId] = true;
    return true;
}

// Returns true when a marker was added, which ends the checks for this component. The caller must
// have made sure that the board outline exists.
bool check_board_outline(COMP_VALIDATION& v, const KRV::ComponentInfo& c, lPOINT offset) {
    if (!c.is_polarised_or_passive())
        return false;
    const int32_t margin = comp_val_margin().to_db();
    const std::unique_ptr<lPOLYGROUP_CHAIN> outline = c.placed_outline();
    if (!outline || !outline->head || !outline->head->polygons)
        return false; // no outline to compare: the check is skipped
    auto group = std::make_unique<lPOLYGROUP>(*outline->head->polygons);
    group->translate(offset);
    // The box is read now because the next line moves the group into the pkPOLY.
    const lRECT box = group->polygons->box;
    pkPOLY g(std::move(group));
    const INTERACTION_RESULT r = v.board->outline->interaction(g);
    // FIRST_INSIDE means here that the board outline lies within the component, which counts as
    // outside just like no contact at all.
    if (r == INTERACTION_APART || r == INTERACTION_FIRST_INSIDE) {
        add_validation_marker(v, point_marker(v.component_layer, v.board->outline_layer,
                                              middle(box), "Component outside board outline"));
        return true;
    }
    if (r == INTERACTION_SECOND_INSIDE) {
        const uint32_t d = g.distance_to(*v.board->outline);
        // The sentinel is ruled out before the comparison, and the distance is widened to 64 bits
        // so that it compares correctly with the signed margin. A distance equal to the margin
        // passes, and a margin of 0 reports nothing.
        if (d != NO_DISTANCE && int64_t(d) < margin) {
            // The closest pair is a global result of the distance measurement, so it is copied at
            // once; its two points become the ends of the marker.
            const END_PTS pair = g_closest_pair;
            CString text;
            text.Format("Component closer than %s to board outline",
                        format_real_trimmed(margin / db_units_per(current_user_unit()),
                                            g_user_unit_decimals)
                            .GetString());
            GX_MARKER m;
            m.kind = 2;
            m.layer = v.component_layer;
            m.second_layer = v.board->outline_layer;
            m.text = text;
            m.box[0] = pair.p1.x;
            m.box[1] = pair.p1.y;
            m.box[2] = pair.p2.x;
            m.box[3] = pair.p2.y;
            add_validation_marker(v, std::move(m));
            return true;
        }
    }
    return false;
}

// Measures each pin against the copper pieces of the side. Findings on single pins are collected
// first, because the remarks about the whole component are made only when there are none.
void check_pins(COMP_VALIDATION& v, COMP_ITEM* item, const KRV::ComponentInfo& c, lPOINT offset) {
    const std::unique_ptr<lPOLYGROUP_CHAIN> pins = pins_touching_outline(c);
    // Pins and outline are compared without the offset, where both are placed alike; only the
    // surviving pins are moved to the copy's position.
    pins->translate(offset);
    const KRV::Package* package = c.package();
    // The package supplies the smallest accepted share of a pin's area that copper must cover; 0.3
    // applies when there is no package.
    const double low_factor = package ? package->padWidthLowFactor : 0.3;
    std::set<const pkPOLY*> copper_seen;
    std::vector<std::pair<lPOINT, const char*>> findings;
    for (lPOLYGROUP* g = pins->head; g; g = g->next) {
        if (!g->polygons)
            continue;
        const double pin_area = std::fabs(g->polygons->area());
        // A pin whose outline has no area cannot be measured against copper.
        if (!(pin_area > 0))
            continue;
        pkPOLY pin(std::make_unique<lPOLYGROUP>(*g));
        if (!pin.group)
            continue;
        const lRECT box = g->polygons->box;
        double coverage = 0.0;
        bool touched = false;
        for (const std::unique_ptr<pkPOLY>& cp : v.copper) {
            if (!cp->group || !cp->group->polygons)
                continue;
            // A cheap box test rejects distant copper before the exact polygon comparison.
            const lRECT& cb = cp->group->polygons->box;
            if (cb.xmin > box.xmax || cb.xmax < box.xmin || cb.ymin > box.ymax ||
                cb.ymax < box.ymin)
                continue;
            const INTERACTION_RESULT r = pin.interaction(*cp);
            if (r == INTERACTION_APART)
                continue;
            touched = true;
            copper_seen.insert(cp.get());
            if (r == INTERACTION_SECOND_INSIDE) {
                // The largest single piece counts, not the sum: pieces covering 10% and 25% of a
                // pin give 0.25, which is too small for a factor of 0.3.
                coverage = std::max(coverage, cp->group->area() / pin_area);
            } else if (r == INTERACTION_MEET) {
                lPOLYGROUP_CHAIN common;
                // The intersection gets its own copies, so the pin and the copper shared by later
                // pins stay as they are.
                pkPOLY a(std::make_unique<lPOLYGROUP>(*g));
                pkPOLY b(std::make_unique<lPOLYGROUP>(*cp->group));
                intersect_indexed_groups(a, b, common);
                coverage = std::max(coverage, common.area() / pin_area);
            } else {
                break; // the pin lies wholly on this copper
            }
        }
        // Zero means that no partial cover was measured, as for a pin that lies wholly on one
        // piece or touches none, so it must not count as too small.
        if (coverage != 0 && coverage < low_factor)
            findings.emplace_back(middle(box), "Pad too small");
        if (!touched) {
            const lPOINT centre = g->bbox_center();
            // A pin whose centre is off the board is not expected to meet copper and gives no
            // finding.
            if (v.board->outline && !v.board->outline->contains_point(centre.x, centre.y))
                continue;
            bool over_hole = false;
            for (const lPOINT& h : v.board->hole_points)
                if (h.x >= box.xmin && h.x <= box.xmax && h.y >= box.ymin && h.y <= box.ymax &&
                    pin.contains_point(h.x, h.y)) {
                    over_hole = true;
                    break;
                }
            if (!over_hole)
                findings.emplace_back(centre, "Disconnected pin");
        }
    }
    // Looks at the component as a whole when it has at least two pins and no pin finding. With
    // both pins on one piece, copper_seen holds 1 entry and the same-copper marker follows, except
    // for resistors. An empty set is still possible here, for instance when the pins are all over
    // holes.
    if (findings.empty() && copper_seen.size() <= 1 && c.pin_count() >= 2 && pins->head) {
        const lPOINT m = middle(pins->get_bbox());
        if (copper_seen.empty())
            add_point_marker(v, m, "No connection to copper");
        else if (!c.is_resistor())
            add_point_marker(v, m, "All pins connect to same copper");
    }
    for (const auto& [p, text] : findings)
        add_point_marker(v, p, text);
    // Only components that got past the package and outline checks arrive here and take part in
    // the overlap check.
    v.validated.push_back({item, offset});
}

void check_overlaps(COMP_VALIDATION& v) {
    std::vector<std::unique_ptr<pkPOLY>> outlines;
    for (const VALIDATED& c : v.validated) {
        if (!c.item->component->is_polarised_or_passive())
            continue;
        const std::unique_ptr<lPOLYGROUP_CHAIN> o = c.item->component->placed_outline();
        if (!o || !o->head || !o->head->polygons)
            continue;
        // Each copy of a step-and-repeat block at its own offset, as the other checks see it.
        auto g = std::make_unique<lPOLYGROUP>(*o->head->polygons);
        g->translate(c.offset);
        outlines.push_back(std::make_unique<pkPOLY>(std::move(g)));
    }
    for (size_t i = 0; i < outlines.size(); ++i) {
        pkPOLY& a = *outlines[i];
        if (!a.group || !a.group->polygons)
            continue;
        const lRECT ab = a.group->polygons->box;
        // The inner loop runs over all others, not just later ones, so that each partner finds the
        // other and gets its own marker. The break below limits a component to one overlap marker,
        // however many it touches.
        for (size_t j = 0; j < outlines.size(); ++j) {
            if (j == i || !outlines[j]->group || !outlines[j]->group->polygons)
                continue;
            pkPOLY& b = *outlines[j];
            const lRECT bb = b.group->polygons->box;
            if (bb.xmin > ab.xmax || bb.xmax < ab.xmin || bb.ymin > ab.ymax || bb.ymax < ab.ymin)
                continue;
            if (a.interaction(b) == INTERACTION_APART)
                continue;
            lPOINT place;
            if (a.matches_within(b, 0, place))
                continue;
            add_validation_marker(v, point_marker(v.component_layer, 0, a.group->bbox_center(),
                                                  "Component overlaps other component"));
            break;
        }
    }
}

struct WALK_CONTEXT {
    COMP_VALIDATION* v;
};

// Called by the region walk; returning true keeps the walk going. The offset is read from a global
// that belongs to the copy being visited, so it must be taken here and stored with the component.
bool check_component_region(REGION* r, void* context) {
    if (r->kind != KIND_COMPONENT)
        return true;
    COMP_VALIDATION& v = *static_cast<WALK_CONTEXT*>(context)->v;
    const lPOINT offset{CURRENT_SR_OFFSET.x, CURRENT_SR_OFFSET.y};
    for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
        auto* item = static_cast<COMP_ITEM*>(i);
        const KRV::ComponentInfo& c = *item->component;
        if (!comp_val_connectors_also() && c.is_connector())
            continue;
        // A component with a bad package or a bad place on the board gets no pin markers on top.
        if (check_package(v, c, offset))
            continue;
        if (v.board->outline && check_board_outline(v, c, offset))
            continue;
        check_pins(v, item, c, offset);
    }
    return true;
}

bool validate_layer_pair(COMP_VALIDATION& v) {
    lPOLYGROUP_CHAIN copper = layer_area(v.copper_layer);
    // pop_front hands over the group, and the pkPOLY becomes its owner. Groups that do not survive
    // indexing are left out, so later code can rely on each piece having had one.
    while (lPOLYGROUP* g = copper.pop_front()) {
        auto p = std::make_unique<pkPOLY>(std::unique_ptr<lPOLYGROUP>(g));
        p->ensure_index();
        if (p->group)
            v.copper.push_back(std::move(p));
    }
    show_progress("Validating");
    WALK_CONTEXT context{&v};
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[v.component_layer].head; s; s = s->next)
            walk_regions(s, false, false, SR_EXPAND, check_component_region, &context);
    // Runs last because it needs the list that the walk has filled.
    check_overlaps(v);
    return !v.errors;
}

int first_active_of_type(int type) {
    return first_active_layer_of_type(type);
}

} // namespace

bool validate_components_enabled() {
    for (int l = 1; l <= 255; ++l) {
        const int type = LAYER_DESCRIPTORS[l].type;
        if ((type == k_lt_cmu || type == k_lt_cml) && is_layer_active_with_data(l) &&
            layer_kind_counts_both(l, false).n[KIND_COMPONENT] > 0)
            return true;
    }
    return false;
}

VALIDATION_RESULT run_component_validation() {
    VALIDATION_RESULT result;
    // The marker window is closed before the list it shows is cleared.
    if (result_windows().close_markers)
        result_windows().close_markers();
    BUSY_GUARD busy(1);
    // Dropped before and after the run, so that this run does not start from an earlier cached
    // outline and leaves none behind.
    free_cached_outline();
    g_marker_list.clear();
    COMP_VAL_BOARD board;
    board.outline_layer = first_active_of_type(k_lt_bol);
    if (board.outline_layer != 0) {
        if (std::unique_ptr<lPOLY> o = board_outline_for_3d()) {
            auto g = std::make_unique<lPOLYGROUP>(*o);
            board.outline = std::make_unique<pkPOLY>(std::move(g));
            board.outline->ensure_index();
            if (!board.outline->group)
                board.outline.reset();
        }
    }
    const int drill = first_active_of_type(k_lt_dri);
    if (drill != 0)
        board.hole_points = layer_point_list(drill);
    for (int side = 0; side < 2; ++side) {
        COMP_VALIDATION v;
        // Adding the side to the upper type gives the lower one, so the upper and lower type codes
        // must stay consecutive for components and for copper.
        v.component_layer = first_active_of_type(k_lt_cmu + side);
        v.copper_layer = first_active_of_type(k_lt_cpu + side);
        v.board = &board;
        // A side lacking either layer is passed over without a report line; if both sides are, the
        // empty report tells the caller.
        if (v.component_layer < 1 || v.copper_layer < 1)
            continue;
        const bool ok = validate_layer_pair(v);
        result.markers += v.markers;
        CString line;
        line.Format("Layers %d <-> %d: %s", v.component_layer, v.copper_layer,
                    ok ? "validated OK" : "errors found");
        if (!result.report.IsEmpty())
            result.report += "\n";
        result.report += line;
    }
    free_cached_outline();
    return result;
}

void validate_components() {
    VALIDATION_RESULT result;
    // When the guarded run fails, neither the report nor the navigator is shown.
    if (!run_guarded([&] { result = run_component_validation(); }))
        return;
    if (result.report.IsEmpty()) {
        show_error("No matching component and copper layers found");
        return;
    }
    show_info("%s", result.report.GetString());
    if (!g_marker_list.markers.empty() && result_windows().open_markers)
        result_windows().open_markers("Components Validation", "marker", true);
}
