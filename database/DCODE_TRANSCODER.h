#pragma once
// The D-code transcoder of the job: while a file is imported, each D-code number the file
// defines is mapped to the job's D-code slot its elements are stored with. A file's definition
// never changes the aperture of a D code that the job's elements use: the D-code service
// (set_current_dcode_aperture in import mode) keeps the job's D code when it has the same
// aperture, takes it when nothing uses it, and otherwise maps the file's number to a matching
// D code or to a new one, which this transcoder records ("D%-4d --> D%d" lines under
// "Transcoding '<file>'"). The map lives from begin_file to the next begin_file; end_file hands
// over the report text of the file and, inside a TRANSCODE_REPORT_SCOPE, appends it to the
// scope's report file.
//
// Process-wide (g_dcode_transcoder), user-interface thread only, one import at a time. A report
// file that cannot be written is named on the status line; the import goes on.

#include "platform/CString.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class DCODE_TRANSCODER {
public:
    // Starts a file: the map and the report lines are emptied; `path` names the file in the
    // report (empty for reads that are not file imports).
    void begin_file(const CString& path);
    const CString& file_name() const { return file_name_; }

    // The job slot the file's D code `number` was mapped to; the D-code table's sentinel slot
    // (10000) when the file has not defined that number.
    int slot_for(int32_t number) const {
        return cache_valid_ && number == cached_number_ ? cached_slot_ : look_up_slot(number);
    }
    // Records that the file's D code `number` stores its elements with `slot`, whose D-code
    // number is `job_number`; a number that differs from the file's becomes a report line.
    void assign(int32_t number, int slot, int32_t job_number);
    // Whether `slot` holds the elements of a file D code other than `number` (so that a later
    // definition of the slot's own number must leave its aperture alone).
    bool slot_taken_by_other(int slot, int32_t number) const;

    // Tool renumberings of the file ("T%-3d --> T%d\n" lines), reported after its D codes.
    void add_tool_lines(const CString& lines) { tool_lines_ += lines; }

    // The renumberings of the current file in the order made: {file number, job number}.
    const std::vector<std::pair<int32_t, int32_t>>& renumbered() const { return renumbered_; }
    // "Transcoding '<file>'\n", one "D%-4d --> D%d\n" line per renumbering, then the tool
    // lines; empty when the file kept all its numbers.
    CString report_text() const;
    // Its parts: "Transcoding '<file>'" and the lines.
    CString report_heading() const;
    CString report_lines() const;
    // Ends the file: its report text (empty when there is nothing to report), appended to the
    // report file of the active scope when there is one. The map stays until the next file.
    CString end_file();

private:
    int look_up_slot(int32_t number) const;

    CString file_name_;
    std::map<int32_t, int> slots_;
    // The last number looked up and its slot: a file draws with one D code for long runs, and
    // each element asks for it more than once.
    mutable int32_t cached_number_ = 0;
    mutable int cached_slot_ = 0;
    mutable bool cache_valid_ = false;
    std::vector<std::pair<int32_t, int32_t>> renumbered_;
    CString tool_lines_;
};

extern DCODE_TRANSCODER g_dcode_transcoder;

// One file's part of a transcode report: its heading and its renumbering lines.
struct IMPORT_REPORT_SECTION {
    CString heading;
    CString lines;
};

// Brackets one import command (a file, a folder): the outermost scope chooses where the transcode
// reports of its files go, by the Transcode Report setting (settings_field::
// transcode_report_mode): 0 nowhere, 1 "Transcode Report.txt" in `import_folder` (only when the
// user chose "To Import Folder"), 2 (the default) the job's report file, or, while none is set,
// program_transcode_report_path(). Scopes nest; inner ones change nothing. The sections its files
// report are kept until the outermost scope ends and then written to the report in one go (a
// report file replaced once per import command, not once per file).
class TRANSCODE_REPORT_SCOPE {
public:
    explicit TRANSCODE_REPORT_SCOPE(const CString& import_folder);
    ~TRANSCODE_REPORT_SCOPE();
    TRANSCODE_REPORT_SCOPE(const TRANSCODE_REPORT_SCOPE&) = delete;
    TRANSCODE_REPORT_SCOPE& operator=(const TRANSCODE_REPORT_SCOPE&) = delete;

    // Whether an import command's scope is open.
    static bool active();
    // The report file of the active scope; empty when none is active or reports go nowhere.
    static const CString& report_path();
};

inline constexpr const char* k_transcode_report_file = "Transcode Report.txt";

// Adds a section (its heading, then its lines, each ending in a line break) to the report of the
// active scope, written when the outermost scope ends; false when no scope is active or reports
// go nowhere. A report that cannot be written is said on the status line.
bool append_to_import_report(const CString& heading, const CString& lines);

// While one lives, the reports of import commands that end are kept in memory, not written: the
// window's start holds them while its file opens and writes them once the job is on the screen
// (replacing a report file may wait on the disk). An import command that ends with no hold
// left writes the kept reports first, in their order, and so does write_held_import_reports().
// Holds nest.
class IMPORT_REPORT_HOLD {
public:
    IMPORT_REPORT_HOLD();
    ~IMPORT_REPORT_HOLD();
    IMPORT_REPORT_HOLD(const IMPORT_REPORT_HOLD&) = delete;
    IMPORT_REPORT_HOLD& operator=(const IMPORT_REPORT_HOLD&) = delete;
};
void write_held_import_reports();
// How many import commands' reports are kept unwritten.
int held_import_reports();
// Forgets the kept reports after the first `keep`, unwritten: those of an import that was undone
// (a read made ahead of time that gave way to the ordinary one, which reports again).
void drop_held_import_reports(int keep);

// "Transcode Report.txt" in the program's report folder (the settings folder), where imports
// report when no report file is named; the folder is made when a report is first written.
CString program_transcode_report_path();
