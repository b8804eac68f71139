#pragma once
// The record of one run of renumberings (D codes moved to other D codes, drill tools to other
// tools): the operations that transcode begin a run with a title, record each renumbering and
// end the run, which builds the result message ("3 D Codes, one Tool transcoded") and closes
// the report. The counters of all runs add up in the totals.
//
// Where the lines go: the first renumbering of a titled run opens the job's report file
// (REPORT_FILE, not required: without a report-file name nothing is written) with the heading
// "Transcoding '<title>'", appending; inside an import command's TRANSCODE_REPORT_SCOPE the
// scope's file instead, or nothing when the scope has none. A report that cannot be opened
// clears the title, so that the run makes no further attempt; the operation goes on. The
// run's lines are also kept in lines() until the next begin().
//
// Process-wide (g_transcode_report), user-interface thread only.

#include "database/REPORT_FILE.h"
#include "platform/CString.h"

#include <vector>

class TRANSCODE_REPORT {
public:
    enum KIND { k_dcode = 0, k_tool = 1 };

    // Starts a run: the title (empty for null, which writes no report) and cleared run counters
    // and lines.
    void begin(const char* title);
    // Records one renumbering; nothing when from equals to.
    void record(int kind, int from, int to);
    // Ends the run: n, the run's D codes and tools. With a title, unless always_message is
    // false and n is 0 or an error was recorded, the message ("<counts> transcoded", "Nothing
    // transcoded", followed by where the report was added) goes to *text. The report is closed
    // and the run counters move into the totals in every case.
    int end(bool always_message, CString* text);

    const CString& title() const { return title_; }
    int dcodes_in_run() const { return dcodes_run_; }
    int tools_in_run() const { return tools_run_; }
    int dcodes_in_all_runs() const { return dcodes_total_; }
    int tools_in_all_runs() const { return tools_total_; }
    // The lines of the current run ("D%-4d --> D%d\n", "T%-3d --> T%d\n"), in recording order.
    const std::vector<CString>& lines() const { return lines_; }

private:
    CString title_;
    int dcodes_run_ = 0;
    int tools_run_ = 0;
    int dcodes_total_ = 0;
    int tools_total_ = 0;
    std::vector<CString> lines_;
    bool report_tried_ = false; // the run's report was opened, or found not to be wanted
    REPORT_FILE report_;
};

extern TRANSCODE_REPORT g_transcode_report;
