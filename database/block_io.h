#pragma once
// The byte sink and source through which job-file blocks are written and read (little-endian
// i32 fields and raw bytes), and a writer that only counts, for the byte size in a record
// header. The job-file stream implements them; tests use memory buffers.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

struct IBlockWriter {
    virtual ~IBlockWriter() = default;
    virtual void write(const void* data, size_t size) = 0;
    void write_i32(int32_t v) {
        uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(uint32_t(v) >> 24)};
        write(b, 4);
    }
};

struct IBlockReader {
    virtual ~IBlockReader() = default;
    // False when fewer than size bytes are left (a short read).
    virtual bool read(void* data, size_t size) = 0;
    bool read_i32(int32_t& v) {
        uint8_t b[4];
        if (!read(b, 4))
            return false;
        v = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                    uint32_t(b[3]) << 24);
        return true;
    }
};

struct CountingWriter : IBlockWriter {
    size_t count = 0;
    void write(const void*, size_t size) override { count += size; }
};

struct MemoryWriter : IBlockWriter {
    std::vector<uint8_t> bytes;
    void write(const void* data, size_t size) override {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
    }
};

struct MemoryReader : IBlockReader {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    MemoryReader(const void* d, size_t n) : data(static_cast<const uint8_t*>(d)), size(n) {}
    explicit MemoryReader(const std::vector<uint8_t>& v) : MemoryReader(v.data(), v.size()) {}
    bool read(void* out, size_t n) override {
        if (n > size - pos)
            return false;
        std::memcpy(out, data + pos, n);
        pos += n;
        return true;
    }
    size_t remaining() const { return size - pos; }
};
