#pragma once
// The document and application tests' job: the real element database, job file and importers,
// seen as a map of layers {board layer, element count, name}. Layers are built through the
// database's own calls (one D10 pad per element), job files are real job files, and the job is
// cleared when the object starts and ends. It also stands in for the windows the document tells
// (the view's invalidation is counted, the view and the connectivity tool's result are switched
// on and off); those entries come back when the object ends.

#include "app/ShellHooks.h"

#include <map>
#include <ostream>
#include <string>

struct TestLayer {
    int bnum = 0;
    int elements = 0;
    std::string name;
    bool operator==(const TestLayer&) const = default;
};
void PrintTo(const TestLayer& layer, std::ostream* out);

class TestJob {
public:
    TestJob();
    ~TestJob();
    TestJob(const TestJob&) = delete;
    TestJob& operator=(const TestJob&) = delete;

    int view_invalidations = 0;
    bool view_exists = true;
    bool connectivity_result = false;

    // Puts the foundation's hooks of the database and the view back (after a fixture emptied
    // them).
    void install_foundation_hooks();

    // The layers of the job that hold elements (unselected and selected tables together).
    static std::map<int, TestLayer> layers();
    // Replaces the job by these layers.
    static void set_layers(const std::map<int, TestLayer>& job_layers);
    // Adds pads to a layer of the job.
    static void add_pads(int layer, int count);
    // Writes a job file holding `job_layers`; the job is empty afterwards.
    static bool write_job(const std::string& path, const std::map<int, TestLayer>& job_layers);
    // The layers of a job file, read into the (emptied) job.
    static std::map<int, TestLayer> read_job(const std::string& path);

private:
    ShellHooks saved_;
    std::function<bool()> saved_view_exists_;
};
