#include "database/job_component_records.h"

#include <stdexcept>

namespace {

JOB_COMPONENT_RECORDS& records() {
    static JOB_COMPONENT_RECORDS filled;
    return filled;
}

} // namespace

void fill_job_component_records(const JOB_COMPONENT_RECORDS& r) {
    records() = r;
}

const JOB_COMPONENT_RECORDS& job_component_records() {
    const JOB_COMPONENT_RECORDS& r = records();
    if (!r.has_components || !r.write_packages || !r.components_record || !r.read_packages ||
        !r.read_components || !r.clear_packages)
        throw std::logic_error("The job file's component records (JOB_COMPONENT_RECORDS) were "
                               "not filled at start-up: link the components library");
    return r;
}
