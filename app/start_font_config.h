#pragma once
// The system's font configuration, loaded on a thread of its own while the user-interface
// thread makes the application object. The toolkit loads it when the first font is measured
// (the main window's status bar), 4.3 ms of the window start on the user-interface thread; the
// load made here first leaves that call nothing to do. The font configuration library guards its
// own load (a load that loses a race with the toolkit's is dropped), and the thread calls nothing
// else: no Qt, nothing of the program's. Its library is the one the toolkit brought into the
// process; without it (another font system) nothing is started.
//
// The environment must stay unchanged between start() and join(): the load reads it.

#include "app/start_thread.h"

#include <pthread.h>

class START_FONT_CONFIG {
public:
    START_FONT_CONFIG() = default;
    // Waits for a load still running.
    ~START_FONT_CONFIG();
    START_FONT_CONFIG(const START_FONT_CONFIG&) = delete;
    START_FONT_CONFIG& operator=(const START_FONT_CONFIG&) = delete;

    // Starts the load (once); false when there is nothing to load or no thread could be made.
    bool start();
    // Waits for the load to end; true when it ran and loaded the configuration.
    bool join();

private:
    pthread_t worker_{};
    bool started_ = false;
    bool running_ = false;
    bool loaded_ = false;
    START_THREAD_PLACEMENT placement_;
};
