/*
 * Turns durations, byte counts and calendar times into short fixed-format texts and measures
 * elapsed time. The duration texts all end in duration_text(), which works on whole seconds; the
 * millisecond callers round first. STOPWATCH measures against the steady process clock, so a
 * change of the system time does not disturb it, while TIMED_STEP takes calendar time in whole
 * seconds and reports from its destructor.
 */
#include "foundation/time_texts.h"

#include <cctype>
#include <chrono>
#include <cmath>

namespace {

// Taken when this file's globals are initialised, so the zero point lies slightly after the true
// process start.
const auto k_process_start = std::chrono::steady_clock::now();

int round_half_away(double v) {
    return static_cast<int>(std::lround(v));
}

} // namespace

int64_t process_clock_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 k_process_start)
        .count();
}

// Each step takes its part and leaves the remainder to the next: 3725 gives "1hr", then 125 left
// gives "2min", then "5sec". An exact 3600 gives just "1hr".
CString duration_text(int seconds) {
    auto s = static_cast<unsigned>(seconds);
    if (s == 0)
        return "under 1 sec";
    CString text;
    // An hour is "1hr", not "60min", and a minute "1min", not "60sec".
    if (s >= 3600) {
        unsigned h = s / 3600;
        text = h == 1 ? CString("1hr") : format_string("%uhrs", h);
        s %= 3600;
    }
    if (s >= 60) {
        if (!text.IsEmpty())
            text += ' ';
        text.AppendFormat("%umin", s / 60);
        s %= 60;
    }
    if (s != 0) {
        if (!text.IsEmpty())
            text += ' ';
        text.AppendFormat("%usec", s);
    }
    return text;
}

CString duration_text_ms(int ms) {
    // The added millisecond moves the rounding border: 499 ms becomes 0.5 and rounds to "1sec",
    // while 498 ms becomes 0.499 and reads "under 1 sec".
    return duration_text(round_half_away((ms + 1) / 1000.0));
}

CString elapsed_text(int ms) {
    CString text = duration_text_ms(ms);
    // This drops the "under 1 sec" text, so a caller can append the result to a message and very
    // short times add nothing.
    if (text.IsEmpty() || !std::isdigit(static_cast<unsigned char>(text[0])))
        return CString();
    return " " + text;
}

CString byte_size_text(uint32_t n) {
    // The largest unit is tested first, and the border values belong to the larger unit: 1024
    // gives "1.00 KBytes" and 1023 stays "1023 bytes".
    if (n >= (1u << 30))
        return format_string("%.2f GBytes", n / double(1u << 30));
    if (n >= (1u << 20))
        return format_string("%.2f MBytes", n / double(1u << 20));
    if (n < 1024)
        return format_string("%u bytes", n);
    return format_string("%.2f KBytes", n / 1024.0);
}

void STOPWATCH::start_ms(int timeout_ms) {
    timeout_ms_ = timeout_ms;
    start();
}

void STOPWATCH::start_seconds(double timeout_seconds) {
    start_ms(round_half_away(timeout_seconds * 1000.0));
}

CString clock_time_text(const std::tm& tm, bool blank_padded_day) {
    static const char* const k_days[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const k_months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const char* day = tm.tm_wday >= 0 && tm.tm_wday < 7 ? k_days[tm.tm_wday] : "???";
    const char* month = tm.tm_mon >= 0 && tm.tm_mon < 12 ? k_months[tm.tm_mon] : "???";
    CString text;
    text.Format(blank_padded_day ? "%s %s %2d %02d:%02d:%02d %d" : "%s %s %02d %02d:%02d:%02d %d",
                day, month, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_year + 1900);
    return text;
}

CString STOPWATCH::elapsed_text() const {
    // Rounds like duration_text_ms() but starts from the 64-bit count, which is not narrowed to
    // int before the division.
    return duration_text(round_half_away((elapsed_ms() + 1) / 1000.0));
}

TIMED_STEP::TIMED_STEP(std::function<void(const CString&)> report, const CString& name)
    : name_(name), start_(std::time(nullptr)), report_(std::move(report)) {}

TIMED_STEP::~TIMED_STEP() {
    // Calling an empty std::function throws, and an exception leaving a destructor ends the
    // program, so a step without a report stays silent.
    if (!report_)
        return;
    int seconds = round_half_away(std::difftime(std::time(nullptr), start_));
    report_(name_ + " in " + duration_text(seconds));
}
