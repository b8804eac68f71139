// libFuzzer target of the job-file reader: every input is opened as a job-file image into an
// emptied job. Message boxes are answered with their default button and shown nowhere.

#include "database/DCODE_TABLE.h"
#include "database/EL_PROP.h"
#include "database/aperture_services.h"
#include "database/job_file.h"
#include "database/job_state_services.h"
#include "database/selection_moves.h"
#include "foundation/messages.h"
#include "foundation/startup_tables.h"
#include "platform/HeadlessMessageSink.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static HeadlessMessageSink sink{nullptr};
    // The job state services free what the reader attaches to elements; paths find their tools
    // through the aperture services, as in the application.
    static bool started = [] {
        start_headless_job_database(sink);
        return true;
    }();
    (void)started;
    sink.boxes.clear();
    clear_database(true, false);
    clear_dcode_table();
    open_job_image(std::vector<uint8_t>(data, data + size), "fuzz.bin");
    return 0;
}
