#pragma once
// The file named on the command line of a window start, read on a worker thread while the
// user-interface thread brings the window system up: a read ahead of time that the ordinary
// open takes over (app/CTarnDoc.h, adopt_read_ahead), or that gives way to it.
//
// The job store is one per process and not thread-safe: between start() and join() the
// user-interface thread must touch nothing the reader reads or writes (the database, the layer
// descriptors, the aperture tables, the settings, the message sinks' state, the import report).
// The worker hears its messages on a sink of its own (set_thread_message_sink): status lines
// and beeps are recorded for replay() on the user-interface thread, in their order. Nobody can
// answer the worker: the first box, question, key wait, choice or dialog it would show marks the
// read as asked (answered Cancel or No, and the reader's next abort poll stops it), and the
// caller then undoes the read and opens the file the ordinary way, boxes and all. The worker
// reads under a locale of its own, the one the ordinary open reads under (the environment's,
// numbers as in C), untouched by the toolkit's start setting the process's meanwhile, and with
// the rounding the user-interface thread uses.

#include "app/start_thread.h"
#include "platform/CString.h"

#include <functional>
#include <memory>
#include <vector>

#include <pthread.h>

class START_FILE_READ {
public:
    // `read` reads `path` into the job and says whether it succeeded (it runs on the worker).
    START_FILE_READ(const CString& path, std::function<bool(const CString&)> read);
    // Waits for a worker still running.
    ~START_FILE_READ();
    START_FILE_READ(const START_FILE_READ&) = delete;
    START_FILE_READ& operator=(const START_FILE_READ&) = delete;

    // Starts the worker (once).
    void start();
    // Waits for the worker to end; true when the job it read stands: it succeeded, asked
    // nothing and threw nothing. Later calls answer the same.
    bool join();

    const CString& path() const { return path_; }
    // After join(): whether the read wanted an answer (a box, a question, a dialog).
    bool asked() const;
    // After join(): the status lines and beeps of the read, shown on the calling thread's sink
    // in their order.
    void replay() const;
    // After join(): how many status lines and beeps were recorded.
    size_t recorded() const;
    // After join(): the processor the worker began on (-1 when not known).
    int begun_on() const { return begun_on_; }

    struct RECORDER;

private:
    // The worker's body.
    void run();

    CString path_;
    std::function<bool(const CString&)> read_;
    std::unique_ptr<RECORDER> recorder_;
    pthread_t worker_{};
    bool running_ = false;
    // Where the worker began and the processors it is given back as it begins.
    START_THREAD_PLACEMENT placement_;
    int begun_on_ = -1;
    bool started_ = false;
    bool joined_ = false;
    bool ok_ = false;
    bool threw_ = false;
};
