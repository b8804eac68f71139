/*
 * Collects one run of renumberings as text lines and, when the run ends, appends them to a report
 * file and builds the result message. begin() clears the run, record() counts and stores each real
 * change, and end() passes title and lines to write_run(), which takes the path from the active
 * TRANSCODE_REPORT_SCOPE. Failed writes are only shown on the status line, so end() still returns
 * its count.
 */
#include "database/TRANSCODE_REPORT.h"

#include "database/DCODE_TRANSCODER.h"
#include "database/element_counts.h"
#include "foundation/messages.h"
#include "platform/AtomicOutputFile.h"

#include <fstream>
#include <iterator>
#include <string>

TRANSCODE_REPORT g_transcode_report;

// The number is padded to the right so that the arrows line up: D code 10 to 12 gives "D10   -->
// D12".
CString transcode_line(int kind, int from, int to) {
    CString line;
    if (kind == TRANSCODE_REPORT::k_tool)
        line.Format("T%-3d --> T%d\n", from, to);
    else
        line.Format("D%-4d --> D%d\n", from, to);
    return line;
}

bool append_report_text(const CString& path, const CString& text) {
    std::string bytes;
    {
        // The inner block closes the input before the same path is replaced. A file that can't be
        // opened counts as empty, so the first report creates it.
        std::ifstream in(path.GetString(), std::ios::binary);
        if (in)
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bytes.append(text.GetString(), size_t(text.GetLength()));
    return write_file_atomically(path.GetString(), bytes.data(), bytes.size());
}

void TRANSCODE_REPORT::begin(const char* title) {
    title_ = title ? title : "";
    dcodes_run_ = 0;
    tools_run_ = 0;
    lines_.clear();
}

void TRANSCODE_REPORT::record(int kind, int from, int to) {
    if (from == to)
        return;
    if (kind == k_tool)
        ++tools_run_;
    else
        ++dcodes_run_;
    lines_.push_back(transcode_line(kind, from, to));
}

namespace {

// The one place where a run's lines leave the program.
void write_run(const CString& title, const std::vector<CString>& lines, CString& title_out) {
    if (lines.empty())
        return;
    if (!TRANSCODE_REPORT_SCOPE::active()) {
        show_status("The job's report file is not built: the transcoded D codes are not written "
                    "to a file");
        return;
    }
    const CString& path = TRANSCODE_REPORT_SCOPE::report_path();
    if (path.IsEmpty())
        return;
    CString text;
    text.Format("Transcoding '%s'\n", title.GetString());
    for (const CString& line : lines)
        text += line;
    if (!append_report_text(path, text)) {
        // title_out is the caller's title_, the same object as title, so it may be emptied only
        // after the heading has been formatted.
        title_out.Empty();
        show_status("Can't write the transcode report to %s", path.GetString());
    }
}

} // namespace

int TRANSCODE_REPORT::end(bool always_message, CString* text) {
    const int n = dcodes_run_ + tools_run_;
    if (!title_.IsEmpty() && (always_message || (n != 0 && g_last_error_code == 0))) {
        CString message;
        if (dcodes_run_)
            message = count_noun_text(dcodes_run_, "D Code", true);
        if (tools_run_) {
            if (!message.IsEmpty())
                message += ", ";
            message += count_noun_text(tools_run_, "Tool", message.IsEmpty());
        }
        if (message.IsEmpty())
            message = "Nothing";
        message += " transcoded";
        write_run(title_, lines_, title_);
        if (text)
            *text = message;
    }
    // Adding to the totals and clearing the run counters together keeps a second end() without a
    // new begin() from counting the run twice.
    dcodes_total_ += dcodes_run_;
    tools_total_ += tools_run_;
    dcodes_run_ = 0;
    tools_run_ = 0;
    return n;
}
