/*
 * Packs the layers with data to the low end of a range, lowest first, and resets the descriptors
 * above them.
 */
#include "layers_dcodes/layer_compaction.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "layers_dcodes/layer_data_ops.h"

#include <algorithm>

int compact_layer_range(int first, int last) {
    first = std::max(first, 1);
    last = std::min(last, 255);
    if (first > last)
        return 0;
    int highest = 0;
    for (int l = first; l <= last; ++l)
        if (layer_has_data(l))
            highest = l;
    // Data on 1, 3 and 4 of the range 1 to 6 makes one gap; 3 and 4 move to 2 and 3, and 3 is
    // returned.
    int gaps = 0;
    for (int l = first; l < highest; ++l)
        gaps += layer_has_data(l) ? 0 : 1;
    if (gaps == 0)
        return 0;
    int free = first;
    for (int l = first; l <= last; ++l) {
        if (!layer_has_data(l))
            continue;
        if (l != free)
            move_layer(l, free); // the empty layers between make room
        ++free;
    }
    for (int l = free; l <= last; ++l)
        reset_layer_desc(l);
    for (int t = 0; t < 4; ++t)
        ELEMENT_TABLES[t].refresh_highest();
    return last - free + 1;
}
