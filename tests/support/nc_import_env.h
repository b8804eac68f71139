#pragma once
// An empty job ready for whole-file imports of drill and Gerber files: the D-code and tool tables
// connected to the element store, default import transform and options, rout-path numbers from
// the start, and questions answered with their defaults. Everything is emptied again afterwards.
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/aperture_services.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/IMPORT_TRANSFORM.h"
#include "gerber_nc_import/NCToolData.h"
#include "gerber_nc_import/NC_IMPORT_OPTIONS.h"
#include "support/database_test_env.h"

#include <map>

class NcImportEnv : public DatabaseTestEnv {
protected:
    void SetUp() override {
        DatabaseTestEnv::SetUp();
        clear_aperture_tables();
        install_tool_diameters();
        reset_all_layer_descs();
        g_import_transform = IMPORT_TRANSFORM{};
        g_nc_drill_settings = NC_DRILL_SETTINGS{};
        g_nc_import_options = NC_IMPORT_OPTIONS{};
        init_gerber_options(g_import_options, true);
        init_rout_path_numbering();
        g_verbosity = 0;
    }
    void TearDown() override {
        clear_database(true, true);
        clear_aperture_tables();
        reset_all_layer_descs();
        DatabaseTestEnv::TearDown();
    }
};

// The flashes of a layer per tool number (the Y size of the drill aperture of their D code).
inline std::map<int, int> drill_hits_per_tool(int layer) {
    std::map<int, int> hits;
    for (const SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
        for (const REGION* r = s->first; r; r = r->next) {
            if (r->kind != KIND_PAD || r->slot < 0 || r->slot >= k_no_dcode_slot)
                continue;
            const APERTURE& a = g_dcode_table.entries[r->slot].aperture;
            if (a.shape == k_shape_drill)
                hits[a.y] += r->item_count();
        }
    return hits;
}
