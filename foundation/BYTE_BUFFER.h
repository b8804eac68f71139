#pragma once
// A growable array of bytes. Growth always goes to max(needed, 2 x capacity), so n appends cost
// amortised linear time, and the bytes added by growth are zero: append(nullptr, n) hands out
// zeroed room that the caller fills. The buffer owns its storage; allocation failure throws
// std::bad_alloc. Positions passed in (insert_at, erase_at) must lie inside the buffer.

#include <cstddef>
#include <cstdint>
#include <cstring>

class BYTE_BUFFER {
public:
    BYTE_BUFFER() = default;
    BYTE_BUFFER(const BYTE_BUFFER& other);
    // Moves and swaps are inline: the block readers trade buffers at every block end.
    BYTE_BUFFER(BYTE_BUFFER&& other) noexcept
        : size_(other.size_), capacity_(other.capacity_), data_(other.data_) {
        other.size_ = other.capacity_ = 0;
        other.data_ = nullptr;
    }
    BYTE_BUFFER& operator=(const BYTE_BUFFER& other);
    BYTE_BUFFER& operator=(BYTE_BUFFER&& other) noexcept {
        if (this != &other) {
            release();
            size_ = other.size_;
            capacity_ = other.capacity_;
            data_ = other.data_;
            other.size_ = other.capacity_ = 0;
            other.data_ = nullptr;
        }
        return *this;
    }
    ~BYTE_BUFFER() { release(); }
    void swap(BYTE_BUFFER& other) noexcept {
        const uint32_t size = size_, capacity = capacity_;
        uint8_t* const data = data_;
        size_ = other.size_;
        capacity_ = other.capacity_;
        data_ = other.data_;
        other.size_ = size;
        other.capacity_ = capacity;
        other.data_ = data;
    }
    friend void swap(BYTE_BUFFER& a, BYTE_BUFFER& b) noexcept { a.swap(b); }

    uint32_t size() const { return size_; }
    uint32_t capacity() const { return capacity_; }
    uint8_t* data() { return data_; }
    const uint8_t* data() const { return data_; }
    bool empty() const { return size_ == 0; }

    void reserve(uint32_t n);
    // Appends n bytes (copied from data when given) and returns where they start.
    uint8_t* append(const void* data, uint32_t n);
    uint8_t* append_cstr(const char* s);
    uint8_t* push_back(uint8_t byte) {
        // Within the capacity a byte is stored in place (the readers append byte by byte).
        if (size_ < capacity_) {
            data_[size_] = byte;
            return data_ + size_++;
        }
        return append(&byte, 1);
    }
    // Counts n more bytes as in use: bytes the caller wrote into the room past size() (at most
    // capacity() - size(); growth zero-fills that room).
    void extend_in_place(uint32_t n) { size_ += n; }
    // Inserts n bytes before pos and returns pos's new place (storage may move).
    uint8_t* insert_at(uint8_t* pos, const void* data, uint32_t n);
    uint8_t* erase_at(uint8_t* pos, uint32_t n);
    // Zeroes the bytes in use and sets the size to 0; the storage stays for reuse.
    void clear() {
        if (size_)
            std::memset(data_, 0, size_);
        size_ = 0;
    }
    // Drops the last byte, zeroing it.
    void pop_back();
    // A malloc copy of the bytes in use; the caller frees it.
    void* clone_data() const;
    void rotate_left(uint32_t n);
    void rotate_right(uint32_t n);

private:
    // Frees the storage (the members are left for the caller to set).
    void release() noexcept;

    uint32_t size_ = 0;
    uint32_t capacity_ = 0;
    uint8_t* data_ = nullptr;
};
