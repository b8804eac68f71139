#pragma once
// The job-file stream: the header line that makes a file a job file, the checked little-endian
// reads whose failure ends a read, and the byte buffer that a job file is written into before it
// goes to disk in one piece (temporary file in the target's folder, renamed over the target only
// when everything was written). One stream at a time, user-interface thread only.
//
// Reading takes the whole file into memory, so every count and length read from it can be
// checked against the bytes that are left before anything is allocated for it.

#include "platform/CString.h"

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr int k_job_version_oldest = 2;
inline constexpr int k_job_version_current = 14;
inline constexpr const char* k_job_header_format = "Brantley Technology Tarn JOB V%d\r\n";

class JOB_STREAM {
public:
    // Opens a file for reading: loads it and reads its header. False (reported) when the file
    // cannot be read (error 25), has no job header (61) or a version above `highest` (88).
    bool begin_read(const char* path, int highest);
    // Starts an in-memory write of `version`, with the header line unless told otherwise.
    void begin_write(const char* path, int version, bool write_header);
    // Writes the buffer to the path through a temporary file; false (error 25 reported) when
    // anything failed, in which case an existing file at the path is left as it was.
    bool commit_write();
    // Forgets the read bytes or the unwritten buffer.
    void close();
    bool is_open() const { return open_; }

    int version() const { return version_; }
    const CString& name() const { return name_; }

    // Reading. A short read ends the read with error 100 ("Job file is truncated").
    size_t bytes_left() const { return data_.size() - pos_; }
    size_t position() const { return pos_; }
    const uint8_t* data() const { return data_.data(); }
    bool at_end() const { return pos_ >= data_.size(); }
    void read_exact(void* out, size_t n);
    const uint8_t* take(size_t n); // pointer into the file's bytes, n bytes checked
    uint8_t read_u8();
    uint16_t read_u16();
    int32_t read_i32();
    uint32_t read_u32() { return static_cast<uint32_t>(read_i32()); }
    double read_f64();
    void skip(size_t n);
    // An i32 n and n bytes ending in 0 (n counts the 0); n < 1 is error 95. The text runs to
    // the first 0 byte.
    CString read_counted_text();
    // A count of records of `record_bytes` each that must fit in what is left (else error 100).
    uint32_t read_count(size_t record_bytes);

    // Writing.
    void write(const void* data, size_t n);
    void write_u8(uint8_t v) { write(&v, 1); }
    void write_u16(uint16_t v);
    void write_i32(int32_t v);
    void write_u32(uint32_t v) { write_i32(static_cast<int32_t>(v)); }
    void write_f64(double v);
    void write_zeros(size_t n);
    void write_counted_text(const char* text);
    size_t write_position() const { return out_.size(); }
    void patch_i32(size_t at, int32_t v);
    // Drops what was written after `size` bytes.
    void truncate(size_t size) { out_.resize(size < out_.size() ? size : out_.size()); }
    const std::vector<uint8_t>& written() const { return out_; }
    // Ends an in-memory write without a file: the bytes written, the stream closed.
    std::vector<uint8_t> take_written();

    // begin_read for a job-file image already in memory; `name` is used in messages.
    bool begin_read_bytes(std::vector<uint8_t> bytes, const char* name, int highest);

private:
    bool read_header(int highest);

    std::vector<uint8_t> data_;
    size_t pos_ = 0;
    std::vector<uint8_t> out_;
    CString name_;
    CString path_;
    int version_ = 0;
    bool open_ = false;
    bool writing_ = false;
};

extern JOB_STREAM g_job_stream;

// The little-endian i32 at b.
inline int32_t le_i32(const uint8_t* b) {
    return static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                                uint32_t(b[3]) << 24);
}
// The text of n bytes up to the first 0 byte (all n when there is none).
CString text_to_zero(const uint8_t* bytes, size_t n);

// Reports numbered error `code` with the stream's name and ends the read with the program's
// exception carrying an empty text (the error was shown already). The group being filled is
// removed first when it holds no item.
[[noreturn]] void job_read_failed(int code);

// The version of a header line held in `bytes` (at most 80 characters up to the first 0 byte),
// or -1 when they are not a job header. `consumed` receives the bytes taken, the 0 included.
int parse_job_header(const uint8_t* bytes, size_t size, size_t* consumed);
// 0 a job file, 1 cannot be opened, 2 not a job file. The extension must be "bin" (any case).
int check_job_file(const char* path);
