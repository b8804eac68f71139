#include "database/DCODE_TRANSCODER.h"

#include "database/DCODE_TABLE.h"
#include "database/REPORT_FILE.h"
#include "database/transcode_lines.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/CFolderUtils.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "platform/settings_folder.h"

DCODE_TRANSCODER g_dcode_transcoder;

namespace {

int g_scope_depth = 0;
CString g_scope_report_path;
std::vector<IMPORT_REPORT_SECTION> g_scope_sections;

// The reports kept while a hold lives: each import command's file and sections, in order.
int g_report_holds = 0;
std::vector<std::pair<CString, std::vector<IMPORT_REPORT_SECTION>>> g_held_reports;

// Appends the files' renumbering lines to the report, each section under its heading (the
// report's own section header and closing line around each); the file is written once for all
// of them. False when it could not be written.
bool append_import_report(const CString& path, const std::vector<IMPORT_REPORT_SECTION>& sections) {
    if (sections.empty())
        return true;
    REPORT_FILE report;
    if (!report.open(sections.front().heading.GetString(), false, path.GetString(), true) ||
        !report.is_open())
        return false;
    for (size_t i = 0; i < sections.size(); ++i) {
        if (i > 0)
            report.next_section(sections[i].heading.GetString());
        report.puts(sections[i].lines.GetString());
    }
    // A failed write is reported by the close itself (error 25), the old file kept.
    report.close(nullptr);
    return true;
}

// Writes the sections kept by the scope to its report file.
void write_scope_report(const CString& path, const std::vector<IMPORT_REPORT_SECTION>& sections) {
    // The program's report folder is made when its first report is written, not before.
    const CString report_folder = folder_of(path.GetString());
    if (!report_folder.IsEmpty())
        CFolderUtils::EnsureFolder(report_folder.GetString());
    const bool written = append_import_report(path, sections);
    if (!written)
        show_status("Can't write the transcode report to %s", path.GetString());
}

} // namespace

void DCODE_TRANSCODER::begin_file(const CString& path) {
    file_name_ = path;
    slots_.clear();
    cache_valid_ = false;
    renumbered_.clear();
    tool_lines_.Empty();
}

int DCODE_TRANSCODER::look_up_slot(int32_t number) const {
    const auto it = slots_.find(number);
    cached_number_ = number;
    cached_slot_ = it == slots_.end() ? k_no_dcode_slot : it->second;
    cache_valid_ = true;
    return cached_slot_;
}

void DCODE_TRANSCODER::assign(int32_t number, int slot, int32_t job_number) {
    cache_valid_ = false;
    const auto it = slots_.find(number);
    // A file that defines a number again the same way keeps its mapping and its one line.
    const bool again = it != slots_.end() && it->second == slot;
    slots_[number] = slot;
    if (job_number != number && !again)
        renumbered_.emplace_back(number, job_number);
}

bool DCODE_TRANSCODER::slot_taken_by_other(int slot, int32_t number) const {
    for (const auto& [file_number, taken] : slots_)
        if (taken == slot && file_number != number)
            return true;
    return false;
}

CString DCODE_TRANSCODER::report_heading() const {
    CString heading;
    heading.Format("Transcoding '%s'", file_name_.GetString());
    return heading;
}

CString DCODE_TRANSCODER::report_lines() const {
    CString lines;
    for (const auto& [from, to] : renumbered_)
        lines += transcode_line(false, int(from), int(to));
    return lines + tool_lines_;
}

CString DCODE_TRANSCODER::report_text() const {
    if (renumbered_.empty() && tool_lines_.IsEmpty())
        return CString();
    return report_heading() + "\n" + report_lines();
}

CString DCODE_TRANSCODER::end_file() {
    const CString text = report_text();
    if (!text.IsEmpty())
        append_to_import_report(report_heading(), report_lines());
    return text;
}

bool append_to_import_report(const CString& heading, const CString& lines) {
    if (TRANSCODE_REPORT_SCOPE::report_path().IsEmpty())
        return false;
    g_scope_sections.push_back({heading, lines});
    return true;
}

CString program_transcode_report_path() {
    return path_join(settings_folder().GetString(), k_transcode_report_file,
                     static_cast<const char*>(nullptr));
}

TRANSCODE_REPORT_SCOPE::TRANSCODE_REPORT_SCOPE(const CString& import_folder) {
    if (g_scope_depth++ > 0)
        return;
    g_scope_report_path.Empty();
    g_scope_sections.clear();
    switch (g_app_settings.get(settings_field::transcode_report_mode)) {
    case 1:
        g_scope_report_path = path_join(import_folder.GetString(), k_transcode_report_file,
                                        static_cast<const char*>(nullptr));
        break;
    case 2:
        g_scope_report_path = g_report_file;
        // Without a report file of the job's, the program's own: never the folder imported.
        if (g_scope_report_path.IsEmpty())
            g_scope_report_path = program_transcode_report_path();
        break;
    default:
        break;
    }
}

TRANSCODE_REPORT_SCOPE::~TRANSCODE_REPORT_SCOPE() {
    if (--g_scope_depth != 0)
        return;
    std::vector<IMPORT_REPORT_SECTION> sections;
    sections.swap(g_scope_sections);
    const CString path = g_scope_report_path;
    g_scope_report_path.Empty();
    // Kept reports go before this command's, also when it reports nothing.
    if (g_report_holds == 0)
        write_held_import_reports();
    if (sections.empty() || path.IsEmpty())
        return;
    // Also while an exception ends the import: what the files reported is not lost, and a
    // failure to write it must not end the program.
    try {
        if (g_report_holds > 0)
            g_held_reports.emplace_back(path, std::move(sections));
        else
            write_scope_report(path, sections);
    } catch (...) {
    }
}

IMPORT_REPORT_HOLD::IMPORT_REPORT_HOLD() {
    ++g_report_holds;
}

IMPORT_REPORT_HOLD::~IMPORT_REPORT_HOLD() {
    --g_report_holds;
}

void write_held_import_reports() {
    std::vector<std::pair<CString, std::vector<IMPORT_REPORT_SECTION>>> held;
    held.swap(g_held_reports);
    for (const auto& [path, sections] : held) {
        try {
            write_scope_report(path, sections);
        } catch (...) {
        }
    }
}

int held_import_reports() {
    return int(g_held_reports.size());
}

void drop_held_import_reports(int keep) {
    if (keep >= 0 && size_t(keep) < g_held_reports.size())
        g_held_reports.erase(g_held_reports.begin() + keep, g_held_reports.end());
}

bool TRANSCODE_REPORT_SCOPE::active() {
    return g_scope_depth > 0;
}

const CString& TRANSCODE_REPORT_SCOPE::report_path() {
    return g_scope_report_path;
}
