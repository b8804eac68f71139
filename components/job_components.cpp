/*
 * Converts packages and placed components to serialised messages and back. Function pointers
 * filled in before main let the job file code call the writers and readers. Writing descends
 * through the region lists and gives each step-and-repeat block a nested step; reading opens the
 * same blocks on SR_STACK_ARRAY and inserts the items inside them. Packages should be read before
 * components, because a component's package index is compared with the size of the store.
 */
#include "components/job_components.h"

#include "camcommon/AllComponents.pb.h"
#include "camcommon/proto_io.h"
#include "components/COMP_ITEM.h"
#include "components/PackageStore.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/JOB_STREAM.h"
#include "database/REGION.h"
#include "database/element_insert.h"
#include "database/element_walks.h"
#include "database/region_visitors.h"
#include "database/selection_moves.h"
#include "database/sr_blocks.h"
#include "foundation/messages.h"
#include "foundation/startup_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// The same bounds as the element section's blocks: deeper nesting or more copies than any
// panel holds only come from damaged files.
constexpr int k_max_block_depth = 64;
// Limits the product of both directions of one block, not the sum over nested blocks.
constexpr int64_t k_max_block_copies = 10000000;

// A position of the job in a record `factor` times coarser, rounded half away from zero.
int32_t written(int32_t v, double factor) {
    // With factor 0.5 a position of 5 becomes 3 and one of -5 becomes -3.
    return factor == 1.0 ? v : static_cast<int32_t>(std::round(v * factor));
}

// Only the centre is scaled; the angle and the mirroring do not depend on the resolution.
void fill_component(const KRV::ComponentInfo& c, Proto::ComponentInfo& out, double factor) {
    out.set_packageid(c.packageId);
    out.set_refdesignator(proto_text(c.refDesignator.GetString()));
    out.mutable_center()->set_x(written(c.center.x, factor));
    out.mutable_center()->set_y(written(c.center.y, factor));
    out.set_ccwdegrees(c.ccwDegrees);
    out.set_mirrorx(c.mirrorX);
    out.set_properties(proto_text(c.properties.GetString()));
}

// Maps a position of the file into the job, and returns false when it cannot be used. Without a
// mapping function the position is kept and only its range is tested, in 64 bits so that the
// absolute value of the lowest 32-bit number does not overflow.
bool map_point(const COMPONENT_READ& how, int32_t x, int32_t y, lPOINT& out) {
    if (how.map_point)
        return how.map_point(x, y, out);
    out = lPOINT{x, y};
    return std::abs(int64_t(x)) <= MAX_VALID_COORD && std::abs(int64_t(y)) <= MAX_VALID_COORD;
}

// Turns a package index of the file into one of the job. With a map of 0 to 4 and 1 to 7, index 1
// gives 7; an index missing from the map is entered as 0, so this and later uses give package 0.
// Without a map the index stays as it is.
uint32_t mapped_package(uint32_t id, const COMPONENT_READ& how) {
    if (!how.package_map)
        return id;
    auto [it, added] = how.package_map->try_emplace(id, 0u);
    return it->second;
}

void start_job_components() {
    // The store is emptied through the same hooks as other cleared data, so packages of one job do
    // not stay for the next.
    register_clear_hook([] { KRV::g_packages.clear(); });
}

const StartupTableRegistration g_job_components_reg("job components", StartupRank::element_database,
                                                    start_job_components);

} // namespace

// Fills the element database's seam for the job file's records 31 and 32 before main. The
// components library's link options name this symbol (components/sources.cmake), so that every
// program that links the library keeps this object.
extern const bool quillon_job_component_records_filled;
const bool quillon_job_component_records_filled = [] {
    JOB_COMPONENT_RECORDS records;
    records.has_components = job_has_components;
    records.write_packages = write_packages;
    records.components_record = components_record;
    records.read_packages = read_packages_record;
    records.read_components = read_components_record;
    records.clear_packages = [] { KRV::g_packages.clear(); };
    fill_job_component_records(records);
    return true;
}();

void component_regions_to_step(const REGION* first, Proto::ComponentsStep* step, double factor) {
    for (const REGION* r = first; r; r = r->next) {
        if (r->kind == KIND_SR) {
            const SR_BLOCK* b = r->sr_block();
            if (!b)
                continue;
            Proto::ComponentsStep* nested = step->add_steps();
            Proto::StepAndRepeat* sr = nested->mutable_stepandrepeat();
            sr->set_id(b->block_id);
            sr->set_kx(static_cast<uint32_t>(b->nx));
            sr->set_ky(static_cast<uint32_t>(b->ny));
            sr->mutable_delta()->set_x(written(b->dx, factor));
            sr->mutable_delta()->set_y(written(b->dy, factor));
            // The block's own list goes into the nested step, so its components are written once
            // and not per copy.
            component_regions_to_step(b->first, nested, factor);
        } else if (r->kind == KIND_COMPONENT) {
            // Groups on one level are not kept apart: two groups of 3 and 2 items become five
            // components of one step, and are read back as one group.
            for (const ITEM_LINK* i = r->first_item(); i; i = i->next)
                fill_component(*static_cast<const COMP_ITEM*>(i)->component,
                               *step->add_components(), factor);
        }
    }
}

int step_to_component_regions(const Proto::ComponentsStep& step, int table, int layer,
                              const COMPONENT_READ& how, int depth) {
    const bool block = step.has_stepandrepeat();
    if (block) {
        const Proto::StepAndRepeat& sr = step.stepandrepeat();
        // The product is formed in 64 bits, since 70000 by 70000 would not fit into 32. These
        // tests come before anything is pushed or inserted.
        if (depth >= k_max_block_depth || sr.kx() < 1 || sr.ky() < 1 ||
            int64_t(sr.kx()) * sr.ky() > k_max_block_copies)
            job_read_failed(95);
        // The step is a distance, not a position, so the image of the origin is subtracted and any
        // shift in the mapping cancels. If x maps to 2x + 100, a delta of 50 maps to 200, the
        // origin to 100, and the step becomes 100.
        lPOINT origin, delta;
        if (!how.map_point(0, 0, origin) || !how.map_point(sr.delta().x(), sr.delta().y(), delta))
            job_read_failed(95);
        int32_t id = sr.id();
        // A block id of the file gets a new job id the first time and the same one afterwards, so
        // parts of one block met in several steps or records still share an id. Without this map
        // the file's id is kept.
        if (how.block_ids) {
            auto it = how.block_ids->find(id);
            id = it != how.block_ids->end() ? it->second : ((*how.block_ids)[id] = next_block_id());
        }
        SR_PTR e;
        e.nx = static_cast<int32_t>(sr.kx());
        e.ny = static_cast<int32_t>(sr.ky());
        e.dx = delta.x - origin.x;
        e.dy = delta.y - origin.y;
        e.block_id = id;
        // The block has to be open before the group is added, and stays open through the nested
        // steps until the matching pop at the end.
        SR_STACK_ARRAY.push(e);
    }
    int added = 0;
    if (step.components_size() > 0) {
        EL_PLACE{table, layer, 0}.add_region(KIND_COMPONENT, NO_SLOT);
        // Items are linked at the head of their group: the last one first keeps the order.
        for (int k = step.components_size() - 1; k >= 0; --k) {
            const Proto::ComponentInfo& c = step.components(k);
            lPOINT centre;
            // A component with an unusable position is reported and left out; the others of the
            // step are still read, and the returned count does not include it.
            if (!map_point(how, c.center().x(), c.center().y(), centre)) {
                if (how.bad_coordinates)
                    how.bad_coordinates();
                continue;
            }
            const uint32_t package = mapped_package(c.packageid(), how);
            // The index is compared after mapping, so it is a job index. Only the first unknown
            // one is remembered, a negative value meaning none so far.
            if (package >= KRV::g_packages.size() && how.unknown_package < 0)
                how.unknown_package = package;
            auto record = std::make_shared<KRV::ComponentInfo>(package, centre);
            record->refDesignator = CString(proto_text(c.refdesignator().c_str()).c_str());
            record->ccwDegrees = c.ccwdegrees();
            record->mirrorX = c.mirrorx();
            record->properties = CString(proto_text(c.properties().c_str()).c_str());
            cursor_insert_item(new COMP_ITEM(std::move(record)));
            ++added;
        }
        delete_current_region();
    }
    // The depth grows only where this step opened a block, so plain nesting does not use up the
    // limit.
    for (const Proto::ComponentsStep& nested : step.steps())
        added += step_to_component_regions(nested, table, layer, how, depth + (block ? 1 : 0));
    if (block)
        SR_STACK_ARRAY.pop();
    return added;
}

bool job_has_components() {
    if (!KRV::g_packages.empty())
        return true;
    for (int t = 0; t < 2; ++t)
        for (int l = 1; l <= ELEMENT_TABLES[t].highest_layer && l <= 255; ++l)
            if (layer_has_component(ELEMENT_TABLES[t].layers[l]))
                return true;
    return false;
}

std::string write_packages() {
    std::string out;
    // An empty store gives an empty string without serialising; only a failed serialisation
    // throws.
    if (!KRV::g_packages.empty() && !KRV::g_packages.write_proto(out))
        throw std::runtime_error("Failed to serialize packages");
    return out;
}

std::string components_record(int table, int layer, double factor) {
    const LAYER_DATA& data = ELEMENT_TABLES[table].layers[layer];
    if (!layer_has_component(data))
        return std::string();
    Proto::ComponentsInLayer message;
    message.set_set(table);
    message.set_layernumber(layer);
    // Each sublayer gets a step, even one without components; such a step adds nothing when read.
    for (const SUBLAYER* s = data.head; s; s = s->next)
        component_regions_to_step(s->first, message.add_steps(), factor);
    std::string out;
    if (!serialize_message(message, out))
        throw std::runtime_error("Failed to serialize components");
    return out;
}

void read_packages_record(const void* data, size_t size, std::map<uint32_t, uint32_t>* map) {
    if (!map) {
        KRV::g_packages.read_proto(data, size);
        return;
    }
    // The record is read into a store of its own first, because merging needs the complete
    // incoming list. Afterwards indexes[i] is the job's index for package i of the file, which
    // mapped_package looks up for each component.
    KRV::PackageStore incoming;
    incoming.read_proto(data, size);
    std::vector<uint32_t> indexes;
    KRV::merge_packages(incoming.packages, indexes);
    for (size_t i = 0; i < indexes.size(); ++i)
        (*map)[static_cast<uint32_t>(i)] = indexes[i];
}

int read_components_record(const void* data, size_t size, const COMPONENT_READ& how) {
    Proto::ComponentsInLayer message;
    if (!parse_message_bytes(message, data, size))
        throw std::runtime_error("Failed to parse components");
    if (message.set() < 0 || message.set() > 1)
        job_read_failed(95);
    // The sum is formed in 64 bits before the range test: layer 250 with an offset of 10 gives 260
    // and ends the read.
    const int64_t layer = int64_t(message.layernumber()) + how.layer_offset;
    if (layer < 1 || layer > 255)
        job_read_failed(10);
    // Pending data goes to the tables two higher, so set 0 lands in table 2 and set 1 in table 3.
    const int table = message.set() + (how.into_pending ? 2 : 0);
    int added = 0;
    for (const Proto::ComponentsStep& step : message.steps())
        added += step_to_component_regions(step, table, static_cast<int>(layer), how, 0);
    // A package index beyond the store is kept (the package list may be mended later); the
    // component shows a default footprint meanwhile.
    if (how.unknown_package >= 0)
        show_status("Package ID %lld was not defined. A default footprint will be shown",
                    how.unknown_package);
    return added;
}
