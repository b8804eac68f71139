/*
 * Keeps saved element records per layer in a move-to-front list and gives the payload byte count
 * of types 0 to 10, with 0 for others.
 */
#include "database/UNDO_NODE.h"

LAYER_DATA_LIST::~LAYER_DATA_LIST() {
    clear();
}

LAYER_DATA& LAYER_DATA_LIST::get(int layer) {
    for (auto it = layers_.begin(); it != layers_.end(); ++it) {
        if (it->layer == layer) {
            // splice relinks the node without copying it, so references handed out earlier stay
            // valid.
            if (it != layers_.begin())
                layers_.splice(layers_.begin(), layers_, it);
            return layers_.front();
        }
    }
    layers_.emplace_front();
    layers_.front().layer = layer;
    return layers_.front();
}

void LAYER_DATA_LIST::clear() {
    for (LAYER_DATA& l : layers_)
        l.clear();
    layers_.clear();
}

int undo_payload_size(int type) {
    static const int sizes[] = {2048, 8, 4, 40, 8, 768, 64, 36, 72, 8, 36};
    return type >= 0 && type <= 10 ? sizes[type] : 0;
}
