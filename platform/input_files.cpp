/*
 * Keeps the process-wide list of inputs and answers whether writing a path would replace one of
 * them. Each input is stored under its resolved name and, when it can be read, its device and
 * inode, so the guard can match a target by name first and by identity second. The list and the
 * work folder share one mutex; the last refusal and the job-writer flag are per thread, so one
 * thread's refusal or Save does not show in another.
 */
#include "platform/input_files.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

struct INPUT_FILE {
    CString named;        // as the import named it
    std::string resolved; // every link resolved, or the absolute name when it does not exist
    // False when stat failed as the file was remembered; device and inode are then meaningless and
    // must not be compared.
    bool has_identity = false;
    dev_t device = 0;
    ino_t inode = 0;
    bool opened_job_file = false;
};

std::mutex g_inputs_mutex;
std::vector<INPUT_FILE> g_inputs;
INPUT_FILE_REFUSAL_HOOK g_refusal_hook = nullptr;
std::string g_work_folder; // resolved, with a trailing separator; empty when none
thread_local CString t_last_refusal;
thread_local CString t_last_refused_output;
thread_local bool t_job_file_writer = false;

// Resolves links in the part of the path that exists and appends the rest normalised, so an output
// not created yet still compares: with /link pointing to /data, /link/new.txt gives /data/new.txt.
std::string resolved_path(const char* path) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(fs::path(path), ec), ec);
    // When resolving fails, the name is only made absolute and tidied as text, with its links left
    // in.
    if (ec)
        return fs::absolute(fs::path(path), ec).lexically_normal().string();
    return p.string();
}

bool identity_of(const char* path, dev_t& device, ino_t& inode) {
    struct stat st {};
    if (::stat(path, &st) != 0)
        return false;
    device = st.st_dev;
    inode = st.st_ino;
    return true;
}

} // namespace

void remember_input_file(const char* path, bool opened_job_file) {
    if (!path || !*path)
        return;
    INPUT_FILE input;
    input.named = path;
    input.resolved = resolved_path(path);
    std::lock_guard lock(g_inputs_mutex);
    // A plain prefix test, which relies on the separator at the end of g_work_folder: "/tmp/w/"
    // covers /tmp/w/a but not /tmp/wx/a.
    if (!g_work_folder.empty() && input.resolved.rfind(g_work_folder, 0) == 0)
        return;
    input.has_identity = identity_of(path, input.device, input.inode);
    input.opened_job_file = opened_job_file;
    for (INPUT_FILE& known : g_inputs)
        if (known.resolved == input.resolved) {
            // Opened once and imported again is still the imported file.
            input.opened_job_file = input.opened_job_file && known.opened_job_file;
            // The whole entry is replaced, so the newest name and identity count, while its place
            // in the list stays.
            known = input;
            return;
        }
    g_inputs.push_back(std::move(input));
}

// Affects later calls of remember_input_file only; inputs already in the list stay there.
void set_program_work_folder(const char* folder) {
    std::string resolved = folder && *folder ? resolved_path(folder) : std::string();
    if (!resolved.empty() && resolved.back() != '/')
        resolved += '/';
    std::lock_guard lock(g_inputs_mutex);
    g_work_folder = resolved;
}

void forget_input_files() {
    std::lock_guard lock(g_inputs_mutex);
    g_inputs.clear();
}

std::vector<CString> input_files() {
    std::lock_guard lock(g_inputs_mutex);
    std::vector<CString> names;
    for (const INPUT_FILE& input : g_inputs)
        names.push_back(input.named);
    return names;
}

CString input_file_written_by(const char* output) {
    if (!output || !*output)
        return CString();
    const std::string resolved = resolved_path(output);
    dev_t device = 0;
    ino_t inode = 0;
    // A target that does not exist yet has no identity and can match by its resolved name only.
    const bool exists = identity_of(output, device, inode);
    std::lock_guard lock(g_inputs_mutex);
    for (const INPUT_FILE& input : g_inputs) {
        // Skips just the opened job file, and just on a thread inside a JOB_FILE_WRITE_SCOPE;
        // imported files are still compared.
        if (input.opened_job_file && t_job_file_writer)
            continue;
        if (input.resolved == resolved)
            return input.named;
        // A hard link: another name of the file the job read (its identity when it was read,
        // or the one its name has now, as after a Save replaced it).
        if (exists && input.has_identity && input.device == device && input.inode == inode)
            return input.named;
        // Say the input had inode 7 when read and a Save put inode 9 under its name: a hard link
        // to 9 is matched only by this fresh look.
        dev_t now_device = 0;
        ino_t now_inode = 0;
        if (exists && identity_of(input.resolved.c_str(), now_device, now_inode) &&
            now_device == device && now_inode == inode)
            return input.named;
    }
    return CString();
}

CString input_file_refusal_text(const char* output, const char* input) {
    CString text;
    text.Format("Output '%s' is the input file '%s': nothing was written", output ? output : "",
                input ? input : "");
    return text;
}

CString file_error_text(int error_number) {
    // The refusal's errno is also an ordinary system error, so the guard's text is used only while
    // this thread's last guard call was a refusal.
    if (error_number == k_input_file_refused_errno && !t_last_refusal.IsEmpty())
        return t_last_refusal;
    return std::strerror(error_number);
}

const CString& last_input_file_refusal() {
    return t_last_refusal;
}

// Compares the spelling of the path, so the same file under another name gives an empty text.
CString last_input_file_refusal_of(const char* output) {
    return output && t_last_refused_output == output ? t_last_refusal : CString();
}

void set_input_file_refusal_hook(INPUT_FILE_REFUSAL_HOOK hook) {
    g_refusal_hook = hook;
}

bool input_file_guard_allows(const char* target) {
    // Cleared before the check, so an allowed open never leaves an older refusal to be reported.
    t_last_refusal.Empty();
    t_last_refused_output.Empty();
    const CString input = input_file_written_by(target);
    if (input.IsEmpty())
        return true;
    t_last_refusal = input_file_refusal_text(target, input);
    t_last_refused_output = target;
    // The list's mutex is already released here, so the hook may call functions that take it.
    if (g_refusal_hook)
        g_refusal_hook(target, input);
    // Set after the hook, whose own calls could change errno.
    errno = k_input_file_refused_errno;
    return false;
}

JOB_FILE_WRITE_SCOPE::JOB_FILE_WRITE_SCOPE() : saved_(t_job_file_writer) {
    t_job_file_writer = true;
}

JOB_FILE_WRITE_SCOPE::~JOB_FILE_WRITE_SCOPE() {
    // Restores the earlier value instead of false, so the end of a nested scope leaves the outer
    // one in force.
    t_job_file_writer = saved_;
}

bool same_file(const char* a, const char* b) {
    if (!a || !b || !*a || !*b)
        return false;
    // Equal texts match even when no such file exists; different spellings need both files to
    // exist.
    if (std::string(a) == b)
        return true;
    dev_t da = 0, db = 0;
    ino_t ia = 0, ib = 0;
    return identity_of(a, da, ia) && identity_of(b, db, ib) && da == db && ia == ib;
}
