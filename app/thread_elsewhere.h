#pragma once
// A worker thread begun on another processor than its maker's. A new thread is queued on its
// maker's processor, where it takes turns with the user-interface thread for milliseconds until
// the scheduler moves one of them, though other processors stand idle: begun elsewhere, it runs
// beside it at once. Without another processor it is an ordinary thread.

#include <pthread.h>

// Starts body(arg) on a processor other than the caller's (where the process may use one);
// false when no thread could be made.
bool start_thread_elsewhere(pthread_t& thread, void* (*body)(void*), void* arg);
