/*
 * Each entry of the shared result_windows() table is filled with a lambda that forwards to the
 * dialogs, the document or the view, so the analyses can use them without including their headers.
 */
#include "app/result_windows_install.h"

#include "analyses/result_windows.h"
#include "app/dialogs/text_dialogs.h"
#include "app/document_services.h"
#include "app/frame_requests.h"
#include "view/ui/CNavigateMarkersDlg.h"
#include "view/view_window_ops.h"

void install_result_windows(std::function<QWidget*()> main_window) {
    // The main window is asked for at each use, not at installation, so it need not exist yet when
    // this runs; an empty function gives a null parent.
    const auto window = [main_window]() -> QWidget* {
        return main_window ? main_window() : nullptr;
    };
    RESULT_WINDOWS& w = result_windows();
    w.show_text = [window](const char* caption, const char* text) {
        show_text_modal(caption, CString(text), window());
    };
    w.open_markers = [window](const char* title, const char* noun, bool zoom_first) {
        CNavigateMarkersDlg::open(title, noun, zoom_first, window());
    };
    // Without an open navigator there is no instance, and the call does nothing.
    w.close_markers = [] {
        if (CNavigateMarkersDlg* dialog = CNavigateMarkersDlg::instance())
            dialog->close();
    };
    w.document_title = [] { return document_title(); };
    w.job_path = [] { return job_file_title(true); };
    w.centre_view = [](int32_t x, int32_t y) { center_on(x, y, true); };
    w.cursor_position = [](int32_t& x, int32_t& y) {
        const lPOINT p = view_cursor();
        x = p.x;
        y = p.y;
        return true;
    };
    w.invalidate_view = [] { invalidate_view(); };
    w.post_command = [](unsigned id) { post_frame_command(id); };
}
