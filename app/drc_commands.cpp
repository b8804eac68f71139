/*
 * Connects the design-rule checks, the list of violations and the short-circuit display to menu
 * commands and to the result windows' callbacks. A check starts only after its setup sheet is
 * accepted, and Display and Save depend on g_drc_violations holding something. The parent window
 * function is stored first, because handlers and callbacks all reach it through main_window when
 * they run.
 */
#include "app/drc_commands.h"

#include "analyses/drc/drc_checks.h"
#include "analyses/drc/drc_violations.h"
#include "analyses/result_windows.h"
#include "analyses/ui/CCopperAreaDlg.h"
#include "analyses/ui/CDRCErrorsDisplay.h"
#include "analyses/ui/drc_setup_sheet.h"
#include "app/CCustomFileDialog.h"
#include "app/dialogs/file_prompts.h"
#include "app/document_services.h"
#include "app/file_filters.h"
#include "app/frame_requests.h"
#include "database/ELEMENT_TABLE.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "view/ui/CNavigatePointsDlg.h"
#include "view/view_window_ops.h"

namespace {

// Kept outside the registration function so that handlers without captures can reach it.
std::function<QWidget*()> g_main_window;

// Null until registration has stored a function; windows opened then have no parent.
QWidget* main_window() {
    return g_main_window ? g_main_window() : nullptr;
}

// A violations file to read or write; false after Cancel.
bool prompt_errors_file(CString& path, bool open) {
    // A name is proposed only for saving: a job titled "board" suggests "board_DRC_ERRS.txt". For
    // opening, the path goes to the prompt as the caller left it.
    if (!open)
        path = job_file_title(false) + "_DRC_ERRS.txt";
    return browse_for_text_file(path, "DRC Errors File", open);
}

// The short circuits become the navigator's point list, stepped through in the "Navigate" window.
void show_short_circuit_points(const std::vector<std::pair<int32_t, int32_t>>& points) {
    std::vector<lPOINT> list;
    list.reserve(points.size());
    for (const auto& [x, y] : points)
        list.emplace_back(x, y);
    CNavigatePointsDlg::open_points(std::move(list), "Short Circuits", "short circuit",
                                    main_window());
}

// The DRC errors window and the point navigator of the result windows.
void install_drc_windows() {
    // The result windows are filled with functions instead of a window pointer, so each call asks
    // for the current instance and copes with none being open.
    RESULT_WINDOWS& w = result_windows();
    w.open_drc_errors = [] { CDRCErrorsDisplay::open(main_window()); };
    w.close_drc_errors = [] {
        // With no window open the instance is null and closing does nothing.
        if (CDRCErrorsDisplay* d = CDRCErrorsDisplay::instance())
            d->close();
    };
    w.drc_errors_open = [] { return CDRCErrorsDisplay::instance() != nullptr; };
    w.enable_drc_buttons = CDRCErrorsDisplay::enable_steps;
    w.set_drc_title = CDRCErrorsDisplay::set_caption;
    w.show_points = show_short_circuit_points;
}

// Covers layers 1 to 255 and stops at the first hit; layer 0 is not looked at.
bool any_layer_with_data() {
    for (int layer = 1; layer <= 255; ++layer)
        if (is_layer_active_with_data(layer))
            return true;
    return false;
}

bool list_not_empty() {
    return !g_drc_violations.empty();
}

} // namespace

void register_drc_commands(CommandRouter& router, std::function<QWidget*()> window) {
    g_main_window = std::move(window);
    install_drc_windows();
    using R = CommandRouter;
    router.add(R::View, k_cmd_run_vector_drc, [] {
        run_guarded([] {
            // The sheet's first argument is 0 for the vector check and 1 for the raster one. The
            // run is reached only when the sheet returns true.
            if (run_drc_setup_sheet(0, false, main_window()))
                run_vector_drc(1);
        });
    });
    router.add(R::View, k_cmd_run_raster_drc, [] {
        run_guarded([] {
            if (run_drc_setup_sheet(1, false, main_window()))
                run_raster_or_contour_drc(true);
        });
    });
    router.add(R::View, k_cmd_drc_histogram, [] {
        run_guarded([] {
            // Shares the vector sheet and engine with the plain check; the sheet's true flag and
            // run mode 2 instead of 1 select the histogram.
            if (run_drc_setup_sheet(0, true, main_window()))
                run_vector_drc(2);
        });
    });
    router.add(
        R::View, k_cmd_drc_display_errors,
        [] { run_guarded([] { CDRCErrorsDisplay::open(main_window()); }); },
        [](CCmdUI& ui) { ui.Enable(list_not_empty()); });
    router.add(
        R::View, k_cmd_drc_save_errors,
        [] {
            run_guarded([] {
                CString path;
                if (prompt_errors_file(path, false))
                    save_drc_violations(path.GetString());
            });
        },
        [](CCmdUI& ui) { ui.Enable(list_not_empty()); });
    // Load and Add share one handler and differ in the last argument of the read, which is true
    // for Add only. The id is captured by value since the loop variable is gone when the command
    // runs. No enable rule is given, so neither command depends on the list already holding
    // violations.
    for (unsigned id : {k_cmd_drc_load_errors, k_cmd_drc_add_errors})
        router.add(R::View, id, [id] {
            run_guarded([id] {
                CString path;
                if (prompt_errors_file(path, true))
                    read_drc_violations_file(path.GetString(), id == k_cmd_drc_add_errors);
            });
        });
    // Enabled by layer data and not by the violation list, as it does not use the list.
    router.add(
        R::Document, k_cmd_calculate_copper_area,
        [] { run_guarded([] { run_copper_area_command(main_window()); }); },
        [](CCmdUI& ui) { ui.Enable(any_layer_with_data()); });
    router.add(R::View, k_cmd_show_short_circuits, [] {
        run_guarded([] {
            const CString initial = job_file_title(false) + ".sct";
            // The temporary strings behind GetString live until the end of this full expression,
            // so the pointers stay valid during the call. `initial` is a named variable for the
            // same span and longer.
            auto dialog = make_file_browse("Show Short Circuits", "sct", initial.GetString(),
                                           qt_file_filter(build_file_filter(
                                                              -1, {{"Short Circuit Files", "sct"}}))
                                               .GetString(),
                                           false, true);
            if (!dialog->DoModal())
                return;
            // A false result gets a plain message, so the user sees why no list appears.
            if (!load_short_circuits(dialog->path().GetString(), false))
                show_info("No short circuits found");
        });
    });
}
