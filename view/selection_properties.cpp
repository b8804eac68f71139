/*
 * Walks the selected table layer by layer and reduces it to totals that are then written out as
 * text. One recursive walk gathers counts, lengths and the common layer, D code, net and repeat
 * for the properties text and the statistics; a second one totals polygons, holes, perimeter and
 * area. Both descend into text and step-and-repeat blocks and carry a multiplier, so an element
 * stored once inside a block counts once for each repeated copy. The walks only read the table,
 * and each call starts from fresh totals.
 */
#include "view/selection_properties.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/LYDESC.h"
#include "database/PATH_ITEM.h"
#include "database/REGION.h"
#include "database/TEXT_BLOCK.h"
#include "database/db_lengths.h"
#include "database/db_services.h"
#include "database/element_counts.h"
#include "database/layer_operations.h"
#include "database/net_names.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/coord_text.h"
#include "foundation/messages.h"
#include "foundation/point_text.h"
#include "foundation/units.h"
#include "geometry/distance.h"
#include "geometry/lARC.h"
#include "view/element_descriptions.h"

#include <cmath>

CString describe_element_counts(const ELEMENT_COUNTS& c) {
    CString text = format_string("%u traces (%u arcs), %u polygons, %u pads",
                                 unsigned(c.n[KIND_TRACE] + c.n[KIND_ARC]), unsigned(c.n[KIND_ARC]),
                                 unsigned(c.n[KIND_POLYGON]), unsigned(c.n[KIND_PAD]));
    if (c.n[KIND_PATH] != 0)
        text += format_string(", %u paths", unsigned(c.n[KIND_PATH]));
    return text;
}

namespace {

// What the walk over the selection learns beside the statistics.
struct SELECTION_WALK {
    SELECTION_STATS stats;
    int layer = 0;          // 0 none yet, -1 several
    int slot = NO_SLOT - 1; // NO_SLOT - 1 none yet, -2 several
    int32_t net = 0;        // the first net word
    bool net_seen = false, several_nets = false;
    bool hidden = false;
    DBP first; // an element of the selection
};

// Merges the repeat of one more element into the statistics. The first element sets it, and any
// later difference in block membership, counts or steps makes it -1 for good: an element in a 3 by
// 2 block followed by one outside a block gives mixed.
void note_sr(SELECTION_STATS& s, const SR_BLOCK* block) {
    const int32_t state = block ? 1 : 0;
    if (s.sr_state == -2) {
        s.sr_state = state;
        if (block) {
            s.nx = block->nx;
            s.ny = block->ny;
            s.dx = block->dx;
            s.dy = block->dy;
        }
        return;
    }
    if (s.sr_state == -1)
        return;
    const bool same = (state == 0 && s.sr_state == 0) ||
                      (block && s.sr_state == 1 && block->nx == s.nx && block->ny == s.ny &&
                       block->dx == s.dx && block->dy == s.dy);
    if (!same)
        s.sr_state = -1;
}

// Recurses into blocks with the weight multiplied by the repeat: a 3 by 2 block inside a 2 by 1
// block is walked with weight 12. Only the innermost step-and-repeat block is passed on as sr; a
// text block passes on the one it lies in.
void walk_list(LIST_HOLDER* holder, int layer, int weight, const SR_BLOCK* sr, SELECTION_WALK& w) {
    for (REGION* r = holder->first; r; r = r->next) {
        // A step-and-repeat block is not tested itself; the groups in it are, when the recursion
        // reaches them.
        if (r->kind < KIND_SR && !r->is_visible()) {
            w.hidden = true;
            continue;
        }
        if (r->kind == KIND_SR) {
            const SR_BLOCK* b = r->sr_block();
            if (b)
                walk_list(const_cast<SR_BLOCK*>(b), layer, weight * b->nx * b->ny, b, w);
            continue;
        }
        if (r->kind == KIND_TEXT) {
            const TEXT_BLOCK* t = r->text_block();
            if (t) {
                const CString font = t->font_name;
                // "?" means no text block met yet. Once two fonts differ the name is emptied, and
                // it stays empty whatever follows.
                if (w.stats.font == "?")
                    w.stats.font = font;
                else if (w.stats.font != font)
                    w.stats.font.Empty();
                walk_list(const_cast<TEXT_BLOCK*>(t), layer, weight, sr, w);
            }
            continue;
        }
        // Layers are walked from 1 up, so 0 can stand for none yet, and once the value is -1 no
        // layer matches it again.
        w.layer = w.layer == 0 || w.layer == layer ? layer : -1;
        // Kinds after KIND_ARC count as having no slot, so a trace with a D code and a polygon
        // together read as several.
        const int slot = r->kind <= KIND_ARC ? r->slot : NO_SLOT;
        w.slot = w.slot == NO_SLOT - 1 || w.slot == slot ? slot : -2;
        for (ITEM_LINK* item = r->items.next; item; item = item->next) {
            if (w.first.empty())
                w.first = DBP{r, item};
            w.stats.counts.n[r->kind] += weight;
            note_sr(w.stats, sr);
            if (r->kind == KIND_TRACE) {
                const END_PTS& s = static_cast<TRACE_ITEM*>(item)->seg;
                // Widening to double before subtracting keeps far-apart coordinates from
                // overflowing. A segment from (0,0) to (300,400) with weight 6 adds 3000.
                w.stats.trace_length +=
                    weight * std::hypot(double(s.p2.x) - s.p1.x, double(s.p2.y) - s.p1.y);
            } else if (r->kind == KIND_ARC) {
                const lARC& a = static_cast<ARC_ITEM*>(item)->arc;
                w.stats.trace_length += weight * a.sweep_angle() * a.radius;
            } else if (r->kind == KIND_PATH) {
                w.stats.path_length += weight * static_cast<PATH_ITEM*>(item)->path.length();
            }
            // An item without a net word is passed over: it neither sets the reference net nor
            // makes the nets differ.
            if (const int32_t* word =
                    r->kind <= KIND_PATH ? item_net_word(r->kind, item) : nullptr) {
                if (!w.net_seen) {
                    w.net = *word;
                    w.net_seen = true;
                } else if (*word != w.net) {
                    w.several_nets = true;
                }
            }
        }
    }
}

SELECTION_WALK walk_selection() {
    SELECTION_WALK w;
    ELEMENT_TABLE& table = ELEMENT_TABLES[1];
    for (int l = 1; l <= table.highest_layer; ++l) {
        // Empty layers are skipped before the visibility test, so a hidden layer counts as hiding
        // something only when it has a sublayer.
        if (!table.layers[l].head)
            continue;
        if (!layer_is_visible(l)) {
            w.hidden = true;
            continue;
        }
        for (SUBLAYER* s = table.layers[l].head; s; s = s->next)
            walk_list(s, l, 1, nullptr, w);
    }
    if (!table.is_shown() && table.highest_layer > 0)
        w.hidden = true;
    return w;
}

CString length_with_unit(double length) {
    return format_db_length_d(length) + " " + g_unit_names[current_user_unit()];
}

} // namespace

SELECTION_STATS selection_stats() {
    return walk_selection().stats;
}

CString selection_properties_text() {
    BUSY_GUARD busy(1);
    // Lives until the function returns, so it spans the load into the shared g_element_value below
    // and the reads after it.
    const CURRENT_ELEMENT_SAVER saver;
    const SELECTION_WALK w = walk_selection();
    const SELECTION_STATS& s = w.stats;
    const int n = static_cast<int>(s.counts.total());
    // The format begins with %s followed by "election", so the argument supplies the first letter:
    // "Selection contains" or "Visible part of selection contains".
    CString text = format_string("%selection contains %s", w.hidden ? "Visible part of s" : "S",
                                 count_noun_text(n, "element", false).GetString());
    // With nothing counted the walk may have no first element, so the text ends before that
    // element is loaded.
    if (n == 0)
        return text;
    if (n > 1)
        text += "\n(" + describe_element_counts(s.counts) + ")";
    text += "\n\nLayer: ";
    if (w.layer < 0)
        text += "<Several>";
    else
        text += format_string("%d Board layer: %d", w.layer, int(layer_desc(w.layer).bnum));
    // The first element stands for the selection: its kind helps decide whether a D-code line
    // appears, and it is described in full when the count is 1. A single pad in a 3 by 2 block
    // counts as 6 and is therefore treated as several elements.
    g_element_value.load(w.first);
    const int kind = g_element_value.kind;
    if (n > 1 || kind <= KIND_ARC || kind == KIND_TEXT) {
        text += "\nD Code: ";
        const APERTURE* a = w.slot >= 0 ? aperture_of_slot(w.slot) : nullptr;
        if (w.slot == -2 || !a)
            text += "<Several>";
        else
            text += format_string("%d   ( %s )", g_dcode_table.entries[w.slot].number,
                                  a->describe().GetString());
    }
    text += "\nNet: ";
    text +=
        w.several_nets ? CString("<Several>") : net_word_text(w.net_seen ? w.net : NET_NONE, false);
    if (n == 1)
        text += "\n\n" + describe_element(g_element_value, false);
    const lRECT box = ELEMENT_TABLES[1].extent(false, false, true);
    text += "\n\nLimits: " + box_to_text(box) +
            "\nSize: " + format_db_length_d(double(box.width())) + " by " +
            format_db_length_d(double(box.height())) + " " + g_unit_names[current_user_unit()];
    // An empty font means differing fonts and "?" means no text; both fall through to the length
    // sums. The empty test must come first, since the next one reads a character.
    if (!s.font.IsEmpty() && s.font[0] != '?') {
        text += "\nFont: " + s.font;
    } else if (n > 1) {
        if (s.trace_length != 0)
            text += "\nSum of all trace lengths: " + length_with_unit(s.trace_length);
        if (s.path_length != 0)
            text += "\nSum of all routing path lengths: " + length_with_unit(s.path_length);
    }
    // Something has been counted by now, so the state is no longer -2; 0 means no element lies in
    // a block and the line is left out.
    if (s.sr_state != 0) {
        text += "\n\nStep and Repeat: ";
        text += s.sr_state == -1 ? CString("mixed")
                                 : format_string("%d X %d. Step: %s", s.nx, s.ny,
                                                 point_to_xy_text(s.dx, s.dy).GetString());
    }
    return text;
}

namespace {

// The counts are doubles because they are multiplied by the copies, whose product can grow large
// in nested blocks; they are printed without decimals.
struct POLYGON_TOTALS {
    double polygons = 0, holes = 0, vertices = 0, perimeter = 0, area = 0;
    lRECT box{0, 0, 0, 0};
    bool any = false;
};

// The selected polygon elements of a list, each counted `copies` times (the step-and-repeat
// copies in force); text blocks are looked into.
void add_selected_polygons(LIST_HOLDER* holder, double copies, POLYGON_TOTALS& t) {
    for (REGION* r = holder->first; r; r = r->next) {
        if (r->kind == KIND_SR) {
            if (const SR_BLOCK* b = r->sr_block())
                add_selected_polygons(const_cast<SR_BLOCK*>(b), copies * b->nx * b->ny, t);
            continue;
        }
        if (r->kind == KIND_TEXT) {
            if (const TEXT_BLOCK* b = r->text_block())
                add_selected_polygons(const_cast<TEXT_BLOCK*>(b), copies, t);
            continue;
        }
        if (r->kind != KIND_POLYGON)
            continue;
        for (ITEM_LINK* item = r->items.next; item; item = item->next) {
            // One element can hold a chain of groups, and each group with an outline counts as a
            // polygon of its own.
            for (const lPOLYGROUP* g = &static_cast<POLY_ITEM*>(item)->group; g; g = g->next) {
                const lPOLY* outline = g->outline();
                if (!outline)
                    continue;
                double area = 0;
                for (const lPOLY* p = outline; p; p = p->next) {
                    t.vertices += copies * p->count;
                    t.perimeter += copies * p->perimeter();
                    // The first contour adds its area and the later ones, the holes, subtract
                    // theirs. Taking absolute values makes the result independent of the winding
                    // direction: a 100 by 100 outline with a 20 by 20 hole gives 9600, and 57600
                    // for 6 copies.
                    area += p == outline ? std::fabs(p->area()) : -std::fabs(p->area());
                    if (p != outline)
                        t.holes += copies;
                }
                t.polygons += copies;
                t.area += copies * area;
                // The first outline replaces the zero box instead of joining it, which would pull
                // the origin into the limits.
                t.box = t.any ? t.box.union_with(outline->box) : outline->box;
                t.any = true;
            }
        }
    }
}

} // namespace

CString selected_polygons_info_text() {
    POLYGON_TOTALS t;
    ELEMENT_TABLE& table = ELEMENT_TABLES[1];
    for (int l = 1; l <= table.highest_layer; ++l) {
        if (!table.layers[l].head || !layer_is_visible(l))
            continue;
        for (SUBLAYER* s = table.layers[l].head; s; s = s->next)
            add_selected_polygons(s, 1, t);
    }
    CString text = format_string("%.0f, %.0f, %.0f, ", t.polygons, t.holes, t.vertices) +
                   format_db_length_d(t.perimeter) + ", " + area_to_text(t.area, false, -1);
    // Without an outline the box is still all zeros, so the corners are left out and the text ends
    // with the area.
    if (t.any)
        text += ", " + format_db_length_d(t.box.xmin) + ", " + format_db_length_d(t.box.ymin) +
                ", " + format_db_length_d(t.box.xmax) + ", " + format_db_length_d(t.box.ymax);
    return text;
}
