#pragma once
// For a test's span: the layer descriptors' state bits of layers 1 to 255 as a function of the
// layer gives them (the element store reads them as its layer state), put back as they were
// when the scope ends.

#include "database/LYDESC.h"

#include <array>
#include <cstdint>

class LayerStatesScope {
public:
    template <class StateOf> explicit LayerStatesScope(StateOf state_of) {
        for (int l = 1; l <= 255; ++l) {
            saved_[l] = layer_desc(l).state;
            layer_desc(l).state = static_cast<uint8_t>(state_of(l));
        }
    }
    ~LayerStatesScope() {
        for (int l = 1; l <= 255; ++l)
            layer_desc(l).state = saved_[l];
    }
    LayerStatesScope(const LayerStatesScope&) = delete;
    LayerStatesScope& operator=(const LayerStatesScope&) = delete;

private:
    std::array<uint8_t, 256> saved_{};
};
