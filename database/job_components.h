#pragma once
// The package list and the component layers of a job as the job file carries them: one
// serialised KRVProto::Packages and one Proto::ComponentsInLayer per layer and element table.
// Until a component model takes them over they are kept as checked message bytes, so that
// opening and saving a job keeps its components. Cleared with the job.

#include <cstddef>
#include <string>
#include <vector>

struct JOB_COMPONENT_RECORDS {
    std::string packages;            // empty: no package list
    std::vector<std::string> layers; // in file order
    void clear() {
        packages.clear();
        layers.clear();
    }
    bool empty() const { return packages.empty() && layers.empty(); }
};

extern JOB_COMPONENT_RECORDS g_job_components;

// Checks the bytes of a package list; throws std::runtime_error("Failed to parse packages").
void check_packages_record(const void* data, size_t size);
// Checks the bytes of a component layer (layer 0..255, table 0 or 1); throws
// std::runtime_error("Failed to parse components").
void check_components_record(const void* data, size_t size);
