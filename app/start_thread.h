#pragma once
// A thread begun at the window start beside the user-interface thread. A new thread is queued on
// its maker's processor, where it takes turns with the user-interface thread for milliseconds
// (while that thread brings the window system up) until the scheduler moves one of them, though
// other processors stand idle. The thread made here begins on another processor the process may
// use; given the placement, it may take them all back as its first act (take_back_processors).
// Without another processor it is an ordinary thread.

#include <pthread.h>
#include <sched.h>

struct START_THREAD_PLACEMENT {
    // The processors the calling thread may run on.
    cpu_set_t allowed{};
    // Whether the thread was made to begin away from the calling thread's processor.
    bool kept_apart = false;
};

// Makes a thread running body(arg), begun off the calling thread's processor where the process
// has another (without that placement when it cannot be had). False when no thread was made.
bool start_thread_off_this_processor(pthread_t& thread, void* (*body)(void*), void* arg,
                                     START_THREAD_PLACEMENT& placement);

// The same where the thread keeps away from its maker's processor to its end.
bool start_thread_off_this_processor(pthread_t& thread, void* (*body)(void*), void* arg);

// Called first on the new thread: gives it every processor its maker may use.
void take_back_processors(const START_THREAD_PLACEMENT& placement);
