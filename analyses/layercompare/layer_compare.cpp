/*
 * Compares layers pair by pair, by elements, copper area or raster, and puts a marker at each
 * place where they differ. A RUN carries the options, tolerance, remaining budget and count
 * through the methods; each marker goes through it into the shared g_marker_list, and a spent
 * budget unwinds by exception to the caller that started the pairs. Entry points clear the old
 * markers before comparing and remember the new list afterwards, because saving is allowed only
 * while the list is still the one remembered. Errors travel through g_last_error_code, which is
 * checked between pairs.
 */
#include "analyses/layercompare/layer_compare.h"

#include "analyses/analysis_arguments.h"
#include "analyses/result_windows.h"

#include "database/DBP.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/element_counts.h"
#include "database/element_items.h"
#include "database/kind_actions.h"
#include "database/layer_sets.h"
#include "database/selection_moves.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/MESSAGE_SCOPE.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/progress.h"
#include "foundation/units.h"
#include "geometry/lPOLYGROUP.h"
#include "polyops/difference_both_ways.h"
#include "polyops/element_outlines.h"
#include "polyops/shape_match.h"
#include "polysets/GRP_QT.h"
#include "view/MonoBitmap.h"
#include "view/RENDER_JOB.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/element_outline_sets.h"
#include "view/markers.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

namespace {

constexpr const char* k_title = "Layer Compare";
constexpr const char* k_noun = "difference";

// The marker list as the last compare left it (its size and first marker), so that Show and
// Save Differences know whether the list still holds its markers.
struct COMPARE_MARK {
    bool valid = false;
    size_t count = 0;
    // Kept for comparison only and never followed, so it may outlive the marker it points to.
    const GX_MARKER* first = nullptr;
} g_compare_mark;

// Call it after the last marker is added: a later one changes the count and may move the first
// marker to another address.
void remember_compare_markers() {
    g_compare_mark.valid = true;
    g_compare_mark.count = g_marker_list.markers.size();
    g_compare_mark.first = g_marker_list.markers.empty() ? nullptr : &g_marker_list.markers.front();
}

// Thrown when the error budget is spent: the run ends normally with what it found.
struct BUDGET_SPENT {};

// compare_layer_lists uses one RUN for all its pairs, so budget and count cover the whole list;
// compare_layers_by_name makes a new one for each pair.
struct RUN {
    uint8_t options = 0;
    // In database units, like the outlines it is compared with.
    int32_t tolerance = 5;
    int32_t budget = 0;
    int found = 0;
    lRECT frame;
    // Null means no restriction to the frame. Otherwise the pointer is to this RUN's own member
    // and is valid only as long as the RUN.
    const lRECT* frame_ptr() const { return (options & k_compare_frame_only) ? &frame : nullptr; }

    void mark(int layer, int other, lPOINT at) {
        add_point_marker(g_marker_list, layer, other, at);
        ++found;
    }
    // A budget of N throws on the Nth call: 3 goes to 2, to 1, then to 0 and throws. Callers must
    // therefore record the difference before they spend, or the last one is lost.
    void spend() {
        if (--budget < 1)
            throw BUDGET_SPENT{};
    }
};

std::vector<OUTLINE_ELEMENT> layer_elements(int layer) {
    std::vector<OUTLINE_ELEMENT> out;
    for (int t = 0; t < 2; ++t) {
        // A table that is hidden, or has nothing as high as this layer, contributes no elements.
        if (layer > ELEMENT_TABLES[t].highest_layer || !is_table_shown(t))
            continue;
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            outline_elements_of_list(s->first, s->number, t == 1, lPOINT{0, 0}, false, out);
    }
    return out;
}

// Element by element, a against b: the elements of a with a group that no group of b matches.
void element_pass(RUN& run, int a, int b, std::vector<std::pair<OUTLINE_ELEMENT, int>>& different) {
    progress_printf("Finding elements in layer %d that are different from layer %d", a, b);
    GRP_QT other;
    build_layer_set(other, b, 3, run.frame_ptr(), -1, {}, true);
    if (!other.groups.is_empty())
        other.build_tree();
    ELEMENT_OUTLINER outliner;
    const uint32_t tolerance = uint32_t(run.tolerance);
    for (const OUTLINE_ELEMENT& e : layer_elements(a)) {
        throw_if_user_abort();
        lPOLYGROUP_CHAIN chain = element_outline_groups(outliner, e.element, e.offset, true);
        if (chain.is_empty())
            continue;
        // With a frame, an element whose box reaches past it is left out altogether, even when
        // part of it lies inside.
        if (run.frame_ptr() && !run.frame.contains_rect(chain.get_bbox()))
            continue;
        // Each group of the element needs a match of its own; the first group without one makes
        // the whole element different and ends the search.
        bool matched = true;
        for (lPOLYGROUP* g = chain.head; g && matched; g = g->next) {
            if (other.groups.is_empty() && !other.root) {
                matched = false;
                break;
            }
            lRECT box = g->outline() ? g->outline()->box : lRECT();
            box.inflate_xy(int32_t(tolerance), int32_t(tolerance));
            const GRP_QT_ENTRY* hit = other.find_interacting(g, [&](GRP_QT_ENTRY& entry) {
                lPOINT place;
                return entry.group() && g_current_pkpoly &&
                       entry.poly.matches_within(*g_current_pkpoly, tolerance, place);
            });
            matched = hit != nullptr;
        }
        if (matched)
            continue;
        // Stored before spending, since spend may throw and compare_elements then marks what this
        // list holds.
        different.push_back({e, a});
        run.spend();
    }
}

// Takes the results of both passes, so the opposite layer is worked out for each entry. It spends
// nothing, because element_pass has already charged every entry to the budget.
void mark_different(RUN& run, const std::vector<std::pair<OUTLINE_ELEMENT, int>>& different, int a,
                    int b, DBP_COLLECTION& to_select) {
    for (const auto& [e, layer] : different) {
        lPOINT p = e.element.reference_point_offset();
        p.x += e.offset.x;
        p.y += e.offset.y;
        run.mark(layer, layer == a ? b : a, p);
        // Elements inside blocks and those already selected get a marker but are not queued for
        // selection.
        if (!e.in_block && !e.selected)
            to_select.items.push_back(e.element);
    }
}

// Both directions are needed: an element found only in b has no counterpart to fail in the pass
// over a.
void compare_elements(RUN& run, int a, int b, DBP_COLLECTION& to_select) {
    std::vector<std::pair<OUTLINE_ELEMENT, int>> different;
    try {
        element_pass(run, a, b, different);
        element_pass(run, b, a, different);
    } catch (const BUDGET_SPENT&) {
        // The differences found so far are marked before the exception goes on to run_pairs, which
        // ends the remaining pairs.
        mark_different(run, different, a, b, to_select);
        throw;
    }
    mark_different(run, different, a, b, to_select);
}

// The marker of every piece that holds a circle wider than the tolerance.
void mark_wide_pieces(RUN& run, int layer, int other, const std::vector<lPOLYGROUP*>& pieces) {
    // All centres are gathered before the first is marked, so the budget limits the markers but
    // not the measuring of pieces.
    std::vector<lPOINT> centres;
    for (lPOLYGROUP* g : pieces) {
        if (!g || g->is_empty())
            continue;
        const lPOINT c = inscribed_centre_if_fits(*g, run.tolerance);
        if (!c.is_invalid())
            centres.push_back(c);
    }
    for (const lPOINT& c : centres) {
        throw_if_user_abort();
        run.mark(layer, other, c);
        run.spend();
    }
}

// Copper area: the pieces of a minus b and of b minus a that hold a circle wider than the
// tolerance. Both differences come from one run of the Boolean engine over the two layers'
// areas (they share every crossing and winding count); should that run fail, each is made on
// its own through the polygon set.
void compare_copper(RUN& run, int a, int b) {
    GRP_QT set_a, set_b;
    build_layer_set(set_a, a, 3, run.frame_ptr(), -1);
    build_layer_set(set_b, b, 3, run.frame_ptr(), -1);
    set_a.normalize();
    set_b.normalize();
    progress_printf("Processing layer %d:", a);
    // These chains hold the results for the rest of the function, as the piece lists below only
    // point into them.
    lPOLYGROUP_CHAIN a_minus_b, b_minus_a;
    bool together = true;
    try {
        const std::pair<lPOLYGROUP*, lPOLYGROUP*> both =
            difference_both_ways(set_a.groups.head, set_b.groups.head);
        a_minus_b.head = both.first;
        b_minus_a.head = both.second;
    } catch (const std::runtime_error&) {
        together = false;
    }
    for (int pass = 0; pass < 2; ++pass) {
        const int layer = pass == 0 ? a : b;
        if (pass == 1)
            progress_printf("Processing layer %d:", layer);
        std::vector<lPOLYGROUP*> pieces;
        // Declared outside the branch because the pieces point into it until mark_wide_pieces has
        // finished.
        std::unique_ptr<GRP_QT> rest;
        if (together) {
            for (lPOLYGROUP* g = (pass == 0 ? a_minus_b : b_minus_a).head; g; g = g->next)
                pieces.push_back(g);
        } else {
            // The sets are only read here, since the second pass needs them again with their roles
            // exchanged.
            const GRP_QT& from = pass == 0 ? set_a : set_b;
            const GRP_QT& cut = pass == 0 ? set_b : set_a;
            rest = GRP_QT::from_chain(from.groups);
            lPOLYGROUP_CHAIN cutters(cut.groups);
            // With nothing to cut, the layer's whole copper stands as the difference.
            if (!cutters.is_empty())
                rest->subtract(cutters);
            rest->for_each_group([&](lPOLYGROUP* g) { pieces.push_back(g); });
        }
        mark_wide_pieces(run, layer, pass == 0 ? b : a, pieces);
    }
}

// The raster method for one pair; false when no pixel size fits the memory bound.
bool compare_raster(RUN& run, int a, int b) {
    progress_printf("Comparing layers %d and %d", a, b);
    lRECT area = layers_extent({a, b});
    if (run.frame_ptr())
        area = area.intersection(run.frame);
    // An empty area counts as compared without differences; false would send the caller to the
    // copper method or to an error.
    if (area.is_inverted() || area.width() <= 0 || area.height() <= 0)
        return true;
    const double t = run.tolerance / g_db_units_per_mil; // mils
    double pixel = 0;
    // Tries pixel sizes in mils from the finest, a quarter of the tolerance, up to half of it. For
    // 1.5 mils these are 0.375 and 0.575, as 0.775 is past 0.75. The small addition keeps rounding
    // from dropping the last step.
    for (double s = t / 4; s <= t / 2 + 1e-9; s += 0.2) {
        const double k = 1.0 / (s * g_db_units_per_mil);
        if (!(k > 0) || !std::isfinite(k))
            continue;
        const double w = std::round(double(area.width()) * k),
                     h = std::round(double(area.height()) * k);
        // Bytes of a one-bit raster with rows padded to 32-bit words and one spare row: 1000 by
        // 500 pixels gives 34 words, 136 bytes a row, and 136 * 501 = 68136.
        const double bytes = (std::ceil((w + 64) / 32.0) * 4.0) * (h + 1);
        // Doubled because two rasters exist at the same time, the copy of the first layer and the
        // one being rendered.
        if (2 * bytes >= double(k_raster_compare_limit))
            continue;
        // A trial allocation that returns null instead of throwing. It is released on leaving this
        // iteration, before any rendering, and a failure moves on to the next coarser pixel.
        std::unique_ptr<char[]> probe(new (std::nothrow) char[size_t(bytes) + 100000]);
        if (!probe)
            continue;
        pixel = s;
        break;
    }
    if (pixel <= 0)
        return false;
    MonoBitmap first;
    {
        // The inner scope ends this job before the second is created, so its bits have to be
        // copied into first.
        RENDER_JOB job(false, &area, pixel, false, nullptr, nullptr, 0, true);
        if (!job.ready() || !job.render_layer_list({a}))
            return false;
        const MonoBitmap& r = job.raster();
        first.set_size(r.width(), r.height());
        first.allocate();
        if (!first.has_buffer())
            return false;
        first.assign_from_bits(r.bits(), r.width(), r.height(), r.stride());
    }
    RENDER_JOB job(false, &area, pixel, false, nullptr, nullptr, 0, true);
    if (!job.ready() || !job.render_layer_list({b}))
        return false;
    MonoBitmap& second = job.raster();
    if (second.width() != first.width() || second.height() != first.height())
        return false;
    // From here the second raster holds the difference: a pixel is set where exactly one of the
    // layers has copper.
    second.xor_from(first);
    const int32_t w = second.width(), h = second.height();
    // The scale comes from the raster's real size, which is in whole pixels and so may differ
    // slightly from the requested pixel size.
    const double kx = double(w) / double(area.width()), ky = double(h) / double(area.height());
    // Half the side of the square that must be filled with differing pixels. At the finest pixel
    // the tolerance spans 4 pixels, so 0.7 * 4 = 2.8 rounds to 3 and the square is 7 by 7. The
    // smallest is 3 by 3, which ignores differences one pixel wide along edges.
    int32_t m = int32_t(std::lround(0.7 * run.tolerance * kx));
    if (m < 2)
        m = 1;
    const MonoBitmap& x = second;
    // The margin of m pixels, here and for the columns, keeps the square test inside the raster.
    for (int32_t row = m; row < h - m; ++row) {
        const uint8_t* bits = x.row(row);
        for (int32_t byte = 0; byte * 8 < w; ++byte) {
            // Skips eight equal pixels at once; the column limit below keeps the padding bits of
            // the last byte out.
            if (!bits[byte])
                continue;
            for (int32_t col = byte * 8; col < std::min(w, byte * 8 + 8); ++col) {
                if (col < m || col >= w - m || !x.get_pixel(col, row))
                    continue;
                bool full = true;
                for (int32_t dy = -m; dy <= m && full; ++dy)
                    for (int32_t dx = -m; dx <= m && full; ++dx)
                        full = x.get_pixel(col + dx, row + dy);
                if (!full)
                    continue;
                // The pixel's centre in database units. Rows count down from the top, hence the
                // subtraction from ymax.
                const lPOINT at(int32_t(std::lround(area.xmin + (col + 0.5) / kx)),
                                int32_t(std::lround(area.ymax - (row + 0.5) / ky)));
                run.mark(a, b, at);
                run.spend();
                // One marker per pair is enough for this method: the scan ends at the first filled
                // square.
                return true;
            }
        }
    }
    return true;
}

// The active layers of a list, in order.
std::vector<int> active_of(const std::vector<int>& layers) {
    std::vector<int> out;
    // The range test must come first, as it guards the index into the descriptors.
    for (int l : layers)
        if (l >= 1 && l <= 255 && LAYER_DESCRIPTORS[l].is_visible())
            out.push_back(l);
    return out;
}

void open_markers() {
    remember_compare_markers();
    if (result_windows().open_markers)
        result_windows().open_markers(k_title, k_noun, true);
}

void clear_markers() {
    // The window is closed before the list it shows is emptied.
    if (result_windows().close_markers)
        result_windows().close_markers();
    g_marker_list.clear();
    g_compare_mark = COMPARE_MARK{};
}

int run_pairs(const std::vector<int>& a, const std::vector<int>& b, RUN& run) {
    // Layers are paired by position after the inactive ones are dropped: lists 1, 2, 3 and 4, 5, 6
    // with layer 2 inactive give 1 with 4 and 3 with 5. Layers beyond the shorter list are not
    // compared.
    const std::vector<int> la = active_of(a), lb = active_of(b);
    const int method = compare_method(run.options);
    DBP_COLLECTION to_select;
    // The try block surrounds the whole loop, so a spent budget ends all remaining pairs, not just
    // the current one.
    try {
        for (size_t i = 0; i < std::min(la.size(), lb.size()); ++i) {
            const int x = la[i], y = lb[i];
            if (method == 0) {
                compare_elements(run, x, y, to_select);
            } else if (method == 1) {
                compare_copper(run, x, y);
            } else if (!compare_raster(run, x, y)) {
                if (run.options & k_compare_fallback) {
                    show_status("Not enough memory to do Raster compare of layers %d and %d, "
                                "switching to Copper",
                                x, y);
                    compare_copper(run, x, y);
                } else {
                    report_error(197);
                    break;
                }
            }
            if (g_last_error_code != 0)
                break;
        }
    } catch (const BUDGET_SPENT&) {
    }
    // Selection waits until all pairs are done and also happens after a spent budget, but not
    // after an error.
    if (method == 0 && !to_select.items.empty() && g_last_error_code == 0)
        change_selection_of_collection(to_select, 0, false);
    return run.found;
}

// Reduces a layer name to the key used for matching: no path, no surrounding blanks, lower case.
// "C:\Jobs\Top.GBR " becomes "top.gbr"; a name of blanks only gives an empty key.
std::string name_key(const CString& name) {
    std::string s(name.GetString());
    const size_t cut = s.find_last_of("\\/:");
    if (cut != std::string::npos)
        s = s.substr(cut + 1);
    const size_t lo = s.find_first_not_of(" \t"), hi = s.find_last_not_of(" \t");
    s = lo == std::string::npos ? std::string() : s.substr(lo, hi - lo + 1);
    // The cast is required because tolower is undefined for negative char values.
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

// Returns the number of markers made, or -1 on an error, in which case the markers found so far
// are dropped as well.
int compare_layer_lists(const std::vector<int>& a, const std::vector<int>& b, uint8_t options,
                        int32_t stop_after, int32_t tolerance) {
    if (stop_after < 1) {
        // A count of 0 would report "no differences" without comparing anything.
        char text[32];
        std::snprintf(text, sizeof text, "%d", stop_after);
        report_error(136, text);
        return -1;
    }
    const BUSY_GUARD busy(1);
    RUN run;
    run.options = options;
    // Anything below 5 units, including zero and negative values, becomes 5; larger tolerances are
    // kept.
    run.tolerance = tolerance < 6 ? std::max(tolerance, 5) : tolerance;
    run.budget = stop_after;
    run.frame = job_frame();
    // Resets the error state first, since run_pairs stops after a pair whenever g_last_error_code
    // is not zero.
    report_error(0);
    clear_markers();
    select_all(false);
    run_pairs(a, b, run);
    if (g_last_error_code != 0) {
        clear_markers();
        return -1;
    }
    if (run.found > 0)
        open_markers();
    else
        remember_compare_markers();
    report_operation_count(run.found, k_noun, "found");
    return run.found;
}

// Compares only the count and the first marker's address, not the contents. An empty list is never
// current, so a compare without differences leaves nothing to save.
bool layer_compare_markers_current() {
    return g_compare_mark.valid && g_compare_mark.count == g_marker_list.markers.size() &&
           !g_marker_list.markers.empty() && g_compare_mark.first == &g_marker_list.markers.front();
}

// Returns -1 on an error, 0 when all pairs agree, and otherwise the count for the first pair that
// differs; later pairs are then not compared.
int compare_layers_by_name() {
    MESSAGE_SCOPE scope;
    progress_printf("Comparing Layers by Name");
    std::map<std::string, int> first, second;
    for (int l = 1; l <= 255; ++l) {
        if (!is_layer_active_with_data(l))
            continue;
        const std::string key = name_key(LAYER_DESCRIPTORS[l].name);
        if (key.empty()) {
            show_error("Unnamed layer found (L#%d)", l);
            return -1;
        }
        // The lowest layer with a name goes to first and the next to second; a third has no
        // partner and stops the command.
        if (!first.count(key))
            first[key] = l;
        else if (!second.count(key))
            second[key] = l;
        else {
            show_error("Name %s occurs more than twice", key.c_str());
            return -1;
        }
    }
    std::vector<std::pair<int, int>> pairs;
    // A key enters second only when first has it, so the lookup always finds a layer. Pairs come
    // in order of name, not of layer number.
    for (const auto& [key, l] : second)
        pairs.push_back({first[key], l});
    if (pairs.empty()) {
        show_error("Could not find pairs of layers with the same name");
        return -1;
    }
    const BUSY_GUARD busy(1);
    report_error(0);
    clear_markers();
    const int32_t tolerance = int32_t(std::lround(1.5 * g_db_units_per_mil));
    for (const auto& [x, y] : pairs) {
        RUN run;
        run.options = k_compare_raster;
        run.tolerance = std::max(tolerance, 5);
        // The first difference spends this budget and throws at once, but mark has already counted
        // it, so the empty handler below loses nothing.
        run.budget = 1;
        try {
            if (!compare_raster(run, x, y)) {
                report_error(197);
                clear_markers();
                return -1;
            }
        } catch (const BUDGET_SPENT&) {
        }
        if (run.found > 0) {
            open_markers();
            return run.found;
        }
    }
    remember_compare_markers();
    show_info("No errors found. %d pairs of layers compared", int(pairs.size()));
    return 0;
}

int CompareTwoLayers(long a, long b, long inside_frame) {
    if (a < 1 || a > 255 || b < 1 || b > 255)
        return -1;
    // The largest 32-bit count serves as no practical limit, and the tolerance of 0 is raised to
    // the minimum of 5 units.
    return compare_layer_lists({int(a)}, {int(b)}, inside_frame ? k_compare_frame_only : 0,
                               0x7FFFFFFF, 0);
}

int CompareTwoLayersEx(long a, long b, long options, long stop_after, double tolerance) {
    if (a < 1 || a > 255 || b < 1 || b > 255)
        return -1;
    int32_t db = 0;
    // The range tests on options run before the cast to uint8_t, which would otherwise wrap larger
    // values into valid ones.
    if (!user_length_to_db(tolerance, db) || options < 0 || options > 255 ||
        compare_method(uint8_t(options)) > 2) {
        report_bad_real_argument(tolerance);
        return -1;
    }
    // The fallback bit is always added, so a raster compare short of memory continues with copper.
    // Clamping keeps a wide long from wrapping, while values below 1 stay below 1 and are refused
    // by compare_layer_lists.
    return compare_layer_lists({int(a)}, {int(b)}, uint8_t(options | k_compare_fallback),
                               int32_t(std::clamp<long>(stop_after, -1, 0x7FFFFFFF)), db);
}

bool SaveCompareLayersErrors(const char* path) {
    if (!path || !*path || !layer_compare_markers_current())
        return false;
    return save_markers_file(g_marker_list, path);
}

// Writes every layer singly, without ranges, in a form that parse_layer_list reads back.
CString layer_list_text(const std::vector<int>& layers) {
    std::string s;
    for (int l : layers) {
        if (!s.empty())
            s += ", ";
        s += std::to_string(l);
    }
    return CString(s.c_str());
}

// Reads numbers and ranges separated by blanks, commas, semicolons or tabs: "1-3, 7;9" gives 1, 2,
// 3, 7, 9. Order and duplicates are kept, and empty text succeeds with an empty list. On failure
// bad holds the offending word and out the layers read before it. A range takes no blanks around
// its dash.
bool parse_layer_list(const char* text, std::vector<int>& out, CString& bad) {
    out.clear();
    std::string s = text ? text : "";
    for (char& c : s)
        if (c == ',' || c == ';' || c == '\t')
            c = ' ';
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == ' ')
            ++i;
        if (i >= s.size())
            break;
        const size_t start = i;
        while (i < s.size() && s[i] != ' ')
            ++i;
        const std::string word = s.substr(start, i - start);
        char* end = nullptr;
        const long lo = std::strtol(word.c_str(), &end, 10);
        long hi = lo;
        if (end && *end == '-') {
            const char* rest = end + 1;
            hi = std::strtol(rest, &end, 10);
            // No digits after the dash: end goes back onto the dash, so the test for leftover text
            // refuses a word such as "5-".
            if (end == rest)
                end = const_cast<char*>(rest - 1);
        }
        if (end == word.c_str() || *end != '\0' || lo < 1 || hi > 255 || lo > hi) {
            bad = word.c_str();
            return false;
        }
        for (long l = lo; l <= hi; ++l)
            out.push_back(int(l));
    }
    return true;
}

// Splits the layers at the highest gap below the top group: with data on 1, 2, 4 and 5, all
// active, layer 3 is the pivot and the lists are 1, 2 and 4, 5. An inactive layer with data is no
// gap, but it enters neither list.
void default_compare_lists(std::vector<int>& a, std::vector<int>& b) {
    a.clear();
    b.clear();
    const int top = highest_layer_in_use();
    int l = top;
    while (l >= 1 && !is_layer_active_with_data(l))
        --l; // inactive or empty top layers
    int pivot = 0;
    for (; l >= 1; --l)
        if (!layer_has_data(l)) {
            pivot = l;
            break;
        }
    for (int k = 1; k <= top; ++k) {
        if (!is_layer_active_with_data(k))
            continue;
        (k < pivot ? a : b).push_back(k);
    }
    // Without a usable gap the first two active layers with data are compared; with only one such
    // layer, b stays empty.
    if (pivot == 0 || a.empty() || b.empty()) {
        a.clear();
        b.clear();
        for (int k = 1; k <= top; ++k)
            if (is_layer_active_with_data(k)) {
                if (a.empty())
                    a.push_back(k);
                else {
                    b.push_back(k);
                    break;
                }
            }
    }
}
