#include "foundation/MAIN_THREAD_QUEUE.h"

MAIN_THREAD_QUEUE& MAIN_THREAD_QUEUE::instance() {
    static MAIN_THREAD_QUEUE queue;
    return queue;
}

void MAIN_THREAD_QUEUE::post(JOB job) {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(job));
}

void MAIN_THREAD_QUEUE::post_or_run(JOB job) {
    if (job())
        return;
    post(std::move(job));
}

bool MAIN_THREAD_QUEUE::run_next() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (jobs_.empty())
        return false;
    JOB job = std::move(jobs_.front());
    jobs_.pop_front();
    if (!job())
        jobs_.push_back(std::move(job));
    return true;
}

size_t MAIN_THREAD_QUEUE::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return jobs_.size();
}
