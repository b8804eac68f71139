#pragma once
// The job file's package and component records (31 and 32) as the element database's job file
// reads and writes them: the components layer owns the records (components/job_components.h)
// and fills this seam at start-up, before main (its object is kept in every program that links
// the components library: the library's link options name it). A program whose seam is unfilled
// fails at the first job file read or written with a message naming the seam.

#include "foundation/geometry_types.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

// How the components of one record are placed.
struct COMPONENT_READ {
    bool into_pending = false; // tables 2 and 3
    int layer_offset = 0;
    // File coordinates to database units; false when the point leaves the valid range. Empty:
    // the coordinates are taken as they are.
    std::function<bool(int32_t x, int32_t y, lPOINT& out)> map_point;
    // Told about a component whose centre leaves the valid range (it is dropped).
    std::function<void()> bad_coordinates;
    // File block id to the id of the block in this job, shared with the element section.
    std::map<int32_t, int32_t>* block_ids = nullptr;
    // File package index to the job's (importing); an index missing from it maps to 0 and is
    // added. Null: indexes are kept.
    std::map<uint32_t, uint32_t>* package_map = nullptr;
    // The first package index read that the store does not hold (-1 none).
    mutable long long unknown_package = -1;
};

struct JOB_COMPONENT_RECORDS {
    // The job has packages or a component group in tables 0 or 1.
    bool (*has_components)() = nullptr;
    // Record 31's payload; empty when the job has no packages.
    std::string (*write_packages)() = nullptr;
    // Record 32's payload for one layer of table 0 or 1 (positions multiplied by `factor`).
    std::string (*components_record)(int table, int layer, double factor) = nullptr;
    // Appends the packages of a record to the job's store (merges them when importing).
    void (*read_packages)(const void* data, size_t size,
                          std::map<uint32_t, uint32_t>* map) = nullptr;
    // Restores the components of a record; returns how many were added.
    int (*read_components)(const void* data, size_t size, const COMPONENT_READ& how) = nullptr;
    // Empties the job's package store.
    void (*clear_packages)() = nullptr;
};

// Fills the seam (the components layer, at start-up).
void fill_job_component_records(const JOB_COMPONENT_RECORDS& records);
// The filled seam; throws std::logic_error naming it when a program left it unfilled.
const JOB_COMPONENT_RECORDS& job_component_records();
