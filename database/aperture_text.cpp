#include "database/aperture_text.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "database/DCODE_TABLE.h"
#include "database/TOOL_TABLE.h"
#include "database/aperture_primitives.h"
#include "foundation/ITEM_LIST.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/round_to_int.h"
#include "layers_dcodes/THERMAL_PARAMS.h"

const char* const kApertureTextKeys[AK_COUNT] = {
    "X",          "Y",     "Size",  "Diameter", "Hole",     "Corner", "ID",
    "Polarity",   "Outer", "Inner", "NumCuts",  "CutWidth", "Angle",  "DCode",
    "TargetType", "Tool",  "File",  "XSize",    "YSize"};

namespace {

const char* const kFillKinds[3] = {"Auto", "POEX", "POIN"};

CString extent_pair(const APERTURE& a) {
    const lPOINT s = a.get_size(false);
    return format_db_length(s.x) + " " + format_db_length(s.y);
}

const char* fill_kind_column(int32_t y) {
    return y == 1 ? "POEX" : y == 2 ? "POIN" : "    ";
}

} // namespace

CString rotation_text(const APERTURE& a) {
    if (a.rotation == 0)
        return CString("0") + '\xB0';
    char buf[64];
    std::snprintf(buf, sizeof buf, " %.2f", a.rotation);
    CString s(buf);
    s.TrimRight('0');
    s.TrimRight('.');
    return s + '\xB0';
}

CString APERTURE::describe() const {
    CString params;
    switch (shape) {
    case SHAPE_CIRCLE:
    case SHAPE_SQUARE:
    case SHAPE_DIAMOND:
    case SHAPE_OCTAGON:
        params = format_db_length(x);
        if (y != 0)
            params += " Hole=" + format_db_length(y);
        break;
    case SHAPE_THERMAL:
        THERMAL_PARAMS::from_aperture(*this).describe(params);
        break;
    case SHAPE_TARGET:
        params.Format("%s, Type=%d", format_db_length(x).GetString(), y);
        break;
    case SHAPE_BLANKED:
    case SHAPE_UNDEFINED:
        break;
    case SHAPE_FILL:
        params.Format("ID=%d %s", x, kFillKinds[y >= 0 && y <= 2 ? y : 0]);
        break;
    case SHAPE_CROSS:
        params.Format("(D%d)", y);
        break;
    case SHAPE_CUSTOM: {
        const S_HEADER* h = macro_header();
        params.Format("%s %s", extent_pair(*this).GetString(), h ? h->name : "");
        break;
    }
    case SHAPE_DRILL:
        params.Format("%s T%d %s", format_db_length(x).GetString(), y,
                      tool_type_name(effective_tool_type()));
        break;
    case SHAPE_ROUNDED_RECT:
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
    case SHAPE_BLANKED:
    case SHAPE_UNDEFINED:
        return s;
    case SHAPE_FILL:
        tail.Format("%-6d %s", x, fill_kind_column(y));
        return s + tail;
    default:
        break;
    }
    tail.Format("%-6s ", db_to_text(x).GetString());
    CString ys;
    if (shape == SHAPE_CROSS || shape == SHAPE_DRILL)
        ys.Format("%c%-5d", shape == SHAPE_CROSS ? 'D' : 'T', y);
    else if (shape_flags(shape) & SF_Y_NOT_LENGTH)
        ys.Format("%-6d", y);
    else
        ys.Format("%-6s", db_to_text(y).GetString());
    return s + tail + ys;
}

CString APERTURE::columns_text_spaced() const {
    CString s = columns_text();
    s.Insert(1, ' ');
    s.Trim();
    return s;
}

CString APERTURE::list_text() const {
    CString s(shape_letter(shape));
    switch (shape) {
    case SHAPE_BLANKED:
    case SHAPE_UNDEFINED:
        return s;
    case SHAPE_FILL: {
        CString t;
        t.Format(" %d %s", x, fill_kind_column(y));
        s += t;
        break;
    }
    default: {
        s += " " + format_db_length(x) + " ";
        s += shape == SHAPE_CROSS ? 'D' : shape == SHAPE_DRILL ? 'T' : ' ';
        if (shape_flags(shape) & SF_Y_NOT_LENGTH) {
            CString t;
            t.Format("%d", y);
            s += t;
        } else {
            s += format_db_length(y);
        }
        if (shape == SHAPE_DRILL)
            s += CString(" ") + tool_type_name(effective_tool_type());
        if (shape == SHAPE_ROUNDED_RECT)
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
    if (a.rotation != 0 && !with_angle) {
        const lPOINT s = a.get_size(true);
        list.add("M");
        list.add_key_length("X", s.x);
        list.add_key_length("Y", s.y);
        return list.text;
    }
    list.add(CString(shape_letter(a.shape)).Trim());
    switch (a.shape) {
    case SHAPE_CIRCLE:
        list.add_key_length("Diameter", a.x);
        list.add_key_length("Hole", a.y);
        break;
    case SHAPE_SQUARE:
    case SHAPE_DIAMOND:
    case SHAPE_OCTAGON:
        list.add_key_length("Size", a.x);
        list.add_key_length("Hole", a.y);
        if (with_angle)
            list.add_key_real("Angle", a.rotation);
        break;
    case SHAPE_RECTANGLE:
    case SHAPE_OBROUND:
    case SHAPE_OBROUND_X:
    case SHAPE_ROUNDED_RECT:
    case SHAPE_BULLET:
        list.add_key_length("X", a.x);
        list.add_key_length("Y", a.y);
        if (a.shape == SHAPE_ROUNDED_RECT)
            list.add_key_length("Corner", static_cast<int32_t>(a.data));
        if (with_angle)
            list.add_key_real("Angle", a.rotation);
        break;
    case SHAPE_THERMAL: {
        const THERMAL_PARAMS p = THERMAL_PARAMS::from_aperture(a);
        list.add_key_length("Outer", p.outer);
        list.add_key_length("Inner", p.inner);
        list.add_key_int("NumCuts", p.cuts);
        list.add_key_length("CutWidth", p.cut);
        list.add_key_real("Angle", p.angle);
        break;
    }
    case SHAPE_TARGET:
        list.add_key_length("Diameter", a.x);
        list.add_key_int("TargetType", a.y);
        if (with_angle)
            list.add_key_real("Angle", a.rotation);
        break;
    case SHAPE_FILL:
        list.add_key_int("ID", a.x);
        list.add(CString("Polarity=") + kFillKinds[a.y >= 0 && a.y <= 2 ? a.y : 0]);
        break;
    case SHAPE_CROSS:
        list.add_key_length("Size", a.x);
        list.add_key_int("DCode", a.y);
        break;
    case SHAPE_CUSTOM: {
        const S_HEADER* h = a.macro_header();
        list.add_key_value("File", h ? h->name : "");
        list.add_key_length("XSize", a.x);
        list.add_key_length("YSize", a.y);
        break;
    }
    case SHAPE_DRILL:
        list.add_key_int("Tool", a.y);
        break;
    default:
        break;
    }
    return list.text;
}

CString aperture_text(int dcode, bool with_angle) {
    const APERTURE* a = find_dcode_aperture(dcode);
    return a ? aperture_to_text(*a, with_angle) : CString("Unmapped");
}

bool user_to_db_units(double value, int32_t& out) {
    const double v = value * g_user_unit_factor;
    if (!std::isfinite(v) || std::fabs(v) > kMaxDbMagnitude + 0.5)
        return false;
    const int32_t r = round_to_int(v);
    if (r < -kMaxDbMagnitude || r > kMaxDbMagnitude)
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
    if (end == t.GetString() || *end != '\0' || errno == ERANGE)
        return false;
    return user_to_db_units(v, out);
}

namespace {

// What a text says of an aperture while it is read.
struct TEXT_PARSE {
    APERTURE& a;
    THERMAL_PARAMS thermal;
    bool thermal_seen = false;
    CString macro_name;
};

int key_of(const CString& key) {
    // A key is matched by case-insensitive prefix; the first entry of the table wins.
    if (key.IsEmpty())
        return -1;
    for (int k = 0; k < AK_COUNT; ++k)
        if (strncasecmp(kApertureTextKeys[k], key.GetString(),
                        static_cast<size_t>(key.GetLength())) == 0)
            return k;
    return -1;
}

bool parse_int(const CString& text, int& out) {
    const char* s = text.GetString();
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s, &end, 10);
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

bool parse_item(TEXT_PARSE& p, const CString& raw) {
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
        if (s >= SHAPE_NONE || item[0] == ' ')
            return false;
        const int target = s == SHAPE_CUSTOM ? SHAPE_NAMED_CUSTOM : s;
        if (a.shape != target) {
            // A new shape: what the old one owned goes, the sizes stay as defaults.
            const int32_t x = a.x, y = a.y;
            a.reset(SHAPE_UNDEFINED);
            a.shape = static_cast<uint8_t>(target);
            a.secondary = SHAPE_UNDEFINED;
            a.x = x;
            a.y = (shape_flags(target) & SF_Y_NOT_LENGTH) ? 0 : y;
            if (target == SHAPE_DRILL)
                a.set_own_tool_type(TOOL_UNMAPPED);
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
    case AK_X:
    case AK_SIZE:
    case AK_DIAMETER:
        if (parse_length(value, len))
            a.x = len;
        break;
    case AK_Y:
    case AK_HOLE:
        if (parse_length(value, len))
            a.y = len;
        break;
    case AK_CORNER:
        if (parse_length(value, len))
            a.data = static_cast<uint32_t>(len);
        break;
    case AK_OUTER:
        thermal_length(p.thermal.outer);
        break;
    case AK_INNER:
        thermal_length(p.thermal.inner);
        break;
    case AK_CUTWIDTH:
        thermal_length(p.thermal.cut);
        break;
    case AK_ID:
        if (parse_int(value, n))
            a.x = n;
        break;
    case AK_POLARITY:
        for (int i = 0; i < 3; ++i)
            if (value.CompareNoCase(kFillKinds[i]) == 0)
                a.y = i;
        break;
    case AK_NUMCUTS:
        if (parse_int(value, n)) {
            p.thermal.cuts = n;
            p.thermal_seen = true;
        }
        break;
    case AK_ANGLE: {
        char* end = nullptr;
        const double v = std::strtod(value.GetString(), &end);
        if (end == value.GetString() || !std::isfinite(v))
            break;
        if (a.shape == SHAPE_THERMAL || a.shape == SHAPE_THERMAL_SHORT) {
            p.thermal.angle = v;
            p.thermal_seen = true;
        } else {
            a.set_rotation(v);
        }
        break;
    }
    case AK_DCODE:
    case AK_TARGETTYPE:
        if (parse_int(value, n))
            a.y = n;
        break;
    case AK_TOOL:
        if (!parse_int(value, n) || n < 1 || n > 255)
            return false;
        a.reset(SHAPE_UNDEFINED);
        a.shape = SHAPE_DRILL;
        a.y = n;
        a.x = g_tool_table.diameters[n];
        a.rotation = 0;
        a.set_own_tool_type(g_tool_table.types[n]);
        break;
    case AK_FILE:
        value.Remove('(');
        value.Remove(')');
        if (!value.IsEmpty())
            p.macro_name = value.Left(30);
        break;
    default: // XSize and YSize are accepted and ignored
        break;
    }
    return true;
}

bool parse_into(TEXT_PARSE& p, const char* text) {
    if (!text)
        return false;
    // The thermal parameters start from the aperture's own.
    if (p.a.shape == SHAPE_THERMAL)
        p.thermal = THERMAL_PARAMS::from_aperture(p.a);
    else
        p.thermal = THERMAL_PARAMS::from_sizes(p.a.x, 0);
    const CString all(text);
    int pos = 0;
    while (pos <= all.GetLength()) {
        int comma = all.Find(',', pos);
        // A parenthesised value may hold commas.
        const int paren = all.Find('(', pos);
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
bool finish_parsed(TEXT_PARSE& p) {
    APERTURE& a = p.a;
    if (a.shape == SHAPE_UNDEFINED || a.shape >= SHAPE_NONE)
        return false;
    if (a.shape == SHAPE_THERMAL || a.shape == SHAPE_THERMAL_SHORT) {
        if (!p.thermal_seen && a.shape == SHAPE_THERMAL && a.owns_block())
            return a.build_thermal();
        THERMAL_PARAMS t = p.thermal;
        if (!p.thermal_seen) {
            t = THERMAL_PARAMS::from_sizes(a.x, 0);
            if (a.y)
                t.cut = a.y;
        }
        return make_thermal_aperture(a, t);
    }
    if (a.shape == SHAPE_ROUNDED_RECT)
        a.normalize_rounded_rect();
    return true;
}

// A custom aperture known only by its name stands as the placeholder design of that name.
void make_named_placeholder(TEXT_PARSE& p) {
    const int32_t size = std::max(p.a.x, p.a.y);
    p.a.reset(SHAPE_UNDEFINED);
    p.a.x = size > 0 ? size : 10000;
    p.a.make_placeholder_custom(p.macro_name.IsEmpty() ? nullptr : p.macro_name.GetString());
}

} // namespace

bool parse_aperture_text(const char* text, APERTURE& aperture) {
    TEXT_PARSE p{aperture, {}, false, {}};
    return parse_into(p, text);
}

bool check_aperture(APERTURE& a, int dcode, bool report) {
    bool ok = a.check_sizes(true);
    if (!ok && (shape_flags(a.shape) & SF_Y_IS_HOLE) && a.data != 0) {
        a.data = 0;
        ok = a.check_sizes(true);
    }
    if (ok && a.shape == SHAPE_CUSTOM)
        ok = a.is_valid();
    if (!ok && report) {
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
    APERTURE work(entry->aperture);
    TEXT_PARSE p{work, {}, false, {}};
    const S_HEADER* current = entry->aperture.macro_header();
    if (current)
        p.macro_name = current->name;
    if (!parse_into(p, text)) {
        report_error(45, text ? text : "");
        return false;
    }
    if (work.shape == SHAPE_NAMED_CUSTOM) {
        // A custom aperture named as the D code's own keeps its definition.
        if (current && entry->aperture.shape == SHAPE_CUSTOM &&
            p.macro_name.CompareNoCase(current->name) == 0)
            return true;
        make_named_placeholder(p);
    }
    if (!finish_parsed(p) || !check_aperture(work, number, true)) {
        if (work.shape == SHAPE_UNDEFINED || work.shape >= SHAPE_NONE)
            report_error(45, text ? text : "");
        return false;
    }
    entry->set_aperture(work);
    return true;
}

int dcode_for_aperture_text(const char* text, int hint_number) {
    APERTURE work;
    TEXT_PARSE p{work, {}, false, {}};
    if (!parse_into(p, text)) {
        report_error(45, text ? text : "");
        return 0;
    }
    if (work.shape == SHAPE_NAMED_CUSTOM)
        make_named_placeholder(p);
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
    text.Format("C, Diam=%s, Hole=0", format_db_length(diameter).GetString());
    return dcode_for_aperture_text(text, context);
}
