#pragma once
// The record of one run of renumberings (D codes moved to other D codes, drill tools to other
// tools): the operations that transcode begin a run with a title, record each renumbering and
// end the run, which writes the run's lines under "Transcoding '<title>'" to the report
// destination and builds the result message ("3 D Codes, One Tool transcoded"). The counters
// of all runs add up in the totals.
//
// Destination: inside a TRANSCODE_REPORT_SCOPE (an import command) the scope's file, or
// nowhere when the scope has none; otherwise the job's report file, which this program does not
// have yet: the run's end then says so on the status line and the lines stay in lines() (the
// result message still counts them). A file that cannot be written clears the title, so that
// the rest of the run writes nothing, and is named on the status line; the operation goes on.
//
// Process-wide (g_transcode_report), user-interface thread only.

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
    // transcoded") goes to *text and the lines are written. The run counters move into the
    // totals in every case.
    int end(bool always_message, CString* text);

    const CString& title() const { return title_; }
    int dcodes_in_run() const { return dcodes_run_; }
    int tools_in_run() const { return tools_run_; }
    int dcodes_in_all_runs() const { return dcodes_total_; }
    int tools_in_all_runs() const { return tools_total_; }
    // The lines of the current run ("D%-4d --> D%d\n", "T%-3d --> T%d\n"), in recording order;
    // kept after end() until the next begin().
    const std::vector<CString>& lines() const { return lines_; }

private:
    CString title_;
    int dcodes_run_ = 0;
    int tools_run_ = 0;
    int dcodes_total_ = 0;
    int tools_total_ = 0;
    std::vector<CString> lines_;
};

extern TRANSCODE_REPORT g_transcode_report;

// "D%-4d --> D%d\n" for a D code (kind 0), "T%-3d --> T%d\n" for a tool (kind 1).
CString transcode_line(int kind, int from, int to);

// Appends text to a report file: the file keeps what it held and the new text goes after it;
// the whole file is replaced only when it was written completely. False when it cannot be.
bool append_report_text(const CString& path, const CString& text);
