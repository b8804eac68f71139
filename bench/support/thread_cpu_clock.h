#pragma once
// The calling thread's CPU time in seconds: on a machine shared with other work the wall clock
// counts the time other processes hold the cores, so timings that are to be compared with each
// other (ours against Clipper's) are taken on this clock as well.

#include <ctime>

inline double thread_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
