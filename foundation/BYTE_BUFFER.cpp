#include "foundation/BYTE_BUFFER.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

uint8_t* zero_alloc(uint32_t n) {
    auto* p = static_cast<uint8_t*>(std::calloc(n ? n : 1, 1));
    if (!p)
        throw std::bad_alloc();
    return p;
}

// size + n, refusing sizes beyond the 32-bit counters.
uint32_t grown(uint32_t size, uint32_t n) {
    if (n > 0xFFFFFFFFu - size)
        throw std::bad_alloc();
    return size + n;
}

} // namespace

BYTE_BUFFER::BYTE_BUFFER(const BYTE_BUFFER& other)
    : size_(other.size_), capacity_(other.capacity_) {
    if (other.data_) {
        data_ = zero_alloc(capacity_);
        std::memcpy(data_, other.data_, size_);
    }
}

BYTE_BUFFER& BYTE_BUFFER::operator=(const BYTE_BUFFER& other) {
    if (this == &other)
        return *this;
    if (other.capacity_ > capacity_) {
        uint8_t* fresh = zero_alloc(other.capacity_);
        std::free(data_);
        data_ = fresh;
        capacity_ = other.capacity_;
    }
    size_ = other.size_;
    if (size_)
        std::memcpy(data_, other.data_, size_);
    return *this;
}

void BYTE_BUFFER::release() noexcept {
    std::free(data_);
}

void BYTE_BUFFER::reserve(uint32_t n) {
    if (n <= capacity_)
        return;
    uint64_t doubled = uint64_t(capacity_) * 2;
    uint32_t fresh = n > doubled ? n : uint32_t(doubled > 0xFFFFFFFFu ? 0xFFFFFFFFu : doubled);
    auto* p = static_cast<uint8_t*>(std::realloc(data_, fresh));
    if (!p)
        throw std::bad_alloc();
    std::memset(p + capacity_, 0, fresh - capacity_);
    data_ = p;
    capacity_ = fresh;
}

uint8_t* BYTE_BUFFER::append(const void* data, uint32_t n) {
    reserve(grown(size_, n));
    uint8_t* at = data_ + size_;
    size_ += n;
    if (data && n)
        std::memcpy(at, data, n);
    return at;
}

uint8_t* BYTE_BUFFER::append_cstr(const char* s) {
    return append(s, static_cast<uint32_t>(std::strlen(s) + 1));
}

uint8_t* BYTE_BUFFER::insert_at(uint8_t* pos, const void* data, uint32_t n) {
    if (!data_)
        return append(data, n);
    const uint32_t offset = static_cast<uint32_t>(pos - data_);
    reserve(grown(size_, n));
    pos = data_ + offset;
    std::memmove(pos + n, pos, size_ - offset);
    size_ += n;
    if (data && n)
        std::memcpy(pos, data, n);
    return pos;
}

uint8_t* BYTE_BUFFER::erase_at(uint8_t* pos, uint32_t n) {
    if (n == 0)
        return pos;
    const uint32_t offset = static_cast<uint32_t>(pos - data_);
    std::memmove(pos, pos + n, size_ - offset - n);
    size_ -= n;
    return pos;
}

void BYTE_BUFFER::pop_back() {
    if (size_)
        data_[--size_] = 0;
}

void* BYTE_BUFFER::clone_data() const {
    void* p = std::malloc(size_ ? size_ : 1);
    if (!p)
        throw std::bad_alloc();
    if (size_)
        std::memcpy(p, data_, size_);
    return p;
}

void BYTE_BUFFER::rotate_left(uint32_t n) {
    if (n == 0 || n >= size_)
        return;
    std::vector<uint8_t> moved(data_, data_ + n);
    std::memmove(data_, data_ + n, size_ - n);
    std::memcpy(data_ + size_ - n, moved.data(), n);
}

void BYTE_BUFFER::rotate_right(uint32_t n) {
    if (n == 0 || n >= size_)
        return;
    std::vector<uint8_t> moved(data_ + size_ - n, data_ + size_);
    std::memmove(data_ + n, data_, size_ - n);
    std::memcpy(data_, moved.data(), n);
}
