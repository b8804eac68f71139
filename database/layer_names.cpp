/*
 * Turns layer descriptors into one line of text and back, and builds the strings that show a layer
 * in status lines and lists. Writing nests a small list of state, type and bnum inside the outer
 * list as a single value; reading cuts the text at the same two separators, splits the pieces at
 * '=' and applies them over a reset descriptor. The display functions read the shared layer
 * descriptors, change nothing in them, and drop folders through name_file_part.
 */
#include "database/layer_names.h"

#include "database/ELEMENT_TABLE.h"
#include "database/EL_COUNTER.h"
#include "database/LYDESC.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/ITEM_LIST.h"
#include "foundation/messages.h"
#include "foundation/paths.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// The Setup menu's "Drop Path from Layer Names": bit 3 of the view flags byte.
constexpr uint8_t k_drop_path_bit = 0x08;

// The two separators must differ: the cfg list travels as one value of the outer list, so cutting
// at 0x01 has to leave its 0x02 bytes alone.
const char k_item_separator[] = "\x01";
const char k_cfg_separator[] = "\x02";

bool drop_path_from_layer_names() {
    return (g_app_settings.get(settings_field::view_flags) & k_drop_path_bit) != 0;
}

bool has_dri_extension(const CString& name) {
    const int n = name.GetLength();
    return n >= 4 && strcasecmp(name.GetString() + n - 4, ".dri") == 0;
}

bool is_wrapped(const CString& v) {
    return v.GetLength() >= 2 && v[0] == '(' && v[v.GetLength() - 1] == ')';
}

// Splits "key = value" at its first '='; the key right-trimmed, the value trimmed.
bool split_item(const CString& item, CString& key, CString& value) {
    // Only the first '=' splits, so a value may hold more: "cfg=state=1" gives the key "cfg" and
    // the value "state=1". Without any '=' the outputs stay untouched.
    const int eq = item.Find('=');
    if (eq < 0)
        return false;
    key = item.Left(eq);
    key.Trim();
    value = item.Mid(eq + 1);
    value.Trim();
    return true;
}

bool all_digits(const CString& v) {
    if (v.IsEmpty())
        return false;
    for (int i = 0; i < v.GetLength(); ++i)
        if ((v[i] < '0' || v[i] > '9') && !(i == 0 && v[i] == '-'))
            return false;
    return true;
}

// Whether a piece of descriptor text is one of the items the writer puts after the name, so
// that a parenthesised name that holds the separator ends before it.
bool is_following_item(const CString& piece) {
    CString key, value;
    if (!split_item(piece, key, value))
        return false;
    // A color piece counts only with a numeric value, so "color=red" inside a wrapped name is
    // still taken as part of that name.
    return (key.CompareNoCase("color") == 0 && all_digits(value)) || key.CompareNoCase("cfg") == 0;
}

// Empty pieces are kept, so n separators give n + 1 pieces and an empty text gives one empty
// piece. The text must not be null.
std::vector<CString> cut(const char* text, char separator) {
    std::vector<CString> pieces;
    const char* start = text;
    for (const char* p = text;; ++p) {
        if (*p == separator || !*p) {
            pieces.emplace_back(start, static_cast<int>(p - start));
            if (!*p)
                break;
            start = p + 1;
        }
    }
    return pieces;
}

// The first matching key wins. The fallback stands for a missing key only; a value that is not a
// number comes back as 0 from atoi.
int nested_number(const std::vector<CString>& items, const char* key, int fallback) {
    for (const CString& item : items) {
        CString k, v;
        if (split_item(item, k, v) && k.CompareNoCase(key) == 0)
            return std::atoi(v);
    }
    return fallback;
}

// The short text of a layer's element counts: traces and arcs, polygons, pads, and the
// routing paths when there are any.
CString counts_short_text(const ELEMENT_COUNTS& c) {
    CString text;
    // For n = {5, 2, 1, 4, 0} the text is "3, 4, 5"; with n[4] = 6 it becomes "3, 4, 5, 6".
    text.Format("%u, %u, %u", static_cast<unsigned>(c.n[1] + c.n[2]), static_cast<unsigned>(c.n[3]),
                static_cast<unsigned>(c.n[0]));
    if (c.n[4] != 0)
        text.AppendFormat(", %u", static_cast<unsigned>(c.n[4]));
    return text;
}

} // namespace

// Returns a pointer into the argument, not a copy, so it lives no longer than that buffer.
// "C:\jobs\top.gtl" gives "top.gtl", a name ending in a separator gives an empty string, and so
// does null.
const char* name_file_part(const char* name) {
    if (!name)
        return "";
    const char* part = name;
    for (const char* p = name; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':')
            part = p + 1;
    return part;
}

void LYDESC::set_name(const char* text) {
    if (!text)
        return;
    name = drop_path_from_layer_names() ? name_file_part(text) : text;
    // The extension replaces a type that is not a drill type, but a layer already typed as some
    // kind of drill keeps its more exact type.
    if (has_dri_extension(name) && !::is_drill_type(type))
        type = k_lt_dri;
}

CString LYDESC::abbreviated_name(int max_length) const {
    return abbreviate_path(name, max_length);
}

CString layer_desc_to_text(const LYDESC& desc) {
    ITEM_LIST cfg(k_cfg_separator);
    cfg.add_key_int("state", desc.state)
        .add_key_int("type", desc.type)
        .add_key_int("bnum", desc.bnum);
    ITEM_LIST list(k_item_separator);
    // A name that starts with '(' is wrapped too, so that reading never mistakes it for a
    // wrapped one.
    if (!desc.name.IsEmpty() && desc.name[0] == '(' && desc.name.Find(k_item_separator[0]) < 0)
        list.add(CString("name=(") + desc.name + ")");
    else
        list.add_key_value("name", desc.name);
    // The color item must come right after the name: the reader ends a wrapped name where a color
    // or cfg item follows.
    list.add_key_int("color", desc.colour);
    list.add_key_value("cfg", cfg.text);
    return list.text;
}

void layer_desc_from_text(LYDESC& desc, const char* text) {
    desc = LYDESC();
    desc.colour = 1;
    if (!text)
        return;
    const std::vector<CString> pieces = cut(text, k_item_separator[0]);
    for (size_t i = 0; i < pieces.size(); ++i) {
        CString key, value;
        if (!split_item(pieces[i], key, value))
            continue;
        if (key.CompareNoCase("name") == 0) {
            if (value.GetLength() > 0 && value[0] == '(') {
                // The writer wrapped a name that holds the separator or starts with '(': join
                // the pieces up to the closing parenthesis that the next real item (or the end)
                // follows. Text that never closes is taken as it stands.
                CString joined = value;
                size_t j = i;
                // A closing parenthesis alone does not end the name. For the name "a)", 0x01, "b"
                // the first piece is "(a)", which looks wrapped, but the next piece "b)" is no
                // color or cfg item, so it is joined too and the full name comes back.
                while (!(is_wrapped(joined) &&
                         (j + 1 == pieces.size() || is_following_item(pieces[j + 1]))) &&
                       j + 1 < pieces.size()) {
                    joined += k_item_separator;
                    joined += pieces[++j];
                    joined.TrimRight();
                }
                // If the text never closes, i stays where it is, so the pieces tried here are
                // still read as items of their own and color and cfg are not lost.
                if (is_wrapped(joined)) {
                    value = joined.Mid(1, joined.GetLength() - 2);
                    i = j;
                }
            }
            desc.name = value;
        } else if (key.CompareNoCase("color") == 0) {
            desc.set_color_index(std::atoi(value));
        } else if (key.CompareNoCase("cfg") == 0) {
            const std::vector<CString> cfg = cut(value, k_cfg_separator[0]);
            // The fallback of 1 applies only when a cfg item is present; without one the state
            // from the reset stays.
            desc.state = static_cast<uint8_t>(nested_number(cfg, "state", 1));
            const int type = nested_number(cfg, "type", 0);
            // The range is tested on the int, before narrowing: a type of 300 would otherwise wrap
            // to 44 and pass as valid.
            desc.type = static_cast<uint8_t>(type > 151 || type < 0 ? k_lt_invalid : type);
            desc.bnum = static_cast<uint8_t>(nested_number(cfg, "bnum", 0));
        }
    }
}

CString layer_name(int n) {
    if (n < 1 || n > 255)
        return "<Invalid>";
    // This tests the whole stored name, so a name that is only a folder, such as "jobs\", yields
    // an empty string rather than "<Unnamed>".
    if (LAYER_DESCRIPTORS[n].name.IsEmpty())
        return "<Unnamed>";
    CString name = name_file_part(LAYER_DESCRIPTORS[n].name);
    name.Trim();
    return name;
}

CString layer_name_converted(int n) {
    return name_file_part(layer_desc(n).name);
}

CString layer_name_or_number(int n) {
    const LYDESC& d = layer_desc(n);
    if (d.name.IsEmpty())
        return format_string("%d", n);
    return format_string("\"%s\"", name_file_part(d.name));
}

CString layer_description(int n, int max_length) {
    const LYDESC& d = layer_desc(n);
    // The two letters are independent, and P differs in meaning: first N for negative or P, then S
    // for scratch or P. A negative layer that is not scratch, with bnum 2, ends in "NP B2".
    return format_string("%s (%s) %c%c B%d", d.abbreviated_name(max_length).GetString(),
                         layer_type_abbrev(d.type).GetString(), d.is_negative() ? 'N' : 'P',
                         (d.state & LAYER_SCRATCH) ? 'S' : 'P', d.bnum);
}

void report_layer_description(int n) {
    show_status("%d) %s", n, layer_description(n, 25).GetString());
}

CString layer_type_and_name(int n) {
    return format_string("(%s)   %s", layer_type_abbrev(layer_desc(n).type).GetString(),
                         layer_name(n).GetString());
}

CString format_layer_map_entry(int layer, int mode) {
    if (layer == 0)
        return "Same";
    CString text = format_string("%3d) ", layer);
    if (mode == 2 || mode == 3)
        text += layer_type_and_name(layer);
    else if (mode == 0 || mode == 1)
        text += layer_name(layer);
    // The range test must come first because the number indexes the count table. The counts are
    // shown as they stand there; nothing here recounts them.
    if ((mode == 1 || mode == 3) && layer >= 1 && layer <= 255 && layer_has_data(layer))
        text.AppendFormat("  (%s)", counts_short_text(g_layer_element_counts[layer]).GetString());
    return text;
}
