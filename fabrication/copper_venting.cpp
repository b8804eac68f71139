/*
 * Turns the vent settings and a layer text into copper patterns written through the scan-line
 * fill. Small helpers work out pure geometry (pad grids, trace pitches, starburst rays and
 * wedges), and vent_run checks the input, defines the D code, fills g_fill_state and then traces
 * the source layers one by one. Within a source, each traced polygon is scanned for every vent
 * layer paired with it, and the spans become pads or traces. The scan reads values prepared
 * earlier in g_fill_state, so the state must be complete before tracing starts. An exception
 * during tracing drops the pending elements and is passed on.
 */
#include "fabrication/copper_venting.h"

#include "database/DCODE_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/MACRO_BUILDER.h"
#include "database/aperture_primitives.h"
#include "database/element_engine.h"
#include "database/element_insert.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "editing/area_fill.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "layers_dcodes/layer_data_ops.h"
#include "polyops/POLYGON_TRACER.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// Parsed afresh at the start of each vent_run, so an invalid text is reported there and not when
// it is set.
std::string g_vent_layers = "2";

namespace {

// Indexed by the VENT_PATTERN values, so the order here must follow that enum.
const char* const k_names[k_vent_patterns] = {"Pads",  "Positive VPI", "Negative VPI", "Starburst",
                                              "Solid", "Hatched",      "Crosshatched"};

// Division rounding towards minus infinity, where C++ rounds towards zero: -7 / 4 gives -2 here,
// not -1. Grid rows and columns therefore keep an even spacing on both sides of the origin. b must
// not be zero.
int64_t floor_div(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// The result lies in 0 to b - 1 even for a negative a: -7 with b = 4 gives -7 + 8 = 1. A b below 1
// gives 0 and avoids the division.
int64_t positive_mod(int64_t a, int64_t b) {
    return b > 0 ? a - floor_div(a, b) * b : 0;
}

int32_t one_mil() {
    return int32_t(std::lround(g_db_units_per_mil));
}

} // namespace

const char* vent_pattern_name(int pattern) {
    return pattern >= 0 && pattern < k_vent_patterns ? k_names[pattern] : nullptr;
}

bool parse_vent_layers(const std::string& text, VENT_LAYERS& out) {
    if (text == "All") {
        out = VENT_LAYERS{true, 0, 0};
        return true;
    }
    int first = 0, last = 0;
    char tail = 0;
    // The trailing %c catches leftover text: "2-5" converts two fields and is taken, while "2-5x"
    // converts three and then fails the single-layer form as well, because its "-" is read as the
    // tail.
    if (std::sscanf(text.c_str(), "%d-%d%c", &first, &last, &tail) == 2) {
    } else if (std::sscanf(text.c_str(), "%d%c", &first, &tail) == 1) {
        last = first;
    } else {
        return false;
    }
    if (first < 1 || last > 255 || last < first)
        return false;
    out = VENT_LAYERS{false, first, last};
    return true;
}

std::vector<std::pair<int, int>> vent_layer_pairs(const std::vector<int>& sources,
                                                  const VENT_LAYERS& layers) {
    std::vector<std::pair<int, int>> out;
    if (layers.all) {
        for (int s : sources)
            out.emplace_back(s, s);
    } else if (sources.size() == 1) {
        // A single source is repeated into every layer of the range.
        for (int l = layers.first; l <= layers.last; ++l)
            out.emplace_back(sources[0], l);
    } else {
        // Several sources go to consecutive layers counted up from the first, without reading the
        // range's end: sources 1, 2, 3 with first layer 10 give 1 to 10, 2 to 11 and 3 to 12.
        // Sources that would land above layer 255 get no pair.
        int dest = layers.first;
        for (int s : sources)
            if (dest <= 255)
                out.emplace_back(s, dest++);
    }
    return out;
}

// With w = 20 and gap = 10 the plain grid has a pitch of 10 + 10 + 20 = 40 both ways. The
// staggered one has rows 10 + 10 + 10 = 30 apart and pads 60 apart along a row, so that a
// half-pitch shift equals the row spacing. Rounding w / 2 down and h up makes the two halves add
// up to w when w is odd.
VENT_PAD_GRID vent_pad_grid(int32_t w, int32_t gap, bool stagger) {
    VENT_PAD_GRID g;
    const int64_t pitch = int64_t(w) / 2 + gap;
    g.stagger = stagger;
    if (stagger) {
        const int64_t h = (int64_t(w) + 1) / 2;
        g.pitch_y = int32_t(pitch + h);
        g.pitch_x = int32_t(2 * (pitch + h));
    } else {
        g.pitch_x = int32_t(pitch + w);
        g.pitch_y = int32_t(pitch + w);
    }
    return g;
}

std::vector<int32_t> vent_pad_row(const VENT_PAD_GRID& grid, int32_t x_start, int32_t x_end,
                                  int32_t y, int layer) {
    std::vector<int32_t> out;
    const int64_t px = grid.pitch_x;
    if (px < 1 || grid.pitch_y < 1 || x_end < x_start)
        return out;
    // The leftmost grid position not below x_start. With origin 0, pitch 60 and x_start 25,
    // floor_div(-25, 60) is -1, which gives 60.
    int64_t first = grid.origin.x - floor_div(int64_t(grid.origin.x) - x_start, px) * px;
    // Rows are numbered from the grid's origin, so parity stays the same for a given height
    // whichever polygon the span comes from.
    const int64_t row = floor_div(int64_t(y) - grid.origin.y, grid.pitch_y);
    const bool odd_layer = (layer & 1) != 0;
    const bool shift = grid.stagger ? odd_layer != ((row & 1) != 0) : odd_layer;
    if (shift) {
        // Stepping back half a pitch may uncover an earlier pad: 60 becomes 30, which is kept for
        // x_start 25, but for x_start 35 it falls short and moves on to 90.
        first -= px / 2;
        if (first < x_start)
            first += px;
    }
    // The 64-bit counter lets the last step pass the 32-bit range without wrapping. A pad exactly
    // on x_end is included.
    for (int64_t x = first; x <= x_end; x += px)
        out.push_back(int32_t(x));
    return out;
}

int32_t vent_trace_pitch(int pattern, int32_t w, int32_t gap) {
    switch (pattern) {
    case VENT_NEGATIVE_VPI:
        // Equals the row pitch vent_vpi_grid gives with size and gap exchanged, so the openings
        // between the traces match positive VPI diamonds. For w = 10 and gap = 30 it is (14 + 30)
        // / 2 = 22.
        return int32_t((std::llround(double(w) * M_SQRT2) + gap) / 2);
    case VENT_SOLID:
    case VENT_STARBURST:
        // Neighbouring traces overlap by one mil so that no slit is left between them. A trace no
        // wider than a mil keeps its full width as pitch, because the subtraction would bring it
        // to zero or below.
        return w > one_mil() ? w - one_mil() : w;
    default:
        return int32_t(int64_t(gap) + w);
    }
}

int starburst_ray_count(double angle) {
    if (!(angle > 0))
        return 2;
    // Clearing the lowest bit rounds down to an even count: 10 degrees gives 9 and then 8, 20
    // degrees gives 5 and then 4. Coarse angles are held at 2.
    const int n = int(std::lround(90.0 / angle)) & ~1;
    return std::max(n, 2);
}

bool vent_setup_starburst(double angle) {
    // A value outside the range, or NaN, leaves the stored angle as it was.
    if (!(angle >= 0.9 && angle <= 45.0))
        return false;
    g_app_settings.set(settings_field::vent_starburst_angle, angle);
    return true;
}

void vent_setup_hatch(double hatch_angle, double crosshatch_angle) {
    g_fill_setup.angle = normalised_fill_angle(hatch_angle);
    g_fill_setup.crosshatch_angle = normalised_fill_angle(crosshatch_angle);
}

// Clearance and shortest length come from g_fill_setup, which the area fill settings share, while
// the other values are the vent's own. vent_setup_general writes them back to the same places.
VENT_GENERAL vent_general_values() {
    using namespace settings_field;
    const uint8_t f = g_app_settings.get(vent_flags);
    VENT_GENERAL v;
    v.clearance = g_fill_setup.polygon_clearance;
    v.gap = g_app_settings.get(vent_gap);
    v.shortest = g_fill_setup.shortest;
    v.pair_offset = g_app_settings.get(vent_layer_pair_offset);
    v.outline_outside = (f & VENT_OUTLINE_OUTSIDE) != 0;
    v.outline_inside = (f & VENT_OUTLINE_INSIDE) != 0;
    v.offset_pairs = (f & VENT_OFFSET_LAYER_PAIRS) != 0;
    v.stagger = (f & VENT_STAGGER_ODD_ROWS) != 0;
    return v;
}

void vent_setup_general(const VENT_GENERAL& v) {
    using namespace settings_field;
    g_fill_setup.polygon_clearance = v.clearance;
    g_app_settings.set(vent_gap, v.gap);
    g_fill_setup.shortest = v.shortest;
    // Only the four flags held in VENT_GENERAL are cleared and rebuilt, so other bits such as
    // VENT_CLEAR_FIRST survive.
    uint8_t f = g_app_settings.get(vent_flags) &
                ~(VENT_OUTLINE_OUTSIDE | VENT_OUTLINE_INSIDE | VENT_OFFSET_LAYER_PAIRS |
                  VENT_STAGGER_ODD_ROWS);
    if (v.outline_outside)
        f |= VENT_OUTLINE_OUTSIDE;
    if (v.outline_inside)
        f |= VENT_OUTLINE_INSIDE;
    if (v.offset_pairs)
        f |= VENT_OFFSET_LAYER_PAIRS;
    if (v.stagger)
        f |= VENT_STAGGER_ODD_ROWS;
    g_app_settings.set(vent_flags, f);
    g_app_settings.set(vent_layer_pair_offset, v.pair_offset);
}

namespace {

void store_pads(const std::vector<END_PTS>& spans, const VENT_PAD_GRID& grid, int layer) {
    for (const END_PTS& s : spans) {
        // The ends of a span may come in either order, while vent_pad_row returns nothing when the
        // end lies before the start. The spans are horizontal, since pads are scanned at angle 0,
        // so p1.y serves for the whole row.
        const int32_t lo = std::min(s.p1.x, s.p2.x), hi = std::max(s.p1.x, s.p2.x);
        for (int32_t x : vent_pad_row(grid, lo, hi, s.p1.y, layer)) {
            EL_PLACE{2, layer, 1}.add_region(KIND_PAD, g_fill_state.primary_slot);
            if (add_pad_item({x, s.p1.y}))
                ++g_fill_state.traces;
        }
    }
}

} // namespace

VENT_PAD_GRID vent_vpi_grid(int32_t w, int32_t gap) {
    VENT_PAD_GRID g;
    // For w = 40 and gap = 10 the rows are (14 + 40) / 2 = 27 apart and the pads 54 apart along a
    // row. A diagonal neighbour then lies 27 + 27 = 54 away in x plus y, of which the two half
    // diamonds take 40. The remaining 14 divided by sqrt 2 is the gap of about 10.
    g.pitch_y = int32_t((std::llround(double(gap) * M_SQRT2) + w) / 2);
    g.pitch_x = 2 * g.pitch_y;
    g.stagger = true;
    return g;
}

bool vpi_diamond_aperture(int32_t size, APERTURE& out) {
    // Halving drops an odd unit, so 41 makes a diamond of diagonal 40. Sizes below 2 leave no half
    // diagonal and are refused.
    const int32_t h = size / 2;
    if (h < 1)
        return false;
    PrimListBuffer records;
    // The first corner is repeated at the end to close the outline.
    records.append_outline(1, {{h, 0}, {0, h}, {-h, 0}, {0, -h}, {h, 0}});
    MACRO_BUILDER builder("VPI");
    builder.add_list(records.header());
    return builder.assign_to(out);
}

std::vector<STARBURST_RAY> starburst_rays(double angle, int32_t w, int32_t clearance) {
    const int n = starburst_ray_count(angle);
    const double step = M_PI / 2 / n;
    std::vector<STARBURST_RAY> rays;
    for (int i = 0; i < n; ++i) {
        // Starting half a step in keeps the rays off both the vertical and the horizontal, so the
        // tangent and 1 / cos stay finite. Two rays stand at 22.5 and 67.5 degrees.
        const double a = step / 2 + i * step;
        // Dividing by the cosine turns a width measured across the ray into one along a horizontal
        // scan line. With w = 20 and clearance 10, the 22.5 degree ray gets 20 / 0.924, rounded to
        // 22. Slope and half width both grow with i, an order starburst_blocked_wedges depends on.
        rays.push_back({std::tan(a), double(std::llround((w / 2.0 + clearance) / std::cos(a)))});
    }
    return rays;
}

std::vector<FILL_OBSTACLE> starburst_blocked_wedges(const std::vector<STARBURST_RAY>& rays,
                                                    dPOINT centre, double reach, int layer) {
    // On a line dy away from the centre, ray i crosses at centre.x +- (slope |dy| + half width);
    // from the far left each crossing toggles between filled and blocked, the far left being
    // blocked on odd layers, so that neighbouring layers alternate. Each blocked stretch between
    // two crossings is a polygon (a chevron) reaching `reach` above and below the centre.
    std::vector<FILL_OBSTACLE> out;
    const size_t n = rays.size();
    if (n == 0)
        return out;
    // Signed crossing k (0 .. 2n-1, left to right) at height dy = +-reach and at the centre.
    auto at = [&](size_t k, double dy) {
        const bool right = k >= n;
        // The left half reads the rays backwards, outermost first. For n = 2, crossings 0 to 3 use
        // rays 1, 0, 0, 1.
        const STARBURST_RAY& r = rays[right ? k - n : n - 1 - k];
        const double x = r.slope * std::fabs(dy) + r.half_width;
        return right ? centre.x + x : centre.x - x;
    };
    // The outermost ray's crossing at full height plus another reach, so the two outer regions
    // extend past every crossing.
    const double far = rays.back().slope * reach + rays.back().half_width + reach;
    auto add = [&](std::vector<dPOINT> pts) {
        FILL_OBSTACLE o;
        o.shape = 3;
        o.points = std::move(pts);
        out.push_back(std::move(o));
    };
    const bool odd = (layer & 1) != 0;
    // Region j lies between crossing j - 1 and crossing j (region 0 left of all, 2n right).
    for (size_t j = 0; j <= 2 * n; ++j) {
        // For n = 2 there are regions 0 to 4: odd layers block 0, 2 and 4, even layers block 1 and
        // 3.
        const bool blocked = odd != ((j & 1) != 0);
        if (!blocked)
            continue;
        const double top = centre.y + reach, bottom = centre.y - reach;
        if (j == 0) {
            add({{centre.x - far, bottom}, {at(0, -reach), bottom}, {at(0, 0), centre.y},
                 {at(0, reach), top}, {centre.x - far, top}});
        } else if (j == 2 * n) {
            add({{at(j - 1, -reach), bottom}, {centre.x + far, bottom}, {centre.x + far, top},
                 {at(j - 1, reach), top}, {at(j - 1, 0), centre.y}});
        } else {
            add({{at(j - 1, -reach), bottom}, {at(j, -reach), bottom}, {at(j, 0), centre.y},
                 {at(j, reach), top}, {at(j - 1, reach), top}, {at(j - 1, 0), centre.y}});
        }
    }
    return out;
}

VENT_OUTLINES vent_outlines(int pattern, uint8_t vent_flags) {
    switch (pattern) {
    case VENT_SOLID:
        return {true, true};
    case VENT_NEGATIVE_VPI:
    case VENT_HATCHED:
    case VENT_CROSSHATCHED:
        return {(vent_flags & VENT_OUTLINE_OUTSIDE) != 0, (vent_flags & VENT_OUTLINE_INSIDE) != 0};
    default:
        return {false, false};
    }
}

bool vent_run(int pattern, const LAYER_CHOOSER_BASE& sources, int32_t size) {
    using namespace settings_field;
    if (pattern < 0 || pattern >= k_vent_patterns)
        return false;
    VENT_LAYERS vent_layers;
    if (!parse_vent_layers(g_vent_layers, vent_layers)) {
        show_error("Invalid vent layers: %s", g_vent_layers.c_str());
        return false;
    }
    const std::vector<int> layers = sources.to_vector();
    if (layers.empty()) {
        report_error(93);
        return false;
    }
    const uint8_t vflags = g_app_settings.get(vent_flags);
    const int32_t gap = g_app_settings.get(vent_gap);
    const int dcode = g_app_settings.get(vent_dcode);
    if (size <= 0) {
        report_error(11, dcode);
        return false;
    }
    // Opened once the layer and size checks have passed, so the D code definition and the layer
    // clearing below fall within the scope along with the fill.
    UndoStepScope step;
    // Both VPI comparisons are strict, so a gap equal to the size is refused for either pattern.
    // The message completes "larg" or "small" with its own "er".
    if (pattern == VENT_NEGATIVE_VPI && !(gap > size)) {
        show_error("Gap must be %ser than Size. (Gap=size of pos VPI diamond)", "larg");
        return false;
    }
    if (pattern == VENT_POSITIVE_VPI) {
        if (!(gap < size)) {
            show_error("Gap must be %ser than Size. (Gap=size of pos VPI diamond)", "small");
            return false;
        }
        APERTURE diamond;
        if (!vpi_diamond_aperture(size, diamond)) {
            report_error(11, dcode);
            return false;
        }
        if (!define_fill_dcode(dcode, diamond))
            return false;
    } else if (!define_round_dcode(dcode, size)) {
        return false;
    }
    // Looked up after the definition above has succeeded, and checked against the table's bounds
    // before it is stored as the slot the pads and traces use.
    const int slot = dcode_slot_of(dcode);
    if (slot < 0 || slot >= k_dcode_slots) {
        report_error(11, dcode);
        return false;
    }
    const int32_t pair_offset = g_app_settings.get(vent_layer_pair_offset);
    const bool offset_pairs = (vflags & VENT_OFFSET_LAYER_PAIRS) != 0;
    const lPOINT origin = offset_pairs ? lPOINT{pair_offset, pair_offset} : lPOINT{0, 0};
    const FILL_SETTINGS& setup = g_fill_setup;
    FILL_STATE& st = g_fill_state;
    // Resets what an earlier fill left, its counts included, before the fields are set for this
    // run.
    st = FILL_STATE{};
    st.pattern = int8_t(pattern);
    // The area fill's own clear-first choice is dropped and the vent's put in its place.
    st.flags = uint16_t((setup.flags & ~k_fill_clear_first) | (vflags & VENT_CLEAR_FIRST));
    if (pattern == VENT_STARBURST)
        st.flags |= k_fill_over_elements; // the rays alone part the copper
    st.primary_slot = slot;
    st.trace_width = size;
    // Scan lines carry trace or pad centres, so half the size is added to keep the copper's edge
    // at the clearance. An odd size of 25 adds 12 here and 13 towards elements.
    st.polygon_offset = setup.polygon_clearance + size / 2;
    st.element_offset = setup.element_clearance + (size + 1) / 2;
    st.pitch = pattern == VENT_PADS || pattern == VENT_POSITIVE_VPI
                   ? 0
                   : vent_trace_pitch(pattern, size, gap);
    st.angle = pattern == VENT_NEGATIVE_VPI ? 45 : setup.angle;
    // Measured from the first angle, so negative VPI runs its second pass at 45 + 90 = 135
    // degrees. Zero means that there is no second pass.
    st.second_angle = pattern == VENT_NEGATIVE_VPI ? 90
                      : pattern == VENT_CROSSHATCHED ? setup.crosshatch_angle
                                                     : 0;
    st.shortest = pattern > 1 ? setup.shortest : 0;
    VENT_PAD_GRID grid = pattern == VENT_POSITIVE_VPI
                             ? vent_vpi_grid(size, gap)
                             : vent_pad_grid(size, gap, (vflags & VENT_STAGGER_ODD_ROWS) != 0);
    const std::vector<STARBURST_RAY> rays =
        pattern == VENT_STARBURST
            ? starburst_rays(g_app_settings.get(vent_starburst_angle), size,
                             setup.polygon_clearance)
            : std::vector<STARBURST_RAY>{};
    // The negative VPI pitch is half the diagonal of a grid cell. The scan needs the distance
    // between parallel traces, which is the cell's side: 22 x sqrt 2 gives 31.
    const int32_t step_length = pattern == VENT_NEGATIVE_VPI
                                    ? int32_t(std::llround(double(st.pitch) * M_SQRT2))
                                    : st.pitch;
    const auto pairs = vent_layer_pairs(layers, vent_layers);
    if (vflags & VENT_CLEAR_FIRST) {
        // A source layer keeps its outlines: only vent layers that are not sources are cleared.
        LAYER_CHOOSER_BASE cleared;
        for (const auto& [source, dest] : pairs)
            if (!sources.contains(dest) && !cleared.contains(dest)) {
                cleared.set(dest, true);
                delete_layer_data(dest);
            }
    }
    const int first_vent = pairs.empty() ? 0 : pairs.front().second;
    const VENT_OUTLINES outlines = vent_outlines(pattern, vflags);
    bool framed = false;
    try {
        // Lives only inside the try block, so it is destroyed before the pending elements are
        // cleared or the run is finished. The framed result is copied out because it is needed
        // after that.
        FILL_TRACING tracing(st.flags);
        framed = tracing.framed();
        for (int source : layers) {
            check_user_abort();
            // Starburst set the over-elements flag above, so it gets no element obstacles.
            const std::vector<FILL_OBSTACLE> obstacles =
                (st.flags & k_fill_over_elements) ? std::vector<FILL_OBSTACLE>{}
                                                  : layer_fill_obstacles(source, st.element_offset);
            tracing.trace(source, [&] {
                // Counted once per source, however many vent layers the polygons go to.
                st.polygons += static_cast<int32_t>(trace_poly_list.size());
                show_progress("Venting polygons");
                // Polygon by polygon (its holes and their islands by even-odd), so that
                // polygons left unnested are each vented whole.
                for (const TRACED_POLYGON& polygon : trace_poly_list) {
                    for (const auto& [from, dest] : pairs) {
                        if (from != source)
                            continue;
                        check_user_abort();
                        const std::vector<std::vector<lPOINT>> rings = rings_of(polygon);
                        if (pattern == VENT_PADS || pattern == VENT_POSITIVE_VPI) {
                            // A copy for each vent layer, since the origin may depend on the
                            // layer.
                            VENT_PAD_GRID g = grid;
                            g.origin = origin;
                            if (offset_pairs) {
                                // Moves the grid by half the pair offset for each layer after the
                                // first vent layer, reduced to less than one pitch. With offset 30
                                // and pitch 40, the fourth layer gets 3 x 30 / 2 = 45, reduced to
                                // 5, on top of the starting origin of 30.
                                const int64_t shift = int64_t(dest - first_vent) * pair_offset / 2;
                                g.origin.x += int32_t(positive_mod(shift, g.pitch_x));
                                g.origin.y += int32_t(positive_mod(shift, g.pitch_y));
                            }
                            // The scan takes its row step and starting height from the same grid
                            // as store_pads, so that vent_pad_row finds the row number, and with
                            // it the stagger, that belongs to each span.
                            store_pads(scan_fill_polygon(rings, obstacles, 0, g.pitch_y,
                                                         st.polygon_offset, 0, double(g.origin.y)),
                                       g, dest);
                            continue;
                        }
                        if (pattern == VENT_STARBURST) {
                            // About the middle of the polygon's own box, on horizontal lines.
                            if (polygon.ring.points.size() < 3)
                                continue;
                            lRECT box = lRECT::of_point(polygon.ring.points.front());
                            for (lPOINT p : polygon.ring.points)
                                box.include_point(p);
                            const dPOINT centre{(double(box.xmin) + box.xmax) / 2,
                                                (double(box.ymin) + box.ymax) / 2};
                            // Width plus height plus size always exceeds the distance from the
                            // centre to the box's edges, so the wedges cover the whole polygon: a
                            // box of 100 by 60 with size 10 gives 170. Converting to double first
                            // keeps the differences from overflowing.
                            const double reach =
                                double(box.xmax) - box.xmin + double(box.ymax) - box.ymin + size;
                            // The wedges are passed as the obstacles, and the parity of dest
                            // decides which of them are blocked.
                            store_traces(scan_fill_polygon(
                                             rings,
                                             starburst_blocked_wedges(rays, centre, reach, dest), 0,
                                             st.pitch, st.polygon_offset, st.shortest),
                                         dest);
                            continue;
                        }
                        store_traces(scan_fill_polygon(rings, obstacles, st.angle, step_length,
                                                       st.polygon_offset, st.shortest),
                                     dest);
                        // The crossing pass scans the same rings again at the summed angle and
                        // adds its traces to the same layer.
                        if (st.second_angle != 0)
                            store_traces(scan_fill_polygon(rings, obstacles,
                                                           st.angle + st.second_angle, step_length,
                                                           st.polygon_offset, st.shortest),
                                         dest);
                        // The trace patterns' outlines: outer rings and holes as asked.
                        if (outlines.outer || outlines.holes)
                            store_traces(fill_outline_traces(polygon, obstacles, st.polygon_offset,
                                                             outlines.outer, outlines.holes),
                                         dest);
                    }
                }
            });
        }
    } catch (...) {
        // What was made before a failure or an abort is dropped with the pending elements.
        clear_pending_tables();
        throw;
    }
    return finish_fill_run(framed);
}
