/*
 * Keeps a job as a plain map of layers and points the shell's hooks at it, so code that calls the
 * hooks reads and changes this map. The constructor copies the current hooks before replacing
 * entries with lambdas that hold this object's address, and the destructor puts the copies back.
 * Saving and opening go through write_job and read_job, which must agree on the file layout; both
 * import hooks go through import_one.
 */
#include "app/app_fake_job.h"

#include "foundation/FoundationHooks.h"
#include "foundation/paths.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <strings.h>

namespace {

const char k_header[] = "Brantley Technology Tarn JOB V%d\r\n";

// An unreadable file and an empty one both give an empty string, so callers need ok to tell them
// apart.
std::string read_all(const std::string& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = bool(in);
    std::ostringstream text;
    if (ok)
        text << in.rdbuf();
    return text.str();
}

} // namespace

bool FakeJob::write_job(const std::string& path, const std::map<int, FakeLayer>& job_layers) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    std::fprintf(out, k_header, 14);
    // The zero byte ends the header. read_job looks for the first one and starts parsing right
    // after it.
    std::fputc(0, out);
    // Layer 2 with board layer 5 and 3 elements becomes "L 2 5 3 top.gbr". The name is read back
    // as a single word, so it must be non-empty and hold no blanks.
    for (const auto& [layer, data] : job_layers)
        std::fprintf(out, "L %d %d %d %s\n", layer, data.bnum, data.elements, data.name.c_str());
    // Buffered text may reach the disk only here, so a failed close counts as a failed write.
    return std::fclose(out) == 0;
}

std::map<int, FakeLayer> FakeJob::read_job(const std::string& path) {
    bool ok = false;
    const std::string bytes = read_all(path, ok);
    std::map<int, FakeLayer> result;
    const size_t body = bytes.find('\0');
    if (!ok || body == std::string::npos)
        return result;
    std::istringstream lines(bytes.substr(body + 1));
    std::string tag;
    while (lines >> tag) {
        int layer = 0;
        FakeLayer data;
        lines >> layer >> data.bnum >> data.elements >> data.name;
        result[layer] = data;
    }
    return result;
}

bool FakeJob::import_one(const std::string& path) {
    bool ok = false;
    const std::string bytes = read_all(path, ok);
    const std::string head = bytes.substr(0, 400);
    // A '%' or G04 marks a Gerber file and M48 a drill header. Only the first 400 bytes are
    // searched, so a mark further down does not count.
    const bool gerber_or_drill = head.find('%') != std::string::npos ||
                                 head.find("G04") != std::string::npos ||
                                 head.find("M48") != std::string::npos;
    if (!ok || !gerber_or_drill)
        return false;
    // Takes the lowest free number: with layers 1 and 3 in use, the new layer becomes 2.
    int layer = 1;
    while (layers.count(layer))
        ++layer;
    FakeLayer data;
    data.bnum = layer;
    // The text "G04 x*\nM02*\n" counts as 4 elements, two stars and two line ends.
    data.elements = int(std::count(bytes.begin(), bytes.end(), '*') +
                        std::count(bytes.begin(), bytes.end(), '\n'));
    data.name = std::filesystem::path(path).filename().string();
    layers[layer] = data;
    imported.push_back(path);
    return !fail_imports_after_adding;
}

FakeJob::FakeJob() : saved_(shell_hooks()), saved_view_exists_(foundation_hooks().view_exists) {
    ShellHooks& hooks = shell_hooks();
    hooks.database_is_empty = [this] { return layers.empty(); };
    hooks.clear_database = [this](bool, bool) {
        layers.clear();
        ++clears;
    };
    hooks.job_name = [this] { return CString(job_name.c_str()); };
    hooks.set_job_name = [this](const char* name) { job_name = name; };
    hooks.open_job_file = [this](const char* path, bool) {
        bool ok = false;
        // read_job returns an empty map for an unreadable file too, so the file is tried first; on
        // failure the current layers stay as they are.
        read_all(path, ok);
        if (!ok)
            return false;
        layers = read_job(path);
        return true;
    };
    hooks.save_job_file = [this](const char* path, const std::vector<int>& wanted, int, int) {
        std::map<int, FakeLayer> chosen;
        for (int layer : wanted) {
            // Wanted layers that do not exist are left out. The check also keeps operator[] from
            // adding empty layers to the job.
            if (layers.count(layer))
                chosen[layer] = layers[layer];
        }
        return write_job(path, chosen);
    };
    hooks.save_job_copy = [this](const char* path) { return write_job(path, layers); };
    // The map is ordered by layer number, so its last key is the highest; an empty job gives 0.
    hooks.highest_layer = [this] { return layers.empty() ? 0 : layers.rbegin()->first; };
    hooks.layer_active_with_data = [this](int layer) {
        return layers.count(layer) && layers[layer].elements > 0;
    };
    hooks.board_layer_of = [this](int layer) {
        return layers.count(layer) ? layers[layer].bnum : 0;
    };
    hooks.undo_step = [this](bool begin) { ++(begin ? undo_begins : undo_ends); };
    hooks.open_guessed_file = [this](const char* path) { return import_one(path); };
    hooks.import_folder = [this](const char* folder) {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.is_regular_file())
                files.push_back(entry.path().string());
        }
        // Directory order is unspecified; sorting gives the files the same layer numbers on every
        // run.
        std::sort(files.begin(), files.end());
        bool any = false;
        for (const std::string& file : files)
            any = import_one(file) || any;
        return any && !fail_imports_after_adding;
    };
    hooks.invalidate_view_window = [this] { ++view_invalidations; };
    hooks.connectivity_tool_active = [this] { return connectivity_result; };
    install_foundation_hooks();
}

void FakeJob::install_foundation_hooks() {
    foundation_hooks().view_exists = [this] { return view_exists; };
}

FakeJob::~FakeJob() {
    // The lambdas point into this object, so they must leave the global hooks before it is gone.
    shell_hooks() = saved_;
    foundation_hooks().view_exists = saved_view_exists_;
}
