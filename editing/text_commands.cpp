/*
 * Finds, selects, dissolves and rewrites text blocks. Changes to text, font, style or date go
 * through replace_selected_text_blocks, which builds a new block beside each old one in pending
 * table 3 and deletes the old one only when the new one is complete. A TEXT_CHANGE carries field
 * values with a bit mask `same`: when collected, a set bit means that the blocks agree on the
 * field; when applied, it means that the field is to be written. The element engine hands its
 * current block to the callbacks through globals, so these depend on being called from within its
 * walk.
 */
#include "editing/text_commands.h"

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/EL_PROP.h"
#include "database/TARGET_TABLE_SCOPE.h"
#include "database/element_counts.h"
#include "database/element_engine.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/element_values.h"
#include "database/element_walks.h"
#include "database/selection_moves.h"
#include "database/text_geometry.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "view/selection_engine.h"

#include <cstdio>
#include <ctime>
#include <functional>
#include <regex>
#include <set>
#include <vector>

namespace {

// `fn` returns false to end the whole walk, not just the current layer. Text inside other blocks
// is not visited, and `fn` must leave the region linked, because r->next is read after it.
template <typename FN> void for_each_top_text_block(int table, FN fn) {
    ELEMENT_TABLE& t = ELEMENT_TABLES[table];
    for (int layer = t.highest_layer; layer >= 1; --layer)
        for (SUBLAYER* s = t.layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_TEXT && !fn(r))
                    return;
}

} // namespace

bool any_text_blocks(int table, bool catalogue_font_only) {
    bool found = false;
    for_each_top_text_block(table, [&](REGION* r) {
        found = !catalogue_font_only || is_font_name(r->text_block()->font_name.GetString());
        return !found;
    });
    return found;
}

// The engine asks the first callback about blocks and the second about single elements.
// g_current_text_block is set while the inside of a text block is walked, which is how the second
// tells strokes of a dissolved block from loose elements that must stay.
int ungroup_selected_text(int& strokes) {
    strokes = 0;
    int blocks = 0;
    const bool ok = run_element_operation(
        [&] {
            // The groups of a block being dissolved are walked for their strokes.
            if (g_current_text_block)
                return ACT_KEEP;
            if (g_current_block->kind != KIND_TEXT)
                return ACT_SKIP;
            ++blocks;
            return ACT_MOVE;
        },
        // Inside a dissolved block every stroke moves; nothing else is touched.
        [&] {
            if (!g_current_text_block)
                return ACT_KEEP;
            ++strokes;
            return ACT_MOVE;
        });
    // On failure the elements already moved to the pending table go back, and the partial stroke
    // count is dropped with them.
    if (!ok) {
        return_pending_elements();
        strokes = 0;
        return -1;
    }
    commit_pending(true, false);
    return blocks;
}

CString ungroup_text_status(int blocks, int strokes) {
    CString text;
    text.Format("%s with %d strokes",
                count_found_text(blocks, "text block", "replaced").GetString(), strokes);
    return text;
}

// The whole text has to match: "R1" finds "R1" but not "R12". A null pattern is treated as an
// empty one, which matches only empty texts.
int text_matches_pattern(const char* pattern) {
    const std::string p = pattern ? pattern : "";
    if (int(p.size()) > k_max_text_pattern) {
        CString text;
        text.Format("The regular expression is longer than %d characters", k_max_text_pattern);
        throw KRV_EXCEPTION(text);
    }
    std::regex re;
    try {
        re = std::regex(p, std::regex::ECMAScript);
    } catch (const std::regex_error& e) {
        CString text;
        text.Format("\"%s\" is not a valid regular expression: %s", p.c_str(), e.what());
        throw KRV_EXCEPTION(text);
    }
    // Matches are collected before anything moves. Moving would disturb the walk, and a matching
    // error thrown halfway leaves the selection as it was.
    std::vector<REGION*> found;
    try {
        for_each_top_text_block(0, [&](REGION* r) {
            const CString& t = r->text_block()->text;
            if (r->is_visible() && t.GetLength() <= k_max_matched_text &&
                std::regex_match(t.GetString(), re))
                found.push_back(r);
            return true;
        });
    } catch (const std::regex_error& e) {
        CString text;
        text.Format("The regular expression \"%s\" is too complex to match: %s", p.c_str(),
                    e.what());
        throw KRV_EXCEPTION(text);
    }
    if (found.empty())
        return 0;
    for (REGION* r : found)
        move_region_to_table(r, 2);
    commit_selection_change(true);
    return int(found.size());
}

namespace {

// A slot is an index into the table, while the number is what the user sees; a slot outside the
// range reads as 0.
int dcode_number_of(int slot) {
    return slot >= 0 && slot < k_no_dcode_slot ? g_dcode_table.entries[slot].number : 0;
}

// `same` keeps its default here. collect_text_change needs that default to have bits set, because
// merge can only clear them.
TEXT_CHANGE describe(const TEXT_BLOCK& b, int slot) {
    TEXT_CHANGE c;
    c.text = b.text;
    c.font = b.font_name;
    c.height = b.style.height;
    c.aspect = b.style.font_scale;
    c.angle = b.style.angle;
    c.mirrored = (b.style.flags & 1) != 0;
    c.char_spacing = b.style.size_words[0];
    c.line_spacing = b.style.size_words[1];
    c.dcode = dcode_number_of(slot);
    return c;
}

// Clears the same-bits of the fields in which the block differs.
void merge(TEXT_CHANGE& into, const TEXT_CHANGE& b) {
    // The position in this array is the bit number in `same`: text is 1, font 2, height 4, angle
    // 8, mirrored 16, both spacings 32, D-code 64 and aspect 128. The masks in apply_text_change
    // and get_selected_text depend on this order.
    const bool differ[8] = {into.text != b.text,
                            into.font != b.font,
                            into.height != b.height,
                            !(into.angle == b.angle),
                            into.mirrored != b.mirrored,
                            into.char_spacing != b.char_spacing ||
                                into.line_spacing != b.line_spacing,
                            into.dcode != b.dcode,
                            !(into.aspect == b.aspect)};
    for (int k = 0; k < 8; ++k)
        if (differ[k])
            into.same &= ~(1u << k);
}

// Runs a replacement over the selected text blocks with a catalogue font: `make` fills the new
// block from the old one and answers whether it is wanted; the old block is recorded for undo
// and deleted, the new one waits selected in the pending table until the commit.
// Stores a drawn block's strokes and dots as loose elements of its slot at its place in the
// pending selected table; false when they could not all be stored.
bool store_loose_strokes(const TEXT_BLOCK& made, int layer, int sublayer, int slot) {
    ELEMENT_VALUE v;
    v.table = 3;
    v.layer = layer;
    v.sublayer = sublayer;
    v.slot = slot;
    bool ok = true;
    // The scope has to stay alive until layout_text returns, since the elements are stored from
    // inside its callbacks.
    const TARGET_TABLE_SCOPE target_scope(3);
    const bool laid = layout_text(
        made,
        [&](const lPOINT& at) {
            v.kind = KIND_PAD;
            v.point = at;
            // store_value stands first so that it still runs after an earlier failure, while `ok`
            // stays false once any element has failed.
            ok = store_value(v, true) && ok;
        },
        [&](const END_PTS& seg) {
            v.kind = KIND_TRACE;
            v.seg = seg;
            ok = store_value(v, true) && ok;
        });
    return laid && ok;
}

// `make` sets text, font and style in `made` and may change `slot`, which starts as the old one.
// Origin and properties are always taken from the old block. The result is the number of blocks
// replaced, or -1 when the operation fails.
int replace_selected_text_blocks(const std::function<bool(const TEXT_BLOCK& old, int old_slot,
                                                          TEXT_BLOCK& made, int& slot)>& make,
                                 bool loose = false) {
    int changed = 0;
    const bool ok = run_element_operation(
        [&]() -> ACT_V {
            REGION* r = g_current_block;
            if (r->kind != KIND_TEXT)
                return ACT_SKIP;
            const TEXT_BLOCK& old = *r->text_block();
            if (!is_font_name(old.font_name.GetString()))
                return ACT_SKIP;
            int slot = r->slot;
            // `make` fills a probe outside the tables, so a block it declines leaves nothing to
            // remove.
            TEXT_BLOCK probe;
            if (!make(old, r->slot, probe, slot))
                return ACT_SKIP;
            TEXT_BLOCK* made =
                create_text_block(get_insert_list(3, r->layer(), r->sublayer_number()), slot);
            made->text = probe.text;
            made->font_name = probe.font_name;
            made->origin = old.origin;
            made->style = probe.style;
            prop_list_append_all(made->props, old.props);
            // A text the font refuses (letters in a UPC-A barcode, say) has been reported once;
            // that block stays as it was and the walk goes on with the others.
            const int error_before = g_last_error_code;
            if (!text_element_make_geometry(*made)) {
                // The new block already stands in the pending table and would be committed next to
                // the old one, so its whole region goes. Restoring the error code keeps this one
                // refusal from counting against the operation.
                delete_region_whole(static_cast<REGION*>(made->owner));
                g_last_error_code = error_before;
                return ACT_SKIP;
            }
            // Barcodes have no strokes: they stay blocks.
            if (loose && !is_barcode_font(find_font_index(made->font_name.GetString()))) {
                // The strokes are laid out from the new block, so it can be deleted only
                // afterwards. If storing fails, the throw comes before ACT_DELETE is returned for
                // the old block.
                const bool stored =
                    store_loose_strokes(*made, r->layer(), r->sublayer_number(), slot);
                delete_region_whole(static_cast<REGION*>(made->owner));
                if (!stored)
                    throw KRV_EXCEPTION("the changed text could not be stored as strokes");
            }
            ++changed;
            return ACT_DELETE;
        },
        nullptr);
    // The blocks replaced, whatever the engine counted for the deleted ones (a block in a
    // catalogue font counts as one element there, so adding to its count counted it twice).
    g_op_count = changed;
    return finish_operation(ok, "text block", "changed", false) < 0 ? -1 : g_op_count;
}

} // namespace

TEXT_CHANGE collect_text_change() {
    TEXT_CHANGE r;
    r.same = 0;
    for_each_top_text_block(1, [&](REGION* block) {
        const TEXT_CHANGE d = describe(*block->text_block(), block->slot);
        // The first block supplies all values, and as the assignment overwrites `found`, it is set
        // to 1 again. The walk ends once no common field is left, so `found` can be lower than the
        // number of selected blocks.
        if (r.found++ == 0) {
            r = d;
            r.found = 1;
        } else {
            merge(r, d);
        }
        return r.same != 0;
    });
    return r;
}

int apply_text_change(const TEXT_CHANGE& change, bool grouped) {
    if (change.text.IsEmpty())
        return -1;
    // Only the name of a font field counts, in the catalogue's spelling.
    TEXT_CHANGE c = change;
    if (c.same & 2) {
        TEXT_BLOCK named;
        set_font_spec(named, c.font);
        c.font = named.font_name;
    }
    return replace_selected_text_blocks(
        [&](const TEXT_BLOCK& old, int old_slot, TEXT_BLOCK& made, int& slot) {
            const TEXT_CHANGE s = describe(old, old_slot);
            // Starting from 255, merge clears the bits where the old block differs from the
            // request. If text and height are asked for (5) and only the height differs, `same`
            // becomes 251, and 5 & ~251 = 4 shows there is work. Without grouping the block is
            // replaced anyway, since its form changes to strokes.
            TEXT_CHANGE differs = s;
            differs.same = 255;
            merge(differs, c);
            if ((c.same & ~differs.same) == 0 && grouped)
                return false; // nothing asked for differs
            made.text = (c.same & 1) ? c.text : s.text;
            made.font_name = (c.same & 2) ? c.font : s.font;
            made.style = old.style;
            if (c.same & 4)
                made.style.height = c.height;
            if (c.same & 8)
                made.style.angle = c.angle;
            // Only bit 0 is the mirror flag; the other flag bits are carried over from the old
            // block.
            if (c.same & 16)
                made.style.flags = uint8_t((old.style.flags & ~1) | (c.mirrored ? 1 : 0));
            if (c.same & 32) {
                made.style.size_words[0] = c.char_spacing;
                made.style.size_words[1] = c.line_spacing;
            }
            if (c.same & 128)
                made.style.font_scale = c.aspect;
            if ((c.same & 64) && c.dcode != s.dcode && !get_or_create_dcode(&slot, c.dcode))
                return false;
            return true;
        },
        !grouped);
}

// With "DD.MM.YYYY" and 7 March 2024, "Rev 01.02.2019 A" becomes "Rev 07.03.2024 A". An empty
// result means that the format was refused or no date was found, and callers take it as nothing to
// change.
CString replace_text_date(const CString& text, const CString& format, int year, int month,
                          int day) {
    // The format: three fields and two equal separators of one character.
    const std::string f = format.GetString();
    std::vector<std::string> fields;
    char separator = 0;
    for (size_t i = 0; i < f.size();) {
        if (f.compare(i, 4, "YYYY") == 0) {
            fields.push_back("Y");
            i += 4;
        } else if (f.compare(i, 2, "MM") == 0 || f.compare(i, 2, "DD") == 0) {
            fields.push_back(f.substr(i, 1));
            i += 2;
        } else {
            if (separator && separator != f[i])
                return CString();
            separator = f[i];
            ++i;
        }
    }
    // The set drops repeated fields, so "YYYY-MM-MM" leaves two kinds and is refused.
    std::set<std::string> kinds(fields.begin(), fields.end());
    if (fields.size() != 3 || kinds.size() != 3 || !separator)
        return CString();
    std::string pattern, replacement;
    char buffer[16];
    for (size_t k = 0; k < 3; ++k) {
        // The backslash makes a separator such as a dot stand for itself instead of for any
        // character.
        if (k)
            pattern += std::string("\\") + separator;
        // Years are recognised only from 2000 to 2999, so a date of 1999 stays untouched. Month
        // and day are any two digits.
        pattern += fields[k] == "Y" ? "2\\d{3}" : "\\d{2}";
        if (k)
            replacement += separator;
        std::snprintf(buffer, sizeof buffer, fields[k] == "Y" ? "%04d" : "%02d",
                      fields[k] == "Y"   ? year
                      : fields[k] == "M" ? month
                                         : day);
        replacement += buffer;
    }
    const std::string t = text.GetString();
    std::smatch m;
    // Only the first date in the text is replaced; later ones stay in the suffix.
    if (!std::regex_search(t, m, std::regex(pattern)))
        return CString();
    return CString((m.prefix().str() + replacement + m.suffix().str()).c_str());
}

int update_text_date(const CString& format) {
    // The clock is read once before the walk, so all blocks get the same date even if midnight
    // passes.
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    return replace_selected_text_blocks([&](const TEXT_BLOCK& old, int, TEXT_BLOCK& made, int&) {
        const CString text = replace_text_date(old.text, format, today.tm_year + 1900,
                                               today.tm_mon + 1, today.tm_mday);
        // A text without a date, or already showing today's, keeps its block and is not counted as
        // changed.
        if (text.IsEmpty() || text == old.text)
            return false;
        made.text = text;
        made.font_name = old.font_name;
        made.style = old.style;
        return true;
    });
}

CString get_selected_text() {
    const TEXT_CHANGE c = collect_text_change();
    if (c.found == 0)
        return CString();
    // An early end of the collecting walk does no harm here, because the text bit is already
    // cleared by then.
    return (c.same & 1) ? c.text : CString("<Several>");
}

int set_selected_text(const CString& text) {
    TEXT_CHANGE c;
    c.text = text;
    // Only the text bit is set, so font, style and D-code stay those of each block. An empty text
    // is turned down with -1 by apply_text_change.
    c.same = 1;
    return apply_text_change(c);
}
