// Seams that a higher layer fills before main: the job file's component records are there in a
// program that links the core (the components library's link options keep their object in
// every such program, whatever it calls); one left unfilled fails naming itself.
#include "database/job_component_records.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

TEST(StartupSeams, TheJobFilesComponentRecordsAreFilledBeforeMain) {
    EXPECT_NO_THROW(job_component_records());
}

TEST(StartupSeams, AnUnfilledSeamFailsNamingIt) {
    const JOB_COMPONENT_RECORDS filled = job_component_records();
    JOB_COMPONENT_RECORDS partial = filled;
    partial.read_components = nullptr;
    fill_job_component_records(partial);
    try {
        job_component_records();
        ADD_FAILURE() << "an unfilled entry was not refused";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("JOB_COMPONENT_RECORDS"), std::string::npos)
            << e.what();
    }
    fill_job_component_records(filled);
    EXPECT_NO_THROW(job_component_records());
}

} // namespace
