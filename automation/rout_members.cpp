#include "automation/rout_members.h"

#include "automation/CScriptServer.h"
#include "automation/automation_members.h"
#include "automation/script_args.h"
#include "database/ELEMENT_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LAYER_DATA.h"
#include "database/PATH_ITEM.h"
#include "database/REGION.h"
#include "database/aperture_text.h"
#include "database/db_services.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "editing/arc_conversion.h"
#include "editing/edit_tracker_tools.h"
#include "fabrication/board_rout_check.h"
#include "fabrication/drill_sort.h"
#include "fabrication/group_to_paths.h"
#include "fabrication/proximity_sort.h"
#include "fabrication/rout_paths.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/DC_RANGE.h"
#include "foundation/ITEM_LIST.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "geometry/CHORD_PARAMS.h"
#include "geometry/rout_precedence.h"
#include "view/closest_search.h"

#include <strings.h>

#include <cmath>
#include <utility>
#include <vector>

using json = nlohmann::json;

namespace {

constexpr int k_bad_argument_error = 136;

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

} // namespace

bool layer_set_from_text(const std::string& text, LAYER_CHOOSER_BASE& layers) {
    const std::string t = trimmed(text);
    if (strcasecmp(t.c_str(), "All") == 0) {
        layers = LAYER_CHOOSER_BASE::all_layers();
        return true;
    }
    if (t.empty())
        return false;
    ITEM_LIST list;
    list.text = t.c_str();
    std::set<int> numbers;
    if (!parse_ranges_into(numbers, list, k_layer_number_domain) || numbers.empty())
        return false;
    layers = LAYER_CHOOSER_BASE();
    for (int n : numbers)
        layers.set(n, true);
    return true;
}

void install_rout_automation_members() {
    install_proximity_sort_undo();
    set_member_handler("DrillPathLengthInLayer", [](AutomationCall& call) -> json {
        const long layer = call.arg_long(0);
        if (layer < 1 || layer > 255) {
            report_error(158, int(layer));
            return 0.0;
        }
        return drill_path_length_of_layer(int(layer)) / g_user_unit_factor;
    });
    set_member_handler("SortDrillHoles", [](AutomationCall& call) -> json {
        LAYER_CHOOSER_BASE layers;
        const std::string text = call.arg_text(0);
        if (!script_int_range_arg(call.arg_long(1), 0, 3))
            return nullptr;
        if (!layer_set_from_text(text, layers)) {
            report_error(k_bad_argument_error, text.c_str());
            return nullptr;
        }
        const int method = int(call.arg_long(1));
        const bool show = call.arg_long(2) != 0;
        run_guarded([&] {
            BUSY_GUARD busy(1);
            sort_drill_holes(layers, method, show);
        });
        return nullptr;
    });
    set_member_handler("RoutingSort", [](AutomationCall& call) -> json {
        LAYER_CHOOSER_BASE layers;
        const std::string text = call.arg_text(0);
        if (!layer_set_from_text(text, layers)) {
            report_error(k_bad_argument_error, text.c_str());
            return nullptr;
        }
        run_guarded([&] { assign_rout_precedences(layers); });
        return nullptr;
    });
    set_member_handler("SelectedRoutingPaths", [](AutomationCall& call) -> json {
        ROUT_PATH_SUMMARY summary;
        summarize_rout_paths(summary);
        if (!call.is_put())
            return std::string(
                rout_summary_text(summary, call.server.csv_separator.c_str()).GetString());
        const std::string text = call.value().get<std::string>();
        std::string refused;
        if (!parse_rout_summary_text(summary, text, call.server.list_separator(), refused)) {
            report_error(k_bad_argument_error, refused.c_str());
            return nullptr;
        }
        run_guarded([&] { apply_rout_change_to_selection(summary); });
        return nullptr;
    });
    set_member_handler("SelectedRoutPathLength", [](AutomationCall&) -> json {
        return selected_rout_path_length() / g_user_unit_factor;
    });
    set_member_handler("RoutingGroupToPaths", [](AutomationCall&) -> json {
        int made = -1;
        // The new paths are the selection the next call (RoutingAutoLead, ...) works on.
        run_guarded([&] { made = group_to_paths(UINT32_MAX, true); });
        return made >= 0;
    });
    set_member_handler("SetRoutPlungeClosestToPoint", [](AutomationCall& call) -> json {
        int32_t x = 0, y = 0;
        const double ux = call.arg_double(0), uy = call.arg_double(1);
        for (auto [user, db] : {std::pair<double, int32_t*>{ux, &x}, {uy, &y}})
            if (!std::isfinite(user) || !user_to_db_units(user, *db) || *db < -1000000000 ||
                *db > 1000000000) {
                report_error(k_bad_argument_error, format_string("%.10g", user).GetString());
                return false;
            }
        const lPOINT at{x, y};
        find_closest_element(at, 0xFFFFFFFFu, 4, false, 2);
        ELEMENT_VALUE picked;
        const CLOSEST_CANDIDATE* candidate = choose_closest_candidate(picked, nullptr);
        // Only a routing path is a path here: a pad or trace nearer the point is no pick.
        if (!candidate || candidate->element.kind() != KIND_PATH) {
            show_error("Can't pick a path");
            return false;
        }
        const PICKED_ROUT_PATH path{candidate->element.region, candidate->element.item,
                                    candidate->offset};
        ROUTING_PATH copy = path.path();
        if (!set_plunge_near(copy, at - candidate->offset))
            return false;
        replace_rout_path(path, std::move(copy));
        return true;
    });
    set_member_handler("RoutingAutoLead", [](AutomationCall&) -> json {
        int n = -1;
        run_guarded([&] { n = run_on_selected_paths(auto_lead_in, "changed"); });
        return n;
    });
    set_member_handler("RoutingChamfers", [](AutomationCall& call) -> json {
        const bool add = call.arg_bool(0);
        const int32_t radius = rout_chamfer_radius();
        int n = -1;
        run_guarded([&] {
            n = run_on_selected_paths(
                [add, radius](ROUTING_PATH& path) {
                    return add ? add_rout_chamfers(path, radius)
                               : remove_rout_chamfers(path, radius);
                },
                "changed");
        });
        return n;
    });
    set_member_handler("RoutingChamferRadius", [](AutomationCall& call) -> json {
        if (!call.is_put())
            return double(rout_chamfer_radius()) / g_user_unit_factor;
        const double user = call.value().get<double>();
        int32_t db = 0;
        if (!std::isfinite(user) || !user_to_db_units(user, db) || db < 1) {
            report_error(k_bad_argument_error, format_string("%.10g", user).GetString());
            return nullptr;
        }
        g_app_settings.set(settings_field::rout_chamfer_radius, db);
        return nullptr;
    });
    set_member_handler("RoutingArcsToChords", [](AutomationCall& call) -> json {
        CHORD_PARAMS criterion;
        // Value 2 is the angle of the Angle mode (the shared reader takes it as its first value).
        const std::string mode = call.arg_text(0);
        const bool angle_mode = strcasecmp(mode.c_str(), "Angle") == 0;
        const double first = angle_mode ? call.arg_double(2) : call.arg_double(1);
        if (!chord_params_from_mode(mode, first, call.arg_double(2), criterion))
            return -1;
        int n = -1;
        run_guarded([&] {
            n = run_on_selected_paths(
                [&](ROUTING_PATH& path) { return rout_arcs_to_chords(path, criterion); },
                "converted");
        });
        return n;
    });
    set_member_handler("RoutingChordsToArcs", [](AutomationCall& call) -> json {
        int32_t tolerance = 0;
        if (!script_size_arg(call.arg_double(0), tolerance))
            return -1;
        int removed = 0;
        int n = -1;
        run_guarded([&] {
            n = run_on_selected_paths(
                [&](ROUTING_PATH& path) { return rout_chords_to_arcs(path, tolerance, &removed); },
                nullptr);
        });
        if (n >= 0)
            show_status("%d vertices removed", removed);
        return n;
    });
    set_member_handler("BoardRoutIsOK", [](AutomationCall& call) -> json {
        CString answer = "Failed";
        const long layer = call.arg_long(0);
        const double tolerance = call.arg_double(1);
        if (layer < 1 || layer > 255) {
            report_error(158, int(layer));
            return std::string("Failed");
        }
        if (!script_real_range_arg(tolerance, 0, 1e300))
            return std::string("Failed");
        run_guarded([&] { answer = board_rout_is_ok(int(layer), tolerance); });
        return std::string(answer.GetString());
    });
    set_member_handler("SplitSelectedRoutingPathAtLength", [](AutomationCall& call) -> json {
        const double user = call.arg_double(0);
        const long layer = call.arg_long(1);
        std::vector<DBP> selected;
        for (int l = 1; l <= 255; ++l)
            for (SUBLAYER* s = ELEMENT_TABLES[1].layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                        selected.push_back(DBP{r, i});
        if (selected.size() != 1 || selected[0].kind() != KIND_PATH) {
            show_error("Select one routing path only");
            return false;
        }
        if (!script_int_range_arg(layer, 1, 255))
            return false;
        int32_t length = 0;
        if (!std::isfinite(user) || !user_to_db_units(user, length)) {
            report_error(k_bad_argument_error, format_string("%.10g", user).GetString());
            return false;
        }
        const ROUTING_PATH& path = static_cast<PATH_ITEM*>(selected[0].item)->path;
        // Named members rather than a structured binding: clang 14 does not let the lambda below
        // capture a binding.
        auto split = split_path_at_length(path.path, double(length));
        auto& first = split.first;
        auto& rest = split.second;
        if (!first)
            return false;
        bool stored = false;
        run_guarded([&] {
            BUSY_GUARD busy(1);
            UndoStepScope step;
            for (lPOLY* part : {first.get(), rest.get()}) {
                if (!part)
                    continue;
                ROUTING_PATH piece(*part, path.tool, 0, 0);
                piece.drop_cache();
                piece.update_entry_direction();
                stored = store_routing_path(EL_PLACE{2, int(layer), -1}, std::move(piece)) || stored;
            }
            commit_pending(true, false);
            g_db_services.redraw_view();
        });
        return stored;
    });
    set_member_handler("RoutingConnectorArcs", [](AutomationCall& call) -> json {
        if (!call.is_put())
            return true;
        // Connector arcs are always kept: only TRUE is a value this property takes.
        if (!call.value().get<bool>())
            report_error(k_bad_argument_error, "FALSE");
        return nullptr;
    });
}
