#pragma once
// The packages and component layers of a job file: record 31 holds the job's package list as
// one KRVProto::Packages, record 32 the components of one layer and element table as one
// Proto::ComponentsInLayer (one top-level step per sublayer, a nested step per step-and-repeat
// block). Reading restores component groups (kind 5) of COMP_ITEMs into the element tables.
// Throws std::runtime_error("Failed to parse packages" / "Failed to parse components" /
// "Failed to serialize ...") on messages that do not parse or serialise; values out of range
// end the read through job_read_failed (95 corrupt, 10 layer above 255). The job file of the
// element database reaches these through JOB_COMPONENT_RECORDS, which this layer fills at
// start-up (database/job_component_records.h).

#include "database/job_component_records.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

struct REGION;
namespace Proto {
class ComponentsStep;
}

// The job has packages or a component group in tables 0 or 1.
bool job_has_components();

// Record 31's payload; empty when the job has no packages.
std::string write_packages();
// Record 32's payload for one layer of table 0 or 1; empty when no component lies there
// (blocks included). Positions are multiplied by `factor` (a file of a coarser resolution).
std::string components_record(int table, int layer, double factor = 1.0);

// Appends the packages of a record to the job's store; importing (map given) merges them by
// name instead and fills the map from file index to job index.
void read_packages_record(const void* data, size_t size, std::map<uint32_t, uint32_t>* map);
// Restores the components of a record; returns how many were added.
int read_components_record(const void* data, size_t size, const COMPONENT_READ& how);

// The two translations between an element list and a step: the components of the list's
// component groups in list and item order, and one nested step per step-and-repeat block.
void component_regions_to_step(const REGION* first, Proto::ComponentsStep* step,
                               double factor = 1.0);
// Adds a step's components at a place (table, layer, sublayer code) inside the blocks of
// SR_STACK_ARRAY: its own components in one component group, then its nested steps; a step
// with stepAndRepeat opens that block around both. Returns the number of components added.
int step_to_component_regions(const Proto::ComponentsStep& step, int table, int layer,
                              const COMPONENT_READ& how, int depth);
