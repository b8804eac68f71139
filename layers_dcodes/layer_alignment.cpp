#include "layers_dcodes/layer_alignment.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/LYDESC.h"
#include "database/PATH_ITEM.h"
#include "database/REGION.h"
#include "database/element_counts.h"
#include "database/layer_operations.h"
#include "database/layer_types.h"
#include "foundation/coord_text.h"
#include "foundation/messages.h"
#include "geometry/lPOLY.h"
#include "layers_dcodes/layer_moves.h"
#include "view/selection_summary.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <set>

ALIGN_POINT_GRID::ALIGN_POINT_GRID(const std::vector<lPOINT>& points, int64_t cell)
    : cell_(std::max<int64_t>(cell, 1)) {
    cells_.reserve(points.size());
    for (const lPOINT& p : points)
        cells_[key(cx(p.x), cx(p.y))].push_back(p);
}

bool ALIGN_POINT_GRID::any_within(int64_t x, int64_t y, int64_t tolerance) const {
    lPOINT unused;
    return nearest_within(x, y, tolerance, &unused);
}

bool ALIGN_POINT_GRID::nearest_within(int64_t x, int64_t y, int64_t tolerance,
                                      lPOINT* nearest) const {
    const int64_t kx = cx(x), ky = cx(y);
    const double limit = double(tolerance) * double(tolerance);
    double best = INFINITY;
    for (int64_t i = kx - 1; i <= kx + 1; ++i)
        for (int64_t j = ky - 1; j <= ky + 1; ++j) {
            const auto it = cells_.find(key(i, j));
            if (it == cells_.end())
                continue;
            for (const lPOINT& p : it->second) {
                const double dx = double(p.x - x), dy = double(p.y - y);
                const double d = dx * dx + dy * dy;
                if (d <= best) {
                    best = d;
                    *nearest = p;
                }
            }
        }
    return best <= limit;
}

namespace {

constexpr lPOINT k_no_offset(INT32_MAX, INT32_MAX);
// A pad within this many tolerances of a moved drill is that drill's pad: nearer than the
// tolerance it matches, farther it refuses the offset. A drill with no pad within the reach
// has none on the layer.
constexpr int64_t k_align_reach_tolerances = 4;
// The drills, spread over the sorted list, that candidates are anchored on.
constexpr size_t k_align_anchors = 5;

lRECT box_of(const std::vector<lPOINT>& points) {
    lRECT box(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
    for (const lPOINT& p : points) {
        box.xmin = std::min(box.xmin, p.x);
        box.ymin = std::min(box.ymin, p.y);
        box.xmax = std::max(box.xmax, p.x);
        box.ymax = std::max(box.ymax, p.y);
    }
    return box;
}

// The offset that most drills share exactly with their nearest pad within the tolerance of the
// found offset (ties keep the one nearest to it); the caller checks it as any candidate.
lPOINT agreed_offset(const std::vector<lPOINT>& drills, const ALIGN_POINT_GRID& grid, lPOINT found,
                     int tolerance) {
    std::map<std::pair<int32_t, int32_t>, int> votes;
    for (const lPOINT& p : drills) {
        lPOINT q;
        if (grid.nearest_within(int64_t(p.x) + found.x, int64_t(p.y) + found.y, tolerance, &q))
            ++votes[{q.x - p.x, q.y - p.y}];
    }
    lPOINT best = found;
    int best_votes = 0;
    int64_t best_gap = 0;
    for (const auto& [d, n] : votes) {
        const int64_t gap =
            std::llabs(int64_t(d.first) - found.x) + std::llabs(int64_t(d.second) - found.y);
        if (n > best_votes || (n == best_votes && gap < best_gap)) {
            best = lPOINT(d.first, d.second);
            best_votes = n;
            best_gap = gap;
        }
    }
    return best;
}

double nearest_distance(const std::vector<lPOINT>& points, int64_t x, int64_t y) {
    double best = INFINITY;
    for (const lPOINT& p : points)
        best = std::min(best, std::hypot(double(p.x - x), double(p.y - y)));
    return best;
}

template <class F> void for_each_flash(int layer, F&& visit) {
    for (int t = 0; t < 2; ++t)
        for (const SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            for (const REGION* r = s->first; r; r = r->next) {
                if (r->kind != KIND_PAD || !r->is_visible())
                    continue;
                for (const ITEM_LINK* i = r->first_item(); i; i = i->next)
                    visit(*r, static_cast<const PAD_ITEM*>(i)->pos);
            }
}

bool is_alignment_drill_layer(int layer) {
    const LYDESC& d = LAYER_DESCRIPTORS[layer];
    return d.is_visible() && layer_has_data(layer) &&
           (d.type == k_lt_dri || d.type == k_lt_via || d.type == k_lt_pth || d.type == k_lt_bli);
}

bool is_component_layer(int layer) {
    const LYDESC& d = LAYER_DESCRIPTORS[layer];
    return d.is_visible() && layer_has_data(layer) && (d.type == k_lt_cpu || d.type == k_lt_cpl);
}

CString layer_label(int layer) {
    return format_string("%d (%s)", layer,
                         layer_type_abbrev(LAYER_DESCRIPTORS[layer].type).GetString());
}

} // namespace

ALIGN_CHOICES g_align_choices;

namespace {

lPOINT corner_of(const lRECT& box, int corner) {
    switch (corner) {
    case 1:
        return lPOINT(box.xmax, box.ymin);
    case 2:
        return lPOINT(box.xmin, box.ymax);
    case 3:
        return lPOINT(box.xmin, box.ymin);
    default:
        return lPOINT(box.xmax, box.ymax);
    }
}

int64_t rounded_distance(const lPOINT& a, const lPOINT& b) {
    return std::llround(std::hypot(double(a.x) - b.x, double(a.y) - b.y));
}

// The element's reference point: a pad's position, a trace's first point, an arc's start, the
// centre of a polygon's outline box; false for other kinds.
bool reference_point(const REGION& r, const ITEM_LINK* item, lPOINT* p) {
    switch (r.kind) {
    case KIND_PAD:
        *p = static_cast<const PAD_ITEM*>(item)->pos;
        return true;
    case KIND_TRACE:
        *p = static_cast<const TRACE_ITEM*>(item)->seg.p1;
        return true;
    case KIND_ARC:
        *p = static_cast<const ARC_ITEM*>(item)->arc.start_abs();
        return true;
    case KIND_POLYGON: {
        const lPOLY* outline = static_cast<const POLY_ITEM*>(item)->group.outline();
        if (!outline)
            return false;
        const lRECT& b = outline->box;
        *p = lPOINT(int32_t((int64_t(b.xmin) + b.xmax) / 2),
                    int32_t((int64_t(b.ymin) + b.ymax) / 2));
        return !b.is_inverted();
    }
    default:
        return false;
    }
}

// The point nearest to the corner among the layer's candidates (a later one only when strictly
// nearer); false without candidates.
bool nearest_to_corner(int layer, int mode, int corner, lPOINT* best) {
    const lRECT box = extent_all_tables(false, false, true, layer);
    if (box.is_inverted())
        return false;
    const lPOINT c = corner_of(box, corner);
    bool found = false;
    int64_t best_distance = 0;
    const auto offer = [&](const lPOINT& p) {
        const int64_t d = rounded_distance(p, c);
        if (!found || d < best_distance) {
            found = true;
            best_distance = d;
            *best = p;
        }
    };
    for (int t = 0; t < 2; ++t)
        for (const SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            for (const REGION* r = s->first; r; r = r->next)
                for (const ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    if (mode == 0 && r->kind == KIND_PAD)
                        offer(static_cast<const PAD_ITEM*>(i)->pos);
                    else if (mode == 1 && r->kind == KIND_TRACE) {
                        offer(static_cast<const TRACE_ITEM*>(i)->seg.p1);
                        offer(static_cast<const TRACE_ITEM*>(i)->seg.p2);
                    } else if (mode == 1 && r->kind == KIND_ARC) {
                        offer(static_cast<const ARC_ITEM*>(i)->arc.start_abs());
                        offer(static_cast<const ARC_ITEM*>(i)->arc.end_abs());
                    }
                }
    return found;
}

// A guide's point: the reference point of a primitive, the start of a routing path; false for
// other kinds.
bool guide_point(const REGION& r, ITEM_LINK* item, lPOINT* p) {
    if (r.kind == KIND_PATH) {
        *p = static_cast<PATH_ITEM*>(item)->path.start_point();
        return true;
    }
    return reference_point(r, item, p);
}

// Whether a group's aperture matches the guide's under the rule: 0 the same D code, 1 the same
// shape, 2 the same shape and size (within 0.01 %).
bool aperture_matches(int slot, int guide_slot, int rule) {
    if (slot == guide_slot)
        return true;
    if (rule == 0 || slot < 0 || guide_slot < 0 || slot >= k_no_dcode_slot ||
        guide_slot >= k_no_dcode_slot)
        return false;
    const APERTURE& a = g_dcode_table.entries[slot].aperture;
    const APERTURE& g = g_dcode_table.entries[guide_slot].aperture;
    return rule == 1 ? a.shape == g.shape : a.same_as(g, 0.01);
}

// Closest to a guide: the one selected element is the guide; every other candidate layer finds
// its element of the guide's kind (and matching aperture) nearest to the guide's point, and its
// offset brings that element onto the guide. Layers without a match keep (0, 0). False after an
// error was shown.
bool offsets_to_guide(const std::vector<int>& layers, int rule, std::map<int, lPOINT>& offsets) {
    // The selection's summary counts every selected element of the Visible layers (the items
    // of blocks one by one) and names the first: the guide when it is the only one.
    const CURRENT_ELEMENT_SAVER saver;
    const SELECTION_SUMMARY summary = summarize_selection();
    const int64_t selected = summary.total();
    REGION* guide = summary.first.region;
    ITEM_LINK* guide_item = summary.first.item;
    const int guide_layer = guide ? region_layer(guide) : 0;
    if (selected != 1) {
        show_error("For this operation you need to select one element ONLY,\nthe guide element. "
                   "Layers will be moved so that the closest\nelements that match (on the active "
                   "layers) end up aligned\nto this guide.\n\n%s",
                   selected > 1 ? "More than one element is currently selected.\n"
                                : "Currently there are no elements selected.\n");
        return false;
    }
    lPOINT g;
    if (!guide_item || !guide_point(*guide, guide_item, &g)) {
        report_error(20);
        return false;
    }
    const bool by_aperture =
        guide->kind == KIND_PAD || guide->kind == KIND_TRACE || guide->kind == KIND_ARC;
    bool found_any = false;
    for (int l : layers) {
        if (l == guide_layer)
            continue;
        bool found = false;
        int64_t best_distance = 0;
        lPOINT best;
        for (int t = 0; t < 2; ++t)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next) {
                    if (r->kind != guide->kind ||
                        (by_aperture && !aperture_matches(r->slot, guide->slot, rule)))
                        continue;
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                        lPOINT p;
                        if (!guide_point(*r, i, &p))
                            continue;
                        const int64_t d = rounded_distance(p, g);
                        if (!found || d < best_distance) {
                            found = true;
                            best_distance = d;
                            best = p;
                        }
                    }
                }
        if (found) {
            offsets[l] = lPOINT(g.x - best.x, g.y - best.y);
            found_any = true;
        }
    }
    if (!found_any) {
        show_error("Could not find reference elements.\nThis operation needs one reference %s "
                   "per layer.",
                   "element");
        return false;
    }
    return true;
}

// The offsets shifted so that the fixed layer (1 the lowest of the set, 2 the current layer)
// stays, then every layer moved by its own.
int move_aligned_layers(std::map<int, lPOINT>& offsets, const std::vector<int>& layers,
                        int fixed_choice, int current_layer) {
    const int fixed = fixed_choice == 1 ? layers.front() : fixed_choice == 2 ? current_layer : 0;
    if (fixed != 0 && offsets.count(fixed)) {
        const lPOINT base = offsets[fixed];
        for (auto& [l, d] : offsets)
            d = lPOINT(d.x - base.x, d.y - base.y);
    }
    std::vector<std::pair<int, lPOINT>> moves(offsets.begin(), offsets.end());
    return move_layers_by_offsets(moves);
}

} // namespace

std::vector<int> align_candidate_layers() {
    std::vector<int> layers;
    for (int l = 1; l <= 255; ++l)
        if (LAYER_DESCRIPTORS[l].is_visible() && layer_has_data(l))
            layers.push_back(l);
    return layers;
}

int align_visible_layers(const ALIGN_CHOICES& choices, int current_layer) {
    const std::vector<int> layers = align_candidate_layers();
    if (layers.size() < 2) {
        show_error("At least 2 layers need to be visible");
        return -1;
    }
    std::map<int, lPOINT> offsets;
    for (int l : layers)
        offsets[l] = lPOINT(0, 0);
    if (choices.mode == 3) {
        if (!offsets_to_guide(layers, choices.rule, offsets))
            return -1;
        return move_aligned_layers(offsets, layers, choices.fixed, current_layer);
    }
    std::vector<std::pair<int, lPOINT>> points;
    for (int l : layers) {
        lPOINT p;
        if (choices.mode == 2) {
            int count = 0;
            for (const SUBLAYER* s = ELEMENT_TABLES[1].layers[l].head; s; s = s->next)
                for (const REGION* r = s->first; r; r = r->next)
                    for (const ITEM_LINK* i = r->first_item(); i; i = i->next)
                        if (reference_point(*r, i, &p) && ++count > 1) {
                            report_error(179, l);
                            return -1;
                        }
            if (count == 1)
                points.emplace_back(l, p);
        } else if (nearest_to_corner(l, choices.mode, choices.corner, &p)) {
            points.emplace_back(l, p);
        }
    }
    if (points.size() < 2) {
        static const char* const k_nouns[3] = {"pad", "trace", "element"};
        show_error("Could not find reference elements.\nThis operation needs one reference %s per "
                   "layer.",
                   k_nouns[std::clamp(choices.mode, 0, 2)]);
        return -1;
    }
    // Three or more layers on exactly one point: that point (the most shared, then the smallest).
    std::map<std::pair<int32_t, int32_t>, int> shared;
    for (const auto& [l, p] : points)
        ++shared[{p.x, p.y}];
    lPOINT target;
    int best = 0;
    for (const auto& [p, n] : shared)
        if (n >= 3 && n > best) {
            best = n;
            target = lPOINT(p.first, p.second);
        }
    if (best == 0) {
        target = points.front().second;
        for (const auto& [l, p] : points)
            if (l == current_layer)
                target = p;
    }
    for (const auto& [l, p] : points)
        offsets[l] = lPOINT(target.x - p.x, target.y - p.y);
    return move_aligned_layers(offsets, layers, choices.fixed, current_layer);
}

lPOINT align_point_sets(std::vector<lPOINT> drills, std::vector<lPOINT> pads, int tolerance,
                        CString* message) {
    if (drills.empty() || pads.empty()) {
        *message = "There are no pads to match";
        return k_no_offset;
    }
    const auto less = [](const lPOINT& a, const lPOINT& b) {
        return a.x != b.x ? a.x < b.x : a.y < b.y;
    };
    std::sort(drills.begin(), drills.end(), less);
    std::sort(pads.begin(), pads.end(), less);
    const int64_t tol = std::max(tolerance, 0);
    const int64_t reach = k_align_reach_tolerances * std::max<int64_t>(tol, 1);
    const ALIGN_POINT_GRID grid(pads, reach);
    const lRECT drill_box = box_of(drills);
    const lRECT pad_box = box_of(pads);
    const size_t need = std::max<size_t>(1, (drills.size() + 1) / 2);

    // One candidate: every drill with a pad within the reach must have it within the
    // tolerance; drills with no pad that near (mounting holes, vias whose pads are drawn) are
    // left out, but at least half of the drills must match.
    struct TRIAL {
        size_t matched = 0;
        bool missed = false;
        lPOINT miss;         // the drill that had a pad near but not within the tolerance
        double miss_off = 0; // how far that pad was
    };
    const auto trial = [&](int64_t dx, int64_t dy) {
        TRIAL t;
        size_t padless = 0;
        for (const lPOINT& p : drills) {
            lPOINT q;
            if (!grid.nearest_within(p.x + dx, p.y + dy, reach, &q)) {
                if (++padless > drills.size() - need)
                    break;
                continue;
            }
            const double off = std::hypot(double(q.x - (p.x + dx)), double(q.y - (p.y + dy)));
            if (off > double(tol)) {
                t.missed = true;
                t.miss = p;
                t.miss_off = off;
                break;
            }
            ++t.matched;
        }
        return t;
    };

    // Candidates anchor a few drills spread over the sorted list on every pad in turn (the
    // smallest drill may be one without a pad); a candidate whose moved drills cannot meet the
    // pads' box grown by the reach is not tried.
    std::vector<size_t> anchors;
    for (size_t k = 0; k < k_align_anchors; ++k) {
        const size_t i = k * (drills.size() - 1) / std::max<size_t>(k_align_anchors - 1, 1);
        if (anchors.empty() || anchors.back() != i)
            anchors.push_back(i);
    }
    std::set<std::pair<int64_t, int64_t>> tried;
    bool found = false;
    lPOINT best;
    size_t best_matched = 0;
    TRIAL closest; // the trial that matched most among those with a miss
    size_t most_matched = 0;
    for (size_t a : anchors)
        for (const lPOINT& q : pads) {
            const int64_t dx = int64_t(q.x) - drills[a].x, dy = int64_t(q.y) - drills[a].y;
            if (drill_box.xmax + dx < pad_box.xmin - reach ||
                drill_box.xmin + dx > pad_box.xmax + reach ||
                drill_box.ymax + dy < pad_box.ymin - reach ||
                drill_box.ymin + dy > pad_box.ymax + reach || !tried.insert({dx, dy}).second)
                continue;
            const TRIAL t = trial(dx, dy);
            most_matched = std::max(most_matched, t.matched);
            if (t.missed) {
                if (!closest.missed || t.matched > closest.matched)
                    closest = t;
                continue;
            }
            const bool nearer = found && t.matched == best_matched &&
                                std::llabs(dx) + std::llabs(dy) <
                                    std::llabs(int64_t(best.x)) + std::llabs(int64_t(best.y));
            if (t.matched >= need && (!found || t.matched > best_matched || nearer)) {
                found = true;
                best = lPOINT(int32_t(dx), int32_t(dy));
                best_matched = t.matched;
            }
        }
    if (found) {
        // The anchored offset rests on one drill and its pad, which need not be concentric: the
        // offset that most matched drills share exactly with their pad replaces it when it is a
        // candidate as good.
        const lPOINT voted = agreed_offset(drills, grid, best, int(tol));
        if (voted.x != best.x || voted.y != best.y) {
            const TRIAL t = trial(voted.x, voted.y);
            if (!t.missed && t.matched >= best_matched)
                best = voted;
        }
        return best;
    }
    if (closest.missed) {
        *message = format_string(
            "Closest match at %s is off by %s",
            point_to_text(closest.miss.x, closest.miss.y, " ", false).GetString(),
            db_to_text(int(std::lround(std::min(closest.miss_off, double(INT32_MAX)))))
                .GetString());
    } else {
        *message = format_string("At most %d of the %d holes meet a pad within the tolerance",
                                 int(most_matched), int(drills.size()));
    }
    return k_no_offset;
}

std::vector<lPOINT> plated_drill_positions(int layer) {
    std::vector<lPOINT> points;
    if (layer < 1 || layer > 255)
        return points;
    for_each_flash(layer, [&](const REGION& r, const lPOINT& p) {
        const APERTURE* a = aperture_of_slot(r.slot);
        if (a && a->is_plated_drill())
            points.push_back(p);
    });
    return points;
}

std::vector<lPOINT> paint_flash_positions(int layer) {
    std::vector<lPOINT> points;
    if (layer < 1 || layer > 255)
        return points;
    for_each_flash(layer, [&](const REGION& r, const lPOINT& p) {
        if (!r.is_scratch())
            points.push_back(p);
    });
    return points;
}

lPOINT find_layer_alignment(int moving, int reference, int tolerance, CString* message) {
    return align_point_sets(plated_drill_positions(moving), paint_flash_positions(reference),
                            tolerance, message);
}

CString auto_align_drill_layers(int tolerance, lPOINT* last, bool* failed) {
    *last = k_no_offset;
    *failed = true;
    std::vector<int> drills, components;
    for (int l = 1; l <= 255; ++l) {
        if (is_alignment_drill_layer(l))
            drills.push_back(l);
        if (is_component_layer(l))
            components.push_back(l);
    }
    if (drills.empty())
        return "There are no visible plated drill layers";
    if (components.empty())
        return "There are no visible component layers (CPU or CPL)";
    int reference = components[0];
    if (components.size() > 1 && layer_kind_counts_both(components[1], false).n[0] >
                                     layer_kind_counts_both(components[0], false).n[0])
        reference = components[1];
    *failed = false;
    CString text;
    std::vector<std::pair<int, lPOINT>> moves;
    for (int layer : drills) {
        CString reason;
        const lPOINT d = find_layer_alignment(layer, reference, tolerance, &reason);
        *last = d;
        const CString label = layer_label(layer);
        if (d.x == INT32_MAX) {
            text += format_string("Cannot automatically align layer %s to layer %d.\n%s.\n",
                                  label.GetString(), reference, reason.GetString());
        } else if (d.x == 0 && d.y == 0) {
            text += format_string("Layer %s is already aligned with layer %d\n", label.GetString(),
                                  reference);
        } else {
            text += format_string("Layer %s moved by %s\n", label.GetString(),
                                  point_to_text(d.x, d.y, " ", false).GetString());
            moves.emplace_back(layer, d);
        }
    }
    move_layers_by_offsets(moves);
    return text;
}
