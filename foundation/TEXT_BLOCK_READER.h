#pragma once
// The block reader over the text stream: cuts the input into blocks ended by '*' or '%' (or by
// line ends when the stream's newline_ends_block is set), as the Gerber and NC readers need.
//
// Per block a reader moves past the previous block end (next_char), reads with read_block or
// with read_significant / peek_significant / take_significant, and calls end_block. The
// buffers are reused from block to block, so a block costs no allocation once the longest
// block has been seen. Every 512th block end polls for a user abort (USER_CANCEL_EXCEPTION);
// an asterisk met while the caller asked for line-end blocks asks warning 46, whose No throws
// USER_CANCEL_EXCEPTION. A buffer that cannot grow throws std::bad_alloc. A block longer than
// k_max_block_length bytes ends the read: throw_block_too_long reports error 91 with the file
// and the line and throws.

#include "foundation/BYTE_BUFFER.h"
#include "foundation/TEXT_STREAM.h"
#include "platform/CString.h"

#include <array>
#include <cstdint>
#include <cstdio>

// The longest block (significant bytes between two block ends) any reader keeps: no real
// Gerber or NC block comes near it, and it bounds a reader's memory for one block.
constexpr uint32_t k_max_block_length = 4u << 20;

class TEXT_BLOCK_READER {
public:
    TEXT_BLOCK_READER();

    // current = the next character of the stream.
    void next_char();
    // Inline, with read_significant: the readers call them for every character.
    int peek_significant() {
        if (current == 0)
            current = read_significant();
        return current;
    }
    int take_significant() {
        if (current != 0) {
            const int c = current;
            current = 0;
            return c;
        }
        return read_significant();
    }
    // Reads characters until a significant one ('%'..'_' but '*', lower-case letters made
    // upper-case, '"', '$'), which is appended to block and returned; '*' (and a line end when
    // line ends end blocks) comes back as '*' without being stored; -1 at the end.
    inline int read_significant();
    // The same for streams that translate their bytes, and for the end of the file.
    int read_significant_translated();
    // For readers that take several bytes at once: the bytes the stream has buffered beyond
    // those read (count of them in count), or null when there are none or they cannot be taken
    // directly (a translating stream, a character waiting in current, a block near its limit).
    const uint8_t* buffered_bytes(uint32_t& count);
    // Takes the first n of those bytes, all significant and none a block end, appending them
    // to block as read_significant would.
    void take_buffered_bytes(uint32_t n);
    // A number read straight from those bytes: an optional sign and 1 to most_digits digits
    // (most_digits at most 18), taken and appended to block as read_significant would, when the
    // bytes show where the number ends: at a significant byte that is no digit and no '.', at a
    // '*', or (with ends_at_most) at its most_digits-th digit. Otherwise nothing is taken and the
    // answer is false: the caller reads the number character by character (a blank, a line end,
    // a '.' after the digits, too many digits, a number near the buffer's end).
    struct BUFFERED_NUMBER {
        int64_t value = 0;
        int digits = 0;
        bool negative = false;
    };
    bool take_buffered_number(int most_digits, bool ends_at_most, BUFFERED_NUMBER& out);
    // The raw text of one block into block; returns the character that ended it ('*', '%',
    // -1), which stays in current.
    int read_block(bool skip_blanks);
    bool at_block_end();
    void skip_block(bool newline_is_data);
    void skip_to_percent();
    // Hands the last character read back to the stream.
    void unget_last();
    // The block becomes the previous one by trading buffers; both stay zero-terminated, as
    // every byte past a buffer's size is zero.
    void end_block() {
        ++block_count;
        previous.swap(block);
        block.clear();
    }
    // Where a reader stopped, for messages: the previous block and the current one.
    CString block_text(bool with_star) const;

    // The block text read so far, zero-terminated.
    const char* text() const;
    // Empties both buffers and the lookahead (a new file).
    void reset();

    BYTE_BUFFER block;
    BYTE_BUFFER previous;
    uint32_t block_count = 0;
    int32_t current = 0;

private:
    void append(int c) {
        // One spare byte keeps the block zero-terminated (growth zero-fills).
        if (block.size() + 2 <= block.capacity() && block.size() < k_max_block_length)
            block.push_back(uint8_t(c));
        else
            append_growing(c);
    }
    void append_growing(int c);
    void count_block_end();
    // An asterisk met while line ends end the blocks: asks warning 46 when the caller wants it.
    static void asterisk_met();
};

namespace text_block_detail {

// What an ASCII byte is to the block reader: the significant character it stands for, or one of
// the classes below (no significant character is below '"'). Bytes from 0x80 read as blanks.
constexpr uint8_t k_skip = 0, k_star = 1, k_line_end = 2;
constexpr std::array<uint8_t, 256> ascii_classes() {
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 0x80; ++c) {
        const int upper = c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c;
        if (c == '*')
            t[c] = k_star;
        else if (c == '\r' || c == '\n')
            t[c] = k_line_end;
        else if ((upper >= 0x25 && upper <= 0x5F) || upper == '"' || upper == '$')
            t[c] = uint8_t(upper);
    }
    return t;
}
inline constexpr std::array<uint8_t, 256> k_ascii_classes = ascii_classes();

} // namespace text_block_detail

int TEXT_BLOCK_READER::read_significant() {
    namespace d = text_block_detail;
    TEXT_STREAM& s = g_text_stream;
    FILE* const f = s.file;
    if (!f || (s.code != k_text_ascii && s.table))
        return read_significant_translated();
    // ASCII: one table look-up per byte; the stream's last byte is stored once, for the byte
    // that ends the call (the bytes passed over in between are never looked at).
    for (;;) {
        const int raw = getc_unlocked(f);
        if (raw < 0) {
            s.last_raw = -1;
            s.last_char = -1;
            return -1;
        }
        const uint8_t k = d::k_ascii_classes[raw];
        if (k == d::k_skip)
            continue;
        s.last_raw = raw;
        s.last_char = raw;
        if (k > d::k_line_end) {
            append(k);
            return k;
        }
        if (k == d::k_star) {
            if (s.warn_on_star)
                asterisk_met();
            return '*';
        }
        if (s.newline_ends_block)
            return '*';
    }
}
// Reports error 91 ("Block too long") for the stream's file at its current line, with the first
// characters of the block, and throws it as a KRV_EXCEPTION carrying that text. For readers that
// gather a block themselves (the Gerber parameter blocks) as well as for the block reader.
[[noreturn]] void throw_block_too_long(const char* block_start);

// The reader that the Gerber and NC readers share.
extern TEXT_BLOCK_READER g_block_reader;

void skip_bad_block();
bool is_block_end_char(int c, bool newline_is_data);
