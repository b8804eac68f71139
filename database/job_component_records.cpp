/*
 * Keeps the program's one table of component-record functions, which a single call fills and the
 * getter hands out only when complete. The same list of empty members serves the registered seam
 * check and the getter, so a new member needs its line there.
 */
#include "database/job_component_records.h"

#include "foundation/seam_check.h"

#include <stdexcept>

namespace {

// Built on first use, so filling it during another file's static initialisation works whatever
// order those run in.
JOB_COMPONENT_RECORDS& records() {
    static JOB_COMPONENT_RECORDS filled;
    return filled;
}

// Every program reads and writes job files (the batch runs too).
std::vector<const char*> unfilled_job_component_records(SeamProgram) {
    const JOB_COMPONENT_RECORDS& r = records();
    std::vector<const char*> missing;
    note_unfilled(missing, r.has_components != nullptr, "has_components");
    note_unfilled(missing, r.write_packages != nullptr, "write_packages");
    note_unfilled(missing, r.components_record != nullptr, "components_record");
    note_unfilled(missing, r.read_packages != nullptr, "read_packages");
    note_unfilled(missing, r.read_components != nullptr, "read_components");
    note_unfilled(missing, r.clear_packages != nullptr, "clear_packages");
    return missing;
}

const SeamRegistration g_job_component_records_seam("JOB_COMPONENT_RECORDS",
                                                    unfilled_job_component_records);

} // namespace

void fill_job_component_records(const JOB_COMPONENT_RECORDS& r) {
    records() = r;
}

const JOB_COMPONENT_RECORDS& job_component_records() {
    const JOB_COMPONENT_RECORDS& r = records();
    // Checked on every call; the program argument is ignored, so batch stands for them all.
    if (!unfilled_job_component_records(SeamProgram::batch).empty())
        throw std::logic_error("The job file's component records (JOB_COMPONENT_RECORDS) were "
                               "not filled at start-up: link the components library");
    return r;
}
