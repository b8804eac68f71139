#include "fabrication/draw_to_flash.h"

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/EL_PLACE.h"
#include "database/LAYER_DATA.h"
#include "database/element_counts.h"
#include "database/element_engine.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/selection_moves.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/progress.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/element_outlines.h"
#include "polyops/layer_outline_stacks.h"
#include "polyops/polygon_offset.h"
#include "polysets/POLARITY_STACK.h"
#include "view/aperture_recognition.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>

DRAWN_PAD_PARAMS* g_drawn_pad_params = nullptr;
std::vector<DRAWN_SHAPE> g_drawn_shapes;
int32_t g_guide_layer = 0;
uint8_t g_drawn_pad_guided = 0;

namespace {

void reset_drawn_pads_state() {
    g_guide_layer = 0;
    g_drawn_pad_guided = 0;
}

bool boxes_near(const lRECT& a, const lRECT& b, int32_t t) {
    return std::abs(a.xmin - b.xmin) <= t && std::abs(a.ymin - b.ymin) <= t &&
           std::abs(a.xmax - b.xmax) <= t && std::abs(a.ymax - b.ymax) <= t;
}

int polygon_count(const lPOLYGROUP& g) {
    int n = 0;
    for (const lPOLY* p = g.outline(); p; p = p->next)
        ++n;
    return n;
}

// Whether a catalogue shape and a normalised candidate are the same shape within t.
bool shapes_match(const lPOLYGROUP& shape, const lPOLYGROUP& candidate, int32_t t) {
    if (!boxes_near(shape.outline()->box, candidate.outline()->box, t))
        return false;
    const int n = polygon_count(shape);
    if (n != polygon_count(candidate))
        return false;
    if (n > 1) {
        // Shapes with holes: every polygon's box within the tolerance of its partner's, and
        // the outlines within the band.
        const lPOLY* a = shape.outline();
        const lPOLY* b = candidate.outline();
        for (; a && b; a = a->next, b = b->next)
            if (!boxes_near(a->box, b->box, t))
                return false;
    }
    lPOLYGROUP shape_outline(*shape.outline());
    lPOLYGROUP candidate_outline(*candidate.outline());
    return outline_in_band(shape_outline, candidate_outline, std::max<int32_t>(t / 2, 2));
}

struct ELEMENT_REF {
    ITEM_LINK* item = nullptr;
    int32_t sublayer = 1;
    int kind = 0;
    lRECT box;
    lPOINT inner;
    bool has_inner = false;
};

struct PAD_PLAN {
    int shape = -1;
    lPOINT at;
    int32_t sublayer = 1;
    std::vector<ITEM_LINK*> items;
};

struct LAYER_PLAN {
    int layer = 0;
    std::vector<PAD_PLAN> pads;
};

// An inner point of the element's outline, and whether its outline holds it (a thin sliver's
// computed point may not lie inside).
void set_inner_point(ELEMENT_REF& ref, const lPOLYGROUP& outline) {
    ref.inner = outline.inner_point();
    ref.has_inner = outline.contains_point(ref.inner.x, ref.inner.y);
}

// The outlines of one layer's elements in one table, per sublayer. With `refs` (table 1) each
// selected element is listed with its outline box, and its outline goes to `own` (the same
// index) instead of its sublayer; the caller then sets the inner points it needs
// (`set_inner_point`).
void layer_outlines(int table_number, int layer, std::map<int32_t, lPOLYGROUP_CHAIN>& sublayers,
                    std::vector<ELEMENT_REF>* refs, std::vector<lPOLYGROUP_CHAIN>* own = nullptr) {
    ELEMENT_TABLE& table = ELEMENT_TABLES[table_number];
    if (layer > table.highest_layer)
        return;
    ELEMENT_OUTLINER outliner;
    unsigned polled = 0;
    for (SUBLAYER* s = table.layers[layer].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next) {
            if (!r->is_leaf() || !r->is_visible())
                continue;
            if (r->kind > KIND_POLYGON)
                continue;
            for (ITEM_LINK* item = r->first_item(); item; item = item->next) {
                if ((polled++ & 63) == 0)
                    throw_if_user_abort();
                lPOLYGROUP_CHAIN chain;
                if (outliner.add_item(*r, item, lPOINT{0, 0}, chain) == 0)
                    continue;
                chain.remove_empty();
                if (chain.is_empty())
                    continue;
                if (refs) {
                    ELEMENT_REF ref;
                    ref.item = item;
                    ref.sublayer = s->number;
                    ref.kind = r->kind;
                    ref.box = chain.get_bbox();
                    if (own) {
                        refs->push_back(ref);
                        own->push_back(std::move(chain));
                        continue;
                    }
                    set_inner_point(ref, *chain.head);
                    refs->push_back(ref);
                }
                lPOLYGROUP_CHAIN& into = sublayers[s->number];
                into.splice_front(chain.head);
                chain.head = nullptr;
            }
        }
}

lPOLYGROUP_CHAIN merge_sublayers(std::map<int32_t, lPOLYGROUP_CHAIN>& sublayers) {
    POLARITY_STACK stack;
    for (auto& [number, chain] : sublayers)
        stack.add_groups(chain, (number & 1) != 0);
    if (stack.empty())
        return {};
    return merge_polarity_stack(stack);
}

bool inside_box(const lRECT& inner, const lRECT& outer, int32_t slack) {
    return inner.xmin >= outer.xmin - slack && inner.ymin >= outer.ymin - slack &&
           inner.xmax <= outer.xmax + slack && inner.ymax <= outer.ymax + slack;
}

double box_area(const lRECT& r) {
    return double(r.xmax - r.xmin) * double(r.ymax - r.ymin);
}

// The islands' boxes (grown by the 2 units of the containment test) in a grid of cells, each
// cell listing in ascending order the islands whose grown box reaches it.
class ISLAND_GRID {
public:
    explicit ISLAND_GRID(const std::vector<lPOLYGROUP*>& islands) {
        if (islands.empty())
            return;
        for (const lPOLYGROUP* g : islands)
            bounds_.include(grown(g->outline()->box));
        side_ = std::clamp(int(std::sqrt(double(islands.size()))), 1, 512);
        cells_.resize(size_t(side_) * size_t(side_));
        for (size_t i = 0; i < islands.size(); ++i) {
            const lRECT b = grown(islands[i]->outline()->box);
            const int x0 = column(b.xmin), x1 = column(b.xmax);
            const int y0 = row(b.ymin), y1 = row(b.ymax);
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                    cells_[size_t(y) * size_t(side_) + size_t(x)].push_back(i);
        }
    }
    // The islands that may hold an element with this box.
    const std::vector<size_t>& cell_at(const lRECT& element) const {
        static const std::vector<size_t> none;
        if (cells_.empty())
            return none;
        const int64_t cx = (int64_t(element.xmin) + element.xmax) / 2;
        const int64_t cy = (int64_t(element.ymin) + element.ymax) / 2;
        if (cx < bounds_.xmin || cx > bounds_.xmax || cy < bounds_.ymin || cy > bounds_.ymax)
            return none;
        return cells_[size_t(row(cy)) * size_t(side_) + size_t(column(cx))];
    }

private:
    static lRECT grown(const lRECT& r) {
        return lRECT(r.xmin - 2, r.ymin - 2, r.xmax + 2, r.ymax + 2);
    }
    int index(int64_t v, int64_t lo, int64_t hi) const {
        const int64_t span = hi - lo + 1;
        return int(std::clamp<int64_t>((v - lo) * side_ / span, 0, side_ - 1));
    }
    int column(int64_t x) const { return index(x, bounds_.xmin, bounds_.xmax); }
    int row(int64_t y) const { return index(y, bounds_.ymin, bounds_.ymax); }

    lRECT bounds_;
    int side_ = 0;
    std::vector<std::vector<size_t>> cells_;
};

// Whether a polygon is a plain convex ring (no arcs, no repeated or collinear vertices): on its
// own it is its own merged outline.
bool plain_convex_ring(const lPOLY& poly) {
    if (poly.has_arcs() || poly.is_open() || poly.count < 3 || poly.used != 2 * poly.count)
        return false;
    const int32_t n = poly.count;
    int sign = 0;
    const int32_t* u = poly.coords + 2 * (n - 1);
    const int32_t* v = poly.coords;
    for (int32_t i = 0; i < n; ++i, u = v, v += 2) {
        const int32_t* w = i + 1 < n ? v + 2 : poly.coords;
        if (u[0] == v[0] && u[1] == v[1])
            return false;
        if (v[0] == ARC_MARKER)
            return false;
        const double cross = (double(v[0]) - u[0]) * (double(w[1]) - v[1]) -
                             (double(v[1]) - u[1]) * (double(w[0]) - v[0]);
        const int turn = cross > 0 ? 1 : cross < 0 ? -1 : 0;
        if (turn == 0 || (sign != 0 && turn != sign))
            return false;
        sign = turn;
    }
    return true;
}

// The selected elements that are islands of their own: a paint element whose outline is one
// plain convex ring without holes, and whose box, grown by the 2 units that the island lookup
// allows on each side, meets no other selected element's grown box. The merge would give back
// each of them unchanged, so they skip it.
std::vector<char> lone_elements(const std::vector<ELEMENT_REF>& refs,
                                const std::vector<lPOLYGROUP_CHAIN>& own) {
    const size_t n = refs.size();
    std::vector<char> lone(n, 0);
    if (n == 0)
        return lone;
    // Each grown box is listed in the cells of a grid of about one box per cell that it
    // reaches; two boxes that meet share a cell.
    const auto grown = [&](size_t e) {
        const lRECT& b = refs[e].box;
        return lRECT(b.xmin - 2, b.ymin - 2, b.xmax + 2, b.ymax + 2);
    };
    lRECT bounds = grown(0);
    for (size_t e = 1; e < n; ++e)
        bounds.include(grown(e));
    const int side = std::clamp(int(std::sqrt(double(n))), 1, 1024);
    const auto cell = [&](int64_t v, int64_t lo, int64_t hi) {
        return int(std::clamp<int64_t>((v - lo) * side / (hi - lo + 1), 0, side - 1));
    };
    const auto cells_of = [&](size_t e) {
        const lRECT b = grown(e);
        return std::array<int, 4>{
            cell(b.xmin, bounds.xmin, bounds.xmax), cell(b.xmax, bounds.xmin, bounds.xmax),
            cell(b.ymin, bounds.ymin, bounds.ymax), cell(b.ymax, bounds.ymin, bounds.ymax)};
    };
    // Many large boxes over each other: no element is taken as lone, all are merged.
    std::vector<std::array<int, 4>> spans(n);
    uint64_t entries = 0;
    for (size_t e = 0; e < n; ++e) {
        spans[e] = cells_of(e);
        const auto [x0, x1, y0, y1] = spans[e];
        entries += uint64_t(x1 - x0 + 1) * uint64_t(y1 - y0 + 1);
    }
    if (entries > 16 * uint64_t(n) + 1024)
        return lone;
    const auto for_cells = [&](size_t e, auto&& fn) {
        const auto [x0, x1, y0, y1] = spans[e];
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                fn(size_t(y) * side + x);
    };
    std::vector<uint32_t> start(size_t(side) * side + 1, 0);
    for (size_t e = 0; e < n; ++e)
        for_cells(e, [&](size_t c) { ++start[c + 1]; });
    for (size_t c = 1; c < start.size(); ++c)
        start[c] += start[c - 1];
    std::vector<uint32_t> listed(start.back());
    std::vector<uint32_t> fill(start.begin(), start.end() - 1);
    for (size_t e = 0; e < n; ++e)
        for_cells(e, [&](size_t c) { listed[fill[c]++] = uint32_t(e); });
    std::vector<char> meets(n, 0);
    for (size_t c = 0; c + 1 < start.size(); ++c)
        for (uint32_t i = start[c]; i < start[c + 1]; ++i) {
            const lRECT a = grown(listed[i]);
            for (uint32_t j = i + 1; j < start[c + 1]; ++j) {
                const lRECT b = grown(listed[j]);
                if (a.xmin <= b.xmax && b.xmin <= a.xmax && a.ymin <= b.ymax && b.ymin <= a.ymax)
                    meets[listed[i]] = meets[listed[j]] = 1;
            }
        }
    for (size_t e = 0; e < n; ++e) {
        const lPOLYGROUP* g = own[e].head;
        lone[e] = !meets[e] && (refs[e].sublayer & 1) != 0 && g && !g->next && g->outline() &&
                  !g->holes() && plain_convex_ring(*g->outline());
    }
    return lone;
}

// The classification of islands by their exact outline about its box centre: an island drawn
// like one classified before gets the same answer (the catalogue only grows, so its first
// matching record stays the same) without building and recognising its aperture again. Only
// hole-free outlines without arcs are remembered.
class SHAPE_CACHE {
public:
    int classify(const lPOLYGROUP& island) {
        const lPOLY* outline = island.outline();
        if (!outline || island.holes() || outline->has_arcs() ||
            outline->used != 2 * outline->count) {
            lPOLYGROUP copy(island);
            return classify_drawn_shape(copy);
        }
        const lRECT& box = outline->box;
        const lPOINT centre = mid_point(lPOINT{box.xmin, box.ymin}, lPOINT{box.xmax, box.ymax});
        std::vector<int32_t>& key = key_;
        key.resize(size_t(outline->used));
        for (int32_t i = 0; i < outline->used; i += 2) {
            key[size_t(i)] = outline->coords[i] - centre.x;
            key[size_t(i) + 1] = outline->coords[i + 1] - centre.y;
        }
        const auto known = known_.find(key);
        if (known != known_.end()) {
            // What the classification would have set for this island.
            if (known->second >= 0)
                g_drawn_pad_params->shape_centre = centre;
            return known->second;
        }
        lPOLYGROUP copy(island);
        const int shape = classify_drawn_shape(copy);
        known_.emplace(key, shape);
        return shape;
    }

private:
    struct KEY_HASH {
        size_t operator()(const std::vector<int32_t>& v) const {
            uint64_t h = 1469598103934665603ull;
            for (const int32_t x : v)
                h = (h ^ uint32_t(x)) * 1099511628211ull;
            return size_t(h);
        }
    };
    std::unordered_map<std::vector<int32_t>, int, KEY_HASH> known_;
    std::vector<int32_t> key_; // the lookup key, reused from island to island
};

// The guide shapes: the merged outlines of every element of the guide layer, grown by the
// margin, without those smaller than the min size.
lPOLYGROUP_CHAIN build_guide_shapes(const DRAWN_PAD_PARAMS& p) {
    progress_printf("Guide layer %d: ", p.guide_layer);
    std::map<int32_t, lPOLYGROUP_CHAIN> sublayers;
    layer_outlines(0, p.guide_layer, sublayers, nullptr);
    layer_outlines(1, p.guide_layer, sublayers, nullptr);
    lPOLYGROUP_CHAIN guide = merge_sublayers(sublayers);
    if (p.margin != 0 && !guide.is_empty())
        offset_group_chain(guide, 2 * p.margin, false);
    guide.remove_if_fn([&](lPOLYGROUP* g) {
        const lRECT& b = g->outline()->box;
        return std::max(b.xmax - b.xmin, b.ymax - b.ymin) < p.min_size;
    });
    if (guide.is_empty()) {
        report_error(141, p.guide_layer);
        throw_error_plain();
    }
    return guide;
}

// Plans the conversion of one layer: its islands classified, each element of a converted
// island assigned to its pad. Changes nothing in the job.
LAYER_PLAN plan_layer(int layer, const lPOLYGROUP_CHAIN* guide, SHAPE_CACHE& shapes) {
    DRAWN_PAD_PARAMS& p = *g_drawn_pad_params;
    LAYER_PLAN plan;
    plan.layer = layer;
    progress_printf("Layer %d: ", layer);
    std::vector<ELEMENT_REF> refs;
    std::vector<lPOLYGROUP_CHAIN> own;
    std::map<int32_t, lPOLYGROUP_CHAIN> sublayers;
    const size_t expected = size_t(std::max(0, ELEMENT_TABLES[1].layers[layer].count_elements()));
    refs.reserve(expected);
    own.reserve(expected);
    layer_outlines(1, layer, sublayers, &refs, &own);
    // Elements that stand alone are their own islands; the others are merged.
    const std::vector<char> lone = lone_elements(refs, own);
    for (size_t e = 0; e < refs.size(); ++e)
        if (!lone[e])
            set_inner_point(refs[e], *own[e].head);
    lPOLYGROUP_CHAIN lone_islands;
    std::vector<std::pair<lPOLYGROUP*, int>> found; // island and its lone element (-1: merged)
    for (size_t e = 0; e < refs.size(); ++e) {
        lPOLYGROUP* g = own[e].head;
        own[e].head = nullptr;
        if (lone[e]) {
            g->orient(true);
            lone_islands.push_front(g); // owned there; `found` keeps the element order
            found.push_back({g, int(e)});
        } else {
            sublayers[refs[e].sublayer].splice_front(g);
        }
    }
    lPOLYGROUP_CHAIN islands = merge_sublayers(sublayers);
    for (lPOLYGROUP* g = islands.head; g; g = g->next)
        if (g->outline())
            found.push_back({g, -1});
    if (found.empty())
        return plan;

    std::vector<lPOLYGROUP*> candidates;
    std::vector<int> lone_member;
    for (const auto& [g, e] : found) {
        if (guide) {
            // Only islands inside a guide shape that cover 30 percent of it.
            bool keep = false;
            for (lPOLYGROUP* gs = guide->head; gs; gs = gs->next) {
                if (!inside_box(g->outline()->box, gs->outline()->box, p.tolerance))
                    continue;
                const lPOINT in = g->inner_point();
                if (!gs->contains_point(in.x, in.y))
                    continue;
                keep = std::fabs(g->area()) >= 0.3 * std::fabs(gs->area());
                break;
            }
            if (!keep)
                continue;
        }
        candidates.push_back(g);
        lone_member.push_back(e);
    }

    // Each selected element goes to the island holding it: the smallest island whose box holds
    // the element's box and, for a paint element, its inner point (the first of equal ones).
    // An island whose box holds the element's box holds its centre, so only the islands of the
    // grid cell under that centre are tried, in island order. A lone element is its island's
    // only member, and no other element's box lies within its island's box.
    std::vector<lPOLYGROUP*> merged;
    std::vector<size_t> merged_index;
    // The members of each candidate as a list through `next_member` (-1 ends it).
    std::vector<int> first_member(candidates.size(), -1), next_member(refs.size(), -1);
    const auto add_member = [&](size_t c, size_t e) {
        next_member[e] = first_member[c];
        first_member[c] = int(e);
    };
    for (size_t c = 0; c < candidates.size(); ++c)
        if (lone_member[c] >= 0) {
            add_member(c, size_t(lone_member[c]));
        } else {
            merged.push_back(candidates[c]);
            merged_index.push_back(c);
        }
    const ISLAND_GRID grid(merged);
    for (size_t e = 0; e < refs.size(); ++e) {
        if (lone[e])
            continue;
        const ELEMENT_REF& ref = refs[e];
        int best = -1;
        double best_area = 0;
        for (const size_t m : grid.cell_at(ref.box)) {
            const size_t c = merged_index[m];
            const lRECT& box = candidates[c]->outline()->box;
            if (!inside_box(ref.box, box, 2))
                continue;
            if ((ref.sublayer & 1) != 0 && ref.has_inner &&
                !candidates[c]->contains_point(ref.inner.x, ref.inner.y))
                continue;
            const double a = box_area(box);
            if (best < 0 || a < best_area) {
                best = int(c);
                best_area = a;
            }
        }
        if (best >= 0)
            add_member(size_t(best), e);
    }

    progress_printf("Matching shapes in layer %d: ", layer);
    plan.pads.reserve(candidates.size());
    for (size_t c = 0; c < candidates.size(); ++c) {
        throw_if_user_abort();
        const int only = first_member[c];
        if (only < 0)
            continue;
        if (next_member[size_t(only)] < 0 && refs[size_t(only)].kind == KIND_PAD) {
            // A lone flash is its own island: nothing to convert.
            if (shapes.classify(*candidates[c]) >= 0)
                ++p.detected;
            continue;
        }
        const int shape = shapes.classify(*candidates[c]);
        if (shape < 0)
            continue;
        PAD_PLAN pad;
        pad.shape = shape;
        pad.at = p.shape_centre;
        int32_t lowest = INT32_MAX;
        for (int e = only; e >= 0; e = next_member[size_t(e)]) {
            pad.items.push_back(refs[size_t(e)].item);
            lowest = std::min(lowest, refs[size_t(e)].sublayer);
        }
        pad.sublayer = (lowest & 1) != 0 ? lowest : lowest + 1;
        plan.pads.push_back(std::move(pad));
    }
    return plan;
}

// Gives every shape used by the plans a new D code; nothing changes when one is missing.
void assign_dcodes(const std::vector<LAYER_PLAN>& plans, int start, DRAWN_PAD_RESULT& result) {
    std::vector<bool> used(g_drawn_shapes.size(), false);
    for (const LAYER_PLAN& plan : plans)
        for (const PAD_PLAN& pad : plan.pads)
            used[size_t(pad.shape)] = true;
    std::vector<int> numbers(g_drawn_shapes.size(), 0);
    int next = std::max(start, 10);
    std::vector<int> taken;
    for (size_t s = 0; s < used.size(); ++s) {
        if (!used[s])
            continue;
        int n = next_free_dcode_number(next);
        while (n > 0 && std::find(taken.begin(), taken.end(), n) != taken.end())
            n = next_free_dcode_number(n + 1);
        if (n <= 0) {
            report_error(121);
            throw_error_plain();
        }
        numbers[s] = n;
        taken.push_back(n);
        next = n + 1;
    }
    for (size_t s = 0; s < used.size(); ++s) {
        if (!used[s])
            continue;
        DRAWN_SHAPE& shape = g_drawn_shapes[s];
        if (!define_dcode(shape.aperture, numbers[s])) {
            report_error(121);
            throw_error_plain();
        }
        shape.dcode_number = numbers[s];
        shape.dcode_slot = dcode_slot_of(numbers[s]);
        ++result.new_dcodes;
        if (shape.aperture.shape == k_shape_custom)
            ++result.custom_dcodes;
    }
}

// Deletes (with undo) the elements of the planned pads and adds their flashes to the pending
// selected table.
int apply_plans(const std::vector<LAYER_PLAN>& plans) {
    std::vector<const ITEM_LINK*> doomed;
    for (const LAYER_PLAN& plan : plans)
        for (const PAD_PLAN& pad : plan.pads)
            doomed.insert(doomed.end(), pad.items.begin(), pad.items.end());
    if (doomed.empty())
        return 0;
    std::sort(doomed.begin(), doomed.end());
    progress_printf("Converting to flashed: ");
    const bool ok = run_element_operation(ELEMENT_VISITOR{}, [&] {
        return std::binary_search(doomed.begin(), doomed.end(), g_walk_cursor.item) ? ACT_DELETE
                                                                                     : ACT_KEEP;
    });
    if (!ok)
        throw_error("Draw to flash stopped");
    // One element group per layer, sublayer and D code.
    std::map<std::tuple<int, int32_t, int32_t>, std::vector<lPOINT>> groups;
    for (const LAYER_PLAN& plan : plans)
        for (const PAD_PLAN& pad : plan.pads)
            groups[{plan.layer, pad.sublayer, g_drawn_shapes[size_t(pad.shape)].dcode_slot}]
                .push_back(pad.at);
    int count = 0;
    CURRENT_ELEMENT_SAVER saver;
    for (const auto& [place, points] : groups) {
        const auto& [layer, sublayer, slot] = place;
        EL_PLACE{3, layer, sublayer}.add_region(KIND_PAD, slot);
        for (const lPOINT& at : points)
            count += add_pad_item(at) ? 1 : 0;
    }
    return count;
}

// Empties the catalogue and unpublishes the parameters on every way out.
struct RUN_STATE {
    explicit RUN_STATE(DRAWN_PAD_PARAMS& p) {
        if (g_drawn_pad_params)
            throw_error("A draw to flash conversion is running already");
        g_drawn_pad_params = &p;
        g_drawn_shapes.clear();
    }
    ~RUN_STATE() {
        g_drawn_shapes.clear();
        g_drawn_pad_params = nullptr;
    }
};

} // namespace

void install_drawn_pads_reset_hook() {
    static bool installed = false;
    if (!installed) {
        installed = true;
        register_clear_hook(&reset_drawn_pads_state);
    }
}

bool DRAWN_SHAPE::prepare(const lPOLYGROUP& normalised) {
    if (aperture.shape == k_shape_custom && !make_drawn_aperture(aperture, normalised))
        return false;
    group = std::make_unique<lPOLYGROUP>(normalised);
    return true;
}

lPOINT snap_size_to_resolution(int32_t x, int32_t y) {
    lPOINT size{x, y};
    const int32_t r = g_drawn_pad_params ? g_drawn_pad_params->resolution : 0;
    if (r != 0)
        size.snap_to_grid(r, r);
    return size;
}

int classify_drawn_shape(lPOLYGROUP& candidate) {
    DRAWN_PAD_PARAMS& p = *g_drawn_pad_params;
    lPOLY* outline = candidate.outline();
    if (!outline)
        return -1;
    const lRECT box = outline->box;
    const lPOINT measured = snap_size_to_resolution(box.xmax - box.xmin, box.ymax - box.ymin);
    const int32_t size = std::max(measured.x, measured.y);
    if (size < p.min_size || size > p.max_size)
        return -1;
    const bool concave_ok =
        (p.flags & (k_dtof_custom_shapes | k_dtof_concave_shapes)) ==
        (k_dtof_custom_shapes | k_dtof_concave_shapes);
    if (!concave_ok && !outline->is_nearly_convex(p.tolerance))
        return -1;
    p.shape_centre = mid_point(lPOINT{box.xmin, box.ymin}, lPOINT{box.xmax, box.ymax});
    const int32_t t = p.tolerance;
    candidate.remove_holes_if([t](lPOLY* hole) {
        return std::min(hole->box.xmax - hole->box.xmin, hole->box.ymax - hole->box.ymin) <= t;
    });
    candidate.translate(-p.shape_centre);

    DRAWN_SHAPE record;
    if (!make_drawn_aperture(record.aperture, candidate))
        return -1;
    simplify_custom_aperture(record.aperture, t, false, 0);
    if (record.aperture.shape == k_shape_custom) {
        if ((p.flags & k_dtof_custom_shapes) == 0)
            return -1;
    } else {
        const lPOINT snapped = snap_size_to_resolution(record.aperture.x, record.aperture.y);
        record.aperture.x = snapped.x;
        record.aperture.y = snapped.y;
    }
    // Standard shapes are the same shape only with the same aperture, so that a flash never
    // takes the sizes of a neighbour within the tolerance; custom shapes are compared by their
    // outlines.
    const bool custom = record.aperture.shape == k_shape_custom;
    for (size_t i = 0; i < g_drawn_shapes.size(); ++i) {
        const APERTURE& known = g_drawn_shapes[i].aperture;
        if ((known.shape == k_shape_custom) != custom)
            continue;
        if (!custom) {
            if (known.shape == record.aperture.shape && known.x == record.aperture.x &&
                known.y == record.aperture.y && known.rotation == record.aperture.rotation)
                return int(i);
            continue;
        }
        if (shapes_match(*g_drawn_shapes[i].group, candidate, std::max<int32_t>(t, 5)))
            return int(i);
    }
    if (!record.prepare(candidate))
        return -1;
    g_drawn_shapes.push_back(std::move(record));
    return int(g_drawn_shapes.size() - 1);
}

DRAWN_PAD_RESULT convert_drawn_pads_in_selection(int guide_layer, int start_dcode, int margin,
                                                 int from, int to, int tolerance,
                                                 int resolution, uint8_t flags) {
    ELEMENT_TABLE& selected = ELEMENT_TABLES[1];
    if (!selected.is_shown()) {
        report_error(124);
        throw_error_plain();
    }
    if (selected.highest_layer == 0) {
        report_error(125);
        throw_error_plain();
    }
    DRAWN_PAD_PARAMS p;
    if (uint32_t(to) < uint32_t(from))
        std::swap(from, to);
    p.min_size = std::max(from, 3);
    p.max_size = to;
    p.tolerance = std::max(tolerance, 3);
    p.resolution = std::max(resolution, 0);
    p.margin = margin;
    p.start_dcode = start_dcode;
    p.guide_layer = guide_layer;
    p.flags = flags;
    RUN_STATE state(p);

    DRAWN_PAD_RESULT result;
    lPOLYGROUP_CHAIN guide;
    if (guide_layer > 0)
        guide = build_guide_shapes(p);
    std::vector<LAYER_PLAN> plans;
    SHAPE_CACHE shapes;
    progress_printf("Finding pads");
    try {
        for (int l = 1; l <= selected.highest_layer && l < 256; ++l) {
            if (l == guide_layer || !selected.layers[l].head || !selected.layers[l].is_shown())
                continue;
            plans.push_back(plan_layer(l, guide_layer > 0 ? &guide : nullptr, shapes));
        }
    } catch (const USER_CANCEL_EXCEPTION&) {
        // The layers planned completely are converted; the interrupted one keeps its elements.
        result.aborted = true;
    }
    result.detected = p.detected;
    assign_dcodes(plans, start_dcode, result);
    result.converted = apply_plans(plans);
    return result;
}

CString drawn_pads_status_text(const DRAWN_PAD_RESULT& r) {
    CString text = count_found_text(r.converted, "drawn pad", "converted");
    CString extra;
    if (r.converted != 0 && r.new_dcodes != 0) {
        extra.Format(". %d new D Codes", r.new_dcodes);
        text += extra;
        if (r.custom_dcodes != 0) {
            extra.Format(" (%d M type)", r.custom_dcodes);
            text += extra;
        }
    } else if (r.converted == 0 && r.detected != 0) {
        text += ". ";
        text += count_found_text(r.detected, "flashed pad", "detected");
    }
    return text;
}
