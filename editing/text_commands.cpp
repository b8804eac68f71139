#include "editing/text_commands.h"

#include "database/ELEMENT_TABLE.h"
#include "database/element_counts.h"
#include "database/element_engine.h"
#include "database/element_items.h"
#include "database/selection_moves.h"
#include "editing/text_geometry.h"
#include "foundation/exceptions.h"
#include "view/selection_engine.h"

#include <regex>
#include <vector>

namespace {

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

int ungroup_selected_text(int& strokes) {
    strokes = 0;
    int blocks = 0;
    const bool ok = run_element_operation(
        [&] {
            if (g_current_block->kind != KIND_TEXT)
                return ACT_SKIP;
            ++blocks;
            return ACT_MOVE;
        },
        // Inside a dissolved block every stroke moves; nothing else is touched.
        [] { return g_current_text_block ? ACT_MOVE : ACT_KEEP; });
    if (!ok) {
        return_pending_elements();
        return -1;
    }
    strokes = commit_pending(true, false);
    return blocks;
}

CString ungroup_text_status(int blocks, int strokes) {
    CString text;
    text.Format("%s with %d strokes",
                count_found_text(blocks, "text block", "replaced").GetString(), strokes);
    return text;
}

int select_text_matching(const char* pattern) {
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
