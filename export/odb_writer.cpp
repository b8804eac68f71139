#include "export/odb_writer.h"

#include "components/COMP_ITEM.h"
#include "components/PackageStore.h"
#include "database/layer_operations.h"
#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LAYER_DATA.h"
#include "database/LYDESC.h"
#include "database/PATH_ITEM.h"
#include "database/REGION.h"
#include "database/TEXT_BLOCK.h"
#include "database/TOOL_TABLE.h"
#include "database/layer_types.h"
#include "database/net_names.h"
#include "export/export_settings.h"
#include "export/gerber_export.h"
#include "foundation/c_number.h"
#include "foundation/compression_libraries.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "foundation/values_with_units.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLY_EDGE.h"
#include "layers_dcodes/polarity_layers.h"
#include "platform/input_files.h"
#include "polysets/aperture_outlines.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string real(double v) {
    return c_real_g(std::fabs(v) < 1e-12 ? 0.0 : v, 10).str();
}
double per_inch() {
    return db_units_per(k_unit_inch);
}
double per_mil() {
    return db_units_per(k_unit_mil);
}
std::string inch(double db) {
    return real(db / per_inch());
}
std::string mil(double db) {
    return real(db / per_mil());
}
std::string point(lPOINT p) {
    return inch(p.x) + " " + inch(p.y);
}

[[noreturn]] void fail(const std::string& text) {
    throw ODB_EXPORT_ERROR(text);
}

// The matrix row class of a layer type, in stacking order.
enum ROW_CLASS {
    ROW_TOP_COMPONENT,
    ROW_TOP_SILK,
    ROW_TOP_PASTE,
    ROW_TOP_MASK,
    ROW_TOP_COPPER,
    ROW_INNER_COPPER,
    ROW_BOTTOM_COPPER,
    ROW_BOTTOM_MASK,
    ROW_BOTTOM_PASTE,
    ROW_BOTTOM_SILK,
    ROW_BOTTOM_COMPONENT,
    ROW_DRILL,
    ROW_ROUT,
    ROW_DOCUMENT,
};

ROW_CLASS row_class(int type) {
    switch (type) {
    case k_lt_cmu:
        return ROW_TOP_COMPONENT;
    case k_lt_sku:
        return ROW_TOP_SILK;
    case k_lt_spu:
        return ROW_TOP_PASTE;
    case k_lt_msu:
        return ROW_TOP_MASK;
    case k_lt_cpu:
        return ROW_TOP_COPPER;
    case k_lt_cpl:
        return ROW_BOTTOM_COPPER;
    case k_lt_msl:
        return ROW_BOTTOM_MASK;
    case k_lt_spl:
        return ROW_BOTTOM_PASTE;
    case k_lt_skl:
        return ROW_BOTTOM_SILK;
    case k_lt_cml:
        return ROW_BOTTOM_COMPONENT;
    default:
        break;
    }
    if (is_drill_type(type))
        return ROW_DRILL;
    if (is_rout_type(type))
        return ROW_ROUT;
    if (type == k_lt_sig || type == k_lt_pad || is_inner_copper_type(type))
        return ROW_INNER_COPPER;
    return ROW_DOCUMENT;
}

const char* matrix_type(ROW_CLASS c, int type) {
    switch (c) {
    case ROW_TOP_COMPONENT:
    case ROW_BOTTOM_COMPONENT:
        return "COMPONENT";
    case ROW_TOP_SILK:
    case ROW_BOTTOM_SILK:
        return "SILK_SCREEN";
    case ROW_TOP_PASTE:
    case ROW_BOTTOM_PASTE:
        return "SOLDER_PASTE";
    case ROW_TOP_MASK:
    case ROW_BOTTOM_MASK:
        return "SOLDER_MASK";
    case ROW_TOP_COPPER:
    case ROW_BOTTOM_COPPER:
        return "SIGNAL";
    case ROW_INNER_COPPER:
        // Planes (the GD and PW families) are power-ground layers.
        return (type >= k_lt_gd1 && type < k_lt_gs1) || (type >= k_lt_pw1 && type < k_lt_ps1)
                   ? "POWER_GROUND"
                   : "SIGNAL";
    case ROW_DRILL:
        return "DRILL";
    case ROW_ROUT:
        return "ROUT";
    case ROW_DOCUMENT:
        break;
    }
    return "DOCUMENT";
}

struct ROW {
    EXPORT_LAYER layer;
    ROW_CLASS cls = ROW_DOCUMENT;
    std::string name;
    bool holes_only = false; // the drill (N) pads of the layer before it
    std::string features;    // the body of the features file
    int count = 0;
    std::map<std::string, int> symbols;   // symbol name -> index
    std::map<int32_t, std::string> tools; // diameter -> tool type word
    bool drill_attribute = false;         // holes carry the .drill attribute (index 0)
    int misplaced = 0;                    // components on a layer that is no component layer
};

// The tools-file type of a drill aperture's tool, and its diameter.
const char* tool_type_word(const TOOL_DESC& t) {
    return t.type == k_tool_nonplated || t.type == k_tool_tooling ? "NON_PLATED"
           : t.type == k_tool_via                                 ? "VIA"
                                                                  : "PLATED";
}
int32_t tool_diameter(const APERTURE& a) {
    const TOOL_DESC t = TOOL_DESC::from_aperture(a);
    return t.diameter > 0 ? t.diameter : a.x;
}

class Writer {
public:
    Writer(const std::vector<EXPORT_LAYER>& layers, const ODB_EXPORT_OPTIONS& options)
        : options_(options) {
        for (const EXPORT_LAYER& l : layers)
            if (layer_has_data(l.layer))
                picked_.push_back(l);
    }

    std::map<std::string, std::string> files;
    ODB_EXPORT_RESULT result;

    void run() {
        if (picked_.empty())
            fail("No layer holds data: nothing to export to ODB++");
        choose_profile();
        make_rows();
        for (size_t k = 0; k < rows_.size(); ++k) {
            current_ = int(k);
            write_row(rows_[k]);
        }
        // The drill (N) pads moved out of other layers become rows of their own.
        for (auto& [index, row] : hole_rows_) {
            (void)index;
            rows_.push_back(std::move(row));
        }
        hole_rows_.clear();
        std::stable_sort(rows_.begin(), rows_.end(),
                         [](const ROW& a, const ROW& b) { return a.cls < b.cls; });
        write_matrix();
        write_layer_files();
        write_profile();
        write_eda();
        write_netlist();
        write_misc();
    }

private:
    ODB_EXPORT_OPTIONS options_;
    std::vector<EXPORT_LAYER> picked_;
    std::vector<ROW> rows_;
    std::map<int, ROW> hole_rows_; // by the index of the row they came from
    int current_ = 0;
    int outline_layer_ = 0;
    std::vector<std::string> profile_;
    // Nets: name -> the features linked to it, in row-name order.
    std::map<std::string, std::vector<std::pair<std::string, int>>> nets_;
    struct NET_POINT {
        std::string net;
        lPOINT at;
        int32_t size;
        char side;
    };
    std::vector<NET_POINT> net_points_;
    std::set<int> user_symbols_; // D code numbers written as user symbols
    std::vector<const KRV::ComponentInfo*> components_[2];

    std::string where() const {
        const ROW& r = rows_[size_t(current_)];
        return "layer " + std::to_string(r.layer.layer) + " (" + r.name + ")";
    }

    // ---- rows ----

    void make_rows() {
        std::set<std::string> used{"profile"};
        for (const EXPORT_LAYER& l : picked_) {
            if (l.layer == outline_layer_)
                continue;
            ROW r;
            r.layer = l;
            r.cls = row_class(l.type);
            if (r.cls == ROW_TOP_COMPONENT)
                r.name = "comp_+_top";
            else if (r.cls == ROW_BOTTOM_COMPONENT)
                r.name = "comp_+_bot";
            else
                r.name = odb_layer_name(l.name.str(), l.layer);
            r.name = unique(r.name, used);
            rows_.push_back(std::move(r));
        }
        used_names_ = used;
    }
    std::set<std::string> used_names_;

    static std::string unique(const std::string& name, std::set<std::string>& used) {
        std::string out = name;
        for (int k = 2; used.count(out); ++k)
            out = name.substr(0, 60) + "_" + std::to_string(k);
        used.insert(out);
        return out;
    }

    // ---- features ----

    int symbol(ROW& row, const std::string& name) {
        const auto [it, added] = row.symbols.emplace(name, int(row.symbols.size()));
        (void)added;
        return it->second;
    }

    void link_net(ROW& row, int32_t word, int feature) {
        if (!net_word_has_net(word))
            return;
        const std::string name = net_name(word >> 6).str();
        if (name.empty() || name == "?")
            return;
        nets_[name].push_back({row.name, feature});
    }

    // One feature line; returns its index.
    int add(ROW& row, const std::string& line, int32_t net_word = NET_NONE) {
        row.features += line + "\n";
        const int index = row.count++;
        link_net(row, net_word, index);
        return index;
    }

    // Elements of a D code without a shape (an import's stand-in for a symbol it could not
    // read) have nothing to draw: left out, with one warning per layer and D code.
    void skip_undefined(const DIX_DESC& d, int count) {
        result.skipped += count;
        if (warned_.insert({current_, d.number}).second)
            show_warning_text(0, true,
                              "ODB++ export, %s: D code %d has no shape; its elements "
                              "are not written",
                              where().c_str(), d.number);
    }
    std::set<std::pair<int, int>> warned_;

    static const DIX_DESC* dcode_of(const REGION* r) {
        if (r->slot < 0 || r->slot >= k_dcode_slots)
            return nullptr;
        const DIX_DESC* d = &g_dcode_table.entries[r->slot];
        return d->number != 0 ? d : nullptr;
    }

    // The standard symbol of a flash, with its clockwise turn; empty for a shape that needs a
    // user symbol.
    static std::string standard_symbol(const APERTURE& a, double& cw) {
        cw = 0;
        const auto turned = [&](double ccw) {
            double c = std::fmod(360.0 - std::fmod(ccw, 360.0), 360.0);
            if (c < 0)
                c += 360.0;
            cw = std::round(c * 1e6) / 1e6;
            if (cw >= 360.0)
                cw = 0;
        };
        const lPOINT size = a.get_size(false);
        switch (a.shape) {
        case k_shape_drill:
            return "r" + mil(tool_diameter(a));
        case k_shape_circle:
            if (a.y > 0 && (shape_flags(a.shape) & k_sf_y_is_hole))
                return a.y < a.x ? "donut_r" + mil(a.x) + "x" + mil(a.y) : std::string();
            return "r" + mil(a.x);
        case k_shape_square:
            if (a.y > 0)
                return {};
            turned(a.rotation);
            return "s" + mil(a.x);
        case k_shape_rectangle:
            turned(a.rotation);
            return "rect" + mil(size.x) + "x" + mil(size.y);
        case k_shape_obround:
        case k_shape_obround_x:
            turned(a.rotation);
            return size.x == size.y ? "r" + mil(size.x) : "oval" + mil(size.x) + "x" + mil(size.y);
        case k_shape_rounded_rect: {
            const int32_t radius = int32_t(intptr_t(a.data));
            if (radius <= 0 || 2 * radius > std::min(size.x, size.y))
                return {};
            turned(a.rotation);
            return "rect" + mil(size.x) + "x" + mil(size.y) + "xr" + mil(radius);
        }
        default:
            return {};
        }
    }

    // The user symbol of a D code: its outline as surfaces about the origin.
    std::string user_symbol(const DIX_DESC& d) {
        const std::string name = "dcode" + std::to_string(d.number);
        if (user_symbols_.insert(d.number).second) {
            if (!build_aperture_outline(d.aperture) || aperture_groups.is_empty())
                fail("ODB++ export, " + where() + ": D code " + std::to_string(d.number) +
                     " has no outline to write as a symbol");
            std::string body;
            int count = 0;
            for (const lPOLYGROUP* g = aperture_groups.head; g; g = g->next) {
                body += surface(*g, false, {0, 0});
                ++count;
            }
            aperture_groups.clear();
            files["symbols/" + name + "/features"] = "UNITS=INCH\n#\n#Num Features\n#\nF " +
                                                     std::to_string(count) +
                                                     "\n#\n#Layer features\n#\n" + body;
        }
        return name;
    }

    // A surface record of a polygon group: islands clockwise, holes counter-clockwise.
    static std::string surface(const lPOLYGROUP& group, bool clear, lPOINT offset) {
        lPOLYGROUP g(group);
        g.orient(false);
        std::string out = std::string("S ") + (clear ? "N" : "P") + " 0\n";
        bool island = true;
        for (const lPOLY* p = g.outline(); p; p = p->next, island = false) {
            std::vector<lPOLY_EDGE> edges;
            p->for_each_edge([&](const lPOLY_EDGE& e, int32_t) { edges.push_back(e); });
            if (edges.empty())
                continue;
            out += "OB " + point(edges.front().start_point() + offset) + (island ? " I\n" : " H\n");
            for (const lPOLY_EDGE& e : edges) {
                if (e.is_arc())
                    out += "OC " + point(e.end_point() + offset) + " " + point(e.centre + offset) +
                           (e.is_ccw() ? " N\n" : " Y\n");
                else
                    out += "OS " + point(e.end_point() + offset) + "\n";
            }
            out += "OE\n";
        }
        return out + "SE\n";
    }

    ROW& holes_row_for(const ROW& row) {
        auto it = hole_rows_.find(current_);
        if (it == hole_rows_.end()) {
            ROW h;
            h.layer = row.layer;
            h.cls = ROW_DRILL;
            h.holes_only = true;
            h.name = unique(row.name.substr(0, 58) + "_holes", used_names_);
            it = hole_rows_.emplace(current_, std::move(h)).first;
        }
        return it->second;
    }

    void add_hole(ROW& drill, const APERTURE& a, lPOINT at, int32_t net, bool clear) {
        const int32_t diameter = tool_diameter(a);
        const std::string type = tool_type_word(TOOL_DESC::from_aperture(a));
        drill.tools.emplace(diameter, type);
        const int s = symbol(drill, "r" + mil(diameter));
        // The .drill attribute's options: plated, non_plated, via.
        drill.drill_attribute = true;
        const char* option = type == "NON_PLATED" ? "1" : type == "VIA" ? "2" : "0";
        add(drill,
            "P " + point(at) + " " + std::to_string(s) + (clear ? " N" : " P") + " 0 0;0=" + option,
            net);
    }

    void write_pads(ROW& row, const REGION* r, lPOINT offset) {
        const DIX_DESC* d = dcode_of(r);
        if (!d)
            fail("ODB++ export, " + where() + ": a pad group has no D code");
        const APERTURE& a = d->aperture;
        if (a.shape == k_shape_blanked)
            return;
        if (a.shape == k_shape_undefined)
            return skip_undefined(*d, r->item_count());
        const bool clear = r->is_scratch();
        const bool drill_pad = a.shape == k_shape_drill;
        if (drill_pad && (row.cls == ROW_DRILL || row.cls == ROW_ROUT || options_.n_pads_as_hole)) {
            ROW& target = row.cls == ROW_DRILL || row.cls == ROW_ROUT ? row : holes_row_for(row);
            for (const ITEM_LINK* i = r->first_item(); i; i = i->next) {
                const auto* p = static_cast<const PAD_ITEM*>(i);
                add_hole(target, a, p->pos + offset, p->net, clear);
            }
            return;
        }
        double cw = 0;
        std::string name = standard_symbol(a, cw);
        if (name.empty())
            name = user_symbol(*d);
        const int s = symbol(row, name);
        if ((row.cls == ROW_DRILL || row.cls == ROW_ROUT) && a.shape == k_shape_circle && a.y == 0)
            row.tools.emplace(a.x, "PLATED"); // a round flash on a drill layer is a hole
        const std::string orient = cw == 0 ? " 0" : " 8 " + real(cw);
        const bool copper = row.cls >= ROW_TOP_COPPER && row.cls <= ROW_BOTTOM_COPPER;
        for (const ITEM_LINK* i = r->first_item(); i; i = i->next) {
            const auto* p = static_cast<const PAD_ITEM*>(i);
            const lPOINT at = p->pos + offset;
            add(row,
                "P " + point(at) + " " + std::to_string(s) + (clear ? " N" : " P") + " 0" + orient,
                p->net);
            if (copper && row.cls != ROW_INNER_COPPER && net_word_has_net(p->net))
                net_points_.push_back({net_name(p->net >> 6).str(), at,
                                       std::max(a.x, a.get_size(false).y),
                                       row.cls == ROW_TOP_COPPER ? 'T' : 'B'});
        }
    }

    // The line symbol of a draw: its aperture's round or square symbol (a draw of any other
    // shape keeps the shape's own symbol).
    std::string stroke_symbol(const DIX_DESC& d) {
        const APERTURE& a = d.aperture;
        if (a.shape == k_shape_square && a.y == 0)
            return "s" + mil(a.x);
        if (a.shape == k_shape_drill)
            return "r" + mil(tool_diameter(a));
        if ((a.shape == k_shape_circle && a.y == 0) || a.shape == k_shape_fill)
            return "r" + mil(a.shape == k_shape_fill ? 0 : a.x);
        double cw = 0;
        std::string name = standard_symbol(a, cw);
        return name.empty() ? user_symbol(d) : name;
    }

    void write_strokes(ROW& row, const REGION* r, lPOINT offset) {
        const DIX_DESC* d = dcode_of(r);
        if (!d)
            fail("ODB++ export, " + where() + ": a " + g_region_kind_names[r->kind] +
                 " group has no D code");
        if (d->aperture.shape == k_shape_blanked)
            return;
        if (d->aperture.shape == k_shape_undefined)
            return skip_undefined(*d, r->item_count());
        if (d->aperture.shape == k_shape_drill && (row.cls == ROW_DRILL || row.cls == ROW_ROUT))
            row.tools.emplace(tool_diameter(d->aperture),
                              tool_type_word(TOOL_DESC::from_aperture(d->aperture)));
        const int s = symbol(row, stroke_symbol(*d));
        const std::string tail = " " + std::to_string(s) + (r->is_scratch() ? " N" : " P") + " 0";
        for (const ITEM_LINK* i = r->first_item(); i; i = i->next) {
            if (r->kind == KIND_TRACE) {
                const auto* t = static_cast<const TRACE_ITEM*>(i);
                add(row, "L " + point(t->seg.p1 + offset) + " " + point(t->seg.p2 + offset) + tail,
                    t->net);
            } else {
                const auto* a = static_cast<const ARC_ITEM*>(i);
                add(row,
                    "A " + point(a->arc.start_abs() + offset) + " " +
                        point(a->arc.end_abs() + offset) + " " + point(a->arc.centre + offset) +
                        tail + " Y",
                    a->net);
            }
        }
    }

    void write_paths(ROW& row, const REGION* r, lPOINT offset) {
        for (const ITEM_LINK* i = r->first_item(); i; i = i->next) {
            const ROUTING_PATH& path = static_cast<const PATH_ITEM*>(i)->path;
            const int tool = path.tool;
            const int32_t diameter = tool >= 1 && tool <= 255 ? g_tool_table.diameters[tool] : 0;
            if (diameter <= 0)
                fail("ODB++ export, " + where() + ": a routing path uses tool " +
                     std::to_string(tool) + ", which has no diameter");
            row.tools.emplace(diameter, "NON_PLATED");
            const int s = symbol(row, "r" + mil(diameter));
            const std::string tail =
                " " + std::to_string(s) + (r->is_scratch() ? " N" : " P") + " 0";
            path.path.for_each_edge([&](const lPOLY_EDGE& e, int32_t) {
                if (e.is_arc())
                    add(row, "A " + point(e.start_point() + offset) + " " +
                                 point(e.end_point() + offset) + " " + point(e.centre + offset) +
                                 tail + (e.is_ccw() ? " N" : " Y"));
                else if (e.start_point() != e.end_point())
                    add(row, "L " + point(e.start_point() + offset) + " " +
                                 point(e.end_point() + offset) + tail);
            });
        }
    }

    void write_components(ROW& row, const REGION* r) {
        const int side = row.cls == ROW_BOTTOM_COMPONENT ? 1 : 0;
        for (const ITEM_LINK* i = r->first_item(); i; i = i->next)
            components_[side].push_back(static_cast<const COMP_ITEM*>(i)->component.get());
    }

    void write_list(ROW& row, const LIST_HOLDER* list, lPOINT offset) {
        for (const REGION* r = list ? list->first : nullptr; r; r = r->next) {
            switch (r->kind) {
            case KIND_SR: {
                const SR_BLOCK* b = r->sr_block();
                if (!b)
                    break;
                for (int x = 0; x < b->nx; ++x)
                    for (int y = 0; y < b->ny; ++y)
                        write_list(row, b,
                                   offset + lPOINT(int32_t(int64_t(x) * b->dx),
                                                   int32_t(int64_t(y) * b->dy)));
                break;
            }
            case KIND_TEXT:
                write_list(row, r->text_block(), offset);
                break;
            case KIND_PAD:
                write_pads(row, r, offset);
                break;
            case KIND_TRACE:
            case KIND_ARC:
                write_strokes(row, r, offset);
                break;
            case KIND_POLYGON:
                for (const ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    const lPOLYGROUP& g = static_cast<const POLY_ITEM*>(i)->group;
                    if (!g.outline())
                        continue;
                    row.features += surface(g, r->is_scratch(), offset);
                    link_net(row, g.tag, row.count++);
                }
                break;
            case KIND_PATH:
                write_paths(row, r, offset);
                break;
            case KIND_COMPONENT:
                if (row.cls == ROW_TOP_COMPONENT || row.cls == ROW_BOTTOM_COMPONENT)
                    write_components(row, r);
                else
                    row.misplaced += r->item_count();
                break;
            default:
                break;
            }
        }
    }

    void write_row(ROW& row) {
        LAYER_CHOOSER_BASE one;
        one.set(row.layer.layer, true);
        const SUBL_ARRAY parts(one, false);
        for (int i = 0; i < parts.size(); ++i)
            write_list(row, parts[i], {0, 0});
    }

    // ---- profile ----

    void choose_profile() {
        for (const EXPORT_LAYER& l : picked_)
            if (l.type == k_lt_bol) {
                std::vector<std::string> contours = outline_contours(l.layer);
                if (!contours.empty()) {
                    outline_layer_ = l.layer;
                    profile_ = std::move(contours);
                }
                return;
            }
    }

    struct EDGE {
        lPOINT a, b;
        bool arc = false;
        lPOINT centre;
        bool cw = true; // from a to b
        bool used = false;
    };

    // The closed contours of an outline layer: its polygons' outlines, and its traces and arcs
    // joined end to end. Empty when a trace or arc joins no closed contour (the layer is then
    // written as a layer of its own, and the profile is the panel rectangle).
    std::vector<std::string> outline_contours(int layer) {
        std::vector<std::vector<EDGE>> chains;
        std::vector<EDGE> edges;
        LAYER_CHOOSER_BASE one;
        one.set(layer, true);
        const SUBL_ARRAY parts(one, false);
        bool other = false;
        std::function<void(const LIST_HOLDER*)> walk = [&](const LIST_HOLDER* list) {
            for (const REGION* r = list ? list->first : nullptr; r; r = r->next) {
                if (r->kind == KIND_TEXT) {
                    walk(r->text_block());
                    continue;
                }
                for (const ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    if (r->kind == KIND_TRACE) {
                        const END_PTS& s = static_cast<const TRACE_ITEM*>(i)->seg;
                        if (s.p1 != s.p2)
                            edges.push_back({s.p1, s.p2});
                    } else if (r->kind == KIND_ARC) {
                        const lARC& a = static_cast<const ARC_ITEM*>(i)->arc;
                        edges.push_back({a.start_abs(), a.end_abs(), true, a.centre, true});
                    } else if (r->kind == KIND_POLYGON) {
                        const lPOLYGROUP& g = static_cast<const POLY_ITEM*>(i)->group;
                        std::vector<EDGE> chain;
                        if (g.outline())
                            g.outline()->for_each_edge([&](const lPOLY_EDGE& e, int32_t) {
                                chain.push_back({e.start_point(), e.end_point(), e.is_arc(),
                                                 e.centre, !e.is_ccw()});
                            });
                        if (!chain.empty())
                            chains.push_back(std::move(chain));
                    } else if (r->kind != KIND_PAD) {
                        // A pad is a zero-length draw of the outline's pen: no contour edge.
                        other = true;
                    }
                }
            }
        };
        for (int i = 0; i < parts.size(); ++i)
            walk(parts[i]);
        if (other)
            return {};
        // Ends within a tenth of a mil join: each end is filed in a grid of cells that size, and
        // an end looks for its partner in its own cell and the eight around it.
        const double tolerance = std::max(1.0, per_mil() / 10);
        const auto near = [&](lPOINT p, lPOINT q) {
            return std::hypot(double(p.x) - q.x, double(p.y) - q.y) <= tolerance;
        };
        const auto cell = [&](lPOINT p) {
            return std::pair<int64_t, int64_t>(int64_t(std::floor(p.x / tolerance)),
                                               int64_t(std::floor(p.y / tolerance)));
        };
        std::multimap<std::pair<int64_t, int64_t>, size_t> ends; // cell -> edge
        for (size_t k = 0; k < edges.size(); ++k) {
            ends.emplace(cell(edges[k].a), k);
            ends.emplace(cell(edges[k].b), k);
        }
        // An unused edge with an end at p, turned to start there; null when none.
        const auto take_from = [&](lPOINT p, EDGE& found) {
            const auto [cx, cy] = cell(p);
            for (int64_t x = cx - 1; x <= cx + 1; ++x)
                for (int64_t y = cy - 1; y <= cy + 1; ++y) {
                    const auto range = ends.equal_range({x, y});
                    for (auto it = range.first; it != range.second; ++it) {
                        EDGE& e = edges[it->second];
                        if (e.used || !(near(e.a, p) || near(e.b, p)))
                            continue;
                        e.used = true;
                        found = e;
                        if (!near(e.a, p)) {
                            std::swap(found.a, found.b);
                            found.cw = !found.cw;
                        }
                        return true;
                    }
                }
            return false;
        };
        for (size_t k = 0; k < edges.size(); ++k) {
            if (edges[k].used)
                continue;
            std::vector<EDGE> chain{edges[k]};
            edges[k].used = true;
            const lPOINT start = chain.front().a;
            while (!near(chain.back().b, start)) {
                EDGE next;
                if (!take_from(chain.back().b, next))
                    return {};
                chain.push_back(next);
            }
            chains.push_back(std::move(chain));
        }
        return contour_texts(chains);
    }

    // The contours as surface contours: one inside an odd number of others is a hole, turning
    // counter-clockwise; the others are islands, turning clockwise.
    static std::vector<std::string> contour_texts(std::vector<std::vector<EDGE>>& chains) {
        const auto inside = [](lPOINT p, const std::vector<EDGE>& c) {
            bool in = false;
            for (const EDGE& e : c) {
                const double ax = e.a.x, ay = e.a.y, bx = e.b.x, by = e.b.y;
                if ((ay > p.y) != (by > p.y) && p.x < ax + (bx - ax) * (p.y - ay) / (by - ay))
                    in = !in;
            }
            return in;
        };
        std::vector<int> depth(chains.size(), 0);
        for (size_t k = 0; k < chains.size(); ++k)
            for (size_t j = 0; j < chains.size(); ++j)
                depth[k] += j != k && inside(chains[k].front().a, chains[j]) ? 1 : 0;
        std::vector<std::string> text(chains.size());
        for (size_t k = 0; k < chains.size(); ++k) {
            std::vector<EDGE>& chain = chains[k];
            const bool hole = depth[k] % 2 == 1;
            // Twice the signed area of the vertices (arcs by their chords): below 0 clockwise.
            double area = 0;
            for (const EDGE& e : chain)
                area += double(e.a.x) * e.b.y - double(e.b.x) * e.a.y;
            if ((area < 0) == hole) {
                std::reverse(chain.begin(), chain.end());
                for (EDGE& e : chain) {
                    std::swap(e.a, e.b);
                    e.cw = !e.cw;
                }
            }
            std::string c = "OB " + point(chain.front().a) + (hole ? " H\n" : " I\n");
            for (const EDGE& e : chain)
                c += e.arc ? "OC " + point(e.b) + " " + point(e.centre) + (e.cw ? " Y\n" : " N\n")
                           : "OS " + point(e.b) + "\n";
            text[k] = c + "OE\n";
        }
        // Each island followed by its holes: those one level deeper inside it.
        std::vector<std::string> out;
        for (size_t k = 0; k < chains.size(); ++k) {
            if (depth[k] % 2 == 1)
                continue;
            out.push_back(text[k]);
            for (size_t j = 0; j < chains.size(); ++j)
                if (depth[j] == depth[k] + 1 && inside(chains[j].front().a, chains[k]))
                    out.push_back(text[j]);
        }
        return out;
    }

    void write_profile() {
        std::string body;
        if (profile_.empty()) {
            // No board outline: the panel, centred on the data.
            LAYER_CHOOSER_BASE set;
            for (const EXPORT_LAYER& l : picked_)
                set.set(l.layer, true);
            lRECT box = extent_unselected_selected(true, false, true, &set);
            if (box.is_inverted())
                box = lRECT(0, 0, 0, 0);
            const int64_t cx = (int64_t(box.xmin) + box.xmax) / 2;
            const int64_t cy = (int64_t(box.ymin) + box.ymax) / 2;
            const int32_t w = std::max<int32_t>(options_.panel_width, 1) / 2;
            const int32_t h = std::max<int32_t>(options_.panel_height, 1) / 2;
            const lPOINT ll(int32_t(cx - w), int32_t(cy - h)), ur(int32_t(cx + w), int32_t(cy + h));
            body = "OB " + point(ll) + " I\nOS " + point(lPOINT(ll.x, ur.y)) + "\nOS " + point(ur) +
                   "\nOS " + point(lPOINT(ur.x, ll.y)) + "\nOS " + point(ll) + "\nOE\n";
        } else {
            for (const std::string& c : profile_)
                body += c;
        }
        files["steps/pcb/profile"] =
            "UNITS=INCH\n#\n#Num Features\n#\nF 1\n#\n#Layer features\n#\nS P 0\n" + body + "SE\n";
    }

    // ---- files ----

    void write_matrix() {
        std::string m = "STEP {\n    COL=1\n    NAME=PCB\n}\n\n";
        std::string first_copper, last_copper;
        std::map<int, std::string> copper_by_board;
        for (const ROW& r : rows_)
            if (r.cls >= ROW_TOP_COPPER && r.cls <= ROW_BOTTOM_COPPER) {
                if (first_copper.empty())
                    first_copper = r.name;
                last_copper = r.name;
                if (r.layer.board_layer > 0 && r.layer.board_layer < 255)
                    copper_by_board.emplace(r.layer.board_layer, r.name);
            }
        int row_number = 0;
        for (const ROW& r : rows_) {
            std::string upper = r.name;
            for (char& c : upper)
                c = char(std::toupper(static_cast<unsigned char>(c)));
            m += "LAYER {\n    ROW=" + std::to_string(++row_number) +
                 "\n    CONTEXT=" + (r.cls == ROW_DOCUMENT ? "MISC" : "BOARD") +
                 "\n    TYPE=" + matrix_type(r.cls, r.layer.type) + "\n    NAME=" + upper +
                 "\n    OLD_NAME=\n    POLARITY=" +
                 (r.layer.negative && !r.holes_only ? "NEGATIVE" : "POSITIVE") + "\n";
            if ((r.cls == ROW_DRILL || r.cls == ROW_ROUT) && !first_copper.empty()) {
                std::string start = first_copper, end = last_copper;
                const auto a = copper_by_board.find(r.layer.via_first);
                const auto b = copper_by_board.find(r.layer.via_last);
                if (r.layer.via_first > 0 && a != copper_by_board.end() &&
                    b != copper_by_board.end()) {
                    start = a->second;
                    end = b->second;
                }
                for (std::string* s : {&start, &end})
                    for (char& c : *s)
                        c = char(std::toupper(static_cast<unsigned char>(c)));
                m += "    START_NAME=" + start + "\n    END_NAME=" + end + "\n";
            }
            m += "    COLOR=0\n}\n\n";
            result.layers.push_back(r.name);
        }
        files["matrix/matrix"] = m;
    }

    void write_layer_files() {
        for (const ROW& r : rows_) {
            const std::string folder = "steps/pcb/layers/" + r.name + "/";
            files[folder + "attrlist"] = "";
            const bool components = r.cls == ROW_TOP_COMPONENT || r.cls == ROW_BOTTOM_COMPONENT;
            // A component layer holds components only, and only component layers hold them.
            const int misplaced = r.misplaced + (components ? r.count : 0);
            if (misplaced > 0) {
                result.skipped += misplaced;
                show_warning_text(0, true,
                                  "ODB++ export, layer %d (%s): %d element(s) are not written: %s",
                                  r.layer.layer, r.name.c_str(), misplaced,
                                  components ? "a component layer holds components only"
                                             : "components go to the component layers only");
            }
            if (components) {
                files[folder + "components"] =
                    components_file(components_[r.cls == ROW_BOTTOM_COMPONENT ? 1 : 0]);
                continue;
            }
            std::vector<const std::string*> names(r.symbols.size());
            for (const auto& [name, index] : r.symbols)
                names[size_t(index)] = &name;
            std::string f = "UNITS=INCH\n#\n#Num Features\n#\nF " + std::to_string(r.count) +
                            "\n#\n#Feature symbol names\n#\n";
            for (size_t k = 0; k < names.size(); ++k)
                f += "$" + std::to_string(k) + " " + *names[k] + "\n";
            if (r.drill_attribute)
                f += "#\n#Feature attribute names\n#\n@0 .drill\n";
            f += "#\n#Layer features\n#\n" + r.features;
            files[folder + "features"] = f;
            result.features += r.count;
            if (r.cls == ROW_DRILL || r.cls == ROW_ROUT) {
                std::string t = "UNITS=INCH\nTHICKNESS=0\nUSER_PARAMS=\n";
                int n = 0;
                for (const auto& [diameter, type] : r.tools)
                    t += "TOOLS {\n    NUM=" + std::to_string(++n) + "\n    TYPE=" + type +
                         "\n    TYPE2=STANDARD\n    MIN_TOL=0\n    MAX_TOL=0\n    BIT=\n"
                         "    FINISH_SIZE=" +
                         mil(diameter) + "\n    DRILL_SIZE=" + mil(diameter) + "\n}\n\n";
                files[folder + "tools"] = t;
            }
        }
    }

    // A mirrored component (one placed on the bottom) says "M".
    std::string components_file(const std::vector<const KRV::ComponentInfo*>& list) const {
        std::string out = "UNITS=INCH\n";
        int n = 0;
        for (const KRV::ComponentInfo* c : list) {
            double cw = std::fmod(360.0 - c->ccwDegrees, 360.0);
            if (cw < 0)
                cw += 360.0;
            std::string ref = c->refDesignator.str();
            if (ref.empty())
                ref = "C" + std::to_string(n + 1);
            for (char& ch : ref)
                if (std::isspace(static_cast<unsigned char>(ch)))
                    ch = '_';
            std::string part = c->package_name().str();
            for (char& ch : part)
                if (std::isspace(static_cast<unsigned char>(ch)))
                    ch = '_';
            out += "# CMP " + std::to_string(n++) + "\nCMP " + std::to_string(c->packageId) + " " +
                   point(c->center) + " " + real(cw) + " " + (c->mirrorX ? "M" : "N") + " " + ref +
                   " " + part + "\n";
            std::istringstream props(c->properties.str());
            std::string line;
            while (std::getline(props, line)) {
                const size_t eq = line.find('=');
                if (eq == std::string::npos || eq == 0)
                    continue;
                std::string key = line.substr(0, eq);
                std::string value = line.substr(eq + 1);
                std::replace(value.begin(), value.end(), '\'', '"');
                std::replace(key.begin(), key.end(), ' ', '_');
                out += "PRP " + key + " '" + value + "'\n";
            }
        }
        return out;
    }

    void write_eda() {
        std::string e = "# Written by Quillon\nHDR Quillon\nUNITS=INCH\nLYR";
        std::map<std::string, int> lyr;
        for (const auto& [name, features] : nets_)
            for (const auto& f : features)
                lyr.emplace(f.first, 0);
        int k = 0;
        for (auto& [name, index] : lyr) {
            index = k++;
            e += " " + name;
        }
        e += "\n";
        int n = 0;
        for (const auto& [name, features] : nets_) {
            std::string net = name;
            for (char& c : net)
                if (std::isspace(static_cast<unsigned char>(c)))
                    c = '_';
            e += "#NET " + std::to_string(n++) + "\nNET " + net + "\nSNT TRC\n";
            for (const auto& [layer, feature] : features)
                e += "FID C " + std::to_string(lyr[layer]) + " " + std::to_string(feature) + "\n";
        }
        if (!components_[0].empty() || !components_[1].empty()) {
            std::ostringstream packages;
            KRV::g_packages.write_odb_stream(packages, "Packages");
            std::string text = packages.str();
            text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
            // The package records keep their own units; the file's next records are nets.
            e += text;
        }
        files["steps/pcb/eda/data"] = e;
    }

    void write_netlist() {
        if (net_points_.empty())
            return;
        std::map<std::string, int> numbers;
        for (const NET_POINT& p : net_points_)
            numbers.emplace(p.net, 0);
        std::string out = "H optimize n staggered n\n";
        int k = 0;
        for (auto& [name, number] : numbers) {
            number = k++;
            std::string net = name;
            for (char& c : net)
                if (std::isspace(static_cast<unsigned char>(c)))
                    c = '_';
            out += "$" + std::to_string(number) + " " + net + "\n";
        }
        out += "#\n#Netlist points\n#\n";
        for (const NET_POINT& p : net_points_)
            out += std::to_string(numbers[p.net]) + " " + real(p.size / per_inch() / 2) + " " +
                   point(p.at) + " " + p.side + " e e staggered 0 0 0\n";
        files["steps/pcb/netlists/cadnet/netlist"] = "UNITS=INCH\n" + out;
    }

    void write_misc() {
        const std::time_t now = std::time(nullptr);
        std::tm t{};
        gmtime_r(&now, &t);
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%04d%02d%02d.%02d%02d%02d", t.tm_year + 1900,
                      t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
        std::string job = LAYER_DESCRIPTORS[0].name.str();
        job = odb_layer_name(job.empty() ? std::string("job") : job, 0);
        files["misc/info"] = "JOB_NAME=" + job +
                             "\nUNITS=INCH\nODB_VERSION_MAJOR=8\nODB_VERSION_MINOR=1\n"
                             "ODB_SOURCE=Quillon\nCREATION_DATE=" +
                             stamp + "\nSAVE_DATE=" + stamp + "\nSAVE_APP=Quillon\n";
        files["misc/attrlist"] = "";
        files["steps/pcb/stephdr"] = "UNITS=INCH\nX_DATUM=0\nY_DATUM=0\nX_ORIGIN=0\nY_ORIGIN=0\n"
                                     "TOP_ACTIVE=0\nBOTTOM_ACTIVE=0\nRIGHT_ACTIVE=0\n"
                                     "LEFT_ACTIVE=0\nAFFECTING_BOM=\nAFFECTING_BOM_CHANGED=0\n";
        files["steps/pcb/attrlist"] = "";
        for (const char* folder : {"fonts/", "symbols/", "user/", "wheels/", "input/"})
            files[folder];
    }
};

// ---- output ----

fs::path temporary_beside(const fs::path& target, const char* what) {
    static int counter = 0;
    return target.parent_path() /
           (".~" + target.filename().string() + "." + std::to_string(getpid()) + "-" +
            std::to_string(++counter) + what);
}

void write_folder(const fs::path& folder, const std::map<std::string, std::string>& files) {
    std::error_code ec;
    for (const auto& [name, text] : files) {
        const fs::path p = folder / name;
        if (!name.empty() && name.back() == '/') {
            fs::create_directories(p, ec);
            continue;
        }
        fs::create_directories(p.parent_path(), ec);
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out)
            fail("Cannot write the ODB++ file '" + p.string() + "'");
    }
}

// The compressed tar archives a target's extension asks for.
enum class ARCHIVE_KIND { none, gzip, bzip2 };

ARCHIVE_KIND archive_kind(const fs::path& p) {
    std::string ext = p.extension().string();
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".tgz" || ext == ".gz" ? ARCHIVE_KIND::gzip
           : ext == ".bz2"               ? ARCHIVE_KIND::bzip2
                                         : ARCHIVE_KIND::none;
}

void write_archive(const fs::path& file, ARCHIVE_KIND kind, const std::string& top,
                   const std::map<std::string, std::string>& files) {
    std::string missing;
    const ARCHIVE_CALLS* lib = archive_calls(&missing);
    if (!lib)
        fail("Cannot write '" + file.string() +
             "': the archive library could not be loaded: " + missing);
    std::unique_ptr<archive, void (*)(archive*)> a(
        lib->archive_write_new(), [](archive* p) { archive_calls()->archive_write_free(p); });
    if ((kind == ARCHIVE_KIND::bzip2 ? lib->archive_write_add_filter_bzip2(a.get())
                                     : lib->archive_write_add_filter_gzip(a.get())) != ARCHIVE_OK ||
        lib->archive_write_set_format_pax_restricted(a.get()) != ARCHIVE_OK ||
        lib->archive_write_open_filename(a.get(), file.c_str()) != ARCHIVE_OK)
        fail("Cannot write '" + file.string() + "'");
    const std::time_t now = std::time(nullptr);
    std::set<std::string> folders;
    const auto entry = [&](const std::string& path, const std::string* text) {
        std::unique_ptr<archive_entry, void (*)(archive_entry*)> e(
            lib->archive_entry_new(),
            [](archive_entry* p) { archive_calls()->archive_entry_free(p); });
        lib->archive_entry_set_pathname(e.get(), path.c_str());
        lib->archive_entry_set_filetype(e.get(), text ? AE_IFREG : AE_IFDIR);
        lib->archive_entry_set_perm(e.get(), text ? 0644 : 0755);
        lib->archive_entry_set_size(e.get(), text ? la_int64_t(text->size()) : 0);
        lib->archive_entry_set_mtime(e.get(), now, 0);
        if (lib->archive_write_header(a.get(), e.get()) != ARCHIVE_OK ||
            (text && !text->empty() &&
             lib->archive_write_data(a.get(), text->data(), text->size()) !=
                 la_ssize_t(text->size())))
            fail("Cannot write '" + path + "' into '" + file.string() + "'");
    };
    const auto folder = [&](const std::string& path) {
        for (size_t at = path.find('/'); at != std::string::npos; at = path.find('/', at + 1)) {
            const std::string f = path.substr(0, at + 1);
            if (folders.insert(f).second)
                entry(f, nullptr);
        }
    };
    for (const auto& [name, text] : files) {
        folder(top + "/" + name);
        if (name.empty() || name.back() != '/')
            entry(top + "/" + name, &text);
    }
    if (lib->archive_write_close(a.get()) != ARCHIVE_OK)
        fail("Cannot finish '" + file.string() + "'");
}

// A target that replacing would lose something the user had: a file the job was read from (or
// a folder holding one), an existing folder that is no ODB++ job, or a folder where an archive
// goes.
void refuse_unsafe_target(const fs::path& where, bool archive) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(where, ec);
    if (!fs::exists(status))
        return;
    const std::string path = where.string();
    const CString input = input_file_written_by(path.c_str());
    if (!input.IsEmpty())
        fail(input_file_refusal_text(path.c_str(), input.GetString()).str());
    if (archive) {
        if (!fs::is_regular_file(status))
            fail("Cannot write the ODB++ archive '" + path +
                 "': a folder of that name is in the way; nothing was written");
        return;
    }
    if (!fs::is_directory(status) || !fs::is_regular_file(where / "matrix" / "matrix", ec))
        fail("Cannot write the ODB++ job '" + path +
             "': it exists and is no ODB++ job folder, which would be replaced; nothing was "
             "written");
    const fs::path inside = fs::weakly_canonical(where, ec);
    for (const CString& named : input_files()) {
        const fs::path file = fs::weakly_canonical(fs::path(named.GetString()), ec);
        const auto [a, b] = std::mismatch(inside.begin(), inside.end(), file.begin(), file.end());
        if (a == inside.end() && b != file.end())
            fail(input_file_refusal_text(path.c_str(), named.GetString()).str());
    }
}

} // namespace

std::string odb_layer_name(const std::string& name, int layer) {
    std::string out;
    for (char c : name) {
        const unsigned char u =
            static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c)));
        out += (std::isalnum(u) && u < 128) || u == '_' || u == '+' || u == '-' || u == '.'
                   ? char(u)
                   : '_';
        if (out.size() == 64)
            break;
    }
    if (out.empty() || out == "." || out == "..")
        out = "layer" + std::to_string(layer);
    return out;
}

ODB_EXPORT_OPTIONS odb_options_from_settings() {
    ODB_EXPORT_OPTIONS o;
    o.panel_width = g_app_settings.get(settings_field::odb_panel_width).to_db();
    o.panel_height = g_app_settings.get(settings_field::odb_panel_height).to_db();
    o.n_pads_as_hole = g_app_settings.get(settings_field::odb_n_pads_as_hole) != 0;
    return o;
}

ODB_EXPORT_RESULT write_odb_job(const fs::path& target, const std::vector<EXPORT_LAYER>& layers,
                                const ODB_EXPORT_OPTIONS& options) {
    Writer w(layers, options);
    w.run();
    std::error_code ec;
    const fs::path parent = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    if (!fs::is_directory(parent, ec))
        fail("Cannot write the ODB++ job: the folder '" + parent.string() + "' does not exist");
    const fs::path where = parent / target.filename();
    const ARCHIVE_KIND archive = archive_kind(where);
    refuse_unsafe_target(where, archive != ARCHIVE_KIND::none);
    const fs::path temporary = temporary_beside(where, archive != ARCHIVE_KIND::none ? ".tar" : "");
    try {
        if (archive != ARCHIVE_KIND::none) {
            // The folder inside is the name without ".tgz", ".tar.gz" or ".tar.bz2".
            fs::path stem = where.stem();
            if (stem.extension() == ".tar")
                stem = stem.stem();
            const std::string top = stem.empty() ? std::string("job") : stem.string();
            write_archive(temporary, archive, top, w.files);
        } else {
            write_folder(temporary, w.files);
        }
    } catch (...) {
        fs::remove_all(temporary, ec);
        throw;
    }
    // The old target (a job folder or file) steps aside only once the new one is complete.
    const bool existed = fs::exists(fs::symlink_status(where, ec));
    const fs::path old = temporary_beside(where, ".old");
    if (existed) {
        fs::rename(where, old, ec);
        if (ec) {
            fs::remove_all(temporary, ec);
            fail("Cannot replace '" + where.string() + "'");
        }
    }
    fs::rename(temporary, where, ec);
    if (ec) {
        std::error_code ignored;
        if (existed)
            fs::rename(old, where, ignored);
        fs::remove_all(temporary, ignored);
        fail("Cannot rename the written ODB++ job to '" + where.string() + "': " + ec.message());
    }
    if (existed)
        fs::remove_all(old, ec);
    return w.result;
}
