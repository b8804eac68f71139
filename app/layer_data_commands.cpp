#include "app/layer_data_commands.h"

#include "database/ELEMENT_TABLE.h"
#include "database/db_services.h"
#include "foundation/exceptions.h"
#include "layers_dcodes/layer_data_ops.h"

namespace {

struct DELETE_ROW {
    unsigned id;
    int kind;
};

constexpr DELETE_ROW k_delete_rows[] = {
    {33066, k_delete_everything},
    {33109, k_delete_traces},
    {33110, k_delete_pads},
    {33220, k_delete_polygons},
};

bool current_layer_has_data() {
    const int layer = g_db_services.current_layer();
    return layer >= 1 && layer <= 255 && layer_has_data(layer);
}

} // namespace

void register_layer_data_commands(CommandRouter& router) {
    for (const DELETE_ROW& row : k_delete_rows)
        router.add(
            CommandRouter::Document, row.id,
            [kind = row.kind] {
                run_guarded([kind] {
                    delete_current_layer(kind);
                    g_db_services.redraw_view();
                });
            },
            [](CCmdUI& ui) { ui.Enable(current_layer_has_data()); });
    router.add(
        CommandRouter::Document, 33774,
        [] {
            run_guarded([] {
                combine_by_board_layer();
                g_db_services.redraw_view();
            });
        },
        [](CCmdUI& ui) { ui.Enable(!ELEMENT_TABLES[0].empty() || !ELEMENT_TABLES[1].empty()); });
}
