/*
 * Converts apertures to text and back. One group of methods writes display strings, while
 * aperture_to_text writes a list of a shape letter and key=value items that the parser can read.
 * Reading runs in stages: parse_into splits the text, parse_item applies each item to an aperture
 * and a TextParse, finish_parsed completes shapes that need several values at once, and
 * check_aperture validates the result. The D-code functions run all stages on a working aperture
 * and touch the table only after they succeed.
 */
#include "database/aperture_text.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "database/DCODE_TABLE.h"
#include "database/THERMAL_PARAMS.h"
#include "database/TOOL_TABLE.h"
#include "database/aperture_primitives.h"
#include "foundation/ITEM_LIST.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/round_to_int.h"

// The order is fixed twice over: key_of returns the index, which parse_item compares with the
// k_key constants, and the first entry matching a shortened key wins. So "D" means Diameter and
// "DC" is needed for DCode, "C" means Corner rather than CutWidth, and "T" means TargetType rather
// than Tool.
const char* const k_aperture_text_keys[k_key_count] = {
    "X",          "Y",     "Size",  "Diameter", "Hole",     "Corner", "ID",
    "Polarity",   "Outer", "Inner", "NumCuts",  "CutWidth", "Angle",  "DCode",
    "TargetType", "Tool",  "File",  "XSize",    "YSize"};

namespace {

// Indexed by the y of a fill aperture. The same words are written and matched when reading, so a
// changed word no longer reads older text.
const char* const k_fill_kinds[3] = {"Auto", "POEX", "POIN"};

CString extent_pair(const APERTURE& a) {
    const lPOINT s = a.get_size(false);
    return format_db_length(s.x) + " " + format_db_length(s.y);
}

// The blank result is as wide as the two words, which keeps the columns aligned for other values
// of y.
const char* fill_kind_column(int32_t y) {
    return y == 1 ? "POEX" : y == 2 ? "POIN" : "    ";
}

} // namespace

CString rotation_text(const APERTURE& a) {
    if (a.rotation == 0)
        return CString("0") + '\xB0';
    char buf[64];
    // Two decimals, then trailing zeros and a bare point are trimmed: 22.50 becomes 22.5 and 90.00
    // becomes 90. The point stops the first trim, so the zero of 90 survives. The degree sign is a
    // single byte, not UTF-8.
    std::snprintf(buf, sizeof buf, " %.2f", a.rotation);
    CString s(buf);
    s.TrimRight('0');
    s.TrimRight('.');
    return s + '\xB0';
}

// The meaning of y depends on the shape: a hole for round, square, diamond and octagon, a type for
// a target, a D code for a cross, a tool number for a drill and an index of k_fill_kinds for a
// fill. Likewise x is a length except for a fill, where it is the ID.
CString APERTURE::describe() const {
    CString params;
    switch (shape) {
    case k_shape_circle:
    case k_shape_square:
    case k_shape_diamond:
    case k_shape_octagon:
        params = format_db_length(x);
        if (y != 0)
            params += " Hole=" + format_db_length(y);
        break;
    case k_shape_thermal:
        THERMAL_PARAMS::from_aperture(*this).describe(params);
        break;
    case k_shape_target:
        params.Format("%s, Type=%d", format_db_length(x).GetString(), y);
        break;
    case k_shape_blanked:
    case k_shape_undefined:
        break;
    case k_shape_fill:
        // A y outside 0..2 is shown as Auto, which keeps the index within the table.
        params.Format("ID=%d %s", x, k_fill_kinds[y >= 0 && y <= 2 ? y : 0]);
        break;
    case k_shape_cross:
        params.Format("(D%d)", y);
        break;
    case k_shape_custom: {
        const S_HEADER* h = macro_header();
        params.Format("%s %s", extent_pair(*this).GetString(), h ? h->name : "");
        break;
    }
    case k_shape_drill:
        params.Format("%s T%d %s", format_db_length(x).GetString(), y,
                      tool_type_name(effective_tool_type()));
        break;
    case k_shape_rounded_rect:
        params.Format("%s, R=%s", extent_pair(*this).GetString(),
                      format_db_length(static_cast<int32_t>(data)).GetString());
        break;
    default:
        params = extent_pair(*this);
        break;
    }
    CString s(shape_letter(shape));
    s += ' ';
    s += params;
    if (rotation != 0)
        s += " " + rotation_text(*this);
    return s;
}

CString DIX_DESC::describe() const {
    CString s;
    s.Format("D%d %s", number, aperture.describe().GetString());
    return s;
}

CString APERTURE::columns_text() const {
    CString s(shape_letter(shape));
    CString tail;
    switch (shape) {
    case k_shape_blanked:
    case k_shape_undefined:
        return s;
    case k_shape_fill:
        tail.Format("%-6d %s", x, fill_kind_column(y));
        return s + tail;
    default:
        break;
    }
    tail.Format("%-6s ", db_to_text(x).GetString());
    CString ys;
    // The letter D or T takes one of the six columns, so its number is padded to five: a cross
    // with y 12 gives "D12" and three spaces.
    if (shape == k_shape_cross || shape == k_shape_drill)
        ys.Format("%c%-5d", shape == k_shape_cross ? 'D' : 'T', y);
    else if (shape_flags(shape) & k_sf_y_not_length)
        ys.Format("%-6d", y);
    else
        ys.Format("%-6s", db_to_text(y).GetString());
    return s + tail + ys;
}

CString APERTURE::columns_text_spaced() const {
    CString s = columns_text();
    // Position 1 is just after the shape letter; the trim then drops the padding of the last
    // column.
    s.Insert(1, ' ');
    s.Trim();
    return s;
}

CString APERTURE::list_text() const {
    CString s(shape_letter(shape));
    switch (shape) {
    case k_shape_blanked:
    case k_shape_undefined:
        return s;
    case k_shape_fill: {
        CString t;
        t.Format(" %d %s", x, fill_kind_column(y));
        s += t;
        break;
    }
    default: {
        s += " " + format_db_length(x) + " ";
        s += shape == k_shape_cross ? 'D' : shape == k_shape_drill ? 'T' : ' ';
        // A y that is a plain number must not pass through the conversion to user units, which
        // would scale a type or tool number like a length.
        if (shape_flags(shape) & k_sf_y_not_length) {
            CString t;
            t.Format("%d", y);
            s += t;
        } else {
            s += format_db_length(y);
        }
        if (shape == k_shape_drill)
            s += CString(" ") + tool_type_name(effective_tool_type());
        if (shape == k_shape_rounded_rect)
            s += " R=" + format_db_length(static_cast<int32_t>(data));
        break;
    }
    }
    if (rotation != 0)
        s += " " + rotation_text(*this);
    return s;
}

CString aperture_to_text(const APERTURE& a, bool with_angle) {
    ITEM_LIST list;
    // Without angles a rotated aperture cannot be written exactly, so only its turned extent
    // remains: a rectangle of 100 by 50 at 90 degrees becomes M with X 50 and Y 100.
    if (a.rotation != 0 && !with_angle) {
        const lPOINT s = a.get_size(true);
        list.add("M");
        list.add_key_length("X", s.x);
        list.add_key_length("Y", s.y);
        return list.text;
    }
    list.add(CString(shape_letter(a.shape)).Trim());
    switch (a.shape) {
    case k_shape_circle:
        list.add_key_length("Diameter", a.x);
        list.add_key_length("Hole", a.y);
        break;
    case k_shape_square:
    case k_shape_diamond:
    case k_shape_octagon:
        list.add_key_length("Size", a.x);
        list.add_key_length("Hole", a.y);
        // When with_angle is false, the early return above has left only unrotated apertures, so
        // omitting the angle loses nothing.
        if (with_angle)
            list.add_key_real("Angle", a.rotation);
        break;
    case k_shape_rectangle:
    case k_shape_obround:
    case k_shape_obround_x:
    case k_shape_rounded_rect:
    case k_shape_bullet:
        list.add_key_length("X", a.x);
        list.add_key_length("Y", a.y);
        if (a.shape == k_shape_rounded_rect)
            list.add_key_length("Corner", static_cast<int32_t>(a.data));
        if (with_angle)
            list.add_key_real("Angle", a.rotation);
        break;
    // The angle here belongs to the thermal parameters and is written whatever with_angle says.
    case k_shape_thermal: {
        const THERMAL_PARAMS p = THERMAL_PARAMS::from_aperture(a);
        list.add_key_length("Outer", p.outer);
        list.add_key_length("Inner", p.inner);
        list.add_key_int("NumCuts", p.cuts);
        list.add_key_length("CutWidth", p.cut);
        list.add_key_real("Angle", p.angle);
        break;
    }
    case k_shape_target:
        list.add_key_length("Diameter", a.x);
        list.add_key_int("TargetType", a.y);
        if (with_angle)
            list.add_key_real("Angle", a.rotation);
        break;
    case k_shape_fill:
        list.add_key_int("ID", a.x);
        list.add(CString("Polarity=") + k_fill_kinds[a.y >= 0 && a.y <= 2 ? a.y : 0]);
        break;
    case k_shape_cross:
        list.add_key_length("Size", a.x);
        list.add_key_int("DCode", a.y);
        break;
    case k_shape_custom: {
        const S_HEADER* h = a.macro_header();
        // When this is read back, only the name counts; parse_item accepts XSize and YSize without
        // using them.
        list.add_key_value("File", h ? h->name : "");
        list.add_key_length("XSize", a.x);
        list.add_key_length("YSize", a.y);
        break;
    }
    case k_shape_drill:
        // The tool number is enough: reading it back takes diameter and type from the tool table.
        list.add_key_int("Tool", a.y);
        break;
    default:
        break;
    }
    return list.text;
}

CString aperture_text(int dcode, bool with_angle) {
    const APERTURE* a = find_dcode_aperture(dcode);
    // The word for a missing D code is not readable as an aperture, since parse_item refuses an
    // item without "=" that is longer than one letter.
    return a ? aperture_to_text(*a, with_angle) : CString("Unmapped");
}

bool user_to_db_units(double value, int32_t& out) {
    const double v = value * g_user_unit_factor;
    // The range is checked before rounding so that round_to_int never gets a value far outside the
    // integer range. The extra 0.5 admits values that may still round to the limit; the second
    // check refuses those that rounded past it. The output is written only on success.
    if (!std::isfinite(v) || std::fabs(v) > k_max_db_magnitude + 0.5)
        return false;
    const int32_t r = round_to_int(v);
    if (r < -k_max_db_magnitude || r > k_max_db_magnitude)
        return false;
    out = r;
    return true;
}

bool parse_user_length(const char* text, int32_t& out) {
    if (!text)
        return false;
    CString t(text);
    t.Trim();
    if (t.IsEmpty())
        return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(t.GetString(), &end);
    // The whole text must be a number: "12mm" is refused, while blanks around it were trimmed.
    // Words such as "inf", which strtod accepts, are refused by the finiteness test in
    // user_to_db_units.
    if (end == t.GetString() || *end != '\0' || errno == ERANGE)
        return false;
    return user_to_db_units(v, out);
}

namespace {

// What a text says of an aperture while it is read.
struct TextParse {
    // A reference, so items take effect at once and a text refused halfway leaves earlier items
    // applied. Callers that must keep the old aperture pass a copy.
    APERTURE& a;
    // Collected here because thermal values arrive one by one, while finish_parsed builds the
    // block from all of them together.
    THERMAL_PARAMS thermal;
    // Set only when a thermal value was read successfully; otherwise finish_parsed derives the
    // parameters itself.
    bool thermal_seen = false;
    CString macro_name;
};

// An empty key is refused first, because a comparison over zero characters would match the first
// entry and "=5" would set X.
int key_of(const CString& key) {
    // A key is matched by case-insensitive prefix; the first entry of the table wins.
    if (key.IsEmpty())
        return -1;
    for (int k = 0; k < k_key_count; ++k)
        if (strncasecmp(k_aperture_text_keys[k], key.GetString(),
                        static_cast<size_t>(key.GetLength())) == 0)
            return k;
    return -1;
}

bool parse_int(const CString& text, int& out) {
    const char* s = text.GetString();
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s, &end, 10);
    // The explicit limits matter where long is wider than 32 bits; ERANGE covers the rest.
    // Trailing blanks are allowed, other trailing text is not, and out stays unchanged on failure.
    if (end == s || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
        return false;
    while (*end == ' ')
        ++end;
    if (*end != '\0')
        return false;
    out = static_cast<int>(v);
    return true;
}

bool parse_length(const CString& text, int32_t& out) {
    int32_t v;
    if (!parse_user_length(text, v) || !is_valid_size(v))
        return false;
    out = v;
    return true;
}

// An item is empty, a single shape letter or key=value. An unknown letter or key, or a bad tool
// number, refuses the whole text; for the other keys an unreadable value leaves the field as it
// was and reading goes on.
bool parse_item(TextParse& p, const CString& raw) {
    CString item(raw);
    item.Trim();
    if (item.IsEmpty())
        return true;
    APERTURE& a = p.a;
    const int eq = item.Find('=');
    if (eq < 0) {
        if (item.GetLength() != 1)
            return false;
        const int s = shape_from_letter(item[0]);
        if (s >= k_shape_none || item[0] == ' ')
            return false;
        // Text carries only the name of a custom aperture, not its definition, so the letter
        // selects a separate shape that the D-code functions resolve later.
        const int target = s == k_shape_custom ? k_shape_named_custom : s;
        // Repeating the current shape's letter changes nothing, so a text can alter single values
        // of an existing aperture.
        if (a.shape != target) {
            // A new shape: what the old one owned goes, the sizes stay as defaults.
            const int32_t x = a.x, y = a.y;
            a.reset(k_shape_undefined);
            a.shape = static_cast<uint8_t>(target);
            a.secondary = k_shape_undefined;
            a.x = x;
            // A y that was a length must not be taken for a number: a hole of 50 would otherwise
            // become target type 50.
            a.y = (shape_flags(target) & k_sf_y_not_length) ? 0 : y;
            if (target == k_shape_drill)
                a.set_own_tool_type(k_tool_unmapped);
        }
        return true;
    }
    CString key = item.Left(eq);
    key.Trim();
    CString value = item.Mid(eq + 1);
    value.Trim();
    const int k = key_of(key);
    if (k < 0)
        return false;
    int32_t len = 0;
    int n = 0;
    const auto thermal_length = [&](int32_t& field) {
        if (parse_length(value, len)) {
            field = len;
            p.thermal_seen = true;
        }
    };
    switch (k) {
    // These keys are synonyms for x, as Y and Hole are for y; the shape is not consulted.
    case k_key_x:
    case k_key_size:
    case k_key_diameter:
        if (parse_length(value, len))
            a.x = len;
        break;
    case k_key_y:
    case k_key_hole:
        if (parse_length(value, len))
            a.y = len;
        break;
    case k_key_corner:
        if (parse_length(value, len))
            a.data = static_cast<uint32_t>(len);
        break;
    case k_key_outer:
        thermal_length(p.thermal.outer);
        break;
    case k_key_inner:
        thermal_length(p.thermal.inner);
        break;
    case k_key_cutwidth:
        thermal_length(p.thermal.cut);
        break;
    case k_key_id:
        if (parse_int(value, n))
            a.x = n;
        break;
    case k_key_polarity:
        for (int i = 0; i < 3; ++i)
            if (value.CompareNoCase(k_fill_kinds[i]) == 0)
                a.y = i;
        break;
    case k_key_numcuts:
        if (parse_int(value, n)) {
            p.thermal.cuts = n;
            p.thermal_seen = true;
        }
        break;
    case k_key_angle: {
        char* end = nullptr;
        const double v = std::strtod(value.GetString(), &end);
        // Text after the number is tolerated, so an angle followed by a degree sign still reads.
        if (end == value.GetString() || !std::isfinite(v))
            break;
        // The shape at this moment decides where the angle goes, so a thermal's letter has to come
        // before its Angle item.
        if (a.shape == k_shape_thermal || a.shape == k_shape_thermal_short) {
            p.thermal.angle = v;
            p.thermal_seen = true;
        } else {
            a.set_rotation(v);
        }
        break;
    }
    case k_key_dcode:
    case k_key_targettype:
        if (parse_int(value, n))
            a.y = n;
        break;
    case k_key_tool:
        // The number indexes the tool table below, so one out of range refuses the text instead of
        // being skipped. A good one makes the aperture a drill, whatever shape was given before,
        // with the tool's present diameter and type.
        if (!parse_int(value, n) || n < 1 || n > 255)
            return false;
        a.reset(k_shape_undefined);
        a.shape = k_shape_drill;
        a.y = n;
        a.x = g_tool_table.diameters[n];
        a.rotation = 0;
        a.set_own_tool_type(g_tool_table.types[n]);
        break;
    case k_key_file:
        value.Remove('(');
        value.Remove(')');
        // At most 30 characters are kept, which fit the 32-byte name of S_HEADER with its
        // terminator. An empty value keeps the name already there.
        if (!value.IsEmpty())
            p.macro_name = value.Left(30);
        break;
    default: // XSize and YSize are accepted and ignored
        break;
    }
    return true;
}

bool parse_into(TextParse& p, const char* text) {
    if (!text)
        return false;
    // The thermal parameters start from the aperture's own.
    if (p.a.shape == k_shape_thermal)
        p.thermal = THERMAL_PARAMS::from_aperture(p.a);
    else
        p.thermal = THERMAL_PARAMS::from_sizes(p.a.x, 0);
    const CString all(text);
    int pos = 0;
    // The comparison includes the end position, so an empty text or a trailing comma yields one
    // last empty item, which parse_item accepts.
    while (pos <= all.GetLength()) {
        int comma = all.Find(',', pos);
        // A parenthesised value may hold commas.
        const int paren = all.Find('(', pos);
        // In "File=(a,b),X=10" the first comma, at 7, lies past the parenthesis at 5, so the
        // search resumes from the closing one at 9 and finds the comma at 10. Without a closing
        // parenthesis the item takes the rest of the text.
        if (paren >= 0 && comma > paren) {
            const int close = all.Find(')', paren);
            comma = close < 0 ? -1 : all.Find(',', close);
        }
        const CString item = comma < 0 ? all.Mid(pos) : all.Mid(pos, comma - pos);
        if (!parse_item(p, item))
            return false;
        if (comma < 0)
            break;
        pos = comma + 1;
    }
    return true;
}

// Thermal parameters become its block; shapes 12 and 19 are refused.
bool finish_parsed(TextParse& p) {
    APERTURE& a = p.a;
    if (a.shape == k_shape_undefined || a.shape >= k_shape_none)
        return false;
    if (a.shape == k_shape_thermal || a.shape == k_shape_thermal_short) {
        // A thermal that already has its block and got no new thermal value is rebuilt from what
        // it holds.
        if (!p.thermal_seen && a.shape == k_shape_thermal && a.owns_block())
            return a.build_thermal();
        THERMAL_PARAMS t = p.thermal;
        // The parameters in p were derived from x before the text was read, so they are derived
        // again from the x it may have set. A nonzero y then serves as the cut width.
        if (!p.thermal_seen) {
            t = THERMAL_PARAMS::from_sizes(a.x, 0);
            if (a.y)
                t.cut = a.y;
        }
        return make_thermal_aperture(a, t);
    }
    // Done after the last item because X, Y and Corner may come in any order.
    if (a.shape == k_shape_rounded_rect)
        a.normalize_rounded_rect();
    return true;
}

// A custom aperture known only by its name stands as the placeholder design of that name.
void make_named_placeholder(TextParse& p) {
    // The size is taken before the reset. The placeholder has a single size, so the larger extent
    // counts: 4000 by 2500 gives 4000, and nothing positive gives 10000.
    const int32_t size = std::max(p.a.x, p.a.y);
    p.a.reset(k_shape_undefined);
    p.a.x = size > 0 ? size : 10000;
    p.a.make_placeholder_custom(p.macro_name.IsEmpty() ? nullptr : p.macro_name.GetString());
}

} // namespace

// Applies the items only, without finish_parsed or check_aperture. The result can still be a
// custom shape known by name alone, and after false it may be partly changed.
bool parse_aperture_text(const char* text, APERTURE& aperture) {
    TextParse p{aperture, {}, false, {}};
    return parse_into(p, text);
}

bool check_aperture(APERTURE& a, int dcode, bool report) {
    bool ok = a.check_sizes(true);
    // For shapes whose y is a hole, a nonzero data word that fails the check is dropped and the
    // sizes are tried once more, so the call can modify the aperture it checks.
    if (!ok && (shape_flags(a.shape) & k_sf_y_is_hole) && a.data != 0) {
        a.data = 0;
        ok = a.check_sizes(true);
    }
    if (ok && a.shape == k_shape_custom)
        ok = a.is_valid();
    if (!ok && report) {
        // A dcode of 0 stands for no number yet and selects the message without one.
        if (dcode)
            report_error(39, a.describe().GetString(), dcode);
        else
            report_error(69, a.describe().GetString());
    }
    return ok;
}

bool define_dcode_from_text(const char* text, int number) {
    DIX_DESC* entry = get_or_create_dcode_rec(number);
    if (!entry)
        return false;
    // The text is applied to a copy, so a refusal at a later stage leaves the entry's aperture as
    // it was.
    APERTURE work(entry->aperture);
    TextParse p{work, {}, false, {}};
    const S_HEADER* current = entry->aperture.macro_header();
    // The entry's own name is the default, so a custom letter without a File item still refers to
    // the present definition.
    if (current)
        p.macro_name = current->name;
    if (!parse_into(p, text)) {
        report_error(45, text ? text : "");
        return false;
    }
    // With a matching name the function returns before set_aperture, so sizes given in the same
    // text are not applied. Any other name replaces the definition by a placeholder.
    if (work.shape == k_shape_named_custom) {
        // A custom aperture named as the D code's own keeps its definition.
        if (current && entry->aperture.shape == k_shape_custom &&
            p.macro_name.CompareNoCase(current->name) == 0)
            return true;
        make_named_placeholder(p);
    }
    if (!finish_parsed(p) || !check_aperture(work, number, true)) {
        // Shapes refused by finish_parsed never reached check_aperture, which does its own
        // reporting, so their message is issued here.
        if (work.shape == k_shape_undefined || work.shape >= k_shape_none)
            report_error(45, text ? text : "");
        return false;
    }
    entry->set_aperture(work);
    return true;
}

int dcode_for_aperture_text(const char* text, int hint_number) {
    APERTURE work;
    TextParse p{work, {}, false, {}};
    if (!parse_into(p, text)) {
        report_error(45, text ? text : "");
        return 0;
    }
    if (work.shape == k_shape_named_custom)
        make_named_placeholder(p);
    // The check gets number 0 because no D code has been chosen yet; 0 is also this function's
    // answer for failure.
    if (!finish_parsed(p) || !check_aperture(work, 0, true))
        return 0;
    // Matching by shape alone (any sizes) would hand back a D code of other sizes: the text
    // names its sizes, so an identical D code from the hint number is found or made.
    int slot;
    if (!get_dcode_slot_for(&slot, work, 5, hint_number, false))
        return 0;
    return g_dcode_table.entries[slot].number;
}

int get_round_dcode(int32_t diameter, int context) {
    CString text;
    // "Diam" is matched as a prefix of Diameter. The length is written in user units and converted
    // back by the parser, so both directions must use the same unit setting.
    text.Format("C, Diam=%s, Hole=0", format_db_length(diameter).GetString());
    return dcode_for_aperture_text(text, context);
}
