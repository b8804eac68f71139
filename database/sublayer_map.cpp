/*
 * Walks a layer's linked sublayers once and indexes their pointers by number.
 */
#include "database/sublayer_map.h"

#include "database/LAYER_DATA.h"

std::map<int, SUBLAYER*> sublayer_map(const LAYER_DATA& layer) {
    std::map<int, SUBLAYER*> map;
    for (SUBLAYER* s = layer.head; s; s = s->next)
        map[s->number] = s;
    return map;
}
