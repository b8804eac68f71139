/*
 * Counts renumberings, writes each to a report opened at the first one that wants it, and sums the
 * run up in a message. A run is begin, then record for each change, then end. The title doubles as
 * the switch for both outputs: while it is empty, record writes nothing and end hands out no text.
 */
#include "layers_dcodes/TRANSCODE_REPORT.h"

#include "database/DCODE_TRANSCODER.h"
#include "database/element_counts.h"
#include "database/transcode_lines.h"
#include "foundation/messages.h"
#include "foundation/startup_tables.h"

TRANSCODE_REPORT g_transcode_report;

void TRANSCODE_REPORT::begin(const char* title) {
    title_ = title ? title : "";
    dcodes_run_ = 0;
    tools_run_ = 0;
    lines_.clear();
    report_tried_ = false;
}

void TRANSCODE_REPORT::record(int kind, int from, int to) {
    if (from == to)
        return;
    if (kind == k_tool)
        ++tools_run_;
    else
        ++dcodes_run_;
    // Counted and kept ahead of the early returns below, so counters and lines are complete even
    // when no report is written.
    lines_.push_back(transcode_line(kind == k_tool, from, to));
    const bool scoped = TRANSCODE_REPORT_SCOPE::active();
    if (scoped && TRANSCODE_REPORT_SCOPE::report_path().IsEmpty())
        return;
    if (title_.IsEmpty())
        return;
    if (!report_tried_) {
        // Set before the attempt, so a run tries to open its report once and later records rely on
        // is_open().
        report_tried_ = true;
        CString heading;
        heading.Format("Transcoding '%s'", title_.GetString());
        const char* name = scoped ? TRANSCODE_REPORT_SCOPE::report_path().GetString() : nullptr;
        if (!report_.open(heading.GetString(), false, name, true)) {
            title_.Empty();
            return;
        }
    }
    // Not open when no report file is named or it cannot be written: the run writes nothing.
    if (report_.is_open())
        report_.write_transcode_line(kind == k_tool, from, to);
}

int TRANSCODE_REPORT::end(bool always_message, CString* text) {
    const int n = dcodes_run_ + tools_run_;
    CString message;
    const bool with_message =
        !title_.IsEmpty() && (always_message || (n != 0 && g_last_error_code == 0));
    if (with_message) {
        if (dcodes_run_)
            message = count_noun_text(dcodes_run_, "D Code", true);
        if (tools_run_) {
            if (!message.IsEmpty())
                message += ", ";
            // The last argument is true only when the tool count starts the message, that is when
            // no D code was renumbered.
            message += count_noun_text(tools_run_, "Tool", message.IsEmpty());
        }
        if (message.IsEmpty())
            message = "Nothing";
        message += " transcoded";
    }
    // close() returns the final wording, so it must run before the text is handed out.
    if (report_.is_open())
        message = report_.close(message.GetString());
    if (with_message && text)
        *text = message;
    dcodes_total_ += dcodes_run_;
    tools_total_ += tools_run_;
    dcodes_run_ = 0;
    tools_run_ = 0;
    return n;
}
