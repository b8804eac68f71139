/*
 * Takes the copper of each board layer to the contour engine as net-numbered polygon groups, and
 * gives the elements drawn there the net of the area they lie on. The state shared on the way is
 * g_op_board_layer, which run_pass sets and the feeding, building and numbering functions read,
 * and the BOARD_LAYER_ARRAY, which holds the current set and keeps copies of the groups fed. The
 * order matters: apertures are marked as used, the engine is initialised and started, it gets
 * apertures and tools, then the board layers pass by, and the nets are extracted last. The stackup
 * and aperture checks at the top change no elements and report the first obstacle to the user.
 */
#include "analyses/drc/board_layer_netlist.h"

#include "analyses/drc/drc_violations.h"
#include "analyses/engines/contour_drc.h"
#include "analyses/engines/net_word_walk.h"
#include "analyses/engines/raster_drc.h"
#include "analyses/result_windows.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LIMITS_ARRAY.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/TOOL_TABLE.h"
#include "database/db_services.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/layer_sets.h"
#include "database/layer_types.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/paths.h"
#include "foundation/progress.h"
#include "foundation/units.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLY_COLLECTOR.h"
#include "importers/bitmap_import.h"
#include "polyops/element_outlines.h"
#include "polyops/group_polygons.h"
#include "polysets/GRP_QT.h"
#include "polysets/POLARITY_STACK.h"
#include "polysets/aperture_outlines.h"
#include "view/RENDER_JOB.h"
#include "view/VIEW_OVERLAYS.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

// Written by find_netlist_drill_layer; 0 stands for no drill layer, as layers count from 1.
int g_netlist_drill_layer = 0;

namespace {

bool is_netlist_drill_type(int type) {
    return type == k_lt_dri || type == k_lt_pth || type == k_lt_pad;
}

bool is_conductive_type(int type) {
    return type == k_lt_sig || type == k_lt_cpu || type == k_lt_cpl || is_inner_copper_type(type);
}

bool is_split_type(int type) {
    return is_in_type_family(k_lt_gs1, type) || is_in_type_family(k_lt_ps1, type);
}

// Joins the numbers for a message: layers 3 and 7 give "3, 7", an empty list gives an empty text.
CString layer_list(const std::vector<int>& layers) {
    CString text;
    for (int layer : layers) {
        if (!text.IsEmpty())
            text += ", ";
        text += format_cstring("%d", layer);
    }
    return text;
}

} // namespace

LAYER_CHOOSER_BASE active_layers_with_data() {
    LAYER_CHOOSER_BASE set;
    for (int layer = 1; layer <= 255; ++layer)
        set.set(layer, is_layer_active_with_data(layer));
    return set;
}

namespace {

// The result is in ascending layer order, which find_netlist_drill_layer relies on when it takes
// the first one.
std::vector<int> netlist_drill_layers(const LAYER_CHOOSER_BASE& set) {
    std::vector<int> drills;
    for (int layer = 1; layer <= 255; ++layer)
        if (set.contains(layer) && is_netlist_drill_type(layer_desc(layer).type))
            drills.push_back(layer);
    return drills;
}

} // namespace

// Refreshes g_netlist_drill_layer from the layers active now. A job without drills is no failure:
// the answer is true and the global becomes 0.
bool find_netlist_drill_layer() {
    // Several drill layers (plated and non-plated files, one per span) are the normal case:
    // the engine takes the holes of all of them, the plated ones joining copper. The first
    // plated one stands as the netlist drill layer.
    const std::vector<int> drills = netlist_drill_layers(active_layers_with_data());
    // The lowest drill layer stands in until a plated one is found: with drills on 5 and 7 and
    // only 7 plated the result is 7, with neither plated it is 5.
    g_netlist_drill_layer = drills.empty() ? 0 : drills.front();
    for (int layer : drills)
        if (is_plated_drill_type(layer_desc(layer).type)) {
            g_netlist_drill_layer = layer;
            break;
        }
    return true;
}

// With drill_count_only the call ends once the drill layer is refreshed, and the stackup itself is
// not looked at. Otherwise it shows a message for the first rule broken and returns false; only
// active layers with data count.
bool validate_stackup(bool drill_count_only) {
    if (!find_netlist_drill_layer())
        return false;
    if (drill_count_only)
        return true;
    std::map<int, int> type_of_board; // board layer number -> type
    std::vector<int> split;
    // Both start outside the board numbers, so that the first conductive layer replaces them;
    // highest still below 0 after the loop means there was no conductive layer.
    int lowest = 256, highest = -1;
    for (int layer = 1; layer <= 255; ++layer) {
        if (!is_layer_active_with_data(layer))
            continue;
        const LYDESC& d = layer_desc(layer);
        // The first layer met with a board number fixes its type, and later layers with that
        // number must agree. If layers 2 and 6 both carry board number 3 but differ in type, the
        // message names layer 6.
        auto [it, fresh] = type_of_board.try_emplace(d.bnum, d.type);
        if (!fresh && it->second != d.type) {
            show_error("Board layers can have only one type.\nBoard layer number %d has a new "
                       "type at layer %d",
                       d.bnum, layer);
            return false;
        }
        if (is_split_type(d.type))
            split.push_back(layer);
        if (is_conductive_type(d.type)) {
            lowest = std::min(lowest, int(d.bnum));
            highest = std::max(highest, int(d.bnum));
        }
    }
    // Split layers are gathered through the whole loop and refused here, so that one message lists
    // all of them.
    if (!split.empty()) {
        report_error(185, layer_list(split).GetString());
        return false;
    }
    if (highest < 0)
        return true;
    // The sides matter where via layers join board layers by their span (blind and buried
    // vias): only then must the lowest conductive board layer be CPU and the highest CPL. A
    // through-hole board whose copper layers were typed by their file names (SIG, or the sides
    // in the order the files came) has the same nets in any order.
    bool spans = false;
    for (int layer = 1; layer <= 255; ++layer)
        if (is_layer_active_with_data(layer) && is_via_type(layer_desc(layer).type))
            spans = true;
    if (!spans)
        return true;
    // The lookup finds an existing entry, since highest is not negative here and the loop recorded
    // the type of each conductive board number.
    if (type_of_board[lowest] != k_lt_cpu) {
        show_error("Lowest number conductive board layer number (%d) must be of type CPU.\n"
                   "Please reorder the stackup or change board layer numbers",
                   lowest);
        return false;
    }
    if (type_of_board[highest] != k_lt_cpl) {
        show_error("Highest number conductive board layer number (%d) must be of type CPL.\n"
                   "Please reorder the stackup or change board layer numbers",
                   highest);
        return false;
    }
    return true;
}

// Searches both element tables on the given layers for a leaf region whose aperture has no shape
// yet, and stops at the first with its number in the message.
bool check_used_dcodes_mapped(const LAYER_CHOOSER_BASE& layers) {
    for (int t = 0; t < 2; ++t)
        for (int l = 1; l <= 255; ++l) {
            if (!layers.contains(l))
                continue;
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next) {
                    // A slot outside 0 to k_no_dcode_slot - 1 stands for no aperture and must not
                    // index the table.
                    if (!r->is_leaf() || r->slot >= k_no_dcode_slot || r->slot < 0)
                        continue;
                    const DIX_DESC& d = g_dcode_table.entries[r->slot];
                    if (d.aperture.shape == k_shape_undefined) {
                        report_error(192, d.number);
                        return false;
                    }
                }
        }
    return true;
}

// All the conditions must hold together for a refusal: a scratch layer that is hidden, inactive or
// without data does not stop the run.
bool check_scratch_for_same_net(const LAYER_CHOOSER_BASE& layers) {
    for (int layer = 1; layer <= 255; ++layer)
        if (layers.contains(layer) && layer_desc(layer).is_visible() &&
            (layer_desc(layer).state & LAYER_SCRATCH) && is_layer_active_with_data(layer)) {
            report_error(134, layer);
            return false;
        }
    return true;
}

// ---- Board-layer netlist extraction

BOARD_LAYER_ARRAY::BOARD_LAYER_ARRAY() = default;
BOARD_LAYER_ARRAY::~BOARD_LAYER_ARRAY() = default;

// Must run before blank_for_run and put_contour_dcodes, which pass over apertures without the used
// mark. It clears the blanked mark as well, so it must not run between blank_for_run and
// unblank_after_run: the latter would no longer know which apertures to restore.
void mark_used_dcodes() {
    for (DIX_DESC& e : g_dcode_table.entries)
        e.markers &= ~(k_dcode_used | k_dcode_blanked);
    for (int t = 0; t < 2; ++t)
        for (int l = 1; l <= 255; ++l)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    if (r->is_leaf() && r->slot >= 0 && r->slot < k_no_dcode_slot)
                        g_dcode_table.entries[r->slot].markers |= k_dcode_used;
}

void blank_for_run(bool) {
    for (DIX_DESC& e : g_dcode_table.entries) {
        if (!e.number || !(e.markers & k_dcode_used) || e.aperture.shape == k_shape_blanked ||
            e.aperture.shape == k_shape_drill || e.aperture.shape == k_shape_custom)
            continue;
        // A zero x blanks whatever the shape; a zero y does so only where the shape is not a
        // circle, square or octagon. A circle with x 10 and y 0 stays, while another shape with
        // those sizes is blanked.
        if (e.aperture.x == 0 ||
            (e.aperture.y == 0 && e.aperture.shape != k_shape_circle &&
             e.aperture.shape != k_shape_square && e.aperture.shape != k_shape_octagon)) {
            e.aperture.toggle_blank();
            // Marks the apertures blanked here, so that those blanked before the run stay as they
            // were when it ends.
            e.markers |= k_dcode_blanked;
        }
    }
}

// Reverts just what blank_for_run marked and clears the mark, so a second call changes nothing.
void unblank_after_run() {
    for (DIX_DESC& e : g_dcode_table.entries)
        if (e.markers & k_dcode_blanked) {
            // toggle_blank works both ways: on an aperture that is no longer blanked it would
            // blank it again.
            if (e.aperture.shape == k_shape_blanked)
                e.aperture.toggle_blank();
            e.markers &= ~k_dcode_blanked;
        }
}

void make_cex_params(CEX_APP_PARAMS& params, const char* file, bool silent, bool limits) {
    // Static because params keeps its address after the return. There is one copy, so each silent
    // call overwrites the frame that earlier silent parameters point to.
    static lRECT frame;
    params = CEX_APP_PARAMS();
    params.metric = METRIC_UNITS != 0;
    params.job_base = result_windows().job_path
                          ? strip_extension(result_windows().job_path().GetString())
                          : CString("netlist");
    // Covers a job path that is present but leaves nothing once its extension is stripped.
    if (params.job_base.IsEmpty())
        params.job_base = "netlist";
    params.file = file;
    params.silent = silent;
    // An empty limits array is passed as null.
    params.limits = g_limits.empty() ? nullptr : &g_limits;
    if (silent) {
        frame = job_frame();
        params.job_frame = &frame;
    }
    params.limits_flag = limits;
    params.resolution = RESOLUTION;
    params.units_per_mil = int32_t(std::lround(g_db_units_per_mil));
}

// Starts from the two option words in the settings and lets cnl_init work on them. They are stored
// back only when it succeeds and the run is not silent; on failure the result is an empty pointer
// and the settings keep their values.
std::shared_ptr<CNL_PARAMS> init_contour_netlist(CEX_APP_PARAMS* params) {
    auto options = std::make_shared<CNL_PARAMS>();
    options->word1 = g_app_settings.get(netlist_settings::word1);
    options->word2 = g_app_settings.get(netlist_settings::word2);
    if (cnl_init(params, options.get()) != 0)
        return {};
    if (!params->silent) {
        g_app_settings.set(netlist_settings::word1, options->word1);
        g_app_settings.set(netlist_settings::word2, options->word2);
    }
    return options;
}

// Hands each used, numbered aperture to put, in slot order, and stops at the first answer other
// than expected. Apertures handed over before a failure stay with the engine. The used marks must
// be up to date.
bool put_contour_dcodes(int (*put)(CEX_DCODE_DATA*), int expected, bool with_outlines) {
    for (int slot = 0; slot < k_dcode_slots; ++slot) {
        const DIX_DESC& e = g_dcode_table.entries[slot];
        if (!e.number || !(e.markers & k_dcode_used))
            continue;
        const APERTURE& a = e.aperture;
        if (a.shape == k_shape_undefined) {
            report_error(192, e.number);
            return false;
        }
        CEX_DCODE_DATA d;
        d.number = e.number;
        d.slot = slot;
        d.shape = a.shape;
        d.x_size = a.x;
        d.y_size = a.y;
        // Tested first, so a blanked or zero-width aperture gets kind 6 even if it is a drill
        // without a usable tool type, which would otherwise end the run with an error.
        if (a.shape == k_shape_blanked || a.x == 0) {
            d.kind = 6;
        } else if (!e.flashes) {
            // An aperture that is never flashed leaves here, before the drill test, so its tool
            // type is not checked and it gets no outline.
            d.kind = 5;
        } else if (a.shape == k_shape_drill) {
            const int type = a.effective_tool_type();
            if (type == k_tool_unmapped || type > k_tool_rout) {
                report_error(193, e.number);
                return false;
            }
            // A drill's kind is its tool type number, except that a rout tool is passed as a
            // plated one.
            d.kind = type == k_tool_rout ? k_tool_plated : type;
        } else {
            d.kind = 4;
        }
        // The pad apertures' outlines about the origin with a point of their area; one that
        // cannot be outlined has no area for the engine.
        if (with_outlines && d.kind <= 4) {
            // build_aperture_outline leaves its result in the shared aperture_groups and
            // aperture_inner_point, so both must be taken before the next aperture is outlined.
            if (build_aperture_outline(a) && aperture_groups.head) {
                d.outlines = new lPOLYGROUP_CHAIN(std::move(aperture_groups));
                d.reference = aperture_inner_point;
            } else {
                d.kind = 6;
            }
        }
        const int answer = put(&d);
        delete d.outlines; // whatever the engine left to the record
        d.outlines = nullptr;
        if (answer != expected)
            return false;
    }
    return true;
}

namespace {

bool has_net_area(const GRP_QT_ENTRY* e) {
    return e && net_word_has_net(e->group()->tag);
}

// The low six bits of a tag are not part of the net, so they are masked off: a tag of 197 (3 * 64
// + 5) gives 192, the word of net 3. A point over no area, or over one without a net, gives
// NET_NONE.
int32_t net_at(GRP_QT& set, const lPOINT& p) {
    const GRP_QT_ENTRY* e = set.find_at_point(p.x, p.y);
    return has_net_area(e) ? e->group()->tag & ~63 : NET_NONE;
}

// The first net of the element's own outline groups (net_of_polygon of each).
int32_t net_of_outline(const REGION& region, ITEM_LINK* item, GRP_QT& set,
                       ELEMENT_OUTLINER& outliner) {
    lPOLYGROUP_CHAIN outline;
    outliner.add_item(region, item, lPOINT(0, 0), outline);
    for (const lPOLYGROUP* g = outline.head; g; g = g->next) {
        const int32_t w = net_of_polygon(*g, set);
        if (net_word_has_net(w))
            return w;
    }
    return NET_NONE;
}

// A pad: its flash point, then its aperture's outline there; a trace or an arc: its end points,
// then the area it covers; a polygon and any other element: its outline.
int32_t net_of_item(const REGION& region, ITEM_LINK* item, GRP_QT& set,
                    ELEMENT_OUTLINER& outliner) {
    switch (region.kind) {
    case KIND_PAD: {
        const int32_t w = net_at(set, static_cast<PAD_ITEM*>(item)->pos);
        return net_word_has_net(w) ? w : net_of_outline(region, item, set, outliner);
    }
    case KIND_TRACE: {
        const END_PTS& s = static_cast<TRACE_ITEM*>(item)->seg;
        int32_t w = net_at(set, s.p1);
        if (!net_word_has_net(w))
            w = net_at(set, s.p2);
        return net_word_has_net(w) ? w : net_of_outline(region, item, set, outliner);
    }
    case KIND_ARC: {
        const lARC& a = static_cast<ARC_ITEM*>(item)->arc;
        int32_t w = net_at(set, a.start_abs());
        if (!net_word_has_net(w))
            w = net_at(set, a.end_abs());
        return net_word_has_net(w) ? w : net_of_outline(region, item, set, outliner);
    }
    case KIND_POLYGON:
        return net_of_polygon(static_cast<POLY_ITEM*>(item)->group, set);
    default:
        return net_of_outline(region, item, set, outliner);
    }
}

// Gives every element of the current board layer's layers (test passing, neither negative nor
// scratch) the net of the area it lies on.
void assign_element_nets(bool (*test)(int layer), GRP_QT& set) {
    int count = 0;
    ELEMENT_OUTLINER outliner;
    for_each_board_layer_net_word(
        g_op_board_layer,
        [test](int layer) {
            return test(layer) && is_layer_active_with_data(layer) &&
                   !(layer_desc(layer).state & (LAYER_NEGATIVE | LAYER_SCRATCH));
        },
        [&](const REGION& region, ITEM_LINK* item, int32_t& word) {
            // An element lying on no area has its word overwritten too, with NET_NONE, so no
            // earlier net stays on it.
            word = net_of_item(region, item, set, outliner);
            // Reports on every eighth element.
            if ((++count & 7) == 0)
                progress_count_throttled(count);
        });
}

bool is_signal_or_outer(int layer) {
    return is_signal_or_outer_copper_layer(layer);
}
bool is_inner(int layer) {
    return is_inner_copper_layer(layer);
}
// More than a test: asking about a soldermask layer changes its flags. The change lasts until
// extract_board_layer_nets restores its snapshot, so a caller outside that function must restore
// the flags itself.
bool is_mask_or_silk(int layer) {
    if (!is_silk_or_mask_layer(layer))
        return false;
    // The mask layers are read as positive auxiliary layers.
    if (is_soldermask_layer(layer))
        set_layer_flags(layer, false, LAYER_NEGATIVE);
    return true;
}

// Calls feed for each board layer number, ascending, that an active layer with data passing the
// test carries; stops at the first false.
bool run_pass(BOARD_LAYER_ARRAY& array, bool (*test)(int layer)) {
    // Collected before any feeding, so that a board number shared by several layers is fed once,
    // with all of them together.
    std::bitset<256> boards;
    for (int layer = 1; layer <= 255; ++layer)
        if (is_layer_active_with_data(layer) && test(layer))
            boards.set(layer_desc(layer).bnum);
    for (int b = 0; b < 256; ++b) {
        if (!boards.test(size_t(b)))
            continue;
        // Everything below feed_board_layer takes the board layer from this global. It is not put
        // back, so after the pass it holds the last one fed.
        g_op_board_layer = b;
        if (!feed_board_layer(array, test))
            return false;
    }
    return true;
}

} // namespace

// Renders the layers to pixels, traces the edges of the set pixels and returns them in out as
// polygon groups. False means that the layers have no extent or the rendering failed, and out is
// then untouched.
bool rasterised_areas(const std::vector<int>& layers, double pixel_mils, const lRECT* frame,
                      lPOLYGROUP_CHAIN& out) {
    const lRECT extent = layers_extent(layers);
    if (extent.is_inverted())
        return false;
    // The raster the raster check measures (both tables, every copper kind).
    LAYER_IMAGE image;
    if (!render_layer_bytes(layers, extent, pixel_mils, frame,
                            DISPLAY_PADS | DISPLAY_TRACES | DISPLAY_POLYGONS, image, image.copper))
        return false;
    const int32_t w = image.w, h = image.h;
    // Rows counted upward from the bottom, as the tracer counts them.
    std::vector<uint8_t> set(size_t(w) * size_t(h), 0);
    // Turns the rows over: with h = 4, image row 0 at the top becomes row 3 and row 3 becomes row
    // 0.
    for (int32_t r = 0; r < h; ++r)
        std::copy_n(image.copper.data() + size_t(r) * size_t(w), size_t(w),
                    set.data() + size_t(h - 1 - r) * size_t(w));
    throw_if_user_abort();
    const std::vector<std::vector<Jessop::CORNER>> rings =
        Jessop::trace_pixel_boundaries(set, int(w), int(h));
    // Pixel (c, r) of the image covers x from x0 + c p, y down from ytop - r p.
    const double p = image.p;
    // Corners count from the bottom edge, so y0 lies h pixels below ytop: with ytop 1000, h 4 and
    // p 50 it is 800, and a corner with y 4 lands on 1000 again.
    const double x0 = image.x0, y0 = image.ytop - double(h) * p;
    for (const auto& ring : rings) {
        lPOLY_COLLECTOR collector;
        collector.start();
        for (const Jessop::CORNER& c : ring)
            collector.add_point(int32_t(std::lround(x0 + c.x * p)),
                                int32_t(std::lround(y0 + c.y * p)));
        auto poly = std::make_unique<lPOLY>();
        // A ring that the collector cannot turn into a polygon is dropped; a good one passes to
        // its new group, which goes into out.
        if (collector.make_polygon(*poly))
            out.push_front(new_poly_group(poly.release()));
    }
    // Until here each ring is a group of its own; a single one has nothing to be grouped with.
    if (out.head && out.head->next)
        group_polygons(out, 5, true);
    return true;
}

// Fills set with the areas of the board layer in g_op_board_layer and numbers them. A positive
// pixel_mils takes them from a rendering of all its layers at once; otherwise the exact polygons
// are loaded layer by layer and merged. In both cases frame, when given, limits the area.
bool compute_board_layer_nets(bool (*test)(int layer), bool, const lRECT* frame, GRP_QT& set,
                              double pixel_mils) {
    return run_guarded([&] {
        if (pixel_mils > 0) {
            std::vector<int> layers;
            for (int layer = 1; layer <= 255; ++layer)
                if (layer_desc(layer).bnum == g_op_board_layer && test(layer) &&
                    is_layer_active_with_data(layer))
                    layers.push_back(layer);
            lPOLYGROUP_CHAIN chain;
            if (!layers.empty())
                rasterised_areas(layers, pixel_mils, frame, chain);
            set.groups = std::move(chain);
        }
        // The second condition keeps this loop from running when the raster branch has already
        // filled the set.
        for (int layer = 1; layer <= 255 && pixel_mils <= 0; ++layer) {
            if (layer_desc(layer).bnum != g_op_board_layer || !test(layer) ||
                !is_layer_active_with_data(layer))
                continue;
            GRP_QT area(uint32_t(layer), 1);
            area.load_layer(true, true, true, 0);
            lPOLYGROUP_CHAIN chain = area.take_chain();
            if (frame)
                keep_groups_inside(chain, *frame);
            // The first layer with copper gives its chain away whole; the later ones are added to
            // what is there.
            if (!set.groups.head)
                set.groups = std::move(chain);
            else
                set.add_chain(chain);
            throw_if_user_abort();
        }
        // Needed because the chains were moved straight into groups.
        set.recompute_from_chain();
        show_progress("Computing net numbers in board layer %d", g_op_board_layer);
        int32_t number = 0;
        // Numbers run from 1 above the six low bits, which keep their content: the third group
        // with low bits 5 gets 3 * 64 + 5 = 197.
        for (lPOLYGROUP* g = set.groups.head; g; g = g->next)
            g->tag = (g->tag & 63) | (++number << 6);
        // Comes last, as the point and polygon lookups that assign nets search this set
        // afterwards.
        set.build_tree();
    });
}

bool build_board_layer(BOARD_LAYER_ARRAY& array, bool (*test)(int layer)) {
    // A board layer is built once per array. If a later pass meets it again, the fresh set stays
    // empty and feed_board_layer passes over it, so the first pass that takes it decides its
    // content and an array serves one extraction.
    if (array.built.test(size_t(g_op_board_layer)))
        return true;
    array.built.set(size_t(g_op_board_layer));
    if (array.assign_nets) {
        // The via layers reaching this board layer lose their negative and scratch flags, and
        // assign_element_nets leaves out layers that have either. The flags come back with the
        // snapshot of extract_board_layer_nets.
        const LAYER_CHOOSER_BASE vias = via_layers_at_board_layer(0, g_op_board_layer);
        for (int layer = 1; layer <= 255; ++layer)
            if (vias.contains(layer))
                set_layer_flags(layer, false, LAYER_NEGATIVE | LAYER_SCRATCH);
    }
    return compute_board_layer_nets(test, array.combine, array.frame, *array.set, array.pixel_mils);
}

// Tries three points first, the first and last vertex and an inner point, and searches with the
// whole shape only if none lies on a net. The first hit wins, so a polygon across two nets gets
// the one under its first vertex. A group without an outline or vertices gives NET_NONE.
int32_t net_of_polygon(const lPOLYGROUP& group, GRP_QT& set) {
    const lPOLY* outline = group.polygons;
    if (!outline || outline->count == 0)
        return NET_NONE;
    for (const lPOINT& p : {outline->vertex_point(0), outline->vertex_point(outline->count - 1),
                            group.inner_point()}) {
        const int32_t w = net_at(set, p);
        if (net_word_has_net(w))
            return w;
    }
    // The search takes a changeable group, so it works on a copy and the caller's stays as it is.
    lPOLYGROUP probe(group);
    GRP_QT_ENTRY* e = set.find_interacting(&probe, pick_interacting_pkPOLY);
    return has_net_area(e) ? e->group()->tag & ~63 : NET_NONE;
}

// Builds the groups of g_op_board_layer, numbers the elements if asked, and passes the groups to
// the engine. The set lives only for this call.
bool feed_board_layer(BOARD_LAYER_ARRAY& array, bool (*test)(int layer)) {
    array.set = std::make_unique<GRP_QT>(uint32_t(g_op_board_layer), 1);
    if (!build_board_layer(array, test))
        return false;
    std::vector<lPOLYGROUP*> groups;
    array.set->for_each_group([&](lPOLYGROUP* g) { groups.push_back(g); });
    // A board layer without areas counts as success, and the engine is not told of it.
    if (groups.empty())
        return true;
    if (array.assign_nets) {
        progress_set_prefix("Computing net numbers in board layer %d: ", g_op_board_layer);
        assign_element_nets(test, *array.set);
        progress_set_prefix("%s", "");
    }
    const int result = cnl_build_layer_data(g_op_board_layer, groups.data(), int(groups.size()));
    lPOLYGROUP_CHAIN& kept = array.entries[g_op_board_layer];
    // The groups belong to the set, which is released just below, so entries receives copies. They
    // are kept whatever the engine answered.
    for (const lPOLYGROUP* g : groups)
        kept.push_front(new lPOLYGROUP(*g));
    array.set.reset();
    // An answer of 8 is a user abort; it gets its own message and still counts as failure.
    if (result == 8)
        show_aborted();
    return result == 0;
}

// Expects cnl_init to have succeeded with the same params and the used marks to be set. Aperture
// blanking and layer flags are changed for the run and put back on every way out, exceptions
// included.
bool extract_board_layer_nets(BOARD_LAYER_ARRAY& array, CEX_APP_PARAMS* params,
                              CNL_PARAMS* options) {
    show_progress("Extracting netlist");
    // Taken before the passes, which change the flags of via and soldermask layers.
    const LAYER_FLAGS_SNAPSHOT flags;
    blank_for_run(true);
    bool ok = false;
    try {
        ok = cnl_start(params, options) == 0 && put_contour_dcodes(cnl_put_dcode_data, 0, true);
        if (ok) {
            cnl_put_NC_data(&g_tool_table);
            ok = cnl_ready_for_board_data() == 0;
        }
        if (ok) {
            LAYER_CHOOSER_BASE with_data;
            // Inactive layers with data are cleared too, although the passes feed active ones
            // only, so no old net numbers remain on them.
            for (int layer = 1; layer <= 255; ++layer)
                with_data.set(layer, layer_has_data(layer));
            clear_net_numbers(with_data);
            array.assign_nets = true;
            array.combine = !(options->word1 & k_cnl_no_combine);
            ok = run_pass(array, is_signal_or_outer);
            array.combine = true;
            ok = ok && run_pass(array, is_inner);
            // Mask and silk areas go to the engine without their elements being given nets, and
            // the via layer flags are left alone in this pass.
            array.assign_nets = array.combine = false;
            ok = ok && run_pass(array, is_mask_or_silk);
        }
        if (ok) {
            const int result = cnl_extract_nets(params, options);
            if (result == 8)
                show_aborted();
            ok = result == 0;
        }
    } catch (...) {
        unblank_after_run();
        flags.restore();
        throw;
    }
    unblank_after_run();
    flags.restore();
    return ok;
}

// Runs a whole extraction for callers that need the nets in the job and in array rather than a
// file. False covers a refused initialisation as well as a failed or aborted extraction.
bool extract_nets_for_connectivity(BOARD_LAYER_ARRAY& array, bool combine,
                                   bool identify_midpoints) {
    static CString text;
    text = format_cstring("Combine=%s, Export=False, NetCount=False, IdentifyMidpoints=%s, "
                          "Adjacency=False, PhaseTest=False",
                          combine ? "True" : "False", identify_midpoints ? "Mask" : "False");
    CEX_APP_PARAMS params;
    make_cex_params(params, text.GetString(), false, false);
    params.operation = 0;
    params.job_frame = nullptr;
    // Comes before the extraction, since blanking and the aperture hand-over read these marks.
    mark_used_dcodes();
    std::shared_ptr<CNL_PARAMS> options = init_contour_netlist(&params);
    if (!options)
        return false;
    // The caller's choice overrides the stored option for this run only: init_contour_netlist has
    // already saved the words, so the changed bit does not reach the settings.
    options->word1 =
        uint16_t(combine ? options->word1 & ~k_cnl_no_combine : options->word1 | k_cnl_no_combine);
    bool ok = false;
    try {
        ok = extract_board_layer_nets(array, &params, options.get());
    } catch (...) {
        // Once the initialisation has succeeded, this call with two nulls follows on each path,
        // whether the extraction returned or threw.
        cnl_extract_nets(nullptr, nullptr);
        throw;
    }
    cnl_extract_nets(nullptr, nullptr);
    return ok;
}

// Initialises the engine itself, unlike extract_board_layer_nets, and sends apertures without
// outlines and no board layers. The caller must have run mark_used_dcodes, or apertures in use
// would be passed over.
bool export_contour_netlist(CEX_APP_PARAMS* params, CNL_PARAMS* options) {
    params->operation = 1;
    if (cnl_init(params, options) != 0 || cnl_start(params, options) != 0 ||
        !put_contour_dcodes(cnl_put_dcode_data, 0, false))
        return false;
    cnl_put_NC_data(&g_tool_table);
    return cnl_export_net_list() == 0;
}
