#include "app/soldermask_source_layer.h"

#include "app/document_services.h"
#include "database/LYDESC.h"
#include "database/layer_sets.h"
#include "database/layer_types.h"

namespace {

int first_of_types(int from, int to, int low, int high) {
    for (int layer = from; layer <= to; ++layer) {
        const int type = layer_desc(layer).type;
        if (type >= low && type <= high)
            return layer;
    }
    return 0;
}

} // namespace

int ChooseSoldermaskSourceLayer() {
    const int highest = highest_layer_in_use();
    int current = g_current_layer_hook ? g_current_layer_hook() : 1;
    if (current < 1 || current > 255)
        current = 1;
    int layer = first_of_types(current, highest, k_lt_pad, k_lt_dri);
    if (layer == 0)
        layer = first_of_types(current, highest, k_lt_msu, k_lt_msl);
    if (layer != 0 && is_layer_active(layer))
        return layer;
    for (int l = highest; l >= 1; --l)
        if (is_layer_active(l))
            return l;
    return layer;
}
