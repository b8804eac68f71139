/*
 * Proposes a starting number for the target dialog and records an accepted target in three
 * globals, one of which feeds the next proposal in mode 2.
 */
#include "layers_dcodes/transcode_target.h"

#include "database/DCODE_TABLE.h"

int g_transcode_target_mode = k_target_first_unmapped;
int g_transcode_last_target = 0;
int g_transcode_target_slot = k_no_dcode_slot;

int first_unmapped_dcode() {
    int n = 10;
    for (; n < 99999; ++n) {
        const DIX_DESC* e = find_dcode(n);
        if (!e || e->aperture.shape == k_shape_undefined)
            break;
    }
    return n;
}

int transcode_target_for_mode(int mode, int current) {
    if (mode == k_target_current && current > 0)
        return current;
    if (mode == k_target_last && g_transcode_last_target > 0)
        return g_transcode_last_target;
    // Modes 1 and 2 also end here when their own number is 0 or less.
    return first_unmapped_dcode();
}

int accept_transcode_target(int number, int mode) {
    if (number < 4 || number > 99999)
        return k_no_dcode_slot;
    const int slot = find_or_add_dcode_slot(number);
    if (slot < 0 || slot >= k_no_dcode_slot)
        return k_no_dcode_slot;
    // The globals change only after both checks pass, so a refused number leaves the earlier
    // target in place.
    g_transcode_target_slot = slot;
    g_transcode_target_mode = mode;
    g_transcode_last_target = number;
    return slot;
}
