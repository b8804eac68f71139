/*
 * Writes text reports by way of an output file that replaces its target only on a successful
 * commit. open() resolves the name, carries over the old text and writes a header; the formatting
 * methods then all pass through write_raw(), which converts line ends, and close() or the
 * destructor commits. A failed write does not stop the report: it marks the output file as failed,
 * and the error comes out at the commit. Whether out_ is set is the single sign of an open report,
 * and the writers test it themselves, so callers need not.
 */
#include "database/REPORT_FILE.h"

#include "database/JOB_STREAM.h"
#include "database/TOOL_TABLE.h"
#include "database/transcode_lines.h"
#include "foundation/item_text.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "foundation/programs.h"
#include "foundation/units.h"
#include "platform/AtomicOutputFile.h"
#include "platform/CRegistry.h"

#include <sys/stat.h>

#include <cstdarg>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>

CString g_report_file;
REPORT_FILE g_report;

namespace {

constexpr int k_closing_width = 65;
constexpr int k_shown_path_length = 50;

// A null or empty profile gives plain "Settings"; a profile "A" gives "A\Settings".
CString settings_key(const char* profile_key) {
    CString key = profile_key ? profile_key : "";
    if (!key.IsEmpty())
        key += '\\';
    return key + "Settings";
}

// The two answers differ for a device or a folder, which exists without being a regular file;
// callers need to tell that from a missing path.
bool is_regular_file(const char* path, bool* exists) {
    struct stat st {};
    *exists = ::stat(path, &st) == 0;
    return *exists && S_ISREG(st.st_mode);
}

// The old text of the report, to be carried into the new file; false when the file is there
// but cannot be read (it must then not be replaced).
bool read_old_text(const char* path, std::string& text) {
    bool exists = false;
    if (!is_regular_file(path, &exists))
        return true; // nothing to carry: missing, or a device written directly
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

} // namespace

CString local_ctime_text() {
    const std::time_t now = std::time(nullptr);
    char buffer[32] = {};
    if (!ctime_r(&now, buffer))
        return CString();
    CString text = buffer;
    // ctime_r ends its text with a newline, which would break the header line in two.
    text.TrimRight("\n");
    return text;
}

REPORT_FILE::REPORT_FILE() = default;

REPORT_FILE::~REPORT_FILE() {
    // close() resets out_, so a report already closed is not committed a second time here.
    if (out_ && !out_->commit())
        report_file_write_error(name);
}

bool REPORT_FILE::is_open() const {
    return out_ != nullptr;
}

bool REPORT_FILE::open(const char* title, bool required, const char* file_name, bool append) {
    if (out_)
        return true;
    name = file_name ? file_name : g_report_file.GetString();
    if (name.IsEmpty()) {
        if (required)
            report_error(133);
        return !required;
    }
    // The path is made absolute before the job-file test, so that the test, the old text and the
    // output all refer to the same file.
    name = full_path_name_based_on_model(name, nullptr);
    // A report never lands in a job file.
    if (check_job_file(name) == 0)
        change_extension(name, "txt");
    std::string old_text;
    auto out = std::make_unique<AtomicOutputFile>();
    // The old text is read first; if that fails, the output is not even opened and the existing
    // file stays untouched.
    if ((append && !read_old_text(name, old_text)) || !out->open(name)) {
        if (required)
            report_error(130, name.GetString());
        return !required;
    }
    // The member is set only after everything above succeeded, so a failed open leaves the report
    // closed and later writes do nothing.
    out_ = std::move(out);
    // The old text goes over as it is; only the new text gets "\r\n" line ends.
    if (!old_text.empty() &&
        std::fwrite(old_text.data(), 1, old_text.size(), out_->file()) != old_text.size())
        out_->set_failed();
    write_header(title);
    return true;
}

void REPORT_FILE::write_header(const char* title) {
    printf("\n\n   ---- %s ----   %s\n\n", title ? title : "", local_ctime_text().GetString());
}

void REPORT_FILE::next_section(const char* title) {
    if (!out_)
        return;
    dash_line(k_closing_width);
    write_header(title);
}

CString REPORT_FILE::close(const char* message) {
    // Taken before the reset below, because the message still depends on it.
    const bool was_open = out_ != nullptr;
    if (was_open) {
        dash_line(k_closing_width);
        if (!out_->commit())
            report_file_write_error(name);
        out_.reset();
    }
    if (!message)
        return CString();
    CString result = message;
    if (was_open)
        result += ". Report added to " + quote_text(abbreviate_path(name, k_shown_path_length));
    return result;
}

// For "a\nb" the loop writes "a" and "\r\n" and moves start to 2, then the tail write adds "b".
// Text that ends in a newline leaves no tail. The text should hold bare '\n', as a '\r' before it
// is kept and doubled.
void REPORT_FILE::write_raw(const char* text, size_t length) {
    if (!out_)
        return;
    FILE* file = out_->file();
    size_t start = 0;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] != '\n')
            continue;
        if (std::fwrite(text + start, 1, i - start, file) != i - start ||
            std::fwrite("\r\n", 1, 2, file) != 2)
            out_->set_failed();
        start = i + 1;
    }
    if (start < length && std::fwrite(text + start, 1, length - start, file) != length - start)
        out_->set_failed();
}

void REPORT_FILE::printf(const char* format, ...) {
    if (!out_)
        return;
    va_list args;
    va_start(args, format);
    // Formatting into a string first lets newlines inside the arguments be converted too, not just
    // those of the format.
    CString text;
    text.FormatV(format, args);
    va_end(args);
    write_raw(text.GetString(), size_t(text.GetLength()));
}

// The text is not treated as a format, so a percent sign in it is written as it stands. Null
// writes nothing.
void REPORT_FILE::puts(const char* text) {
    if (text)
        write_raw(text, std::strlen(text));
}

void REPORT_FILE::newline() {
    puts("\n");
}

void REPORT_FILE::dash_line(int width) {
    if (!out_)
        return;
    // A negative width counts as 0; converted to size_t directly it would ask for an enormous
    // string.
    std::string line(size_t(width > 0 ? width : 0), '-');
    line += '\n';
    write_raw(line.data(), line.size());
}

void REPORT_FILE::section(const char* title, int width) {
    newline();
    dash_line(width);
    puts(title);
    newline();
    dash_line(width);
}

void REPORT_FILE::write_transcode_line(bool tools, int old_number, int new_number) {
    puts(transcode_line(tools, old_number, new_number).GetString());
}

bool REPORT_FILE::view() const {
    // While the report is open its new text is not yet in the target, so a viewer would show the
    // old contents.
    return !out_ && view_report_file(name);
}

bool view_report_file(const char* path) {
    bool exists = false;
    // Only a missing path is refused; something that exists without being a regular file goes on
    // to the viewer. The call must stand before the test of exists, which it fills in.
    if (!path || !*path || (!is_regular_file(path, &exists) && !exists)) {
        show_error("The report file '%s' does not exist", path ? path : "");
        return false;
    }
    CString error;
    error.Format("Cannot show the report file '%s'.", path);
    return open_with_registered_program("TXTFILE", path, error);
}

void set_report_file_name(const char* file_name) {
    g_report_file = file_name ? file_name : "";
}

void load_report_file_name(const char* profile_key) {
    // Emptied first so that a profile without the value does not inherit the name of the one
    // loaded before.
    g_report_file.Empty();
    const CRegistry registry;
    registry.GetString(settings_key(profile_key), "ReportFile", g_report_file);
}

bool save_report_file_name(const char* profile_key) {
    CRegistry registry;
    return registry.SetString(settings_key(profile_key), "ReportFile", g_report_file);
}

void write_format_line(REPORT_FILE& report, const COORD_FORMAT& format, const char* label) {
    report.printf("%s format: %s\n", label, DescribeCoordFormat(format).GetString());
}

void write_tool_report(REPORT_FILE& report) {
    // The columns of a tool line add up to this width: 5 + 2 + 10 + 1 + 8 + 6 = 32. Changing one
    // field means adjusting the title, the total line and this number as well.
    constexpr int k_width = 32;
    report.section(" Tool  Type       Size    Holes", k_width);
    int total = 0;
    // Tool 0 is passed over, and tools without holes get no line.
    for (int tool = 1; tool < TOOL_TABLE::k_tools; ++tool) {
        const uint32_t count = tool_use_count(tool);
        if (count == 0)
            continue;
        report.printf("%5d  %-10s %-8g%-6d\n", tool, tool_hole_type_name(tool),
                      double(g_tool_table.diameters[tool]) / g_user_unit_factor, int(count));
        total += int(count);
    }
    report.dash_line(k_width);
    report.printf("Total                     %-6d\n", total);
    report.dash_line(k_width);
}
