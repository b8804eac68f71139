/*
 * Sorts the drill and rout elements of a set of layers into groups by plating and copper span, and
 * writes one XNC text file per group. group_nc_elements walks the layers, nested step-and-repeat
 * blocks included, and fills a map whose key later gives both the file name and the file function
 * attribute. write_xnc_file then declares the tools and writes the elements of each group once per
 * placement. The coordinate writer and the current copy's offset are shared globals, so the files
 * are written one after another inside with_xnc_coordinates, which sets the number format and
 * restores it afterwards.
 */
#include "export/xnc_writer.h"

#include "database/APERTURE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LAYER_DATA.h"
#include "database/LYDESC.h"
#include "database/PATH_ITEM.h"
#include "database/REGION.h"
#include "database/TOOL_TABLE.h"
#include "database/element_items.h"
#include "database/region_apertures.h"
#include "database/via_span.h"
#include "export/COORD_WRITER.h"
#include "export/COPPER_STACK.h"
#include "export/NC_EXPORT_OPTIONS.h"
#include "export/gerber_export.h"
#include "export/gerber_header.h"
#include "export/nc_rout_writer.h"
#include "export/output_files.h"
#include "foundation/TEXT_STREAM.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "foundation/units.h"
#include "geometry/lARC.h"
#include "geometry/lPOLY_EDGE.h"

#include <cstdio>
#include <ctime>
#include <list>

namespace {

// Ends each line with CR LF and sends it to the shared text stream, so an output file must have
// been opened first.
void write_line(const std::string& text) {
    const std::string line = text + "\r\n";
    text_stream_write(line.data(), line.size());
}

// Set by write_placements before each copy and added in xnc_point_text alone. Code that writes
// elements therefore passes coordinates as stored in the block and must not add the offset itself.
lPOINT g_offset; // the step-and-repeat copy being written

// For lengths such as radii and diameters as well as coordinates, so no offset is added here. The
// result depends on the set-up made by setup_xnc_coordinates.
std::string xnc_value_text(int32_t value) {
    return g_coord_writer.real_text(value);
}

std::string xnc_point_text(lPOINT p) {
    return "X" + xnc_value_text(p.x + g_offset.x) + "Y" + xnc_value_text(p.y + g_offset.y);
}

// Moves with the tool up, then lowers it with M15. Each call must be followed by an M16 once the
// cut is done, or the next G00 would start with the tool down.
void xnc_move_and_plunge(lPOINT p) {
    write_line("G00" + xnc_point_text(p));
    write_line("M15");
}

// The current position is the edge's start, so only the end point is written. An arc adds its
// direction by G03 or G02 and its radius in the A word.
void xnc_edge(const lPOLY_EDGE& e, bool) {
    if (!e.is_arc()) {
        write_line("G01" + xnc_point_text(e.end_point()));
        return;
    }
    write_line(std::string(e.is_ccw() ? "G03" : "G02") + xnc_point_text(e.end_point()) + "A" +
               xnc_value_text(e.radius));
}

void xnc_retract(lPOINT, bool) {
    write_line("M16");
}

// The copper layers of the job in layer-table order, for the spans' copper positions.
std::vector<int> copper_layers() {
    std::vector<int> out;
    for (int layer = 1; layer <= 255; ++layer)
        if (is_copper_layer(layer) && is_layer_active_with_data(layer))
            out.push_back(layer);
    return out;
}

// The span of a via layer without one in its name: the copper positions (1-based) of the
// nearest copper layers before and after it in the layer table.
LAYER_RANGE default_via_span(int layer, const std::vector<int>& copper) {
    LAYER_RANGE span;
    int below = 0, above = 0;
    // The scan runs in ascending layer order: below is overwritten until the via layer is passed,
    // above is taken once. With copper on layers 10, 12 and 14, a via layer 11 gets below = 1 and
    // above = 2, hence span 1-2.
    for (size_t k = 0; k < copper.size(); ++k) {
        if (copper[k] < layer)
            below = int(k) + 1;
        else if (copper[k] > layer && above == 0)
            above = int(k) + 1;
    }
    if (below == 0 && above == 0)
        return span;
    span.first = below ? below : 1;
    span.last = above ? above : int(copper.size());
    return span;
}

// Builds keys such as "plated.1-2" or "rout". Routing is tested first, so a rout tool gives "rout"
// even on a layer typed as plated. The text after the dot is read back by xnc_file_function, so
// the two must keep the same form.
std::string group_key(const REGION& r, int tool, const std::vector<int>& copper) {
    const int type = g_tool_table.types[size_t(tool)];
    const bool known = g_tool_table.type_known(tool);
    const LYDESC& desc = layer_desc(r.layer());
    // A layer typed as plated or non-plated holes says so for all its holes: its tools may carry
    // no plating of their own (a drill file without plating hints), and a via layer's holes are
    // plated. Otherwise the tool says it, unless its type is unmapped or only the reader's
    // default: those holes go to a file of their own ("drill") that states no plating.
    std::string key = type == k_tool_rout                             ? "rout"
                      : desc.type == k_lt_pth || desc.is_via()        ? "plated"
                      : desc.type == k_lt_nth                         ? "nonplated"
                      : !known                                        ? "drill"
                      : (type == k_tool_plated || type == k_tool_via) ? "plated"
                                                                      : "nonplated";
    // A span stated by the layer wins. Only via layers fall back to the neighbouring copper; other
    // layers without a span get a key with no dot part.
    LAYER_RANGE span = layer_via_span(desc);
    if ((span.empty() || span.first < 0) && desc.is_via())
        span = default_via_span(r.layer(), copper);
    if (!span.empty() && span.first >= 0)
        key += "." + std::to_string(span.first) + "-" + std::to_string(span.last);
    return key;
}

// The stack holds the blocks enclosing the current list, outermost first. It is shared through the
// recursion, so each push needs its pop before the next region is looked at.
void add_groups(const REGION* first, std::vector<const SR_BLOCK*>& stack,
                const std::vector<int>& copper,
                std::map<std::string, std::vector<XNC_GROUP>>& out) {
    for (const REGION* r = first; r; r = r->next) {
        if (r->kind == KIND_SR) {
            if (const SR_BLOCK* b = r->sr_block()) {
                stack.push_back(b);
                add_groups(b->first, stack, copper, out);
                stack.pop_back();
            }
            continue;
        }
        if (r->kind == KIND_TEXT) {
            if (r->block_holder())
                add_groups(r->block_holder()->first, stack, copper, out);
            continue;
        }
        // Empty regions are passed over before the tool check, so one without a valid tool does
        // not stop the export.
        if (!r->first_item())
            continue;
        // The number indexes the tool table's arrays here and in write_xnc_file, so zero, negative
        // and too large values are refused before group_key uses them.
        const int tool = region_tool_number(*r);
        if (tool <= 0 || tool >= TOOL_TABLE::k_tools)
            throw_error("Non NC item found in layer %d", r->layer());
        // The stack is copied because the caller pops its blocks afterwards. The region and the
        // blocks are only pointed to, so the database must stay unchanged until the files are
        // written.
        out[group_key(*r, tool, copper)].push_back({r, stack});
    }
}

void write_elements(const REGION& r) {
    switch (r.kind) {
    case KIND_PAD:
        // A pad is a bare coordinate line, which drills a hole only in drill mode; write_xnc_file
        // writes G05 beforehand for this.
        for (const ITEM_LINK* i = r.first_item(); i; i = i->next)
            write_line(xnc_point_text(static_cast<const PAD_ITEM*>(i)->pos));
        break;
    case KIND_TRACE:
        for (const ITEM_LINK* i = r.first_item(); i; i = i->next) {
            const END_PTS& s = static_cast<const TRACE_ITEM*>(i)->seg;
            xnc_move_and_plunge(s.p1);
            write_line("G01" + xnc_point_text(s.p2));
            write_line("M16");
        }
        break;
    case KIND_ARC:
        for (const ITEM_LINK* i = r.first_item(); i; i = i->next) {
            const lARC& a = static_cast<const ARC_ITEM*>(i)->arc;
            xnc_move_and_plunge(a.start_abs());
            // An end point and a radius cannot describe a full circle, whose start and end
            // coincide, and leave a large arc ambiguous. Quarter pieces avoid both. The tool stays
            // down between them, as each starts where the last ended.
            std::list<lARC> pieces;
            a.split_at_quadrants(pieces);
            for (const lARC& piece : pieces)
                write_line("G02" + xnc_point_text(piece.end_abs()) + "A" +
                           xnc_value_text(a.radius));
            write_line("M16");
        }
        break;
    case KIND_PATH: {
        // The tool centre's path: XNC has no cutter compensation, so a compensated path is
        // written displaced.
        const ROUT_CALLBACKS callbacks{xnc_move_and_plunge, xnc_edge, xnc_retract};
        for (ITEM_LINK* i = r.first_item(); i; i = i->next)
            write_routing_path(static_cast<PATH_ITEM*>(i)->path, false, callbacks, ROUT_G40, 0);
        break;
    }
    default:
        break;
    }
}

// Every placement of the group: each copy of its enclosing blocks, outermost first.
void write_placements(const XNC_GROUP& g, size_t level, lPOINT base) {
    // All enclosing blocks are resolved at this depth, so base is the sum of their steps. A group
    // outside any block arrives here at once and is written once with offset zero.
    if (level == g.stack.size()) {
        g_offset = base;
        write_elements(*g.group);
        return;
    }
    // Copies multiply over the levels: an outer 2 x 1 block with dx 1000 around an inner 1 x 2
    // block with dy 500 gives offsets (0,0), (0,500), (1000,0) and (1000,500). A block with a zero
    // count writes nothing.
    const SR_BLOCK& b = *g.stack[level];
    for (int i = 0; i < b.nx; ++i)
        for (int j = 0; j < b.ny; ++j)
            write_placements(g, level + 1, lPOINT(base.x + i * b.dx, base.y + j * b.dy));
}

std::string utc_stamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

// The copper layers of the board's stack (COPPER_STACK), for the spans of the attribute lines.
int stack_copper_count() {
    return COPPER_STACK(job_export_layers()).count();
}

// The coordinate writer for XNC: decimal numbers in the database's own unit system.
void setup_xnc_coordinates() {
    const int unit = METRIC_UNITS ? k_unit_mm : k_unit_inch;
    g_coord_writer.metric = METRIC_UNITS != 0;
    g_coord_writer.decimal_divisor = db_units_per(unit);
    g_coord_writer.scale = 1.0;
    g_coord_writer.set_real_decimals(display_decimals(unit));
}

// Runs fn with the coordinate writer set up for XNC and puts the caller's set-up back.
template <class F> auto with_xnc_coordinates(F fn) {
    // The copy is taken when the object is built, before the set-up below changes the writer. The
    // destructor also runs when fn throws, as on a cancelled overwrite.
    struct RESTORE {
        COORD_WRITER saved = g_coord_writer;
        ~RESTORE() { g_coord_writer = saved; }
    } restore;
    setup_xnc_coordinates();
    return fn();
}

std::vector<int> xnc_drill_layers() {
    std::vector<int> out;
    for (int layer = 1; layer <= 255; ++layer)
        if (is_drill_or_rout_layer(layer) && (layer_desc(layer).state & 1))
            out.push_back(layer);
    return out;
}

} // namespace

// An empty result means that no file function can be stated, and write_xnc_file then leaves the
// line out. On four copper layers "plated.1-2" gives "Plated,1,2,Blind", "plated.2-3" gives
// "Plated,2,3,Buried" and "nonplated" gives "NonPlated,1,4,NPTH".
std::string xnc_file_function(const std::string& key, int copper_count) {
    const size_t dot = key.find('.');
    const std::string base = key.substr(0, dot);
    // A rout tool says nothing of plating, nor do holes whose tools' plating is not known; a
    // span needs the stack it lies in.
    if (base == "rout" || base == "drill" || copper_count < 1)
        return {};
    const bool plated = base == "plated";
    const char* kind = plated ? "Plated" : "NonPlated";
    int first = 0, last = 0;
    char buf[128];
    if (dot != std::string::npos &&
        std::sscanf(key.c_str() + dot + 1, "%d-%d", &first, &last) == 2) {
        // A span that is reversed or reaches outside the stack yields no attribute rather than a
        // false one. A key without a span takes the other branch and counts as going through the
        // whole board.
        if (first < 1 || first > last || last > copper_count)
            return {};
        const bool top = first == 1, bottom = last == copper_count;
        const char* span = top && bottom     ? (plated ? "PTH" : "NPTH")
                           : (top || bottom) ? "Blind"
                                             : "Buried";
        std::snprintf(buf, sizeof buf, "%s,%d,%d,%s", kind, first, last, span);
    } else {
        std::snprintf(buf, sizeof buf, "%s,1,%d,%s", kind, copper_count, plated ? "PTH" : "NPTH");
    }
    return buf;
}

// The copper list is made once for all layers, while the block stack starts empty for each
// sublayer. The map keeps the keys sorted, which fixes the order of the files.
std::map<std::string, std::vector<XNC_GROUP>> group_nc_elements(const std::vector<int>& layers) {
    std::map<std::string, std::vector<XNC_GROUP>> out;
    const std::vector<int> copper = copper_layers();
    for_each_nc_sublayer(layers, [&](const SUBLAYER& s) {
        std::vector<const SR_BLOCK*> stack;
        add_groups(s.first, stack, copper, out);
    });
    return out;
}

// Only the last extension is dropped, and a leading dot is kept as part of the name:
// "board.v2.job" with key "plated.1-2" becomes "board.v2.plated.1-2.xnc".
CString xnc_file_name(const CString& job_name, const std::string& key) {
    CString name = file_name_of(job_name.IsEmpty() ? "job" : job_name.GetString());
    const int dot = name.ReverseFind('.');
    if (dot > 0)
        name = name.Left(dot);
    return name + "." + key.c_str() + ".xnc";
}

// Returns false when the file cannot be opened or closed properly; errors while writing are thrown
// on after the clean-up. Call it inside with_xnc_coordinates, with groups from group_nc_elements,
// whose tool numbers are already checked.
bool write_xnc_file(const CString& path, const std::string& key,
                    const std::vector<XNC_GROUP>& groups) {
    if (!open_output_file(path.GetString(), 0))
        return false;
    try {
        write_line("M48");
        // The same vendor, name and version as the Gerber files and the job file of the export.
        write_line("; #@! " + x2_generation_software());
        write_line("; #@! TF.CreationDate," + utc_stamp());
        const std::string function = xnc_file_function(key, stack_copper_count());
        if (!function.empty())
            write_line("; #@! TF.FileFunction," + function);
        write_line(METRIC_UNITS ? "METRIC" : "INCH");
        // Collects the groups by tool, so that each tool is declared once in the header and
        // selected once in the body, both in ascending order however the groups were found.
        std::map<int, std::vector<const XNC_GROUP*>> tools;
        for (const XNC_GROUP& g : groups)
            tools[region_tool_number(*g.group)].push_back(&g);
        for (const auto& [tool, list] : tools) {
            const int type = g_tool_table.types[size_t(tool)];
            write_line(std::string("; #@! TA.AperFunction,") + (type == k_tool_via ? "ViaDrill"
                                                                : type == k_tool_rout
                                                                    ? "CutOut"
                                                                    : "ComponentDrill"));
            write_line("T" + std::to_string(tool) + "C" +
                       xnc_value_text(g_tool_table.diameters[size_t(tool)]));
        }
        write_line("%");
        for (const auto& [tool, list] : tools) {
            write_line("T" + std::to_string(tool));
            for (const XNC_GROUP* g : list) {
                // An earlier group of the same tool may have left the machine in rout mode through
                // its G00, so drill mode is set again before each group of pads.
                if (g->group->kind == KIND_PAD)
                    write_line("G05");
                write_placements(*g, 0, lPOINT(0, 0));
            }
        }
        write_line("M30");
    } catch (...) {
        // The buffered text is discarded before the file is closed, and the exception then goes on
        // to the caller.
        g_offset = lPOINT(0, 0);
        discard_text_stream();
        close_output_file(path.GetString());
        throw;
    }
    g_offset = lPOINT(0, 0);
    return close_output_file(path.GetString());
}

// All groups are collected before the first file is opened, so a non-NC item or an empty result
// stops the export with nothing written.
std::vector<CString> export_xnc(const CString& folder, const CString& job_name) {
    const std::map<std::string, std::vector<XNC_GROUP>> map = group_nc_elements(xnc_drill_layers());
    if (map.empty())
        throw_error("No NC data found in visible layers");
    set_overwrite_approved(false);
    std::vector<CString> written;
    CString list;
    with_xnc_coordinates([&] {
        for (const auto& [key, groups] : map) {
            const CString name = xnc_file_name(job_name, key);
            const CString path = path_join(folder.GetString(), name.GetString(), nullptr);
            // The question comes before the file is opened, so refusing leaves the existing file
            // as it was. Files written earlier in the loop stay.
            if (!confirm_overwrite(path.GetString()))
                throw_user_cancel();
            if (!write_xnc_file(path, key, groups))
                throw_error_plain();
            written.push_back(path);
            list += (list.IsEmpty() ? "" : "\n") + name;
        }
        return 0;
    });
    show_info("Exported to folder %s:\n%s", folder.GetString(), list.GetString());
    return written;
}

// Writes without asking about existing files, and a layer with no NC data gives an empty list
// instead of an error. If a file fails, the loop ends and the list holds those finished before it.
// When file_functions is given, it gains one entry per written file in the same order, empty where
// no function can be stated.
std::vector<CString> export_layer_xnc(const CString& path, int layer,
                                      std::vector<std::string>* file_functions) {
    set_overwrite_approved(true);
    std::vector<CString> written;
    const std::map<std::string, std::vector<XNC_GROUP>> map = group_nc_elements({layer});
    with_xnc_coordinates([&] {
        for (const auto& [key, groups] : map) {
            // One file per group beside the layer's name, as File > Export > XNC names them.
            const CString target = path_join(folder_of(path.GetString()).GetString(),
                                             xnc_file_name(path, key).GetString(), nullptr);
            if (!write_xnc_file(target, key, groups))
                break;
            written.push_back(target);
            if (file_functions)
                file_functions->push_back(xnc_file_function(key, stack_copper_count()));
        }
        return 0;
    });
    return written;
}
