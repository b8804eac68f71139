#pragma once
// The most heap a call holds at once, counted by the program's own malloc family (defined in
// the benchmark program that includes this: see bench/polysets/heap_meter.cpp), so that a
// library linked as a shared object (Clipper, GEOS) is counted as our own code is. The meter is
// off outside heap_peak_of, where an allocation costs one relaxed load more; timed runs are
// never metered.

#include <cstdint>
#include <functional>

// True when this program counts its allocations (not under a sanitizer, which brings its own
// allocator).
bool heap_meter_available();

// Runs f with the meter on; the largest number of bytes in use above the level at its start
// (blocks freed during f that were made before it lower the level). -1 without the meter.
int64_t heap_peak_of(const std::function<void()>& f);
