/*
 * Starts a pthread whose affinity mask is the caller's own without its current processor, and
 * retries with default attributes if the placed creation fails.
 */
#include "app/thread_elsewhere.h"

#include <sched.h>

bool start_thread_elsewhere(pthread_t& thread, void* (*body)(void*), void* arg) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const int here = sched_getcpu();
    bool placed = false;
    // A caller on processor 2 with 0 to 3 allowed gives the mask 0, 1, 3; with one allowed
    // processor the mask would become empty.
    if (here >= 0 && pthread_getaffinity_np(pthread_self(), sizeof allowed, &allowed) == 0 &&
        CPU_ISSET(here, &allowed) && CPU_COUNT(&allowed) > 1) {
        CPU_CLR(here, &allowed);
        placed = pthread_attr_setaffinity_np(&attr, sizeof allowed, &allowed) == 0;
    }
    bool made = pthread_create(&thread, &attr, body, arg) == 0;
    pthread_attr_destroy(&attr);
    if (!made && placed)
        made = pthread_create(&thread, nullptr, body, arg) == 0; // without the placement
    return made;
}
