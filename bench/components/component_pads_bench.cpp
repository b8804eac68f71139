// Add Component Info to Pads and Select SMD Components on gerbv's protel-pnp (top copper, top
// mask, drill file, the components of its placement file with one package per footprint built
// from the copper pads of an unturned instance) and on a 10 x 10
// panel of step-and-repeat copies of it. Argument: copies per side (1 or 10). The counter
// "pads" (pads that received information) grows with the copies; "smd" (components selected) is
// 0 on the panel, whose parts all lie inside its block (a selection never takes them out of it).
// Target: the panel at most 120 times one board (median of repetitions, CPU).

#include "bench/support/empty_import_job.h"
#include "components/COMP_ITEM.h"
#include "components/PackageStore.h"
#include "components/component_pads.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LYDESC.h"
#include "database/element_insert.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "editing/step_repeat.h"
#include "foundation/units.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "gerber_nc_import/import_dispatch.h"
#include "gerber_nc_import/nc_import.h"
#include "polyops/set_operations.h"
#include "view/flash_collection.h"
#include "view/simple_pads.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string k_board = QUILLON_TESTDATA_DIR "/gerbv/example/protel-pnp/SE_SG_IF_V2.";

struct ROW {
    std::string ref, footprint;
    double x, y, degrees;
    bool bottom;
};

// The rows of the board's placement file: "Designator","Footprint","Mid X","Mid Y",...,
// "Layer","Rotation", lengths with "mil".
std::vector<ROW> rows(const std::string& path) {
    std::vector<ROW> out;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::istringstream s(line);
        for (std::string field; std::getline(s, field, ',');) {
            if (field.size() >= 2 && field.front() == '"')
                field = field.substr(1, field.size() - 2);
            f.push_back(field);
        }
        if (f.size() >= 10)
            out.push_back(ROW{f[0], f[1], std::atof(f[2].c_str()), std::atof(f[3].c_str()),
                              std::atof(f[9].c_str()), f[8] == "B"});
    }
    return out;
}

// The rows' components on layer 4 (top) and 5 (bottom); footprints without a package get none.
void place_components(const std::vector<ROW>& placed) {
    const double mil = db_units_per(1);
    for (const ROW& r : placed) {
        const int p = KRV::g_packages.find_by_name(r.footprint.c_str());
        if (p < 0)
            continue;
        const int layer = r.bottom ? 5 : 4;
        layer_desc(layer).type = r.bottom ? k_lt_cml : k_lt_cmu;
        auto record = std::make_shared<KRV::ComponentInfo>(
            uint32_t(p), lPOINT{int32_t(std::lround(r.x * mil)), int32_t(std::lround(r.y * mil))});
        record->refDesignator = r.ref.c_str();
        record->ccwDegrees = r.degrees;
        EL_PLACE{0, layer, 1}.add_region(KIND_COMPONENT, NO_SLOT);
        cursor_insert_item(new COMP_ITEM(record));
    }
}

// One package per footprint from the top copper pads nearest to an unturned instance.
void make_packages(const std::vector<ROW>& placed) {
    const std::vector<LAYER_PAD> pads = collect_layer_pads(1);
    const double mil = db_units_per(1);
    std::set<std::string> made;
    for (const ROW& r : placed) {
        if (r.bottom || made.count(r.footprint) || std::fmod(r.degrees + 360.0, 360.0) != 0.0)
            continue;
        lPOLYGROUP_CHAIN pins;
        for (const LAYER_PAD& p : pads) {
            const double d = std::hypot(p.x - r.x * mil, p.y - r.y * mil);
            bool nearest = d <= 300 * mil;
            for (const ROW& o : placed)
                if (nearest && !o.bottom && o.ref != r.ref &&
                    std::hypot(p.x - o.x * mil, p.y - o.y * mil) < d)
                    nearest = false;
            if (nearest)
                pins.push_back(new lPOLYGROUP(lPOLY(static_cast<const SIMPLE_PAD&>(p))));
        }
        if (pins.count() < 2)
            continue;
        pins.translate(lPOINT{-int32_t(std::lround(r.x * mil)), -int32_t(std::lround(r.y * mil))});
        lPOLYGROUP outline(lPOLY(pins.get_bbox()));
        KRV::g_packages.packages.push_back(
            KRV::Package::from_cam(CString(r.footprint.c_str()), nullptr, &outline, pins, nullptr, 1));
        made.insert(r.footprint);
    }
}

void load_board(int copies) {
    empty_import_job();
    install_boolean_engine();
    set_undo_memory_limit(0);
    KRV::g_packages.clear();
    if (!import_gerber_file((k_board + "GTL").c_str(), 1) ||
        !import_gerber_file((k_board + "GTS").c_str(), 2) ||
        !import_nc_file((k_board + "DRL").c_str(), 3))
        std::abort();
    layer_desc(1).type = k_lt_cpu;
    layer_desc(2).type = k_lt_msu;
    layer_desc(3).type = k_lt_dri;
    const std::vector<ROW> placed =
        rows(QUILLON_TESTDATA_DIR "/gerbv/example/protel-pnp/Pick_Place_for_SE_SG_IF_V2.csv");
    make_packages(placed);
    place_components(placed);
    if (copies > 1) {
        select_all(true);
        const int32_t mil = int32_t(db_units_per(1));
        if (step_and_repeat_selection(copies, copies, 6000 * mil, 5000 * mil, 0, false) <= 0)
            std::abort();
        select_all(false);
    }
}

void BM_AddComponentInfoToPads(benchmark::State& state) {
    load_board(int(state.range(0)));
    int pads = 0;
    for (auto _ : state)
        pads = KRV::transfer_component_info();
    state.counters["pads"] = pads;
}
BENCHMARK(BM_AddComponentInfoToPads)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_SelectSmdComponents(benchmark::State& state) {
    load_board(int(state.range(0)));
    int smd = 0;
    for (auto _ : state) {
        smd = KRV::select_smd_components();
        select_all(false);
    }
    state.counters["smd"] = smd;
}
BENCHMARK(BM_SelectSmdComponents)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

} // namespace
