/*
 * Starts threads whose affinity mask leaves out the processor the maker is running on, and records
 * the maker's own mask in the placement, so that the new thread can widen itself again later.
 */
#include "app/start_thread.h"

bool start_thread_off_this_processor(pthread_t& thread, void* (*body)(void*), void* arg,
                                     START_THREAD_PLACEMENT& placement) {
    placement.kept_apart = false;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    const int here = sched_getcpu();
    // With processors 2 and 5 allowed and the maker on 2, the new thread gets 5 alone. With only 2
    // allowed the mask would be empty, so the attributes keep their defaults.
    if (here >= 0 &&
        pthread_getaffinity_np(pthread_self(), sizeof placement.allowed, &placement.allowed) == 0 &&
        CPU_ISSET(here, &placement.allowed) && CPU_COUNT(&placement.allowed) > 1) {
        cpu_set_t elsewhere = placement.allowed;
        CPU_CLR(here, &elsewhere);
        placement.kept_apart =
            pthread_attr_setaffinity_np(&attr, sizeof elsewhere, &elsewhere) == 0;
    }
    bool made = pthread_create(&thread, &attr, body, arg) == 0;
    pthread_attr_destroy(&attr);
    if (!made && placement.kept_apart) {
        // Without the placement rather than not at all.
        placement.kept_apart = false;
        made = pthread_create(&thread, nullptr, body, arg) == 0;
    }
    return made;
}

bool start_thread_off_this_processor(pthread_t& thread, void* (*body)(void*), void* arg) {
    START_THREAD_PLACEMENT placement;
    return start_thread_off_this_processor(thread, body, arg, placement);
}

// Runs on the new thread, so the placement must live until this returns.
void take_back_processors(const START_THREAD_PLACEMENT& placement) {
    if (placement.kept_apart)
        pthread_setaffinity_np(pthread_self(), sizeof placement.allowed, &placement.allowed);
}
