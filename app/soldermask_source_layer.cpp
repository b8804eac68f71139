#include "app/soldermask_source_layer.h"

#include "analyses/soldermask/soldermask_generation.h"
#include "database/layer_sets.h"

int ChooseSoldermaskSourceLayer() {
    const int layer =
        proposed_soldermask_padmaster(g_current_layer_hook ? g_current_layer_hook() : 1);
    g_soldermask.padmaster_layer = layer;
    return layer;
}
