/*
 * Converts a stroke font to drawing layers and back. Showing scales the glyphs up to database
 * units and adds pads and traces to one layer per character; updating collects those items again,
 * measures them against the three reference pads of their layer and scales them down to font
 * units. The two directions share the element tables and the layer numbering, so a change to how
 * one marks dots, strokes or reference pads must be matched in the other. Problems are reported by
 * throwing, and the font file is written last.
 */
#include "editing/custom_font.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LYDESC.h"
#include "database/aperture_text.h"
#include "database/db_lengths.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/font_file.h"
#include "foundation/exceptions.h"
#include "foundation/units.h"
#include "platform/AtomicOutputFile.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int k_glyph_layers = 95;

CString layer_message(const char* format, int layer, int extra = 0) {
    CString text;
    text.Format(format, layer, extra);
    return text;
}

int32_t scaled(double v, double f) {
    return static_cast<int32_t>(std::lround(v * f));
}

// Tells markers from drawn dots: a slot without an aperture, with a fill, blanked or undefined
// shape, or with zero size in both directions counts as a reference pad. A pad with any size is
// taken as a dot of the glyph.
bool is_reference_pad(int slot) {
    const APERTURE* a = aperture_of_slot(slot);
    if (!a || a->shape == k_shape_fill || a->shape == k_shape_blanked ||
        a->shape == k_shape_undefined)
        return true;
    const lPOINT size = a->get_size(false);
    return size.x == 0 && size.y == 0;
}

// What one glyph layer holds: its reference pads and strokes, in the order met.
struct GLYPH_LAYER {
    std::vector<lPOINT> pads;
    std::vector<END_PTS> strokes;
};

// Gathers the items of both element tables on the layer, so strokes are found whichever table
// holds them, and throws unless exactly three reference pads in a usable arrangement remain.
GLYPH_LAYER collect_layer(int layer) {
    GLYPH_LAYER g;
    for (int table : {0, 1})
        for (const SUBLAYER* s = ELEMENT_TABLES[table].layers[layer].head; s; s = s->next)
            for (const REGION* r = s->first; r; r = r->next) {
                if (r->kind != KIND_PAD && r->kind != KIND_TRACE)
                    throw KRV_EXCEPTION(
                        layer_message("Layer %d must contain only pads and linear traces", layer));
                const bool reference = r->kind == KIND_PAD && is_reference_pad(r->slot);
                for (const ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    if (r->kind == KIND_TRACE) {
                        g.strokes.push_back(static_cast<const TRACE_ITEM*>(i)->seg);
                    } else if (!reference) {
                        // A dot becomes a stroke whose two ends coincide, the same form that
                        // show_custom_font turns into a round pad.
                        g.strokes.push_back(
                            END_PTS::from_point(static_cast<const PAD_ITEM*>(i)->pos));
                    } else {
                        // The test precedes the push, so a fourth reference pad throws and the
                        // list never exceeds three.
                        if (g.pads.size() == 3)
                            throw KRV_EXCEPTION(
                                layer_message("Layer %d must contain only 3 pads", layer));
                        g.pads.push_back(static_cast<const PAD_ITEM*>(i)->pos);
                    }
                }
            }
    if (g.pads.size() < 3)
        throw KRV_EXCEPTION(layer_message("Layer %d must contain exactly 3 pads. Have found %d",
                                          layer, int(g.pads.size())));
    // The checks below, and the p0, p1, p2 of update_custom_font, need the sorted order origin,
    // advance, cell top.
    std::sort(g.pads.begin(), g.pads.end());
    if (g.pads[1].y != g.pads[0].y)
        throw KRV_EXCEPTION(
            layer_message("Horizontal pads have different Y coordinates in layer %d", layer));
    if (g.pads[2].y == g.pads[0].y)
        throw KRV_EXCEPTION(layer_message("Pads have no Y displacement in layer %d", layer));
    return g;
}

bool any_layer_holds_data() {
    for (int layer = 1; layer < 256; ++layer)
        if (layer_has_data(layer))
            return true;
    return false;
}

} // namespace

// Glyph 33 is character 65 and gives "A"; glyph 0 is the blank and gives "space".
CString glyph_layer_name(int glyph) {
    switch (32 + glyph) {
    case ' ':
        return "space";
    case '/':
        return "slash";
    case ':':
        return "colon";
    case '\\':
        return "backslash";
    default:
        return CString(char(32 + glyph), 1);
    }
}

CString show_custom_font(int style) {
    if (any_layer_holds_data())
        throw KRV_EXCEPTION("This operation can only be done when no data is loaded. Do "
                            "\"File > New\"");
    const FONT_DATA font = load_font_data(style);
    const int reference_slot = get_default_fill_dcode(5000);
    const int round_number = get_round_dcode(to_db_units(10), 100);
    if (reference_slot == k_no_dcode_slot || round_number == 0)
        throw KRV_EXCEPTION("Cannot create text D Code");
    const int round_slot = find_or_add_dcode_slot(round_number);
    // The height divides the scale below, so zero must be refused here.
    if (font.cell_height <= 0)
        throw KRV_EXCEPTION("Improper font file");
    // Database units per font unit: the cell height spans three inches.
    const double f = double(int64_t(RESOLUTION) * 30000 / font.cell_height);
    for (int i = 0; i < k_glyph_layers; ++i) {
        const int layer = i + 1;
        const FONT_GLYPH& g = font.glyphs[i];
        layer_desc(layer).set_name(glyph_layer_name(i).GetString());
        const EL_PLACE place{0, layer, 0};
        // The add_pad_item and add_trace_item calls name no target, so each add_region must come
        // directly before the items meant for it.
        place.add_region(KIND_PAD, reference_slot);
        add_pad_item({0, 0});
        add_pad_item({scaled(font.cell_width, f), scaled(font.cell_height, f)});
        // An advance of zero stands for the full cell width. The pad then sits at that width, and
        // reading the layer back gives the glyph an explicit advance.
        add_pad_item({scaled(g.advance ? g.advance : font.cell_width, f), 0});
        for (const FONT_STROKE& s : g.strokes) {
            const END_PTS e{scaled(s.x1, f), scaled(s.y1, f), scaled(s.x2, f), scaled(s.y2, f)};
            // The ends are compared after scaling, so a stroke short enough to round to one point
            // also becomes a dot.
            if (e.p1 == e.p2) {
                place.add_region(KIND_PAD, round_slot);
                add_pad_item(e.p1);
            } else {
                place.add_region(KIND_TRACE, round_slot);
                add_trace_item(e);
            }
        }
    }
    return font_file_path(style);
}

CString update_custom_font(int style) {
    if (style != k_custom_font_style)
        throw KRV_EXCEPTION("Only the custom font can be changed");
    FONT_DATA font;
    double f = 0;
    for (int i = 0; i < k_glyph_layers; ++i) {
        const int layer = i + 1;
        const GLYPH_LAYER g = collect_layer(layer);
        const lPOINT p0 = g.pads[0], p1 = g.pads[1], p2 = g.pads[2];
        // The first layer alone sets the scale and the cell size for the whole font. With its pads
        // 20000 apart in X and 30000 in Y, f is k_font_wide_units / 30000, the height comes out as
        // k_font_wide_units and the width as two thirds of that. The top pads of the other layers
        // are checked but do not change the scale.
        if (i == 0) {
            f = double(k_font_wide_units) / (int64_t(p2.y) - p0.y);
            font.cell_width = scaled(int64_t(p2.x) - p0.x, f);
            font.cell_height = scaled(int64_t(p2.y) - p0.y, f);
        }
        FONT_GLYPH& glyph = font.glyphs[i];
        // Measuring from the layer's own origin pad lets a glyph be moved as a whole without
        // changing it: origin X 1000 and stroke X 1500 give 500 * f. The differences are taken in
        // 64 bits to avoid int32 overflow.
        glyph.advance = scaled(int64_t(p1.x) - p0.x, f);
        for (const END_PTS& s : g.strokes)
            glyph.strokes.push_back(
                {scaled(int64_t(s.p1.x) - p0.x, f), scaled(int64_t(s.p1.y) - p0.y, f),
                 scaled(int64_t(s.p2.x) - p0.x, f), scaled(int64_t(s.p2.y) - p0.y, f)});
    }
    // Every layer was checked and every value fits the wide form before the file is touched.
    const std::vector<uint8_t> bytes = font_data_bytes(font);
    const CString path = custom_font_user_path();
    if (!write_file_atomically(path.GetString(), bytes.data(), bytes.size())) {
        CString text;
        text.Format("Can't write file '%s'", path.GetString());
        throw KRV_EXCEPTION(text);
    }
    return path;
}
