/*
 * Three menu commands are joined to the report code: one generates the job report, one views a
 * report and one edits the configured name. The first two get a path from the same browse dialog,
 * where an empty path means Cancel and ends the command without effect.
 */
#include "app/report_commands.h"

#include "app/CCustomFileDialog.h"
#include "app/CWaitCursor.h"
#include "app/CommandRouter.h"
#include "app/dialogs/file_prompts.h"
#include "app/dialogs/text_dialogs.h"
#include "app/document_services.h"
#include "app/file_filters.h"
#include "database/REPORT_FILE.h"
#include "export/job_report.h"
#include "foundation/messages.h"

CString browse_report_file(const char* initial, bool open_style) {
    const CString filter = build_file_filter(1, {{"Report Files", "txt;rep"}});
    std::unique_ptr<CCustomFileDialog> dialog =
        make_file_browse("Report File", "txt", initial, qt_file_filter(filter), false, open_style);
    if (!dialog->DoModal())
        return CString();
    return dialog->path();
}

// The chosen path reaches the generator only through the configured name, so it must be set before
// generate_job_report runs; the call itself carries just the job's title.
bool report_generate_to(const CString& path) {
    CWaitCursor wait;
    set_report_file_name(path);
    return generate_job_report(job_file_title(true));
}

bool report_view(const CString& path) {
    return view_report_file(path);
}

void register_report_commands(CommandRouter& router, QWidget* parent) {
    (void)parent;
    router.add(CommandRouter::Document, 33006, [] {
        const CString path = browse_report_file(g_report_file, false);
        if (!path.IsEmpty())
            report_generate_to(path);
    });
    router.add(CommandRouter::Frame, 33029, [] {
        const CString start = g_report.name.IsEmpty() ? g_report_file : g_report.name;
        const CString path = browse_report_file(start, true);
        if (!path.IsEmpty())
            report_view(path);
    });
    router.add(CommandRouter::Frame, 33280, [] {
        // The prompt edits a copy, so Cancel leaves g_report_file untouched.
        CString name = g_report_file;
        if (PromptText("Report File Name", name))
            set_report_file_name(name.Trim());
    });
}
