#pragma once
// A stand-in for the element database, the job file and the importers, installed into the
// shell's hooks for the document and application tests. Layers are {board layer, element count,
// name}; a "job file" is the real header line followed by one text line per layer; an "import"
// of a Gerber or drill file adds one layer whose element count is the file's number of '*' and
// line ends. The previous hooks come back when the object ends.

#include "app/ShellHooks.h"

#include <map>
#include <string>
#include <vector>

struct FakeLayer {
    int bnum = 0;
    int elements = 0;
    std::string name;
    bool operator==(const FakeLayer&) const = default;
};

class FakeJob {
public:
    FakeJob();
    ~FakeJob();
    FakeJob(const FakeJob&) = delete;
    FakeJob& operator=(const FakeJob&) = delete;

    std::map<int, FakeLayer> layers;
    std::string job_name;
    // An import that adds its layer and then fails, as a reader that meets a damaged body.
    bool fail_imports_after_adding = false;
    std::vector<std::string> imported;
    int clears = 0;
    int undo_begins = 0;
    int undo_ends = 0;
    int view_invalidations = 0;
    bool view_exists = true;
    bool connectivity_result = false;

    // Puts the view hook of the foundation back (after a fixture emptied those hooks).
    void install_foundation_hooks();

    // Writes a job file holding `job_layers`.
    static bool write_job(const std::string& path, const std::map<int, FakeLayer>& job_layers);
    static std::map<int, FakeLayer> read_job(const std::string& path);

private:
    bool import_one(const std::string& path);
    ShellHooks saved_;
    std::function<bool()> saved_view_exists_;
};
