/*
 * Checks serialised package and component records by parsing them into temporary messages, which
 * are then dropped without touching the stored records. A start-up step ties the emptying of those
 * records to the clear hook.
 */
#include "database/job_components.h"

#include "camcommon/AllComponents.pb.h"
#include "camcommon/package.pb.h"
#include "camcommon/proto_io.h"
#include "database/selection_moves.h"
#include "foundation/startup_tables.h"

#include <stdexcept>

JOB_COMPONENT_RECORDS g_job_components;

void check_packages_record(const void* data, size_t size) {
    KRVProto::Packages packages;
    if (!parse_message_bytes(packages, data, size))
        throw std::runtime_error("Failed to parse packages");
}

void check_components_record(const void* data, size_t size) {
    Proto::ComponentsInLayer layer;
    // Short-circuiting keeps the range tests off a message that failed to parse. Layer 255 with
    // set 1 passes; layer 256 or set 2 throws.
    if (!parse_message_bytes(layer, data, size) || layer.layernumber() < 0 ||
        layer.layernumber() > 255 || layer.set() < 0 || layer.set() > 1)
        throw std::runtime_error("Failed to parse components");
}

namespace {

void start_job_components() {
    // The lambda captures nothing and empties whatever the global holds when the hook runs.
    register_clear_hook([] { g_job_components.clear(); });
}

const StartupTableRegistration g_job_components_reg("job components", StartupRank::element_database,
                                                    start_job_components);

} // namespace
