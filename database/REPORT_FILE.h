#pragma once
// The report file: the one plain-text file to which the job report, the drill report, the
// transcoding of D codes and tools and the other reports of the program append their sections.
// Its name (g_report_file, may be relative, empty for "no report") is chosen by the user once
// and kept in the profile's "Settings" section as "ReportFile".
//
// A REPORT_FILE is one open report. Its text goes through the output-file protocol
// (AtomicOutputFile): opening for appending copies the old text into a temporary file beside
// the target, the new section follows, and only a clean close renames the whole over the
// target, so a failed report never truncates or damages what the file held. Lines end with
// "\r\n" ('\n' in the written text becomes "\r\n"). Every writing operation does nothing while
// the report is not open, so a report that need not be written (blank name, not required) is
// skipped silently. Failures are reported through the numbered errors (130, 133, 25).
//
// g_report is the one shared report of the process for reports that open it in one function
// and write to it from others. User-interface thread only.

#include "foundation/COORD_FORMAT.h"
#include "platform/CString.h"

#include <functional>
#include <memory>

class AtomicOutputFile;

class REPORT_FILE {
public:
    REPORT_FILE();
    ~REPORT_FILE(); // an open report is closed without its closing line, its text kept
    REPORT_FILE(const REPORT_FILE&) = delete;
    REPORT_FILE& operator=(const REPORT_FILE&) = delete;

    // Opens the report named `name` (g_report_file when null), resolved against the current
    // folder; a name of a job file (".bin" with a job header) becomes the same name with
    // ".txt". Writes the header "\n\n   ---- <title> ----   <ctime>\n\n". A report already
    // open stays as it is (true). A blank name gives error 133 when required, else true with
    // nothing open; a file that cannot be written gives error 130 when required, else true
    // with nothing open.
    bool open(const char* title, bool required, const char* name, bool append);
    // Writes a line of 65 '-' and closes; a failed write reports error 25 and leaves the old
    // file as it was. Returns the message (empty when null) and, when a file was open,
    // ". Report added to " and the quoted, shortened path.
    CString close(const char* message);
    bool is_open() const;
    // Ends the section written so far with its closing line and begins another with its header,
    // as a close and a second open would, the file staying open.
    void next_section(const char* title);

    void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void puts(const char* text);
    void newline();
    // `width` '-' and "\n" ("\n" alone for width 0).
    void dash_line(int width);
    // "\n", a dash line, the title, "\n", a dash line.
    void section(const char* title, int width);
    // "T%-3d --> T%d\n" for a tool, "D%-4d --> D%d\n" for a D code.
    void write_transcode_line(bool tools, int old_number, int new_number);
    // Opens `name` with the program registered for "TXTFILE" (no shell); the report must be
    // closed. False when nothing could show it.
    bool view() const;

    // The full path while open (after open: the resolved path); kept after close.
    CString name;

private:
    void write_raw(const char* text, size_t length);
    void write_header(const char* title);
    std::unique_ptr<AtomicOutputFile> out_;
};

// The configured report-file name and the shared report.
extern CString g_report_file;
extern REPORT_FILE g_report;

// The local time in the C library's 24-character ctime form ("Mon Dec 14 15:05:26 2026"), as
// report and program headers print it.
CString local_ctime_text();

void set_report_file_name(const char* name);
// Shows a report file with the program registered for "TXTFILE" (no shell); false, after a
// message, when it does not exist or nothing could show it.
bool view_report_file(const char* path);
// "<profile>\Settings" "ReportFile": read (missing: empty) and written with the other settings.
void load_report_file_name(const char* profile_key);
bool save_report_file_name(const char* profile_key);

// "%s format: %s\n" with the label and DescribeCoordFormat of the record.
void write_format_line(REPORT_FILE& report, const COORD_FORMAT& format, const char* label);
// The tool table: " Tool  Type       Size    Holes" and one line per tool in use with its hole
// type, diameter in display units and count, then the total.
void write_tool_report(REPORT_FILE& report);
