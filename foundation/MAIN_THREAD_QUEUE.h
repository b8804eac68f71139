#pragma once
// Work handed to the user-interface thread: a list of jobs run one per idle pass. A job returns
// true when it is done and false to be tried again later (it goes back to the end of the list).
//
// post may be called from any thread. run_next runs on the user-interface thread and holds the
// queue's lock while the job runs, so a job must not post to the queue itself and posting threads
// wait until the job has returned. A job that throws has already been taken out of the list.

#include <cstddef>
#include <functional>
#include <list>
#include <mutex>

class MAIN_THREAD_QUEUE {
public:
    using JOB = std::function<bool()>;

    // The process-wide queue that idle time runs.
    static MAIN_THREAD_QUEUE& instance();

    void post(JOB job);
    // Runs the job at once on the calling thread (without the lock); posts it only when it
    // returns false.
    void post_or_run(JOB job);
    // Runs the first job, if any; re-posts it when it returns false. True when a job ran.
    bool run_next();
    size_t size() const;

private:
    std::list<JOB> jobs_;
    mutable std::mutex mutex_;
};
