#pragma once
// Durations and byte counts as short texts for the user ("1hr 2min 5sec", "1.50 KBytes"), the
// process clock, and two small timers: STOPWATCH (elapsed milliseconds with an optional time-out)
// and TIMED_STEP (reports "<name> in <duration>" when it ends).

#include "platform/CString.h"

#include <cstdint>
#include <ctime>
#include <functional>

// Milliseconds of a monotonic clock that starts with the process.
int64_t process_clock_ms();

// "under 1 sec" for 0; otherwise hours ("1hr", "%dhrs"), minutes ("%dmin") and seconds
// ("%dsec") joined by blanks, each part left out when it is 0.
CString duration_text(int seconds);
// duration_text of (ms + 1) / 1000 rounded half away from zero.
CString duration_text_ms(int ms);
// duration_text_ms with a blank in front; empty when it does not start with a digit.
CString elapsed_text(int ms);
// "%u bytes" under 1024, else "%.2f KBytes", "%.2f MBytes" or "%.2f GBytes".
CString byte_size_text(uint32_t n);
// A clock time as the C library writes it in its own locale ("Wed Dec 30 20:06:51 2026"), with
// English day and month names whatever the user's locale: the time stamps of output files and
// logs stay ASCII and read alike everywhere. blank_padded_day: " 5" for the 5th, else "05".
CString clock_time_text(const std::tm& tm, bool blank_padded_day);

class STOPWATCH {
public:
    STOPWATCH() { start(); }
    void start() { start_ = process_clock_ms(); }
    void start_ms(int timeout_ms);
    // The time-out in seconds, rounded half away from zero to milliseconds.
    void start_seconds(double timeout_seconds);
    int64_t elapsed_ms() const { return process_clock_ms() - start_; }
    double elapsed_seconds() const { return elapsed_ms() / 1000.0; }
    CString elapsed_text() const;
    // True once the elapsed milliseconds exceed the time-out.
    bool expired() const { return elapsed_ms() > timeout_ms_; }

private:
    int64_t start_ = 0;
    int timeout_ms_ = 0;
};

// Reports "<name> in <duration>" through `report` when it goes out of scope.
class TIMED_STEP {
public:
    TIMED_STEP(std::function<void(const CString&)> report, const CString& name);
    ~TIMED_STEP();
    TIMED_STEP(const TIMED_STEP&) = delete;
    TIMED_STEP& operator=(const TIMED_STEP&) = delete;

private:
    CString name_;
    time_t start_;
    std::function<void(const CString&)> report_;
};
