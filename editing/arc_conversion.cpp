/*
 * Replaces arcs by straight chords or by arcs cut at the quadrant boundaries. A walk first gathers
 * the pieces of each arc in a local list and deletes the arcs that gave some; when it has
 * succeeded, the pieces go to the pending tables and are committed, all under one undo scope. The
 * chord parameters come from the settings at the start of a conversion, so a change must be stored
 * before converting. The two global counts carry the result to the entry points, which turn them
 * into messages.
 */
#include "editing/arc_conversion.h"

#include "database/ELEMENT_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/EL_PLACE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/REGION.h"
#include "database/database_units.h"
#include "database/element_counts.h"
#include "database/element_engine.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/round_to_int.h"
#include "foundation/units.h"

#include <cmath>
#include <list>
#include <strings.h>
#include <vector>

// Both counts describe the latest conversion: they are zeroed at its start and stay 0 when its
// walk fails.
int g_arcs_converted = 0;
int g_arc_pieces = 0;

namespace {

int32_t mils(double m) {
    return round_to_int(m * g_db_units_per_mil);
}

// Zero or a negative value counts as not set and gives the default, which is in mils while the
// setting is in database units.
int32_t stored_length(Setting<int32_t> field, double default_mils) {
    const int32_t v = g_app_settings.get(field);
    return v > 0 ? v : mils(default_mils);
}

// The setting holds hundredths of a degree: 1250 gives 12.5, and 0 counts as not set and gives 10
// degrees.
double stored_angle(Setting<uint16_t> field) {
    const uint16_t v = g_app_settings.get(field);
    return v > 0 ? v / 100.0 : 10.0;
}

// A piece waiting to be stored: an arc or a chord with the place, slot and net of its arc.
struct PIECE {
    EL_PLACE place;
    int32_t slot = NO_SLOT;
    int32_t net = NET_NONE;
    bool is_arc = false;
    lARC arc;
    END_PTS chord;
};

// Decides per region, so the item visitor may cast every item it gets to ARC_ITEM without a check.
ACT_V only_arc_groups() {
    return g_current_block->kind == KIND_ARC ? ACT_KEEP : ACT_SKIP;
}

// The item visitor of one conversion: the pieces of the arc under the cursor are kept for later
// and the arc deleted (with its undo record); an arc that yields no pieces stays.
ELEMENT_VISITOR piece_visitor(bool chords, const CHORD_PARAMS& params, std::vector<PIECE>& out) {
    // params and out are captured by reference and must outlive the walk that runs this visitor.
    return [chords, &params, &out]() -> ACT_V {
        const auto* item = static_cast<const ARC_ITEM*>(g_walk_cursor.item);
        PIECE base;
        base.place = EL_PLACE::of_region(g_current_block);
        // The pending table lies two above the source table: pieces from table 0 go to 2, those
        // from the selection in table 1 go to 3.
        base.place.table += 2;
        base.slot = g_current_block->slot;
        base.net = item->net;
        // Remembers where this arc's pieces begin, since the list already holds those of earlier
        // arcs.
        const size_t first = out.size();
        if (chords) {
            params.arc_to_chords(item->arc, true, [&](const END_PTS& c) {
                PIECE p = base;
                p.chord = c;
                out.push_back(p);
            });
        } else {
            std::list<lARC> arcs;
            item->arc.split_at_quadrants(arcs);
            // A single part means the arc crosses no quadrant boundary, so nothing is added and
            // the arc is kept; one split in three adds three pieces.
            if (arcs.size() > 1)
                for (const lARC& a : arcs) {
                    PIECE p = base;
                    p.is_arc = true;
                    p.arc = a;
                    out.push_back(p);
                }
        }
        if (out.size() == first)
            return ACT_KEEP;
        return ACT_DELETE;
    };
}

// Stores the pieces in the pending tables; the number stored.
int store_pieces(const std::vector<PIECE>& pieces) {
    int n = 0;
    // The target table is global and switched for each piece, so the caller's value is put back
    // after the loop.
    const int saved_target = g_target_table;
    for (const PIECE& p : pieces) {
        g_target_table = p.place.table;
        p.place.add_region(p.is_arc ? KIND_ARC : KIND_TRACE, p.slot);
        const bool added = p.is_arc ? add_arc_item(p.arc) : add_trace_item(p.chord);
        if (!added)
            continue;
        ++n;
        // The net can only be set after the add, because it is written through g_walk_cursor.
        if (net_word_has_net(p.net))
            set_net_word(g_walk_cursor, p.net);
    }
    g_target_table = saved_target;
    return n;
}

// One conversion over the visible layers with data (selection: the selected table only). True
// when the walk succeeded; the counts in g_arcs_converted and g_arc_pieces.
bool convert_arcs(bool chords, bool selection) {
    g_arcs_converted = 0;
    g_arc_pieces = 0;
    const CHORD_PARAMS params = stored_chord_params();
    std::vector<PIECE> pieces;
    const BUSY_GUARD busy(1);
    // Opened before the walk so that the deletions and the later insertions belong to the same
    // undo step.
    UndoStepScope undo;
    bool ok = true;
    if (selection) {
        ok = run_element_operation(only_arc_groups, piece_visitor(chords, params, pieces));
    } else {
        LAYER_CHOOSER_BASE layers;
        layers.init_from_predicate(is_layer_active_with_data, 0);
        ok = process_two_tables_guarded(0, layers, only_arc_groups,
                                        piece_visitor(chords, params, pieces));
    }
    // Read straight after the walk, before the storing calls run.
    g_arcs_converted = ok ? g_op_count : 0;
    // Nothing from the list has been stored yet at this point; the gathered pieces are simply
    // dropped with it.
    if (!ok) {
        return_pending_elements();
        return false;
    }
    // Storing waits for the end of the walk because both work through g_walk_cursor.
    g_arc_pieces = store_pieces(pieces);
    commit_pending_redraw(false, true, false);
    return true;
}

} // namespace

CHORD_PARAMS stored_chord_params() {
    CHORD_PARAMS p;
    const uint8_t m = g_app_settings.get(settings_field::chord_mode_plus_one);
    // The mode is stored plus one so that 0 can mean not set: 1 gives mode 0 (length), while 0 or
    // 9 gives mode 3 (sagitta).
    p.mode = m >= 1 && m <= 4 ? m - 1 : 3;
    p.chord_length = stored_length(settings_field::chord_max_length, 4.0);
    p.angle = stored_angle(settings_field::chord_angle_centi);
    p.length_bound = stored_length(settings_field::chord_min_length, 4.0);
    p.bounded_angle = stored_angle(settings_field::chord_bounded_angle_centi);
    p.sagitta = stored_length(settings_field::chord_sagitta, 1.0);
    return p;
}

// Counterpart of stored_chord_params: a mode outside 0 to 3 is stored as 4 (sagitta), and a length
// of 0 reads back as its default.
void store_chord_params(const CHORD_PARAMS& p) {
    using namespace settings_field;
    g_app_settings.set(chord_mode_plus_one, uint8_t(p.mode >= 0 && p.mode <= 3 ? p.mode + 1 : 4));
    g_app_settings.set(chord_max_length, p.chord_length);
    g_app_settings.set(chord_min_length, p.length_bound);
    g_app_settings.set(chord_sagitta, p.sagitta);
    // Rounded, not cut, to hundredths: 7.5 degrees is stored as 750, and the largest valid angle,
    // 90, as 9000, well within 16 bits.
    g_app_settings.set(chord_angle_centi, uint16_t(std::lround(p.angle * 100.0)));
    g_app_settings.set(chord_bounded_angle_centi, uint16_t(std::lround(p.bounded_angle * 100.0)));
}

void register_chord_unit_settings() {
    // The static initialiser runs once, so repeated calls don't register the settings again. Only
    // the lengths are registered, as the angles and the mode have no length unit.
    static const bool registered = [] {
        register_unit_setting(UnitSetting::rounded_length, settings_field::chord_max_length.offset);
        register_unit_setting(UnitSetting::rounded_length, settings_field::chord_min_length.offset);
        register_unit_setting(UnitSetting::rounded_length, settings_field::chord_sagitta.offset);
        return true;
    }();
    (void)registered;
}

bool valid_chord_angle(double degrees) {
    return degrees > 0.0 && degrees <= 90.0;
}

// The mode name is matched without regard to case; value2 is read only for "Bounded angle". On
// false, out is untouched.
bool chord_params_from_mode(const std::string& mode, double value, double value2,
                            CHORD_PARAMS& out) {
    static const char* const names[] = {"Length", "Angle", "Bounded angle", "Sagitta"};
    int m = -1;
    for (int i = 0; i < 4; ++i)
        if (strcasecmp(mode.c_str(), names[i]) == 0)
            m = i;
    if (m < 0)
        return false;
    const auto length = [](double user, int32_t& db) {
        const double v = std::round(user * g_user_unit_factor);
        // Written as !(v > 0) so that NaN is refused too, as is a length that rounds to 0 database
        // units. The upper limit keeps the cast within int32_t.
        if (!(v > 0) || v > 1e9)
            return false;
        db = int32_t(v);
        return true;
    };
    // Starting from the stored parameters keeps the values of the modes not chosen here.
    CHORD_PARAMS p = stored_chord_params();
    p.mode = m;
    switch (m) {
    case 0:
        if (!length(value, p.chord_length))
            return false;
        break;
    case 1:
        if (!valid_chord_angle(value))
            return false;
        p.angle = value;
        break;
    case 2:
        // The length may already be in p when the angle is refused; p is local, so the caller sees
        // none of it.
        if (!length(value, p.length_bound) || !valid_chord_angle(value2))
            return false;
        p.bounded_angle = value2;
        break;
    default:
        if (!length(value, p.sagitta))
            return false;
        break;
    }
    out = p;
    return true;
}

// False means that the walk failed; finding no arc to break is a success with its own message.
bool break_active_arcs_into_quadrants() {
    if (!convert_arcs(false, false))
        return false;
    if (g_arcs_converted == 0)
        show_status("All active arcs are quadrant arcs. No arcs converted");
    else
        show_status("%s broken into %d quadrant arcs",
                    count_noun_text(g_arcs_converted, "arc", true).GetString(), g_arc_pieces);
    return true;
}

bool convert_active_arcs_to_chords() {
    if (!convert_arcs(true, false))
        return false;
    if (g_arcs_converted == 0)
        show_status("No arcs converted");
    else
        show_status("%s converted to %d chords",
                    count_noun_text(g_arcs_converted, "arc", true).GetString(), g_arc_pieces);
    return true;
}

// Returns -1 when the selection isn't confirmed or the walk fails, which sets these apart from 0,
// no arc converted.
int convert_selected_arcs(bool chords) {
    if (!confirm_selection_without_sr())
        return -1;
    if (!convert_arcs(chords, true))
        return -1;
    show_info(chords ? "%s converted to %d chords" : "%s broken into %d quadrant arcs",
              count_noun_text(g_arcs_converted, "arc", true).GetString(), g_arc_pieces);
    return g_arcs_converted;
}

bool selection_has_arcs() {
    const ELEMENT_TABLE& table = ELEMENT_TABLES[1];
    // Table 1 holds the selection; layers are scanned from 1, and the second bound stops at 255
    // whatever highest_layer says.
    for (int l = 1; l <= table.highest_layer && l < 256; ++l)
        for (SUBLAYER* s = table.layers[l].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_ARC && r->first_item())
                    return true;
    return false;
}
