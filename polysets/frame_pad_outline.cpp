#include "polysets/frame_pad_outline.h"

#include "database/DCODE_TABLE.h"
#include "database/selection_frame.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polysets/aperture_outlines.h"

#include <memory>
#include <utility>

lPOLYGROUP_CHAIN* frame_pad_outline(int slot) {
    const APERTURE* aperture = slot < k_no_dcode_slot ? aperture_of_slot(slot) : nullptr;
    if (!aperture)
        return nullptr;
    lPOLYGROUP_CHAIN saved_groups(std::move(aperture_groups));
    const lPOINT saved_inner = aperture_inner_point;
    struct RESTORE {
        lPOLYGROUP_CHAIN& saved;
        lPOINT inner;
        ~RESTORE() {
            aperture_groups = std::move(saved);
            aperture_inner_point = inner;
        }
    } restore{saved_groups, saved_inner};
    if (!build_aperture_outline(*aperture))
        return nullptr;
    return new lPOLYGROUP_CHAIN(std::move(aperture_groups));
}

void install_frame_pad_outline_builder() {
    g_frame_pad_outline_builder = frame_pad_outline;
}
