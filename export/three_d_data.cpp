/*
 * Writes a folder of text files for the 3-D picture: parameters, the board, and the copper, silk,
 * mask, paste and stencil of each side. generate_3d_data leads: it finds the board outline, unites
 * the hole layers with the routed cut-outs, subtracts areas from each other as polygon chains and
 * hands the results to write_3d_file, which stores triangles and edges. Chains own their groups,
 * so moving groups between chains needs the old head cleared. Failures leave as exceptions, two of
 * them as int codes for three_d_error_text, and the folder outlives only a complete run.
 */
#include "export/three_d_data.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/PATH_ITEM.h"
#include "database/REGION.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "database/layer_operations.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/layer_types.h"
#include "database/via_span.h"
#include "foundation/CFolderUtils.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/owned_work_folders.h"
#include "foundation/paths.h"
#include "foundation/units.h"
#include "geometry/CHORD_PARAMS.h"
#include "geometry/EDGE_CHAIN.h"
#include "geometry/lPOLYGROUP.h"
#include "platform/AtomicOutputFile.h"
#include "polyops/board_outline.h"
#include "polyops/edge_connectivity.h"
#include "polysets/GRP_QT.h"
#include "polysets/aperture_outlines.h"
#include "polysets/edge_contacts.h"
#include "polysets/regroup_chain.h"

#include <cmath>
#include <cstdio>
#include <list>
#include <memory>

namespace {

const char k_separator[] = "*****************************\r\n";

std::string length_text(double db) {
    return format_real_trimmed(db / g_user_unit_factor, g_user_unit_decimals).GetString();
}

std::string point_text(double x, double y) {
    return length_text(x) + " " + length_text(y);
}

CHORD_PARAMS sagitta_mils(double mils) {
    CHORD_PARAMS c;
    c.mode = 3;
    // The limit of 1 keeps a coarse database unit from giving a zero length: with 1 unit per mil
    // 0.25 rounds to 0 and becomes 1.
    c.sagitta = std::max<int32_t>(1, int32_t(std::lround(mils * db_units_per(k_unit_mil))));
    c.chord_length = std::max<int32_t>(1, int32_t(std::lround(4 * db_units_per(k_unit_mil))));
    c.angle = 10.0;
    return c;
}

bool has_type(int layer, std::initializer_list<int> types) {
    const int t = layer_desc(layer).type;
    for (int k : types)
        if (t == k)
            return true;
    return false;
}

// The united area of the layers: dark parts minus clear parts of each layer (inactive layers
// left out when asked).
lPOLYGROUP_CHAIN union_of_layers(const std::vector<int>& layers, bool active_only) {
    lPOLYGROUP_CHAIN out;
    for (int l : layers) {
        GRP_QT area(uint32_t(l), 1);
        area.load_layer(active_only, true, false, 0);
        lPOLYGROUP_CHAIN taken = area.take_chain();
        if (taken.head) {
            // The groups now belong to out. If the old head were not cleared, the destructor of
            // taken would free them as well.
            out.splice_front(taken.head);
            taken.head = nullptr;
        }
    }
    // splice_front only joins the lists, so groups of different layers may still overlap until
    // regroup_chain unites them.
    if (out.head && out.head->next)
        regroup_chain(out, true);
    return out;
}

// The united area of the layers of the types.
lPOLYGROUP_CHAIN layers_outline(std::initializer_list<int> types, bool active_only) {
    std::vector<int> layers;
    for (int l = 1; l <= 255; ++l)
        if (has_type(l, types))
            layers.push_back(l);
    return union_of_layers(layers, active_only);
}

lPOLYGROUP_CHAIN copy_of(const lPOLYGROUP_CHAIN& c) {
    return lPOLYGROUP_CHAIN(c);
}

lPOLYGROUP_CHAIN minus(const lPOLYGROUP_CHAIN& a, const lPOLYGROUP_CHAIN& b) {
    // subtract_chain changes its first argument, so it works on a copy and both inputs stay usable
    // for later files.
    lPOLYGROUP_CHAIN out = copy_of(a);
    if (out.head && b.head)
        subtract_chain(out, b);
    return out;
}

// Positions of the drill-tool pads (shape 15) of the layers.
std::vector<lPOINT> via_points_of(const std::vector<int>& layers) {
    std::vector<lPOINT> out;
    for (int l : layers)
        for (int t = 0; t < 2; ++t)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s; s = s->next) {
                auto visit = [&](REGION* r) {
                    if (r->kind != KIND_PAD)
                        return true;
                    const APERTURE* a = aperture_of_slot(r->slot);
                    if (!a || a->shape != k_shape_drill)
                        return true;
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                        const lPOINT p = static_cast<PAD_ITEM*>(i)->pos;
                        // The walk runs with SR_EXPAND, so the position is moved by
                        // CURRENT_SR_OFFSET as it stands at this visit.
                        out.push_back(lPOINT(p.x + CURRENT_SR_OFFSET.x, p.y + CURRENT_SR_OFFSET.y));
                    }
                    return true;
                };
                // A lambda with captures does not convert to a function pointer, so one without is
                // passed and reaches visit through the context pointer.
                walk_regions(
                    s, false, true, SR_EXPAND,
                    [](REGION* r, void* c) { return (*static_cast<decltype(visit)*>(c))(r); },
                    &visit);
            }
    return out;
}

int first_layer_of_type(int type) {
    for (int l = 1; l <= 255; ++l)
        if (layer_desc(l).type == type)
            return l;
    return 0;
}

struct FolderGuard {
    CString folder;
    // Set only when the folder is to outlive the guard; otherwise an early return or a throw
    // removes it with its files.
    bool keep = false;
    ~FolderGuard() {
        if (!keep && !folder.IsEmpty())
            CFolderUtils::RemoveAll(folder);
    }
};

} // namespace

void write_polygon_edges(const lPOLY& polygon, std::string& out) {
    if (polygon.count < 2)
        return;
    // i counts array words, not vertices, since vertices differ in size. Just the end points are
    // read, so an arc would come out as a straight line; write_3d_file turns arcs into chords
    // beforehand.
    for (int32_t i = 0; i < polygon.used; i += polygon.vertex_size(i)) {
        const lPOINT a = polygon.vertex_point(i);
        const lPOINT b = polygon.vertex_point(polygon.next_vertex_index(i));
        out += point_text(a.x, a.y) + ", " + point_text(b.x, b.y) + "\r\n";
    }
}

// Changes the chain it is given, so callers pass a copy of what they still need. False comes back
// only when a board outline was given and nothing lies on the board; without an outline an empty
// chain still makes a file of two separators.
bool write_3d_file(const char* path, lPOLYGROUP_CHAIN& chain, const lPOLY* board_outline,
                   const std::vector<lPOINT>* via_points) {
    if (board_outline) {
        const lPOLYGROUP board(*board_outline);
        // A group is kept or dropped whole: one that reaches over the board's edge stays at full
        // size.
        chain.remove_if_fn([&](lPOLYGROUP* g) { return !g->outline() || groups_apart(*g, board); });
        if (chain.is_empty())
            return false;
    }
    show_progress("Generating file %s", file_name_of(path).GetString());
    chain.arcs_to_chords(sagitta_mils(0.25));
    chain.remove_empty();
    std::string text;
    for (const lPOLYGROUP* g = chain.head; g; g = g->next) {
        TRIANGLE_LIST triangles;
        TriangulatePolygon(*g, triangles);
        for (const TRIANGLE& t : triangles)
            text += point_text(t[0].x, t[0].y) + ", " + point_text(t[1].x, t[1].y) + ", " +
                    point_text(t[2].x, t[2].y) + "\r\n";
    }
    text += k_separator;
    for (const lPOLYGROUP* g = chain.head; g; g = g->next) {
        write_polygon_edges(*g->outline(), text);
        for (const lPOLY* hole = g->holes(); hole; hole = hole->next) {
            // A hole counts as a via when at least one via position lies inside it, and its edges
            // then stand between a VB and a VE line.
            bool via = false;
            if (via_points)
                for (lPOINT p : *via_points)
                    if (hole->contains_point(p.x, p.y)) {
                        via = true;
                        break;
                    }
            if (via)
                text += "VB\r\n";
            write_polygon_edges(*hole, text);
            if (via)
                text += "VE\r\n";
        }
    }
    text += k_separator;
    // The text is complete before the file is opened, and a failed open, a short write and a
    // failed commit all end in the same exception.
    AtomicOutputFile file;
    if (!file.open(path) || std::fwrite(text.data(), 1, text.size(), file.file()) != text.size() ||
        !file.commit())
        throw_error("Can't write file '%s'", path);
    return true;
}

// Collects cut-outs in two ways: contours joined from the outline edges of the rout layers, then
// the area swept by each rout path. Both are united at the end, as they may cover the same places.
void rout_cutouts(lPOLYGROUP_CHAIN& out) {
    out.clear();
    LAYER_CHOOSER_BASE set;
    for (int l = 1; l <= 255; ++l)
        if (has_type(l, {k_lt_rpi, k_lt_rni, k_lt_rou}))
            set.set(l, true);
    if (set.first() <= 0)
        return;
    EDGE_CHAIN edges;
    collect_outline_edges(set, false, edges);
    std::list<lPOLY*> found;
    if (!edges.empty()) {
        const uint32_t tolerance = uint32_t(std::lround(3 * db_units_per(k_unit_mil)));
        connect_edge_chain(found, edges, tolerance, 0, 1);
    }
    // The list holds bare pointers that are owned here: each polygon is copied into a group and
    // then deleted.
    for (lPOLY* p : found) {
        out.push_front(new lPOLYGROUP(*p));
        delete p;
    }
    for (int l = 1; l <= 255; ++l) {
        if (!set.contains(l))
            continue;
        for (int t = 0; t < 2; ++t)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s; s = s->next) {
                auto visit = [&](REGION* r) {
                    if (r->kind != KIND_PATH)
                        return true;
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                        std::unique_ptr<lPOLYGROUP> swept =
                            rout_path_swept_group(static_cast<PATH_ITEM*>(i)->path);
                        if (!swept || !swept->outline())
                            continue;
                        // Only the outer contour of the sweep is taken. A path that runs round in
                        // a ring thus cuts out everything inside the ring, not just the strip
                        // along the path.
                        auto* g = new lPOLYGROUP(*swept->outline());
                        // The chain is borrowed just to move the group. Clearing its head gives
                        // the group back before the destructor can free it.
                        lPOLYGROUP_CHAIN one(g);
                        one.translate(lPOINT(CURRENT_SR_OFFSET.x, CURRENT_SR_OFFSET.y));
                        one.head = nullptr;
                        out.push_front(g);
                    }
                    return true;
                };
                walk_regions(
                    s, false, true, SR_EXPAND,
                    [](REGION* r, void* c) { return (*static_cast<decltype(visit)*>(c))(r); },
                    &visit);
            }
    }
    if (out.head && out.head->next)
        regroup_chain(out, true);
}

std::vector<int> blind_via_layers(bool upper) {
    std::vector<int> out;
    const int copper = first_layer_of_type(upper ? k_lt_cpu : k_lt_cpl);
    if (!copper)
        return out;
    const int board_layer = layer_desc(copper).bnum;
    for (int l = 1; l <= 255; ++l) {
        const LYDESC& d = layer_desc(l);
        if (!d.is_via())
            continue;
        const LAYER_RANGE span = layer_via_span(d);
        if (span.empty())
            continue;
        // With the upper copper on board layer 1 a span 1..2 is taken and 2..3 is not; for the
        // lower side the last number is compared instead.
        if (upper ? span.first == board_layer : span.last == board_layer)
            out.push_back(l);
    }
    return out;
}

std::unique_ptr<lPOLY> board_outline_for_3d() {
    if (const lPOLYGROUP* best = largest_board_outline_element()) {
        auto out = std::make_unique<lPOLY>(*best->outline());
        // The copy has to stand alone, so it must not keep a link to polygons of the group it came
        // from.
        out->next = nullptr;
        return out;
    }
    LAYER_CHOOSER_BASE set;
    for (int l = 1; l <= 255; ++l)
        if (layer_desc(l).type == k_lt_bol)
            set.set(l, true);
    return set.first() > 0 ? board_outline_polygon(set) : nullptr;
}

const char* three_d_error_text(int code) {
    return code == k_3d_error_no_board_outline
               ? "Cannot find board outline,\nIt must be in BOL layer as a contour of traces or "
                 "just one polygon."
               : "Cannot find a copper layer (CPU or CPL),\nTo generate an image BOL and a copper "
                 "layer are needed as a minimum.";
}

CString generate_3d_data(const char* job_title) {
    FolderGuard guard{make_owned_work_folder(k_3d_data_folder_prefix)};
    if (guard.folder.IsEmpty())
        throw_error("Cannot make a working folder for the 3-D data");
    auto file = [&](const char* name) {
        return path_join(guard.folder.GetString(), name, nullptr);
    };
    show_progress("Generating board outline");
    const std::unique_ptr<lPOLY> outline = board_outline_for_3d();
    // Thrown as a bare int, so handlers for exception classes do not catch it; the caller needs
    // one for int.
    if (!outline)
        throw int(k_3d_error_no_board_outline);

    // Parameters.
    {
        const lRECT b = outline->box;
        std::string text = "V2\r\n";
        text += std::string(current_unit_name()) + "\r\n";
        text += length_text(62 * db_units_per(k_unit_mil)) + "\r\n";
        text += length_text(0.7 * db_units_per(k_unit_mil)) + "\r\n";
        text += std::string(job_title ? job_title : "") + "\r\n";
        text += length_text(double(b.xmax) - b.xmin) + " X " + length_text(double(b.ymax) - b.ymin) +
                " " + current_unit_name() + "\r\n";
        AtomicOutputFile f;
        const CString path = file("Parameters.txt");
        if (!f.open(path) || std::fwrite(text.data(), 1, text.size(), f.file()) != text.size() ||
            !f.commit())
            throw_error("Can't write file '%s'", path.GetString());
    }

    // Inactive layers count here, unlike for the copper and the other side layers below: a drill
    // layer that is switched off still makes holes.
    lPOLYGROUP_CHAIN holes = layers_outline(
        {k_lt_dri, k_lt_pth, k_lt_nth, k_lt_rpi, k_lt_rni, k_lt_rou, k_lt_scg}, false);
    lPOLYGROUP_CHAIN cutouts;
    rout_cutouts(cutouts);
    if (cutouts.head) {
        holes.splice_front(cutouts.head);
        cutouts.head = nullptr;
    }
    if (holes.head && holes.head->next)
        regroup_chain(holes, true);

    lPOLYGROUP_CHAIN plain_board;
    plain_board.assign_polygon(*outline);
    const lPOLYGROUP_CHAIN holed_board = minus(plain_board, holes);
    {
        // holed_board is needed again below, and write_3d_file changes the chain it gets.
        lPOLYGROUP_CHAIN c = copy_of(holed_board);
        write_3d_file(file("BOL.txt"), c, nullptr, nullptr);
    }

    lPOLYGROUP_CHAIN blind[2];
    const std::vector<int> blind_layers[2] = {blind_via_layers(true), blind_via_layers(false)};
    // One side with blind vias is enough for both files to be written; the side without them then
    // gets the holed board unchanged.
    if (!blind_layers[0].empty() || !blind_layers[1].empty()) {
        for (int side = 0; side < 2; ++side) {
            blind[side] = union_of_layers(blind_layers[side], false);
            const std::vector<lPOINT> vias = via_points_of(blind_layers[side]);
            lPOLYGROUP_CHAIN c = minus(holed_board, blind[side]);
            write_3d_file(file(side == 0 ? "BOLU.txt" : "BOLL.txt"), c, nullptr, &vias);
        }
    }

    bool copper = false;
    struct SIDE_TYPES {
        int copper, silk, mask, paste, stencil;
        const char *cp, *sk, *ms, *sp, *st;
    };
    const SIDE_TYPES sides[2] = {
        {k_lt_cpu, k_lt_sku, k_lt_msu, k_lt_spu, k_lt_stu, "CPU.txt", "SKU.txt", "MSU.txt",
         "SPU.txt", "STU.txt"},
        {k_lt_cpl, k_lt_skl, k_lt_msl, k_lt_spl, k_lt_stl, "CPL.txt", "SKL.txt",
         "MSL.txt", "SPL.txt", "STL.txt"},
    };
    for (int side = 0; side < 2; ++side) {
        const SIDE_TYPES& t = sides[side];
        lPOLYGROUP_CHAIN cp = layers_outline({t.copper}, true);
        if (cp.head) {
            lPOLYGROUP_CHAIN c = minus(cp, holes);
            if (c.head && blind[side].head)
                subtract_chain(c, blind[side]);
            // Copper counts only when some of it is left on the board, so a layer with all its
            // copper outside does not prevent the error below.
            if (write_3d_file(file(t.cp), c, outline.get(), nullptr))
                copper = true;
        }
        lPOLYGROUP_CHAIN sk = layers_outline({t.silk}, true);
        if (sk.head)
            write_3d_file(file(t.sk), sk, outline.get(), nullptr);
        lPOLYGROUP_CHAIN ms = layers_outline({t.mask}, true);
        if (ms.head) {
            // The mask layer holds the openings, so the board minus them is what gets written.
            lPOLYGROUP_CHAIN c = minus(holed_board, ms);
            write_3d_file(file(t.ms), c, nullptr, nullptr);
        }
        lPOLYGROUP_CHAIN sp = layers_outline({t.paste}, true);
        if (sp.head)
            write_3d_file(file(t.sp), sp, outline.get(), nullptr);
        lPOLYGROUP_CHAIN st = layers_outline({t.stencil}, true);
        if (st.head) {
            // Cut from the plain board, so the drill holes do not appear in the stencil.
            lPOLYGROUP_CHAIN c = minus(plain_board, st);
            write_3d_file(file(t.st), c, nullptr, nullptr);
        }
    }
    // Known only after both sides are done. The files already written vanish with the guard.
    if (!copper)
        throw int(k_3d_error_no_copper);
    show_progress("Done");
    // Has to stay the last step that can matter to the guard: from here on the folder is left to
    // the caller.
    guard.keep = true;
    return guard.folder;
}
