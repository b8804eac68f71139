#pragma once
// Closing the gaps of a layer range: the layers of the range that hold data move down, in order,
// into the lowest free places, and the empty layers left at the range's end get reset
// descriptors. Used after imports that place their layers by number (netlists). User-interface
// thread only.

// The number of empty layers of first..last; nothing moves when no layer of the range below the
// highest one with data is empty (0 is then also the answer when the range has no gap).
int compact_layer_range(int first, int last);
