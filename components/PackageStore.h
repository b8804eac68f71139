#pragma once
// The job's package list: a component names its package by its position here (`packageId`).
// Read from and written to one KRVProto::Packages message (job-file record 31 and the package
// file). Emptied with the job. User-interface thread only.

#include "components/Package.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace KRV {

class PackageStore {
public:
    std::vector<std::unique_ptr<Package>> packages;
    int32_t current = -1; // the package last created or chosen for CAM work

    size_t size() const { return packages.size(); }
    bool empty() const { return packages.empty(); }
    // Null for an index beyond the list.
    const Package* find(uint32_t index) const {
        return index < packages.size() ? packages[index].get() : nullptr;
    }
    // Index of the first package of that name (ignoring case); -1 when none.
    int find_by_name(const char* name) const;
    void clear();

    // Parses one KRVProto::Packages and appends its packages in order. Throws
    // std::runtime_error("Failed to parse packages") and appends nothing when the bytes are not
    // one valid message within the reader's limits.
    void read_proto(const void* data, size_t size);
    // The list as one serialised KRVProto::Packages; false when it could not be serialised.
    bool write_proto(std::string& out) const;
};

// The job's package store.
extern PackageStore g_packages;

// Merges packages read from elsewhere into g_packages: a package whose name (exact) is already
// there maps to that index and is dropped; any other is appended. map[i] receives the store
// index of incoming package i. Returns the number appended.
int merge_packages(std::vector<std::unique_ptr<Package>>& incoming, std::vector<uint32_t>& map);

} // namespace KRV
