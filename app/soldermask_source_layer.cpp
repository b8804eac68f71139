/*
 * Proposes a padmaster layer from the current one and stores it in g_soldermask before returning
 * it.
 */
#include "app/soldermask_source_layer.h"

#include "analyses/soldermask/soldermask_generation.h"
#include "database/db_services.h"
#include "database/layer_sets.h"

int ChooseSoldermaskSourceLayer() {
    const int layer = proposed_soldermask_padmaster(g_db_services.current_layer());
    g_soldermask.padmaster_layer = layer;
    return layer;
}
