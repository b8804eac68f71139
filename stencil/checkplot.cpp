#include "stencil/checkplot.h"

#include "database/DBP.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/aperture_text.h"
#include "database/db_lengths.h"
#include "database/element_engine.h"
#include "database/element_items.h"
#include "database/element_values.h"
#include "database/element_walks.h"
#include "database/layer_types.h"
#include "database/region_visitors.h"
#include "database/selection_moves.h"
#include "database/text_geometry.h"
#include "database/undo_recording.h"
#include "editing/annotations.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/units.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "geometry/point_lists.h"
#include "geometry/shape_outlines.h"
#include "platform/AtomicOutputFile.h"
#include "polyops/DBP_outlines.h"
#include "polysets/pkPOLY.h"
#include "stencil/stencil_ratios.h"
#include "view/aperture_recognition.h"
#include "view/element_insertion.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

int decimals_setting() {
    return std::clamp(int(g_app_settings.get(settings_field::checkplot_decimals)), 0, 3);
}

CString length_text(double db, int decimals) {
    const double factor = g_user_unit_factor > 0 ? g_user_unit_factor : 1.0;
    return format_real_trimmed(db / factor, decimals);
}

// Whether the point lies inside or on the rotated box.
bool box_holds(const ROTATED_RECT& r, lPOINT p) {
    const double dx = double(p.x) - r.cx, dy = double(p.y) - r.cy;
    const double c = std::cos(r.angle), s = std::sin(r.angle);
    const double u = dx * c + dy * s, v = -dx * s + dy * c;
    return std::fabs(u) <= r.w / 2.0 + 0.5 && std::fabs(v) <= r.h / 2.0 + 0.5;
}

bool interiors_meet(const lRECT& a, const lRECT& b) {
    return a.xmin < b.xmax && b.xmin < a.xmax && a.ymin < b.ymax && b.ymin < a.ymax;
}

bool boxes_overlap(const lRECT& a, const lRECT& b) {
    return a.xmin <= b.xmax && b.xmin <= a.xmax && a.ymin <= b.ymax && b.ymin <= a.ymax;
}

enum class COLLECTED { shapes, wrong_kind, nothing };

// The pads and polygons of a layer whose reference points lie in the box, as groups (each
// element's outline groups, or only its first outline polygon). With only_pads another element
// kind meeting the box refuses the layer; without, it is passed.
COLLECTED collect(int layer, const ROTATED_RECT& box, const lRECT& B, bool only_pads,
                  bool first_outline_only, std::vector<lPOLYGROUP>& out,
                  std::vector<lPOINT>* points) {
    bool wrong = false, any = false;
    for (int t = 0; t < 2; ++t)
        layer_for_each_region(ELEMENT_TABLES[t].layers[layer], [&](REGION* r) {
            if (wrong || !r->is_leaf() || !interiors_meet(r->box, B))
                return;
            if (r->kind != KIND_PAD && r->kind != KIND_POLYGON) {
                wrong = only_pads;
                return;
            }
            for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                const DBP e{r, i};
                const lPOINT p = e.center();
                if (!box_holds(box, p))
                    continue;
                lPOLYGROUP_CHAIN groups = outline_polygons(e);
                for (lPOLYGROUP* g = groups.head; g; g = g->next) {
                    if (!g->outline())
                        continue;
                    if (first_outline_only)
                        out.emplace_back(*g->outline());
                    else
                        out.emplace_back(*g);
                    any = true;
                    if (first_outline_only)
                        break;
                }
                if (points)
                    points->push_back(p);
            }
        });
    if (wrong)
        return COLLECTED::wrong_kind;
    return any ? COLLECTED::shapes : COLLECTED::nothing;
}

// The shapes of one layer's collected groups.
struct SHAPE_INDEX {
    std::vector<SHAPE_ENTRY> table;
    std::vector<int> shape_of_group;
    std::map<int, int> group_of_shape; // the last group classified
    std::map<int, int> count;

    void build(const std::vector<lPOLYGROUP>& groups, bool orientation) {
        for (size_t g = 0; g < groups.size(); ++g) {
            const int k = classify_shape(groups[g], table, orientation);
            shape_of_group.push_back(k);
            group_of_shape[k] = int(g);
            ++count[k];
        }
    }
};

lRECT group_box(const lPOLYGROUP& g) {
    return g.outline() ? g.outline()->box : lRECT();
}

int first_active_layer_of_type(int type) {
    for (int l = 1; l <= 254; ++l)
        if (layer_desc(l).is_visible() && layer_desc(l).type == type)
            return l;
    return -1;
}

} // namespace

int classify_shape(const lPOLYGROUP& group, std::vector<SHAPE_ENTRY>& table, bool orientation) {
    lPOLYGROUP copy(group);
    const lPOINT centre = copy.bbox_center();
    copy.translate(lPOINT(-centre.x, -centre.y));
    SHAPE_ENTRY e;
    bool recognised = false;
    for (int flag = 0; flag < 2 && !recognised; ++flag) {
        RECOGNITION_REQUEST request(copy, std::max<int32_t>(1, to_db_units(0.2)), 0, flag);
        recognize_aperture_shape(request);
        const int shape = request.result.shape;
        if (shape == k_shape_undefined || shape == k_shape_none || shape >= 19)
            continue;
        recognised = true;
        e.letter = uint8_t(k_shape_letters[shape]);
        const int32_t x = request.result.x;
        const int32_t y = request.result.y > 0 ? request.result.y : request.result.x;
        e.first = x;
        e.second = y;
    }
    if (!recognised) {
        const lRECT b = group_box(copy);
        lPOLY outline(*copy.outline());
        e.letter = outline.is_convex() ? 'V' : 'U';
        e.first = b.xmax - b.xmin;
        e.second = b.ymax - b.ymin;
    }
    const int32_t X = e.first, Y = e.second;
    if (int64_t(2) * Y <= X || !orientation) {
        e.first = Y;
        e.second = X;
    } else {
        e.first = X;
        e.second = Y;
    }
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i] == e)
            return int(i);
    table.push_back(e);
    return int(table.size() - 1);
}

CHECKPLOT_GROUP checkplot_group(const SHAPE_ENTRY& entry, double T, const VALUE_WITH_UNITS& thickness) {
    CHECKPLOT_GROUP g;
    g.first = entry.first;
    g.second = entry.second;
    g.letter = entry.letter;
    g.thickness = thickness;
    const double a = entry.first, b = entry.second;
    if (T > 0 && a + b > 0) {
        g.aspect_ratio = std::min(a, b) / T;
        g.area_ratio = a * b / (2.0 * (a + b) * T);
    }
    return g;
}

CString checkplot_shape_code(uint8_t letter) {
    switch (letter) {
    case 'C':
        return "CI";
    case 'L':
        return "BS";
    case 'O':
        return "OB";
    case 'Q':
        return "RR";
    case 'R':
        return "RE";
    case 'S':
        return "SQ";
    case 'U':
        return "US";
    case 'V':
        return "HS";
    case 'X':
        return "XX";
    default:
        break;
    }
    const char text[2] = {char(letter), 0};
    return CString(text);
}

CString checkplot_csv_field(const CString& field) {
    const std::string s = field.str();
    if (s.find_first_of(",\"\r\n") == std::string::npos)
        return field;
    std::string quoted = "\"";
    for (char c : s) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return CString(quoted.c_str());
}

CString checkplot_line(const CHECKPLOT_RECORD& r, bool with_copper, int decimals) {
    std::vector<CString> fields = {checkplot_csv_field(r.name), checkplot_csv_field(r.pitch)};
    const auto part = [&](const CHECKPLOT_GROUP& g) {
        if (!g.present()) {
            for (int i = 0; i < 5; ++i)
                fields.push_back(CString());
            return;
        }
        fields.push_back(length_text(g.second, decimals));
        fields.push_back(length_text(g.first, decimals));
        fields.push_back(checkplot_shape_code(g.letter));
        fields.push_back(format_real_trimmed(g.area_ratio, decimals));
        fields.push_back(format_real_trimmed(g.aspect_ratio, decimals));
    };
    part(r.paste);
    if (with_copper)
        part(r.copper);
    part(r.stencil);
    const VALUE_WITH_UNITS& t = r.paste.thickness;
    fields.push_back(is_valid_unit(t.unit)
                         ? format_cstring("THK %.10g %s", t.value, g_unit_plural_names[t.unit])
                         : format_cstring("THK %.10g", t.value));
    CString line;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i)
            line += ", ";
        line += fields[i];
    }
    return line;
}

CString checkplot_file_text(const std::vector<CHECKPLOT_RECORD>& records, bool with_copper,
                            int decimals) {
    CString text;
    for (size_t i = 0; i < records.size(); ++i) {
        if (i)
            text += "\n";
        text += checkplot_line(records[i], with_copper, decimals);
    }
    return text;
}

bool save_checkplot_file(const CString& text, const CString& path) {
    AtomicOutputFile out;
    bool ok = out.open(path.GetString());
    if (ok) {
        for (const char* p = text.GetString(); *p && ok; ++p)
            ok = (*p == '\n' ? std::fputs("\r\n", out.file()) >= 0
                             : std::fputc(*p, out.file()) != EOF);
        if (!ok)
            out.set_failed();
        ok = out.commit() && ok;
    }
    if (!ok) {
        show_error("Failed to save file %s", path.GetString());
        return false;
    }
    show_info("Checkplot data saved to %s", path.GetString());
    return true;
}

CHECKPLOT::CHECKPLOT() {
    for (int side = 0; side < 2 && paste_layer_ < 0; ++side) {
        stencil_layer_ = first_active_layer_of_type(k_lt_stu + side);
        if (stencil_layer_ < 0)
            continue;
        paste_layer_ = first_active_layer_of_type(k_lt_spu + side);
        if (paste_layer_ >= 0)
            copper_layer_ = first_active_layer_of_type(k_lt_cpu + side);
    }
    if (stencil_layer_ < 0 || paste_layer_ < 0)
        throw KRV_EXCEPTION("There is no visible combination of stencil (STx) and paste (SPx) layers");
    dcode_ = get_round_dcode(to_db_units(10.0), 100);
    if (dcode_ == 0)
        throw KRV_EXCEPTION("Can't generate new D Code for text");
    for (int l = 1; l <= 255 && checkplot_layer_ < 0; ++l)
        if (layer_desc(l).name == "stencil-checkplot")
            checkplot_layer_ = l;
    if (checkplot_layer_ < 0) {
        for (int l = stencil_layer_ + 1; l <= 255 && checkplot_layer_ < 0; ++l)
            if (!layer_has_data(l))
                checkplot_layer_ = l;
        if (checkplot_layer_ < 0)
            throw KRV_EXCEPTION("Can't find an empty layer");
        LYDESC& d = layer_desc(checkplot_layer_);
        d.name = "stencil-checkplot";
        d.type = k_lt_oth;
    }
    layer_desc(checkplot_layer_).state |= LAYER_VISIBLE;
}

bool CHECKPLOT::add_box(const CString& name, const ROTATED_RECT& box) {
    const lRECT B = box.bbox();
    if (B.is_inverted())
        return false;
    const bool orientation = B.ymax - B.ymin <= B.xmax - B.xmin;

    std::vector<lPOLYGROUP> paste, copper, stencil;
    std::vector<lPOINT> points;
    switch (collect(paste_layer_, box, B, true, false, paste, &points)) {
    case COLLECTED::wrong_kind:
        show_error("The picked area must contain only pads or polys in paste layer %d", paste_layer_);
        return false;
    case COLLECTED::nothing:
        show_error("The picked area contains no pads or polygons in paste layer %d", paste_layer_);
        return false;
    case COLLECTED::shapes:
        break;
    }
    if (copper_layer_ >= 0)
        collect(copper_layer_, box, B, false, false, copper, nullptr);
    switch (collect(stencil_layer_, box, B, true, true, stencil, nullptr)) {
    case COLLECTED::wrong_kind:
        show_error("The picked area must contain only pads or polys in stencil layer %d",
                   stencil_layer_);
        return false;
    case COLLECTED::nothing:
        show_error("The picked area contains no pads or polygons in stencil layer %d",
                   stencil_layer_);
        return false;
    case COLLECTED::shapes:
        break;
    }

    SHAPE_INDEX paste_index, copper_index;
    paste_index.build(paste, orientation);
    if (copper_layer_ >= 0)
        copper_index.build(copper, orientation);

    // Each stencil opening filed under the paste shapes it overlaps, then classified per shape.
    std::map<int, std::vector<int>> stencil_shapes; // paste shape -> stencil shape per opening
    std::map<int, std::vector<SHAPE_ENTRY>> stencil_tables;
    for (const lPOLYGROUP& s : stencil) {
        const lRECT sb = group_box(s);
        for (size_t p = 0; p < paste.size(); ++p) {
            if (!boxes_overlap(sb, group_box(paste[p])) ||
                !s.outline()->overlaps(*paste[p].outline()))
                continue;
            const int k = paste_index.shape_of_group[p];
            const int sk = classify_shape(s, stencil_tables[k], orientation);
            std::vector<int>& filed = stencil_shapes[k];
            if (std::find(filed.begin(), filed.end(), sk) == filed.end())
                filed.push_back(sk);
        }
    }

    std::vector<int> order;
    for (const auto& [k, n] : paste_index.count)
        order.push_back(k);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int na = paste_index.count[a], nb = paste_index.count[b];
        if (na != nb)
            return na > nb;
        const SHAPE_ENTRY &ea = paste_index.table[size_t(a)], &eb = paste_index.table[size_t(b)];
        return double(ea.first) * ea.second > double(eb.first) * eb.second;
    });

    const int decimals = decimals_setting();
    CString pitch;
    const END_PTS pair = closest_point_pair(points);
    if (pair.p1.x != 0x7FFFFFFF)
        pitch = length_text(std::hypot(double(pair.p2.x) - pair.p1.x, double(pair.p2.y) - pair.p1.y),
                            decimals);
    const VALUE_WITH_UNITS thickness = g_app_settings.get(settings_field::stencil_wall_thickness);
    const int t_db = thickness.to_db_size();
    const double T = t_db > 0 ? double(t_db) : 0.0;

    std::vector<CHECKPLOT_RECORD> made;
    for (int k : order) {
        const auto filed = stencil_shapes.find(k);
        if (filed == stencil_shapes.end())
            continue;
        CHECKPLOT_RECORD r;
        r.paste = checkplot_group(paste_index.table[size_t(k)], T, thickness);
        if (copper_layer_ >= 0 && !copper.empty()) {
            const lPOINT c = paste[size_t(paste_index.group_of_shape[k])].bbox_center();
            for (size_t g = 0; g < copper.size(); ++g) {
                pkPOLY probe(std::make_unique<lPOLYGROUP>(copper[g]));
                if (probe.contains_point(c.x, c.y)) {
                    r.copper = checkplot_group(copper_index.table[size_t(copper_index.shape_of_group[g])],
                                               T, thickness);
                    break;
                }
            }
        }
        r.copper.thickness = thickness;
        for (int sk : filed->second) {
            CHECKPLOT_RECORD one = r;
            one.stencil = checkplot_group(stencil_tables[k][size_t(sk)], T, thickness);
            one.name = made.empty() ? name : CString(" ");
            one.pitch = made.empty() ? pitch : CString(" ");
            made.push_back(one);
        }
    }
    if (made.empty()) {
        show_error("There are no matching shapes");
        return false;
    }

    // The label: above, below, right or left of the box, the first place that meets no earlier
    // box or label.
    TEXT_BLOCK label = settings_text_record(name, lPOINT(0, 0), to_db_units(150.0), 3);
    label.style.angle = 0.0;
    label.style.flags = 0;
    label.style.font_scale = 1.0;
    lRECT extent;
    if (!text_block_extent(label, extent) || extent.is_inverted()) {
        // Without the label font's file the label takes the font of the text style.
        label.font_name = settings_text_record(name, lPOINT(0, 0)).font_name;
        if (!text_block_extent(label, extent) || extent.is_inverted())
            extent = lRECT(0, 0, 0, 0);
    }
    const double lw = double(extent.xmax) - extent.xmin, lh = double(extent.ymax) - extent.ymin;
    const double g = to_db_units(40.0);
    const double cx = (double(B.xmin) + B.xmax) / 2, cy = (double(B.ymin) + B.ymax) / 2;
    const dPOINT candidates[4] = {{cx, B.ymax + g + lh / 2},
                                  {cx, B.ymin - lh / 2 - g},
                                  {B.xmax + g + lw / 2, cy},
                                  {B.xmin - lw / 2 - g, cy}};
    const auto label_box = [&](const dPOINT& c) {
        return lRECT(int32_t(std::lround(c.x - lw / 2)), int32_t(std::lround(c.y - lh / 2)),
                     int32_t(std::lround(c.x + lw / 2)), int32_t(std::lround(c.y + lh / 2)));
    };
    int chosen = 0;
    for (int i = 0; i < 4; ++i) {
        const lRECT lb = label_box(candidates[i]);
        if (std::none_of(boxes_.begin(), boxes_.end(),
                         [&](const lRECT& b) { return boxes_overlap(lb, b); })) {
            chosen = i;
            break;
        }
    }
    const lRECT lb = label_box(candidates[chosen]);
    label.origin = lPOINT(int32_t(std::lround(candidates[chosen].x - (double(extent.xmin) + extent.xmax) / 2)),
                          int32_t(std::lround(candidates[chosen].y - (double(extent.ymin) + extent.ymax) / 2)));
    {
        UndoStepScope step;
        try {
            add_text_block(checkplot_layer_, label, dcode_slot_of(dcode_));
            const std::vector<lPOINT> corners = box.corners();
            for (size_t i = 0; corners.size() > 1 && i < corners.size(); ++i) {
                ELEMENT_VALUE v;
                v.kind = KIND_TRACE;
                v.slot = dcode_slot_of(dcode_);
                v.table = 2;
                v.layer = checkplot_layer_;
                v.seg = END_PTS(corners[i], corners[(i + 1) % corners.size()]);
                v.sublayer = choose_sublayer_number(false, checkplot_layer_, B);
                g_target_table = 2;
                store_value(v, true);
            }
        } catch (...) {
            clear_pending_tables();
            throw;
        }
        commit_pending_redraw(false, true, true);
    }
    lRECT remembered = B;
    remembered.include(lb);
    boxes_.push_back(remembered);
    records_.insert(records_.end(), made.begin(), made.end());
    return true;
}

CString CHECKPLOT::file_text() const {
    return checkplot_file_text(records_, copper_layer_ >= 0, decimals_setting());
}
