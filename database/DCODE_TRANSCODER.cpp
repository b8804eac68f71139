#include "database/DCODE_TRANSCODER.h"

#include "database/DCODE_TABLE.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "platform/AtomicOutputFile.h"

#include <fstream>
#include <iterator>
#include <string>

DCODE_TRANSCODER g_dcode_transcoder;

namespace {

int g_scope_depth = 0;
CString g_scope_report_path;

// The report file keeps what earlier imports wrote: the new text goes after it.
bool append_to_file(const CString& path, const CString& text) {
    std::string bytes;
    {
        std::ifstream in(path.GetString(), std::ios::binary);
        if (in)
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bytes.append(text.GetString(), size_t(text.GetLength()));
    return write_file_atomically(path.GetString(), bytes.data(), bytes.size());
}

} // namespace

void DCODE_TRANSCODER::begin_file(const CString& path) {
    file_name_ = path;
    slots_.clear();
    renumbered_.clear();
    tool_lines_.Empty();
}

int DCODE_TRANSCODER::slot_for(int32_t number) const {
    const auto it = slots_.find(number);
    return it == slots_.end() ? k_no_dcode_slot : it->second;
}

void DCODE_TRANSCODER::assign(int32_t number, int slot, int32_t job_number) {
    slots_[number] = slot;
    if (job_number != number)
        renumbered_.emplace_back(number, job_number);
}

bool DCODE_TRANSCODER::slot_taken_by_other(int slot, int32_t number) const {
    for (const auto& [file_number, taken] : slots_)
        if (taken == slot && file_number != number)
            return true;
    return false;
}

CString DCODE_TRANSCODER::report_text() const {
    if (renumbered_.empty() && tool_lines_.IsEmpty())
        return CString();
    CString text;
    text.Format("Transcoding '%s'\n", file_name_.GetString());
    for (const auto& [from, to] : renumbered_) {
        CString line;
        line.Format("D%-4d --> D%d\n", int(from), int(to));
        text += line;
    }
    return text + tool_lines_;
}

CString DCODE_TRANSCODER::end_file() {
    const CString text = report_text();
    const CString& path = TRANSCODE_REPORT_SCOPE::report_path();
    if (!text.IsEmpty() && !path.IsEmpty() && !append_to_file(path, text))
        show_status("Can't write the transcode report to %s", path.GetString());
    return text;
}

TRANSCODE_REPORT_SCOPE::TRANSCODE_REPORT_SCOPE(const CString& import_folder) {
    if (g_scope_depth++ > 0)
        return;
    g_scope_report_path.Empty();
    switch (g_app_settings.get(settings_field::transcode_report_mode)) {
    case 1:
        g_scope_report_path = path_join(import_folder.GetString(), k_transcode_report_file,
                                        static_cast<const char*>(nullptr));
        break;
    case 2:
        // The job's report file (File > Report > Set Name) is not part of this program yet.
        show_status("The transcode report file is not built: renumbered D codes are shown on "
                    "the status line only");
        break;
    default:
        break;
    }
}

TRANSCODE_REPORT_SCOPE::~TRANSCODE_REPORT_SCOPE() {
    if (--g_scope_depth == 0)
        g_scope_report_path.Empty();
}

const CString& TRANSCODE_REPORT_SCOPE::report_path() {
    return g_scope_report_path;
}
