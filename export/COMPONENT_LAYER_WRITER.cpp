/*
 * Turns placed components into Gerber X2 text and, separately, into a map from points to pins.
 * Both jobs walk a layer's region lists recursively, carrying a step-and-repeat offset in database
 * units that grows with each nested block. The writing walk ends in write_component, where points
 * pass through out_point into output integers; the map keeps database units. Pin centres come from
 * pin_position in both, so a flash and its map entry start from the same point.
 */
#include "export/COMPONENT_LAYER_WRITER.h"

#include "components/COMP_ITEM.h"
#include "components/ComponentInfo.h"
#include "components/Package.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/element_walks.h"
#include "database/layer_types.h"
#include "export/COORD_WRITER.h"
#include "export/gerber_blocks.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "geometry/lPOLY_EDGE.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// The offset is added before scaling, so a copy's position is rounded once, as a whole, and an
// error in an offset cannot build up over copies.
lPOINT out_point(lPOINT db, lPOINT offset) {
    return g_coord_writer.to_output_checked(lPOINT(db.x + offset.x, db.y + offset.y));
}

void write_line(const std::string& text) {
    write_text(text + "\r\n");
}

// The format must take exactly two int conversions, X then Y.
std::string xy(const char* format, lPOINT p) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, p.x, p.y);
    return buf;
}

// Where pin k of the placed component lies: the centre of its pad's box in the package,
// placed as the footprint is.
bool pin_position(const KRV::Package& package, const KRV::PackagePin& pin,
                  const KRV::PACKAGE_PLACEMENT& placement, lPOINT& out) {
    // The box starts inverted; an outline without a vertex point leaves it so, and the test after
    // the loop then reports that the pin has no position.
    double xmin = DBL_MAX, xmax = -DBL_MAX, ymin = DBL_MAX, ymax = -DBL_MAX;
    for (const KRV::PackagePoint& p : pin.outline.points) {
        // Points of other kinds do not widen the box.
        if (p.kind != KRV::k_point_vertex)
            continue;
        xmin = std::min(xmin, p.x);
        xmax = std::max(xmax, p.x);
        ymin = std::min(ymin, p.y);
        ymax = std::max(ymax, p.y);
    }
    (void)package;
    if (xmin > xmax)
        return false;
    const dPOINT d = placement.apply((xmin + xmax) / 2, (ymin + ymax) / 2);
    // Written as a negated "less than" so that NaN is refused too; the bound of 1e9 keeps the
    // rounded values within int32_t.
    if (!(std::abs(d.x) < 1e9 && std::abs(d.y) < 1e9))
        return false;
    out = lPOINT(int32_t(std::lround(d.x)), int32_t(std::lround(d.y)));
    return true;
}

using PIN_MAP = std::map<std::pair<int32_t, int32_t>, std::pair<std::string, std::string>>;

// Adds the pins below one holder to the map; a null holder adds nothing. emplace never overwrites,
// so the order of the walk decides which of two pins at one point stays.
void collect_pins(const LIST_HOLDER* holder, lPOINT offset, PIN_MAP& out) {
    for (const REGION* r = holder ? holder->first : nullptr; r; r = r->next) {
        if (r->kind == KIND_COMPONENT) {
            for (const ITEM_LINK* i = r->first_item(); i; i = i->next) {
                const KRV::ComponentInfo& c = *static_cast<const COMP_ITEM*>(i)->component;
                const std::string designator = c.refDesignator.GetString();
                // Without a designator there is nothing to report for the point, so the component
                // stays out of the map.
                if (designator.empty())
                    continue;
                const KRV::Package* package = c.package();
                if (!package || package->pins.empty()) {
                    out.emplace(std::make_pair(c.center.x + offset.x, c.center.y + offset.y),
                                std::make_pair(designator, std::string()));
                    continue;
                }
                const KRV::PACKAGE_PLACEMENT placement(package->units_scale(), c.ccwDegrees,
                                                       c.mirrorX, c.center);
                for (const KRV::PackagePin& pin : package->pins) {
                    lPOINT at;
                    // A pin without a usable position is dropped, with no fallback to the
                    // component's centre as for a package without pins.
                    if (pin_position(*package, pin, placement, at))
                        out.emplace(std::make_pair(at.x + offset.x, at.y + offset.y),
                                    std::make_pair(designator, std::string(pin.name.GetString())));
                }
            }
        } else if (r->kind == KIND_TEXT) {
            collect_pins(r->block_holder(), offset, out);
        } else if (r->kind == KIND_SR && r->sr_block()) {
            // Offsets add up through nesting: a copy at (1000, 0) inside a block already moved by
            // (0, 500) is walked with (1000, 500).
            for (lPOINT copy : copy_offsets(*r->sr_block()))
                collect_pins(r->sr_block(), lPOINT(offset.x + copy.x, offset.y + copy.y), out);
        }
    }
}

} // namespace

// Unlike the writer, this does not ask is_table_shown, so pins of a hidden table are found too.
PIN_MAP component_pins_by_position() {
    PIN_MAP out;
    for (int layer = 1; layer <= 255; ++layer) {
        if (!is_component_layer_type(layer_desc(layer).type))
            continue;
        for (int t = 0; t < 2; ++t)
            for (const SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
                collect_pins(s, lPOINT(0, 0), out);
    }
    return out;
}

bool is_component_layer_type(int type) {
    return type == k_lt_cmu || type == k_lt_cml;
}

void COMPONENT_LAYER_WRITER::write_component_layer() {
    write_line("%LPD*%");
    write_line("G04 Aperture begin list*");
    write_line("%TA.AperFunction,ComponentMain*%");
    write_line(std::string("%ADD10C,") + (metric_ ? "0.3" : "0.012") + "*%");
    write_line("%TA.AperFunction,ComponentOutline,Body*%");
    write_line(std::string("%ADD11C,") + (metric_ ? "0.1" : "0.004") + "*%");
    write_line("%TA.AperFunction,ComponentPin*%");
    write_line(std::string("%ADD12P,") + (metric_ ? "0.36X4X0.0" : "0.017X4X0.0") + "*%");
    // The ComponentPin function is still in force here, so D13 carries it as D12 does; the %TD
    // that follows ends it.
    write_line("%ADD13C,0*%");
    write_line("%TD*%");
    write_line("G04 Aperture end list*");
    // Multi-quadrant arcs with signed offsets: single-quadrant offsets lose their signs.
    write_line("G75*");
    // The D codes of this layer are written as plain text, not through g_gerber_writer, so its
    // current code is reset.
    g_gerber_writer.current_dcode = 0;
    for (int t = 0; t < 2; ++t) {
        if (!is_table_shown(t))
            continue;
        for (const SUBLAYER* s = ELEMENT_TABLES[t].layers[layer_].head; s; s = s->next)
            write_list(s, lPOINT(0, 0));
    }
}

// Follows the same three region kinds as collect_pins; a kind added to one walk but not the other
// would make file and pin map disagree.
void COMPONENT_LAYER_WRITER::write_list(const LIST_HOLDER* holder, lPOINT offset) {
    for (const REGION* r = holder ? holder->first : nullptr; r; r = r->next) {
        if (r->kind == KIND_COMPONENT) {
            for (const ITEM_LINK* i = r->first_item(); i; i = i->next)
                write_component(*static_cast<const COMP_ITEM*>(i)->component, offset);
        } else if (r->kind == KIND_TEXT) {
            write_list(r->block_holder(), offset);
        } else if (r->kind == KIND_SR && r->sr_block()) {
            for (lPOINT copy : copy_offsets(*r->sr_block()))
                write_list(r->sr_block(), lPOINT(offset.x + copy.x, offset.y + copy.y));
        }
    }
}

// Without a usable outline nothing is written, not even the centre or pins. Object attributes
// apply to the objects that follow them, so they must precede the flash.
void COMPONENT_LAYER_WRITER::write_component(const KRV::ComponentInfo& c, lPOINT offset) {
    const auto footprint = c.placed_footprint();
    const lPOLYGROUP* outline_group = footprint ? footprint->head : nullptr;
    const lPOLY* outline = outline_group ? outline_group->outline() : nullptr;
    if (!outline || c.footprint_outline_groups() < 1 || outline->count < 2)
        return;
    const std::string designator = escape_attribute_value(c.refDesignator.GetString());
    write_line("D10*");
    write_line("%TO.C," + designator + "*%");
    char rotation[64];
    std::snprintf(rotation, sizeof rotation, "%.3f", c.ccwDegrees);
    write_line(std::string("%TO.CRot,") + rotation + "*%");
    write_line("%TO.CFtp," + escape_attribute_value(c.package_name().GetString()) + "*%");
    write_line(xy("X%dY%dD03*", out_point(c.center, offset)));

    write_line("D11*");
    // Starting from none makes each component state its own interpolation code; after that a code
    // is written only on change, so two lines and an arc give one G01 and one G02 or G03.
    enum { none, linear, clockwise, counter } mode = none;
    const lPOLY& poly = *outline;
    write_line(xy("X%dY%dD02*", out_point(poly.vertex_point(0), offset)));
    // Vertices differ in length, as an arc also stores its centre and flags, so the index advances
    // by vertex_size and is bounded by used, not count.
    for (int32_t i = 0; i < poly.used; i += poly.vertex_size(i)) {
        const int32_t n = poly.next_vertex_index(i);
        const lPOINT from = out_point(poly.vertex_point(i), offset);
        const lPOINT to = out_point(poly.vertex_point(n), offset);
        if (poly.is_arc_vertex(i)) {
            const bool ccw = (poly.coords[i + 4] & ARC_VERTEX_CCW) != 0;
            if (mode != (ccw ? counter : clockwise)) {
                write_line(ccw ? "G03*" : "G02*");
                mode = ccw ? counter : clockwise;
            }
            const lPOINT centre = out_point(lPOINT(poly.coords[i + 1], poly.coords[i + 2]), offset);
            char buf[96];
            std::snprintf(buf, sizeof buf, "X%dY%dI%dJ%dD01*", to.x, to.y, centre.x - from.x,
                          centre.y - from.y);
            write_line(buf);
        } else {
            if (mode != linear) {
                write_line("G01*");
                mode = linear;
            }
            write_line(xy("X%dY%dD01*", to));
        }
    }

    const KRV::Package* package = c.package();
    if (package && !package->pins.empty()) {
        const KRV::PACKAGE_PLACEMENT placement(package->units_scale(), c.ccwDegrees, c.mirrorX,
                                               c.center);
        // Marks the first pin actually flashed, not the first in the list: skipped pins leave it
        // true. That pin gets D12, and the later ones D13.
        bool first = true;
        write_line("D12*");
        for (const KRV::PackagePin& pin : package->pins) {
            lPOINT at;
            if (!pin_position(*package, pin, placement, at))
                continue;
            // Each .P value replaces the one before, so it must be written ahead of its own flash.
            write_line("%TO.P," + designator + "," + escape_attribute_value(pin.name.GetString()) +
                       "*%");
            write_line(xy("X%dY%dD03*", out_point(at, offset)));
            if (first)
                write_line("D13*");
            first = false;
        }
    }
    // Clears the object attributes; otherwise the last pin's .P would also attach to the next
    // component's centre flash.
    write_line("%TD*%");
}
