/*
 * Holds one job file in memory, either as bytes being read or as a buffer being written. Reading
 * starts by loading everything and parsing the header, after which pos_ moves forward through
 * take, the one place that checks bounds for the typed reads. Writing appends to out_ until
 * commit_write sends it to disk or take_written hands it over. Both directions build numbers byte
 * by byte, lowest byte first, so the format does not depend on the host. Opening problems are
 * reported and returned as false, whereas a failure during later reads throws through
 * job_read_failed.
 */
#include "database/JOB_STREAM.h"

#include "database/element_insert.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "platform/AtomicOutputFile.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <strings.h>

JOB_STREAM g_job_stream;

void job_read_failed(int code) {
    delete_current_region();
    throw KRV_EXCEPTION(code, g_job_stream.name().GetString());
}

int parse_job_header(const uint8_t* bytes, size_t size, size_t* consumed) {
    char line[81];
    size_t n = 0;
    size_t i = 0;
    bool ended = false;
    // Stops at 80 characters even without a 0 byte, which leaves line[80] for the terminator.
    for (; i < size && n < 80; ++i) {
        if (bytes[i] == 0) {
            ended = true;
            ++i;
            break;
        }
        line[n++] = static_cast<char>(bytes[i]);
    }
    // A line of exactly 80 characters leaves the loop before its 0 byte is seen, so that byte is
    // consumed here. Otherwise the first read after the header would start on it.
    if (!ended && i < size && bytes[i] == 0)
        ++i;
    line[n] = 0;
    if (consumed)
        *consumed = i;
    int version = -1;
    int chars = 0;
    // The result is 1 when the number was read, since %n is not counted. What follows the number,
    // such as the line end, is not compared.
    if (std::sscanf(line, "Brantley Technology Tarn JOB V%d%n", &version, &chars) != 1)
        return -1;
    return version;
}

int check_job_file(const char* path) {
    if (!path)
        return 1;
    const char* dot = std::strrchr(path, '.');
    const char* slash = std::strrchr(path, '/');
    // A dot before the last slash belongs to a folder name: "/jobs.bin/part" has no extension and
    // gives 2.
    if (!dot || (slash && dot < slash) || strcasecmp(dot + 1, "bin") != 0)
        return 2;
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return 1;
    // Enough for 80 characters and their 0 byte.
    uint8_t head[82];
    f.read(reinterpret_cast<char*>(head), sizeof head);
    const int version = parse_job_header(head, static_cast<size_t>(f.gcount()), nullptr);
    return version >= 1 ? 0 : 2;
}

bool JOB_STREAM::read_header(int highest) {
    size_t consumed = 0;
    version_ = parse_job_header(data_.data(), data_.size(), &consumed);
    // close keeps name_ and version_, so the messages and later callers can still use them.
    if (version_ < 0) {
        report_error(61, name_.GetString());
        close();
        return false;
    }
    if (version_ > highest) {
        report_error(88, version_, highest);
        close();
        return false;
    }
    // Data starts right after the header. For version 14 that is 34 characters and the 0 byte, so
    // position 35.
    pos_ = consumed;
    return true;
}

bool JOB_STREAM::begin_read(const char* path, int highest) {
    // Drops whatever the stream held, an uncommitted write included, even if the new file then
    // cannot be opened.
    close();
    if (!path)
        return false;
    name_ = path;
    path_ = path;
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        report_file_read_error(path);
        return false;
    }
    data_.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    if (f.bad()) {
        report_file_read_error(path);
        data_.clear();
        return false;
    }
    open_ = true;
    writing_ = false;
    return read_header(highest);
}

bool JOB_STREAM::begin_read_bytes(std::vector<uint8_t> bytes, const char* name, int highest) {
    close();
    name_ = name ? name : "";
    data_ = std::move(bytes);
    open_ = true;
    writing_ = false;
    return read_header(highest);
}

void JOB_STREAM::begin_write(const char* path, int version, bool write_header) {
    close();
    path_ = path ? path : "";
    name_ = path_;
    version_ = version;
    open_ = true;
    writing_ = true;
    if (write_header) {
        // The fixed text is 30 characters, an int at most 11 and the line end 2, so 64 bytes
        // always hold it.
        char line[64];
        const int n = std::snprintf(line, sizeof line, k_job_header_format, version);
        write(line, static_cast<size_t>(n));
        write_u8(0);
    }
}

// The buffer is released on failure as well, so a failed commit cannot be repeated without writing
// everything again. Calling it on a stream that is not writing counts as a failure.
bool JOB_STREAM::commit_write() {
    const bool ok = writing_ && write_file_atomically(path_.GetString(), out_.data(), out_.size());
    if (!ok)
        report_file_write_error(name_.IsEmpty() ? "job file" : name_.GetString());
    close();
    return ok;
}

std::vector<uint8_t> JOB_STREAM::take_written() {
    // The buffer must be moved out before close, which would free it.
    std::vector<uint8_t> bytes = writing_ ? std::move(out_) : std::vector<uint8_t>();
    close();
    return bytes;
}

void JOB_STREAM::close() {
    // Swapping with an empty vector gives the memory back, where clear would keep the capacity of
    // a large file.
    std::vector<uint8_t>().swap(data_);
    std::vector<uint8_t>().swap(out_);
    pos_ = 0;
    open_ = false;
    writing_ = false;
}

void JOB_STREAM::read_exact(void* out, size_t n) {
    std::memcpy(out, take(n), n);
}

// Comparing n with the bytes left, instead of adding it to pos_, cannot overflow and keeps pos_
// within the data. The pointer is good only until the stream is closed or begun again.
const uint8_t* JOB_STREAM::take(size_t n) {
    if (n > bytes_left())
        job_read_failed(100);
    const uint8_t* p = data_.data() + pos_;
    pos_ += n;
    return p;
}

uint8_t JOB_STREAM::read_u8() {
    return *take(1);
}

uint16_t JOB_STREAM::read_u16() {
    const uint8_t* p = take(2);
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

int32_t JOB_STREAM::read_i32() {
    return le_i32(take(4));
}

double JOB_STREAM::read_f64() {
    const uint8_t* p = take(8);
    uint64_t bits = 0;
    // Starts at the highest byte so that p[0] ends up lowest, mirroring write_f64.
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | p[i];
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

void JOB_STREAM::skip(size_t n) {
    take(n);
}

CString text_to_zero(const uint8_t* bytes, size_t n) {
    const void* zero = std::memchr(bytes, 0, n);
    const size_t len = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - bytes) : n;
    return CString(reinterpret_cast<const char*>(bytes), static_cast<int>(len));
}

CString JOB_STREAM::read_counted_text() {
    const int32_t n = read_i32();
    // Must come before the cast to size_t, which would turn a negative count into a huge one. An
    // empty text has n = 1.
    if (n < 1)
        job_read_failed(95);
    return text_to_zero(take(static_cast<size_t>(n)), static_cast<size_t>(n));
}

uint32_t JOB_STREAM::read_count(size_t record_bytes) {
    const uint32_t n = read_u32();
    // Dividing avoids the overflow that n * record_bytes could have. With 100 bytes left and
    // records of 16, 6 pass and 7 fail. A record size of 0 skips the check.
    if (record_bytes && n > bytes_left() / record_bytes)
        job_read_failed(100);
    return n;
}

void JOB_STREAM::write(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    out_.insert(out_.end(), p, p + n);
}

void JOB_STREAM::write_u16(uint16_t v) {
    const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    write(b, 2);
}

void JOB_STREAM::write_i32(int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    const uint8_t b[4] = {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
    write(b, 4);
}

void JOB_STREAM::write_f64(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    uint8_t b[8];
    for (int i = 0; i < 8; ++i)
        b[i] = static_cast<uint8_t>(bits >> (8 * i));
    write(b, 8);
}

void JOB_STREAM::write_zeros(size_t n) {
    out_.insert(out_.end(), n, 0);
}

// Null is written like an empty text. "abc" becomes the count 4, three characters and a 0, as
// read_counted_text expects.
void JOB_STREAM::write_counted_text(const char* text) {
    const size_t n = std::strlen(text ? text : "");
    write_i32(static_cast<int32_t>(n + 1));
    write(text ? text : "", n);
    write_u8(0);
}

// Fills in a value known only later, such as a count: note write_position, write a placeholder,
// then patch it. The four bytes at `at` must already have been written, as nothing is checked
// here.
void JOB_STREAM::patch_i32(size_t at, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        out_[at + static_cast<size_t>(i)] = static_cast<uint8_t>(u >> (8 * i));
}
