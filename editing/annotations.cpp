/*
 * Builds texts, arrows, dimensions and coordinate labels out of pads, traces and text blocks and
 * inserts them on the insertion layers. Each insert function opens an undo step, obtains its D
 * codes, fills an ANNOTATION and hands it to store_annotation, which collects the pieces in
 * pending table 2 and commits them together. Dimensions are first laid out by plan_dimension,
 * which stores no elements. The text parameters come from the application settings and a few
 * globals here; g_dimension_style repeats some of the option flags, so code that changes the flags
 * must call update_dimension_style afterwards.
 */
#include "editing/annotations.h"

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/EL_PLACE.h"
#include "database/TEXT_BLOCK.h"
#include "database/aperture_text.h"
#include "database/element_engine.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/element_values.h"
#include "database/element_walks.h"
#include "database/selection_moves.h"
#include "database/text_geometry.h"
#include "database/undo_recording.h"
#include "foundation/ITEM_LIST.h"
#include "foundation/exceptions.h"
#include "foundation/item_text.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/units.h"
#include "geometry/SIN_COS.h"
#include "view/coordinate_display.h"
#include "view/element_insertion.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// In degrees, like the angle that plan_dimension computes for its text.
double g_text_angle = 0.0;
// Used only from 4 to 99999; other values, such as the initial 0, make insert_text_at_point fall
// back to the current D code.
int32_t g_last_text_dcode = 0;
CString g_default_text;
CString g_dimension_tolerance;
// The low four bits are derived from the option flags: 1 mirrored, 2 extended bars, 4 horizontal
// or vertical, 8 grouped. The high four bits are kept as they are.
uint8_t g_dimension_style = 0;

// The position of a key is its case number in set_text_parameter, so the order must match that
// switch. The null entry ends the search.
const char* const k_text_parameter_keys[] = {
    "Height",      "Angle",       "Mirrored",    "Font",       "CharSpacing",
    "LineSpacing", "MaxDigits",   "ExactDigits", "ExtendBars", "HorOrVert",
    "AppendUnits", "AspectRatio", nullptr};

namespace {

uint32_t option_word() {
    return g_app_settings.get(text_parameter_field::flags);
}

// Changes one flag and leaves the others, then brings g_dimension_style back in step.
void set_option_bit(uint32_t bit, bool on) {
    const uint32_t w = option_word();
    g_app_settings.set(text_parameter_field::flags, on ? w | bit : w & ~bit);
    update_dimension_style();
}

int32_t round_i(double v) {
    return int32_t(std::lround(v));
}

// A length rounded to whole mils, at least one.
int32_t whole_mils(double length) {
    const double mil = g_db_units_per_mil > 0 ? g_db_units_per_mil : 1.0;
    // With 100 units per mil, a length of 260 gives 3 mils, or 300 units, and a length of 20 is
    // raised to 1 mil, or 100 units.
    const double mils = std::max(1.0, std::round(length / mil));
    return round_i(mils * mil);
}

// A setting that names no stroke font is replaced by font 0, so callers that accept other fonts
// must set the font name themselves.
int font_index() {
    const int f = g_app_settings.get(text_parameter_field::font_index);
    return is_stroke_font(f) ? f : 0;
}

// A text block record (not linked) with the text parameters, at an origin and angle.
TEXT_BLOCK text_record(const CString& text, lPOINT origin, double angle, bool mirrored) {
    TEXT_BLOCK b;
    b.text = text;
    b.font_name = font_name_of(font_index());
    b.origin = origin;
    b.style.height = annotation_text_height();
    b.style.angle = angle;
    b.style.flags = mirrored ? 1 : 0;
    b.style.size_words[0] = g_app_settings.get(text_parameter_field::char_spacing);
    b.style.size_words[1] = g_app_settings.get(text_parameter_field::line_spacing);
    const double aspect = g_app_settings.get(text_parameter_field::aspect_ratio);
    // A ratio outside 0.1 to 10 is replaced by 1; a NaN fails both comparisons and also gives 1.
    b.style.font_scale = aspect >= 0.1 && aspect <= 10 ? aspect : 1.0;
    return b;
}

// What one annotation stores on every insertion layer.
struct ANNOTATION {
    std::vector<END_PTS> lines;
    // Must be set whenever lines is not empty, because store_annotation uses it for the traces
    // without a test. The pad and text slots likewise go with has_pad and has_text.
    int line_slot = -1;
    bool has_pad = false;
    lPOINT pad;
    int pad_slot = -1;
    bool has_text = false;
    TEXT_BLOCK text;
    int text_slot = -1;
    // True stores the text as one block that stays text; false breaks it into loose pads and
    // traces. The annotation's lines and pad are loose either way.
    bool grouped = true;
};

// Takes in the end points of the lines and the pad's centre, not their widths. The box serves only
// to choose a sublayer.
lRECT annotation_box(const ANNOTATION& a) {
    lRECT box;
    for (const END_PTS& s : a.lines) {
        box.include_point(s.p1);
        box.include_point(s.p2);
    }
    if (a.has_pad)
        box.include_point(a.pad);
    if (a.has_text) {
        lRECT t;
        if (text_block_extent(a.text, t))
            box.include(t);
    }
    return box;
}

// Throws on failure, so that store_annotation leaves all its loops at once and drops everything
// pending.
bool store_piece(ELEMENT_VALUE& v) {
    if (!store_value(v, true))
        throw KRV_EXCEPTION("an annotation element lies outside the coordinate limits");
    return true;
}

// Stores the annotation into pending table 2 on every insertion layer and commits it (selected
// when asked) into the caller's undo step. The number of elements committed; 0 when nothing was
// stored.
int store_annotation(const ANNOTATION& a, bool select) {
    const LAYER_CHOOSER_BASE layers = insertion_layer_set();
    if (layers.first() < 1) {
        report_error(53);
        return 0;
    }
    // One box serves all layers, since the annotation has the same coordinates on each.
    const lRECT box = annotation_box(a);
    try {
        for (int l = 0; layers.next(l);) {
            g_target_table = 2;
            ELEMENT_VALUE v;
            v.table = 2;
            v.layer = l;
            v.sublayer = choose_sublayer_number(g_insert_as_scratch != 0, l, box);
            if (a.has_pad) {
                v.kind = KIND_PAD;
                v.slot = a.pad_slot;
                v.point = a.pad;
                store_piece(v);
            }
            v.kind = KIND_TRACE;
            v.slot = a.line_slot;
            for (const END_PTS& s : a.lines) {
                v.seg = s;
                store_piece(v);
            }
            if (!a.has_text)
                continue;
            if (a.grouped) {
                // The block is made empty in its list first and then filled, and the geometry is
                // generated from the filled fields. The group's extent can be computed only after
                // that.
                TEXT_BLOCK* made =
                    create_text_block(get_insert_list(2, l, v.sublayer), a.text_slot);
                made->text = a.text.text;
                made->font_name = a.text.font_name;
                made->origin = a.text.origin;
                made->style = a.text.style;
                if (!text_element_make_geometry(*made))
                    throw KRV_EXCEPTION("the annotation text could not be drawn");
                static_cast<REGION*>(made->owner)->recompute_extent();
                continue;
            }
            v.slot = a.text_slot;
            g_target_table = 2;
            // The text is not stored as a block here: layout_text calls back for each dot and
            // stroke, and v is switched between pad and trace while its layer, sublayer and slot
            // stay the same.
            const bool laid = layout_text(
                a.text,
                [&](const lPOINT& at) {
                    v.kind = KIND_PAD;
                    v.point = at;
                    store_piece(v);
                },
                [&](const END_PTS& s) {
                    v.kind = KIND_TRACE;
                    v.seg = s;
                    store_piece(v);
                });
            if (!laid)
                throw KRV_EXCEPTION("the annotation text could not be drawn");
        }
    } catch (const std::exception& e) {
        // Discards the pieces of layers already finished as well, so an annotation does not end up
        // on only some of its layers.
        clear_pending_tables();
        show_error("The annotation could not be inserted: %s", e.what());
        return 0;
    }
    // Runs once after all layers are filled, so they are committed together.
    const int n = commit_pending_redraw(select, true, true);
    show_status_text(
        format_string("%d %s inserted", n, n == 1 ? "element" : "elements").GetString());
    return n;
}

// The three traces of a closed arrowhead: tip, and the base corners at `length` along `back`
// (a unit vector from the tip toward the base) and `half_width` either side.
void add_arrowhead(std::vector<END_PTS>& out, dPOINT tip, dPOINT back, const ARROWHEAD& a) {
    // The tip stays exact and only the base is computed, so back must have length 1. With the tip
    // at (0, 0), back (1, 0), length 28 and half width 9, the corners are (28, 9) and (28, -9).
    const dPOINT base{tip.x + back.x * a.length, tip.y + back.y * a.length};
    const dPOINT side{-back.y * a.half_width, back.x * a.half_width};
    const lPOINT t = tip.round();
    const lPOINT c1 = dPOINT{base.x + side.x, base.y + side.y}.round();
    const lPOINT c2 = dPOINT{base.x - side.x, base.y - side.y}.round();
    out.push_back(END_PTS{t, c1});
    out.push_back(END_PTS{c1, c2});
    out.push_back(END_PTS{c2, t});
}

// A segment of the local frame and its mirror about the vertical axis.
void add_mirrored_segments(std::vector<END_PTS>& out, double x1, double y1, double x2, double y2) {
    out.push_back(END_PTS{dPOINT{x1, y1}.round(), dPOINT{x2, y2}.round()});
    out.push_back(END_PTS{dPOINT{-x1, y1}.round(), dPOINT{-x2, y2}.round()});
}

// Applies the horizontal-or-vertical rule to the two points.
void make_axis_parallel(bool orient_largest, lPOINT& p1, lPOINT& p2, lPOINT t) {
    // Widened to 64 bits, because the difference of two 32-bit coordinates can overflow.
    const int64_t dx = int64_t(p2.x) - p1.x, dy = int64_t(p2.y) - p1.y;
    bool measure_x;
    // Equal distances do not settle the axis, so they fall through to the rules below.
    if (orient_largest && std::llabs(dx) != std::llabs(dy)) {
        measure_x = std::llabs(dx) > std::llabs(dy);
    } else if (dx == 0 || dy == 0) {
        // The points already lie on one axis, and that axis is measured.
        measure_x = dy == 0;
    } else {
        const int32_t xmin = std::min(p1.x, p2.x), xmax = std::max(p1.x, p2.x);
        const int32_t ymin = std::min(p1.y, p2.y), ymax = std::max(p1.y, p2.y);
        // Beside the points' box the height is measured, above or below it the width; beyond a
        // corner this x test comes first and gives the height. For points (0, 0) and (100, 50), a
        // text at (130, 25) measures 50 and one at (50, 80) measures 100. Inside the box the
        // nearest side decides in the same way.
        if (t.x < xmin || t.x > xmax)
            measure_x = false;
        else if (t.y < ymin || t.y > ymax)
            measure_x = true;
        else
            measure_x = std::min(int64_t(t.y) - ymin, int64_t(ymax) - t.y) <
                        std::min(int64_t(t.x) - xmin, int64_t(xmax) - t.x);
    }
    const auto distance = [&](lPOINT p) {
        return std::hypot(double(p.x) - t.x, double(p.y) - t.y);
    };
    // The point nearer to the text keeps its place and the other is moved level with it; on a tie
    // p1 stays. For (0, 0), (100, 50) and a text at (50, 80), p2 is nearer, so p1 becomes (0, 50).
    const lPOINT nearer = distance(p1) <= distance(p2) ? p1 : p2;
    if (measure_x)
        p1.y = p2.y = nearer.y;
    else
        p1.x = p2.x = nearer.x;
}

bool parse_bool_value(const CString& item, bool* out) {
    CString copy = item;
    return item_bool_value(copy, out);
}

// The output is written only when the value passes, so a refused item leaves it alone. The minimum
// is 1 for the height and 0 for the spacings.
bool length_value(const CString& item, int32_t* out, int32_t min) {
    const CString text = item_value_unparen(item);
    if (text.IsEmpty())
        return false;
    const int db = VALUE_WITH_UNITS(text).to_db();
    if (db == 0x7FFFFFFF || db < min || db > MAX_VALID_COORD)
        return false;
    *out = db;
    return true;
}

} // namespace

void update_dimension_style() {
    const uint32_t w = option_word();
    uint8_t s = g_dimension_style & 0xF0;
    if (w & k_text_mirrored)
        s |= 1;
    if (w & k_dim_extend_bars)
        s |= 2;
    if (w & k_dim_hor_vert)
        s |= 4;
    if (w & k_text_grouped)
        s |= 8;
    g_dimension_style = s;
}

// A setting outside the valid range gives 1, so the sizes derived from the height do not start
// from zero or a negative number.
int32_t annotation_text_height() {
    const VALUE_WITH_UNITS h = g_app_settings.get(text_parameter_field::height);
    const int db = h.to_db_size();
    return db >= 1 && db <= MAX_VALID_COORD ? db : 1;
}

CString format_dimension_number(int32_t length) {
    // Limited to 6 places even if the stored setting is larger.
    const int digits = int(std::min<uint32_t>(g_app_settings.get(text_parameter_field::digits), 6));
    const double v = length / (g_user_unit_factor > 0 ? g_user_unit_factor : 1.0);
    if (!(option_word() & k_dim_exact_digits))
        return format_real_trimmed(v, digits);
    char buffer[64];
    // Keeps trailing zeros, unlike the trimmed form above: 1.5 with three digits prints as
    // "1.500". The test below then turns "-0.000" into "0.000" but leaves "-0.001" as it is.
    std::snprintf(buffer, sizeof buffer, "%.*f", digits, v);
    // A negative value that rounds to zero prints without its sign.
    if (buffer[0] == '-' && std::strspn(buffer + 1, "0.") == std::strlen(buffer + 1))
        return CString(buffer + 1);
    return CString(buffer);
}

CString dimension_unit_suffix() {
    if (option_word() & k_dim_no_units)
        return CString();
    return CString(" ") + current_unit_name();
}

CString dimension_text(int32_t length) {
    CString text = format_dimension_number(length) + dimension_unit_suffix();
    if (!g_dimension_tolerance.IsEmpty())
        text += CString(" +\b_") + g_dimension_tolerance;
    return text;
}

// For a half text height of 10, the half width is 9 and the length is 3.1 times that, rounded to
// 28.
ARROWHEAD arrowhead_size(int32_t h) {
    ARROWHEAD a;
    a.half_width = round_i(0.9 * h);
    a.length = round_i(3.1 * a.half_width);
    return a;
}

// The strokes are a twentieth of the text height wide, in whole mils. With 100 units per mil and a
// height of 6000, the width is 300, or 3 mils. Callers take 0 as failure.
int annotation_text_dcode() {
    return get_round_dcode(whole_mils(annotation_text_height() / 20.0), 0);
}

// A third of the text's stroke width before rounding: the height of 6000 gives 100, or 1 mil.
int annotation_line_dcode() {
    return get_round_dcode(whole_mils(annotation_text_height() / 60.0), 0);
}

std::vector<END_PTS> arrow_segments(lPOINT head, lPOINT tail, int32_t half_text_height) {
    std::vector<END_PTS> out;
    const double dx = double(tail.x) - head.x, dy = double(tail.y) - head.y;
    const double length = std::hypot(dx, dy);
    // Without this test, coinciding points would lead to a division by zero in the direction.
    if (length == 0)
        return out;
    add_arrowhead(out, dPOINT(head), dPOINT{dx / length, dy / length},
                  arrowhead_size(half_text_height));
    out.push_back(END_PTS{head, tail});
    return out;
}

bool plan_dimension(int modifiers, lPOINT p1, lPOINT p2, lPOINT t, DIMENSION_PLAN& plan) {
    // A plan passed in again must not keep lines or flags from its previous use.
    plan = DIMENSION_PLAN();
    const uint32_t w = option_word();
    // The lowest modifier bit reverses the stored option for this one dimension. The points are
    // copies, so the caller's stay as they were.
    if (((w & k_dim_hor_vert) != 0) != ((modifiers & 1) != 0))
        make_axis_parallel((w & k_dim_orient_largest) != 0, p1, p2, t);
    const double length_d = std::hypot(double(p2.x) - p1.x, double(p2.y) - p1.y);
    // Tested after the axis rule, because that rule may have moved a point.
    if (length_d < 1) {
        show_error("The two points of the dimension coincide");
        return false;
    }
    // The text reads from left to right, or upwards: the points are taken in that order.
    if (p2.x < p1.x || (p2.x == p1.x && p2.y < p1.y))
        std::swap(p1, p2);
    plan.p1 = p1;
    plan.p2 = p2;
    const int32_t L = round_i(length_d);
    plan.text = dimension_text(L);
    const dPOINT u{(double(p2.x) - p1.x) / length_d, (double(p2.y) - p1.y) / length_d};
    // The order of the points keeps the angle above -90 and up to 90 degrees, so the text is not
    // upside down.
    plan.text_angle = std::atan2(u.y, u.x) * 180.0 / M_PI;

    // The text measured at the origin, unturned.
    const bool mirrored = (g_dimension_style & 1) != 0;
    // Measured unturned so that width and height lie along the local axes; the turn is applied to
    // the finished layout.
    lRECT box;
    if (!text_block_extent(text_record(plan.text, lPOINT(), 0.0, mirrored), box) ||
        box.is_inverted())
        return false;
    const dPOINT c{(double(box.xmin) + box.xmax) / 2, (double(box.ymin) + box.ymax) / 2};
    const double tw = box.width() / 2.0;
    // A very flat text still counts as at least half the text height tall, which keeps the
    // arrowheads and bars from shrinking away.
    const double th = std::max(box.height() / 2.0, annotation_text_height() / 4.0);

    const ARROWHEAD head = arrowhead_size(round_i(th));
    const double g = std::round(2.2 * th);
    const double half = L / 2.0;
    const double one_mil = g_db_units_per_mil > 0 ? g_db_units_per_mil : 1.0;
    // The room from the middle to an arrowhead's base, less one mil. With a length of 200, an
    // arrowhead of 28 and a mil of 1 unit, it is 100 - 28 - 1 = 71.
    const double free = half - head.length - one_mil;
    std::vector<END_PTS>& lines = plan.lines;
    // The local frame: x along the measured direction, the text centre at the origin.
    dPOINT text_centre{0, 0};
    // The text fits into a gap in the line, with an arrowhead's half width of space at each end.
    // With 71 free and a half width of 9, a half text width of 50 needs 59 and fits; 65 needs 74
    // and goes below an unbroken line.
    if (tw + head.half_width < free) {
        add_mirrored_segments(lines, -half, 0, -(tw + head.half_width), 0);
    } else {
        plan.text_below = true;
        text_centre.y = -std::round(1.2 * g);
        // Not even the arrowheads fit between the bars. A length of 50 gives 25 - 28 - 1 = -4, so
        // the line is drawn outside as two tails, each 2.5 arrowheads long.
        if (free < 0) {
            plan.arrows_outside = true;
            add_mirrored_segments(lines, half, 0, half + std::round(2.5 * head.length), 0);
        } else {
            lines.push_back(END_PTS{dPOINT{-half, 0}.round(), dPOINT{half, 0}.round()});
        }
    }
    // The direction from the right-hand tip to its base: toward the middle normally, away from it
    // when the arrows stand outside. The left-hand arrowhead takes the opposite sign.
    const double inward = plan.arrows_outside ? 1 : -1;
    add_arrowhead(lines, dPOINT{half, 0}, dPOINT{inward, 0}, head);
    add_arrowhead(lines, dPOINT{-half, 0}, dPOINT{-inward, 0}, head);

    // The text point's distance from the measured line (positive on the left of p1 -> p2).
    const double d = u.x * (double(t.y) - p1.y) - u.y * (double(t.x) - p1.x);
    // Modifier bit 2 reverses the extend option for this one dimension.
    const bool extend = ((w & k_dim_extend_bars) != 0) != ((modifiers & 2) != 0);
    if (extend && std::fabs(d) > g) {
        // In the local frame the measured points lie at y = -d. Each bar starts g beyond the
        // dimension line and runs toward its point, stopping short by the gap, at most a quarter
        // of the distance. With d 80, g 22 and a gap of 20, it runs from 22 to -60.
        const double s = d > 0 ? 1 : -1;
        const double gap = std::min(g_user_unit_factor, std::fabs(d) / 4);
        add_mirrored_segments(lines, half, s * g, half, -d + s * gap);
    } else {
        add_mirrored_segments(lines, half, -g, half, g);
    }

    // Placement: turned to the measured direction, the line through the text point.
    SIN_COS turn;
    // The direction's components are the sine and cosine themselves, so the lines do not depend on
    // the angle in degrees.
    turn.sin = u.y;
    turn.cos = u.x;
    // The middle of the measured points, moved by d at right angles to them. For (0, 0), (100, 0)
    // and a text at (30, 80), it is (50, 80): the text point sets only the distance, and the
    // dimension stays centred.
    const dPOINT shift{(double(p1.x) + p2.x) / 2 - u.y * d, (double(p1.y) + p2.y) / 2 + u.x * d};
    const auto place = [&](dPOINT q) {
        const dPOINT r = turn.rotate(q);
        return dPOINT{r.x + shift.x, r.y + shift.y};
    };
    for (END_PTS& s : lines)
        s = END_PTS{place(dPOINT(s.p1)).round(), place(dPOINT(s.p2)).round()};
    // The text is drawn from its origin, not its centre, so the centre measured above is
    // subtracted before turning.
    plan.text_origin = place(dPOINT{text_centre.x - c.x, text_centre.y - c.y}).round();
    return true;
}

int insert_location(int32_t x, int32_t y) {
    // The D codes made for it belong to the step too, so that Undo takes them away again.
    UndoStepScope step;
    const double height = annotation_text_height();
    CString target;
    // The diameter is written in user units, 1.4 times the text height.
    target.Format("T, Diam=%g, TargetType=10",
                  1.4 * height / (g_user_unit_factor > 0 ? g_user_unit_factor : 1.0));
    const int target_dcode = dcode_for_aperture_text(target.GetString(), 0);
    const int text_dcode = target_dcode ? annotation_text_dcode() : 0;
    if (!target_dcode || !text_dcode)
        return 0;
    lPOINT shown(x, y);
    // Only the printed numbers are relative to the display's origin; the pad and the text are
    // placed at the true coordinates.
    if (g_coordinate_display.relative)
        shown = lPOINT(x - g_coordinate_display.relative_origin.x,
                       y - g_coordinate_display.relative_origin.y);
    ANNOTATION a;
    a.has_pad = true;
    a.pad = lPOINT(x, y);
    a.pad_slot = dcode_slot_of(target_dcode);
    a.has_text = true;
    // The text has the same origin as the pad, and the two leading blanks move the digits away
    // from its centre. The unit follows once, after both numbers.
    a.text = text_record(format_string("  %s, %s", format_dimension_number(shown.x).GetString(),
                                       format_dimension_number(shown.y).GetString()) +
                             dimension_unit_suffix(),
                         lPOINT(x, y), g_text_angle, (g_dimension_style & 1) != 0);
    a.text_slot = dcode_slot_of(text_dcode);
    a.grouped = (g_dimension_style & 8) != 0;
    return store_annotation(a, false);
}

// A height of 0 or less, or a negative font, keeps the value from the settings.
TEXT_BLOCK settings_text_record(const CString& text, lPOINT origin, int32_t height, int font) {
    TEXT_BLOCK b = text_record(text, origin, g_text_angle, (g_dimension_style & 1) != 0);
    if (height > 0)
        b.style.height = height;
    if (font >= 0)
        b.font_name = font_name_of(font);
    return b;
}

// Puts one text into pending table 2 and leaves committing to the caller. It reports failure by
// throwing, and by then an unfinished block may already be in the table, so the caller must also
// clear the pending tables.
void add_text_block(int layer, const TEXT_BLOCK& record, int slot) {
    lRECT box;
    if (!text_block_extent(record, box))
        throw KRV_EXCEPTION("the text could not be drawn");
    TEXT_BLOCK* made = create_text_block(
        get_insert_list(2, layer, choose_sublayer_number(false, layer, box)), slot);
    made->text = record.text;
    made->font_name = record.font_name;
    made->origin = record.origin;
    made->style = record.style;
    if (!text_element_make_geometry(*made))
        throw KRV_EXCEPTION("the text could not be drawn");
    static_cast<REGION*>(made->owner)->recompute_extent();
}

int insert_text_at(lPOINT at, const CString& text, int dcode_number, bool grouped, bool select) {
    if (text.IsEmpty())
        return 0;
    UndoStepScope step;
    int slot = NO_SLOT;
    // Runs inside the step, so a D code created here belongs to the same undo step as the text.
    if (!get_or_create_dcode(&slot, dcode_number))
        return 0;
    ANNOTATION a;
    a.has_text = true;
    a.text = text_record(text, at, g_text_angle, (g_dimension_style & 1) != 0);
    a.text_slot = slot;
    a.grouped = grouped;
    return store_annotation(a, select);
}

int insert_text_at_point(int32_t x, int32_t y) {
    if (g_default_text.IsEmpty())
        return 0;
    TEXT_BLOCK record =
        text_record(g_default_text, lPOINT(x, y), g_text_angle, (g_dimension_style & 1) != 0);
    const int font = g_app_settings.get(text_parameter_field::font_index);
    // text_record has put font 0 in place of a font without strokes, such as a barcode; this puts
    // the chosen one back.
    if (font < k_font_count)
        record.font_name = font_name_of(font);
    const int dcode = g_last_text_dcode >= 4 && g_last_text_dcode <= 99999
                          ? int(g_last_text_dcode)
                          : current_dcode_or_override();
    UndoStepScope step;
    int slot = NO_SLOT;
    if (!get_or_create_dcode(&slot, dcode))
        return 0;
    ANNOTATION a;
    a.has_text = true;
    a.text = record;
    a.text_slot = slot;
    // A barcode has no strokes to leave behind: it stays a block.
    a.grouped = new_text_grouped() || is_barcode_font(font);
    return store_annotation(a, true);
}

TEXT_CHANGE new_text_description() {
    TEXT_CHANGE c;
    // Going through text_record gives the checked height and aspect ratio, the values an insertion
    // would use, not the raw settings.
    const TEXT_BLOCK defaults = text_record(g_default_text, lPOINT(0, 0), g_text_angle,
                                            (option_word() & k_text_mirrored) != 0);
    c.text = g_default_text;
    const int font = g_app_settings.get(text_parameter_field::font_index);
    c.font = font_name_of(font < k_font_count ? font : 0);
    c.height = defaults.style.height;
    c.aspect = defaults.style.font_scale;
    c.angle = g_text_angle;
    c.mirrored = (option_word() & k_text_mirrored) != 0;
    c.char_spacing = defaults.style.size_words[0];
    c.line_spacing = defaults.style.size_words[1];
    c.dcode = current_dcode_or_override();
    c.same = 255;
    c.found = 0;
    return c;
}

bool new_text_grouped() {
    return (option_word() & k_text_grouped) != 0;
}

// Each value is tested separately, so an unknown font, an aspect ratio out of range, an angle that
// is not finite or an unusable D code keeps its old setting while the rest are stored.
void store_new_text_defaults(const TEXT_CHANGE& values, bool grouped) {
    VALUE_WITH_UNITS height;
    height.set_db(values.height);
    g_app_settings.set(text_parameter_field::height, height);
    g_app_settings.set(text_parameter_field::char_spacing, values.char_spacing);
    g_app_settings.set(text_parameter_field::line_spacing, values.line_spacing);
    const int font = find_font_index(values.font.GetString());
    if (font >= 0)
        g_app_settings.set(text_parameter_field::font_index, uint8_t(font));
    if (values.aspect >= 0.1 && values.aspect <= 10)
        g_app_settings.set(text_parameter_field::aspect_ratio, values.aspect);
    if (std::isfinite(values.angle))
        g_text_angle = values.angle;
    g_default_text = values.text;
    if (values.dcode >= 4 && values.dcode <= 99999)
        g_last_text_dcode = values.dcode;
    // Both flags go into one word that is written once, after which the derived style is
    // refreshed.
    uint32_t w = option_word();
    w = values.mirrored ? w | k_text_mirrored : w & ~k_text_mirrored;
    w = grouped ? w | k_text_grouped : w & ~k_text_grouped;
    g_app_settings.set(text_parameter_field::flags, w);
    update_dimension_style();
}

int insert_dimension(int modifiers, lPOINT p1, lPOINT p2, lPOINT text_point, bool style) {
    DIMENSION_PLAN plan;
    // Planned before the undo step opens, so coinciding points do not start one.
    if (!plan_dimension(modifiers, p1, p2, text_point, plan))
        return 0;
    UndoStepScope step;
    const int line_dcode = annotation_line_dcode();
    const int text_dcode = line_dcode ? annotation_text_dcode() : 0;
    if (!line_dcode || !text_dcode)
        return 0;
    ANNOTATION a;
    a.lines = plan.lines;
    a.line_slot = dcode_slot_of(line_dcode);
    a.has_text = true;
    a.text =
        text_record(plan.text, plan.text_origin, plan.text_angle, (g_dimension_style & 1) != 0);
    a.text_slot = dcode_slot_of(text_dcode);
    // Decides only whether the text stays a block; the dimension's lines are separate traces in
    // both cases.
    a.grouped = style;
    return store_annotation(a, true);
}

int insert_arrow(lPOINT head, lPOINT tail) {
    // arrow_segments would return no lines for equal points, so the user is told here instead.
    if (head == tail) {
        show_error("The head and the tail of the arrow coincide");
        return 0;
    }
    UndoStepScope step;
    const int line_dcode = annotation_line_dcode();
    if (!line_dcode)
        return 0;
    ANNOTATION a;
    a.lines = arrow_segments(head, tail, round_i(annotation_text_height() / 2.0));
    a.line_slot = dcode_slot_of(line_dcode);
    return store_annotation(a, true);
}

// Keys match in any letter case. Each value is checked before it is stored, so a false result
// means that the item changed nothing.
bool set_text_parameter(const CString& item) {
    const CString key = item_key(item);
    int k = 0;
    while (k_text_parameter_keys[k] && strcasecmp(k_text_parameter_keys[k], key.GetString()) != 0)
        ++k;
    if (!k_text_parameter_keys[k])
        return false;
    const CString value = item_value_unparen(item);
    bool flag = false;
    int32_t length = 0;
    double real = 0;
    int number = 0;
    switch (k) {
    case 0: { // Height
        if (!length_value(item, &length, 1))
            return false;
        // The height is stored with the unit it was typed in, the converted length serving only
        // for the range check. The spacings below are stored in database units.
        const VALUE_WITH_UNITS v(value);
        g_app_settings.set(text_parameter_field::height, v);
        return true;
    }
    case 1: // Angle
        if (!item_real_value(item, &real) || !std::isfinite(real))
            return false;
        g_text_angle = real;
        return true;
    case 2: // Mirrored
        if (!parse_bool_value(item, &flag))
            return false;
        set_option_bit(k_text_mirrored, flag);
        return true;
    case 3: { // Font
        const int f = find_font_index(value.GetString());
        if (!is_stroke_font(f) || f > 7)
            return false;
        g_app_settings.set(text_parameter_field::font_index, uint8_t(f));
        return true;
    }
    case 4: // CharSpacing
    case 5: // LineSpacing
        if (!length_value(item, &length, 0))
            return false;
        g_app_settings.set(k == 4 ? text_parameter_field::char_spacing
                                  : text_parameter_field::line_spacing,
                           length);
        return true;
    case 6: // MaxDigits
    case 7: // ExactDigits
        // Both keys set the same digit count and differ only in the exact-digits flag, so the one
        // that comes last in a list wins.
        if (!item_int_in_range(item, &number, 0, 6))
            return false;
        g_app_settings.set(text_parameter_field::digits, uint32_t(number));
        set_option_bit(k_dim_exact_digits, k == 7);
        return true;
    case 8: // ExtendBars
    case 9: // HorOrVert
        if (!parse_bool_value(item, &flag))
            return false;
        set_option_bit(k == 8 ? k_dim_extend_bars : k_dim_hor_vert, flag);
        return true;
    case 10: // AppendUnits: stored inverted
        if (!parse_bool_value(item, &flag))
            return false;
        // "AppendUnits=1" clears k_dim_no_units, so with the flag unset the unit is printed.
        set_option_bit(k_dim_no_units, !flag);
        return true;
    case 11: // AspectRatio
        if (!item_real_in_range(item, &real, 0.1, 10))
            return false;
        g_app_settings.set(text_parameter_field::aspect_ratio, real);
        return true;
    }
    return false;
}

// Applies the items in order and stops at the first one refused, which it returns; the items
// before it stay in force. An empty result means that all were accepted, and a null list counts as
// empty.
CString set_text_parameters(const char* list) {
    ITEM_LIST items;
    items.text = list ? list : "";
    items.separator = ",";
    CString item;
    while (!items.text.IsEmpty()) {
        items.take_next(item);
        if (item.IsEmpty())
            continue;
        if (!set_text_parameter(item))
            return item;
    }
    return CString();
}
