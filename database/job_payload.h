#pragma once
// The payload of one job-file setup record, read field by field: a read that runs past its end
// ends the read with error 100 ("Job file is truncated"), a counted text with a length below 1
// with error 95.

#include "database/JOB_STREAM.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

struct JOB_PAYLOAD {
    const uint8_t* p;
    size_t n;
    size_t pos = 0;

    const uint8_t* take(size_t k) {
        if (k > n - pos)
            job_read_failed(100);
        const uint8_t* r = p + pos;
        pos += k;
        return r;
    }
    uint8_t u8() { return *take(1); }
    int32_t i32() { return le_i32(take(4)); }
    double f64() {
        double v;
        std::memcpy(&v, take(8), 8);
        return v;
    }
    CString text() {
        const int32_t k = i32();
        if (k < 1)
            job_read_failed(95);
        return text_to_zero(take(static_cast<size_t>(k)), static_cast<size_t>(k));
    }
    size_t left() const { return n - pos; }
};
