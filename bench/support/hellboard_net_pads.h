#pragma once
// gerbv's hellboard top copper (group1) as the netlist benchmarks use it: imported into layer 1
// of an empty job from a private copy (nothing is written beside the shared file), typed as the
// upper copper layer, and tiled in rows and columns until it holds at least `count` pads. Returns
// the pads, the originals first. A file that does not import ends the run.

#include "bench/support/headless_session.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/element_insert.h"
#include "database/element_walks.h"
#include "database/selection_moves.h"
#include "gerber_nc_import/import_dispatch.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

inline std::vector<DBP> tiled_hellboard_pads(int count) {
    start_headless_session();
    const std::string source =
        std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/hellboard/hellboard.group1.gbr";
    const auto folder = std::filesystem::temp_directory_path() / "quillon-hellboard-net-pads";
    std::filesystem::create_directories(folder);
    const std::string copy = (folder / "hellboard.group1.gbr").string();
    std::error_code ec;
    std::filesystem::copy_file(source, copy, std::filesystem::copy_options::overwrite_existing, ec);
    clear_database(true, false);
    if (ec || !import_gerber_file(copy.c_str(), 1)) {
        std::fprintf(stderr, "can't import %s\n", source.c_str());
        std::abort();
    }
    std::filesystem::remove_all(folder, ec);
    LAYER_DESCRIPTORS[1].type = k_lt_cpu;
    LAYER_DESCRIPTORS[1].state = LAYER_VISIBLE;
    std::vector<DBP> pads;
    walk_layer_data(
        ELEMENT_TABLES[0].layers[1], false, false, true,
        [](REGION* r, void* context) {
            if (r->kind == KIND_PAD)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                    static_cast<std::vector<DBP>*>(context)->push_back(DBP{r, i});
            return true;
        },
        &pads);
    if (pads.empty())
        std::abort();
    // The copies in rows and columns, so that every coordinate stays within the database's
    // valid range.
    int32_t xmin = INT32_MAX;
    int32_t xmax = INT32_MIN;
    int32_t ymin = INT32_MAX;
    int32_t ymax = INT32_MIN;
    for (const DBP& pad : pads) {
        const lPOINT p = pad.first_point();
        xmin = std::min(xmin, p.x);
        xmax = std::max(xmax, p.x);
        ymin = std::min(ymin, p.y);
        ymax = std::max(ymax, p.y);
    }
    const int64_t width = int64_t(xmax) - xmin + 1000000;
    const int64_t height = int64_t(ymax) - ymin + 1000000;
    const std::vector<DBP> originals = pads;
    const int tiles = int((count + originals.size() - 1) / originals.size());
    const int columns = int(std::ceil(std::sqrt(double(tiles))));
    for (int t = 1; t < tiles; ++t)
        for (const DBP& pad : originals) {
            const lPOINT p = pad.first_point();
            const int64_t x = p.x + (t % columns) * width;
            const int64_t y = p.y + (t / columns) * height;
            if (x > 1000000000 || y > 1000000000) {
                std::fprintf(stderr, "the copies do not fit the coordinate range\n");
                std::abort();
            }
            EL_PLACE{0, 1, 0}.add_region(KIND_PAD, pad.region->slot);
            add_pad_item(lPOINT(int32_t(x), int32_t(y)));
            pads.push_back(g_walk_cursor);
        }
    return pads;
}
