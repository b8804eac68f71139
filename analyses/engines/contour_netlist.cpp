#include "analyses/engines/contour_netlist.h"
#include "analyses/engines/net_word_walk.h"

#include "analyses/drc/drc_violations.h"

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/TOOL_TABLE.h"
#include "database/element_items.h"
#include "database/layer_types.h"
#include "database/net_names.h"
#include "database/via_span.h"
#include "foundation/UNION_FIND.h"
#include "foundation/number_text.h"
#include "foundation/paths.h"
#include "foundation/progress.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "importers/netlist_writer.h"
#include "polysets/GRP_QT.h"
#include "polysets/POLARITY_STACK.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <numeric>
#include <vector>

namespace {

constexpr int k_aborted = 8;
constexpr int k_failed = 1;

struct ENGINE {
    CEX_APP_PARAMS* params = nullptr;
    CNL_PARAMS options;
    std::map<int32_t, int32_t> kind_of_slot;
    std::map<int32_t, lPOLYGROUP_CHAIN> outline_of_slot; // pad apertures, about the origin
    std::map<int, std::unique_ptr<GRP_QT>> boards; // board layer -> its areas
    bool ready = false;
    // The named nets the pads carried before the run (a net-info, ODB++ or IPC-2581 import):
    // copper that joins pads of two of them is a short circuit.
    std::vector<std::pair<PAD_ITEM*, int32_t>> named_before;
};
ENGINE g_engine;
CNL_SUMMARY g_summary;

int local_net(int32_t tag) {
    return tag >> 6;
}

// The board layers whose number some active copper layer with data carries.
std::vector<int> copper_board_layers() {
    std::vector<int> out;
    for (const auto& [b, set] : g_engine.boards) {
        (void)set;
        for (int layer = 1; layer <= 255; ++layer)
            if (layer_desc(layer).bnum == b && is_layer_active_with_data(layer) &&
                is_copper_type(layer_desc(layer).type)) {
                out.push_back(b);
                break;
            }
    }
    return out;
}

// A hole of the drill layer or of a via layer: where it is, how wide, which board layers it
// joins, and the element that gets its net.
struct HOLE {
    lPOINT centre;
    int32_t radius = 0;
    int first = 0, last = 255; // board layers joined
    int32_t* net_word = nullptr;
    bool slot_joins = true; // plated, via or pad aperture
    int32_t slot = -1;
};

bool joins_copper(int32_t slot) {
    const auto it = g_engine.kind_of_slot.find(slot);
    const int kind = it == g_engine.kind_of_slot.end() ? 4 : it->second;
    return kind == 0 || kind == 3 || kind == 4 || kind == 5;
}

void collect_layer_holes(int layer, int first, int last, bool all_kinds, std::vector<HOLE>& out) {
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next) {
                if (r->kind != KIND_PAD || (!all_kinds && !joins_copper(r->slot)))
                    continue;
                int32_t radius = 0;
                if (r->slot >= 0 && r->slot < k_no_dcode_slot) {
                    const APERTURE& a = g_dcode_table.entries[r->slot].aperture;
                    radius = std::max(a.x, a.y) / 2;
                }
                for (ITEM_LINK* i = r->items.next; i; i = i->next) {
                    HOLE h;
                    h.centre = static_cast<PAD_ITEM*>(i)->pos;
                    h.radius = radius;
                    h.first = first;
                    h.last = last;
                    h.net_word = &static_cast<PAD_ITEM*>(i)->net;
                    h.slot = r->slot;
                    h.slot_joins = all_kinds ? joins_copper(r->slot) || first != 0 : true;
                    out.push_back(h);
                }
            }
}

// The holes that join copper; with every_hole the non-plated and tooling holes too.
std::vector<HOLE> board_holes(bool every_hole = false) {
    std::vector<HOLE> holes;
    for (int layer = 1; layer <= 255; ++layer) {
        if (!is_layer_active_with_data(layer))
            continue;
        const LYDESC& d = layer_desc(layer);
        if (d.type == k_lt_dri || d.type == k_lt_pth || d.type == k_lt_pad) {
            collect_layer_holes(layer, 0, 255, every_hole, holes);
        } else if (is_via_type(d.type)) {
            LAYER_RANGE span = layer_via_span(d);
            if (span.empty())
                span = {int(d.bnum) - 1, int(d.bnum) + 1};
            collect_layer_holes(layer, span.first, span.last, true, holes);
        }
    }
    return holes;
}

// The areas of the set that the hole's barrel meets: with its aperture's outline, every area
// that outline (placed at the hole) touches, the one at its centre first; without one, the area
// at its centre, else on a ring just outside the hole (copper with the hole cut out).
GRP_QT_ENTRY* area_at_hole(GRP_QT& set, const HOLE& h);
std::vector<GRP_QT_ENTRY*> areas_at_hole(GRP_QT& set, const HOLE& h) {
    std::vector<GRP_QT_ENTRY*> out;
    const auto it = g_engine.outline_of_slot.find(h.slot);
    if (it == g_engine.outline_of_slot.end() || !it->second.head) {
        if (GRP_QT_ENTRY* e = area_at_hole(set, h))
            out.push_back(e);
        return out;
    }
    if (GRP_QT_ENTRY* e = set.find_at_point(h.centre.x, h.centre.y))
        out.push_back(e);
    for (const lPOLYGROUP* g = it->second.head; g; g = g->next) {
        lPOLYGROUP probe(*g);
        probe.translate(h.centre);
        set.find_interacting(&probe, [&](GRP_QT_ENTRY& entry) {
            if (pick_interacting_pkPOLY(entry) &&
                std::find(out.begin(), out.end(), &entry) == out.end())
                out.push_back(&entry);
            return false; // every one, not only the first
        });
    }
    return out;
}

GRP_QT_ENTRY* area_at_hole(GRP_QT& set, const HOLE& h) {
    if (GRP_QT_ENTRY* e = set.find_at_point(h.centre.x, h.centre.y))
        return e;
    const double r = double(h.radius) + 2.0;
    for (int k = 0; k < 8; ++k) {
        const double a = k * M_PI / 4;
        const int32_t x = int32_t(std::lround(h.centre.x + r * std::cos(a)));
        const int32_t y = int32_t(std::lround(h.centre.y + r * std::sin(a)));
        if (GRP_QT_ENTRY* e = set.find_at_point(x, y))
            return e;
    }
    return nullptr;
}

// Rewrites the board-layer net words of the copper elements of board layer b as board nets.
void renumber_elements(int b, const std::vector<int32_t>& global) {
    for_each_board_layer_net_word(
        b, [](int layer) { return is_copper_type(layer_desc(layer).type); },
        [&](const REGION&, ITEM_LINK*, int32_t& word) {
            if (!net_word_has_net(word))
                return;
            const int n = local_net(word);
            word = n > 0 && size_t(n) < global.size() && global[size_t(n)] > 0
                       ? global[size_t(n)] << 6
                       : NET_NONE;
        });
}

// Whether the run's parameter text (the connectivity and quote extractions pass
// "Combine=..., IdentifyMidpoints=..." in the file field) asks for midpoints by the soldermask.
bool midpoints_by_mask(const CEX_APP_PARAMS& params) {
    return params.file && std::strstr(params.file, "IdentifyMidpoints=Mask") != nullptr;
}

// With midpoints identified by the soldermask, a pad of an outer copper layer that the
// soldermask of its side leaves open is an end point of its net (flag bit 1 of the net word),
// one that the mask covers a midpoint. The mask layers were handed over with the auxiliary
// layers, their drawn areas being the openings; a side without a soldermask layer covers
// nothing, so every pad with a net there is an end point.
void mark_end_points() {
    for (const auto& [copper, mask] :
         {std::pair{k_lt_cpu, k_lt_msu}, std::pair{k_lt_cpl, k_lt_msl}}) {
        std::vector<GRP_QT*> openings;
        bool has_mask = false;
        for (int layer = 1; layer <= 255; ++layer) {
            const LYDESC& d = layer_desc(layer);
            if (d.type != mask || !is_layer_active_with_data(layer))
                continue;
            has_mask = true;
            const auto it = g_engine.boards.find(d.bnum);
            if (it != g_engine.boards.end() && it->second) {
                it->second->build_tree();
                openings.push_back(it->second.get());
            }
        }
        for (int layer = 1; layer <= 255; ++layer) {
            const LYDESC& d = layer_desc(layer);
            if (d.type != copper || !is_layer_active_with_data(layer))
                continue;
            for (int t = 0; t < 2; ++t)
                for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
                    for (REGION* r = s->first; r; r = r->next) {
                        if (r->kind != KIND_PAD)
                            continue;
                        for (ITEM_LINK* i = r->items.next; i; i = i->next) {
                            PAD_ITEM* pad = static_cast<PAD_ITEM*>(i);
                            if (!net_word_has_net(pad->net))
                                continue;
                            bool open = !has_mask;
                            for (GRP_QT* o : openings)
                                open = open || o->find_at_point(pad->pos.x, pad->pos.y) != nullptr;
                            if (open)
                                pad->net |= 1;
                        }
                    }
        }
    }
}

// The pads of the copper and drill layers that carry a named net (not one of the special
// names), before the front end clears the net words.
void remember_named_nets() {
    g_engine.named_before.clear();
    for (int layer = 1; layer <= 255; ++layer) {
        const LYDESC& d = layer_desc(layer);
        if (!is_layer_active_with_data(layer) ||
            !(is_copper_type(d.type) || d.type == k_lt_dri || d.type == k_lt_pth ||
              d.type == k_lt_pad))
            continue;
        for (int t = 0; t < 2; ++t)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next) {
                    if (r->kind != KIND_PAD || !r->is_leaf())
                        continue;
                    for (ITEM_LINK* i = r->items.next; i; i = i->next) {
                        PAD_ITEM* pad = static_cast<PAD_ITEM*>(i);
                        if (net_word_has_net(pad->net) && (pad->net >> 6) < -3)
                            g_engine.named_before.emplace_back(pad, pad->net & ~63);
                    }
                }
    }
}

// Where the board's nets join pads of different named nets: for each board net that reaches
// several, one point per named net beside its largest one: the pad of that net nearest to a
// pad of the largest.
std::vector<std::pair<int32_t, int32_t>> short_circuit_points() {
    // board net -> named net -> its pads
    std::map<int32_t, std::map<int32_t, std::vector<lPOINT>>> reached;
    for (const auto& [pad, named] : g_engine.named_before)
        if (net_word_has_net(pad->net))
            reached[pad->net >> 6][named].push_back(pad->pos);
    std::vector<std::pair<int32_t, int32_t>> points;
    for (const auto& [board_net, by_name] : reached) {
        (void)board_net;
        if (by_name.size() < 2)
            continue;
        auto largest = by_name.begin();
        for (auto it = by_name.begin(); it != by_name.end(); ++it)
            if (it->second.size() > largest->second.size())
                largest = it;
        for (auto it = by_name.begin(); it != by_name.end(); ++it) {
            if (it == largest)
                continue;
            lPOINT best = it->second.front();
            double best_d = -1;
            if (it->second.size() * largest->second.size() <= 4000000)
                for (const lPOINT& p : it->second)
                    for (const lPOINT& q : largest->second) {
                        const double dx = double(p.x) - q.x, dy = double(p.y) - q.y;
                        const double d = dx * dx + dy * dy;
                        if (best_d < 0 || d < best_d) {
                            best_d = d;
                            best = p;
                        }
                    }
            points.emplace_back(best.x, best.y);
        }
    }
    std::sort(points.begin(), points.end());
    return points;
}

} // namespace

bool is_parameter_text(const char* file) {
    return file && std::strchr(file, '=') != nullptr;
}

namespace {

// The base name of the run's files: the caller's file without its extension, else the job's.
CString files_base(const CEX_APP_PARAMS& params) {
    if (params.file && *params.file && !is_parameter_text(params.file))
        return strip_extension(params.file);
    return params.job_base;
}

CString net_name_text(int32_t word) {
    if (!net_word_has_net(word))
        return CString();
    const int32_t n = word >> 6;
    // A named net (an import's, or a name the user gave) keeps its name.
    CString name;
    if (n < 0 && g_net_table.name_of(name, n))
        return name;
    return format_cstring(g_engine.options.word2 & k_cnl_net_n_names ? "N%d" : "NET%d", int(n));
}

} // namespace

int cnl_init(CEX_APP_PARAMS* params, CNL_PARAMS* options) {
    if (!params || !options)
        return k_failed;
    g_engine.params = params;
    g_engine.options = *options;
    params->message.Empty();
    return 0;
}

int cnl_start(CEX_APP_PARAMS* params, CNL_PARAMS* options) {
    if (!params || !options)
        return k_failed;
    g_engine.params = params;
    g_engine.options = *options;
    g_engine.kind_of_slot.clear();
    g_engine.outline_of_slot.clear();
    g_engine.boards.clear();
    g_engine.ready = false;
    return 0;
}

int cnl_put_dcode_data(CEX_DCODE_DATA* data) {
    if (!data)
        return k_failed;
    g_engine.kind_of_slot[data->slot] = data->kind;
    if (data->outlines) {
        g_engine.outline_of_slot[data->slot] = std::move(*data->outlines);
        delete data->outlines;
        data->outlines = nullptr;
    }
    return 0;
}

void cnl_put_NC_data(const TOOL_TABLE*) {}

int cnl_ready_for_board_data() {
    remember_named_nets();
    g_engine.ready = true;
    return 0;
}

int cnl_build_layer_data(int board_layer, lPOLYGROUP* const* groups, int count) {
    if (!g_engine.ready || board_layer < 0 || board_layer > 255 || count < 0)
        return k_failed;
    if (!cnl_progress_message(format_cstring("Board layer %d: %d areas", board_layer, count)))
        return k_aborted;
    auto& set = g_engine.boards[board_layer];
    if (!set)
        set = std::make_unique<GRP_QT>(uint32_t(board_layer), 1);
    for (int i = 0; i < count; ++i)
        if (groups[i])
            set->push_group(new lPOLYGROUP(*groups[i]));
    set->recompute_from_chain();
    return 0;
}

int cnl_extract_nets(CEX_APP_PARAMS* params, CNL_PARAMS* options) {
    if (!params || !options) {
        g_engine.boards.clear();
        g_engine.kind_of_slot.clear();
        g_engine.outline_of_slot.clear();
        g_engine.named_before.clear();
        g_engine.ready = false;
        return 0;
    }
    params->message.Empty();
    g_summary = CNL_SUMMARY();
    const std::vector<int> copper = copper_board_layers();
    // One node per area of every copper board layer.
    UNION_FIND nets;
    std::map<int, std::vector<int>> node_of; // board layer -> local net -> node
    for (int b : copper) {
        GRP_QT& set = *g_engine.boards[b];
        std::vector<int>& nodes = node_of[b];
        set.for_each_group([&](lPOLYGROUP* g) {
            const int n = local_net(g->tag);
            if (n <= 0)
                return;
            if (nodes.size() <= size_t(n))
                nodes.resize(size_t(n) + 1, -1);
            if (nodes[size_t(n)] < 0)
                nodes[size_t(n)] = nets.add();
        });
        set.build_tree();
        ++g_summary.board_layers;
    }
    // The holes join the areas they pass through.
    std::vector<HOLE> holes = board_holes();
    g_summary.hole_count = int(holes.size());
    std::vector<std::pair<int, int>> hole_area(holes.size(), {-1, 0}); // board, local net
    // Without combining (the options' bit 1) the signal and outer copper board layers keep
    // their own nets: a hole joins what it meets on each of them, but not across them; the
    // inner layers always combine.
    const bool no_combine = (g_engine.options.word1 & k_cnl_no_combine) != 0;
    std::map<int, bool> combines;
    for (int b : copper) {
        bool inner = false;
        for (int layer = 1; layer <= 255 && !inner; ++layer)
            inner = layer_desc(layer).bnum == b && is_inner_copper_type(layer_desc(layer).type) &&
                    is_layer_active_with_data(layer);
        combines[b] = !no_combine || inner;
    }
    int polled = 0;
    for (size_t k = 0; k < holes.size(); ++k) {
        if ((++polled & 255) == 0 && !cnl_progress_message("Joining board layers"))
            return k_aborted;
        int combined_node = -1;
        bool any = false;
        for (int b : copper) {
            if (b < holes[k].first || b > holes[k].last)
                continue;
            int layer_node = -1;
            for (const GRP_QT_ENTRY* e : areas_at_hole(*g_engine.boards[b], holes[k])) {
                const int n = local_net(e->group()->tag);
                const std::vector<int>& nodes = node_of[b];
                if (n <= 0 || size_t(n) >= nodes.size() || nodes[size_t(n)] < 0)
                    continue;
                const int node = nodes[size_t(n)];
                if (!any) {
                    hole_area[k] = {b, n};
                    any = true;
                }
                // The barrel joins every area it meets on one board layer.
                if (layer_node < 0)
                    layer_node = node;
                else
                    nets.join(layer_node, node);
                if (!combines[b])
                    continue;
                if (combined_node < 0)
                    combined_node = node;
                else
                    nets.join(combined_node, node);
            }
        }
        if (any)
            ++g_summary.holes;
    }
    // Board nets numbered 1, 2, ... in board layer order.
    std::vector<int32_t> number_of_root(nets.parent.size(), 0);
    int32_t next = 0;
    std::map<int, std::vector<int32_t>> global;
    for (int b : copper) {
        const std::vector<int>& nodes = node_of[b];
        std::vector<int32_t>& g = global[b];
        g.assign(nodes.size(), 0);
        for (size_t n = 1; n < nodes.size(); ++n) {
            if (nodes[n] < 0)
                continue;
            int32_t& number = number_of_root[size_t(nets.find(nodes[n]))];
            if (number == 0)
                number = ++next;
            g[n] = number;
        }
        renumber_elements(b, g);
    }
    for (size_t k = 0; k < holes.size(); ++k) {
        const auto [b, n] = hole_area[k];
        *holes[k].net_word = b >= 0 ? global[b][size_t(n)] << 6 : NET_NONE;
    }
    if (midpoints_by_mask(*params))
        mark_end_points();
    g_summary.nets = next;
    params->message =
        format_cstring("%d nets in %d board layers", int(next), g_summary.board_layers);
    // The short circuits go beside the run's other files, where the front end loads them from;
    // the tool's and the quote form's runs (a parameter text) load none and write none.
    const std::vector<std::pair<int32_t, int32_t>> shorts = short_circuit_points();
    g_summary.shorts = int(shorts.size());
    const CString base = files_base(*params);
    // An untitled job has no folder: its points would land in the current folder, so none are
    // written.
    if (!is_parameter_text(params->file) && base.FindOneOf("/\\") >= 0) {
        if (!write_short_circuit_points((base + ".sct").GetString(), base.GetString(), shorts)) {
            params->message = "The short-circuit file could not be written";
            return k_failed;
        }
        if (!shorts.empty())
            params->message += format_cstring(", %d short circuit%s", int(shorts.size()),
                                              shorts.size() == 1 ? "" : "s");
    }
    params->result = "BaseFilename=" + base;
    return 0;
}

int cnl_export_net_list() {
    CEX_APP_PARAMS* params = g_engine.params;
    if (!params)
        return k_failed;
    NETLIST_FILE file;
    file.title = "Netlist of " + params->job_base;
    std::vector<lPOINT> hole_points;
    for (HOLE& h : board_holes(true)) {
        NETLIST_PAD pad;
        pad.net = net_name_text(*h.net_word);
        pad.x = h.centre.x;
        pad.y = h.centre.y;
        pad.hole = h.radius * 2;
        pad.size_x = h.radius * 2;
        if (h.first != 0 || h.last != 255) {
            pad.via_first = std::max(h.first, 1);
            pad.via_second = std::max(h.last, pad.via_first + 1);
        }
        pad.plated = h.slot_joins;
        // A through hole of the drill layer stands for the pads of both outer layers.
        if (net_word_has_net(*h.net_word) && h.first == 0 && h.last == 255)
            hole_points.push_back(h.centre);
        file.pads.push_back(pad);
    }
    // The surface pads of the outer copper layers.
    for (int layer = 1; layer <= 255; ++layer) {
        const LYDESC& d = layer_desc(layer);
        if (!is_layer_active_with_data(layer) || (d.type != k_lt_cpu && d.type != k_lt_cpl))
            continue;
        for (int t = 0; t < 2; ++t)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next) {
                    if (r->kind != KIND_PAD)
                        continue;
                    const APERTURE* a = r->slot >= 0 && r->slot < k_no_dcode_slot
                                            ? &g_dcode_table.entries[r->slot].aperture
                                            : nullptr;
                    for (ITEM_LINK* i = r->items.next; i; i = i->next) {
                        const PAD_ITEM* p = static_cast<PAD_ITEM*>(i);
                        bool on_hole = false;
                        for (const lPOINT& c : hole_points)
                            on_hole = on_hole || (c.x == p->pos.x && c.y == p->pos.y);
                        if (on_hole || !net_word_has_net(p->net))
                            continue;
                        NETLIST_PAD pad;
                        pad.net = net_name_text(p->net);
                        pad.x = p->pos.x;
                        pad.y = p->pos.y;
                        pad.access = d.bnum;
                        pad.size_x = a ? a->x : 0;
                        pad.size_y = a && a->y != a->x ? a->y : 0;
                        file.pads.push_back(pad);
                    }
                }
    }
    const CString path =
        params->file && *params->file && !is_parameter_text(params->file)
            ? CString(params->file)
            : params->job_base + ".f01";
    if (!write_netlist_file(path.GetString(), file)) {
        params->message = "The net file could not be written";
        return k_failed;
    }
    params->result = "BaseFilename=" + files_base(*params);
    params->message =
        format_cstring("%d pads written to %s", int(file.pads.size()), path.GetString());
    return 0;
}

bool cnl_progress_message(const char* text) {
    progress_detail(text);
    return !poll_user_abort();
}

const CNL_SUMMARY& cnl_last_summary() {
    return g_summary;
}
