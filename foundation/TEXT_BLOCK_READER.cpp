/*
 * Cuts the characters of g_text_stream into blocks and keeps the current and the previous one in
 * two growing buffers. Data enters a block by three routes: read_block copies raw text, the
 * read_significant family filters one character at a time, and the buffered calls take bytes
 * straight out of stdio's buffer. They share the stream's position and the one-character lookahead
 * in current, where 0 means nothing is waiting. The appends leave a zero byte behind the block, so
 * text() can hand it out as a C string.
 */
#include "foundation/TEXT_BLOCK_READER.h"

#include "foundation/TEXT_STREAM.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/progress.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

TEXT_BLOCK_READER g_block_reader;

namespace {

// A fixed set, so the answer does not change with the C locale as isspace can.
bool is_white(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void warn_asterisk() {
    if (g_text_stream.warn_on_star)
        ask_warning_or_abort(46, 2);
}

} // namespace

void TEXT_BLOCK_READER::asterisk_met() {
    warn_asterisk();
}

// Both buffers get room because end_block swaps them, so each serves as block in turn.
TEXT_BLOCK_READER::TEXT_BLOCK_READER() {
    block.reserve(256);
    previous.reserve(256);
}

// The limit is tested before the byte is stored: a block may hold exactly k_max_block_length
// bytes, and the next one throws. Room is made for the byte and the zero behind it, so at size 255
// and capacity 256 the request is for 257.
void TEXT_BLOCK_READER::append_growing(int c) {
    if (block.size() >= k_max_block_length)
        throw_block_too_long(text());
    if (block.size() + 2 > block.capacity())
        block.reserve(block.size() + 2);
    block.push_back(uint8_t(c));
}

void TEXT_BLOCK_READER::count_block_end() {
    // The low nine bits are 0 at 512, 1024 and so on, and stay evenly spaced when the unsigned
    // count wraps.
    if ((++g_text_stream.block_end_count & 0x1FF) == 0)
        throw_if_user_abort();
}

int TEXT_BLOCK_READER::read_significant_translated() {
    for (;;) {
        int c = text_stream_getc();
        if (c < 0)
            return -1;
        if (c == '*') {
            if (g_text_stream.warn_on_star)
                asterisk_met();
            return '*';
        }
        if (c == '\r' || c == '\n') {
            if (g_text_stream.newline_ends_block)
                return '*';
            continue;
        }
        if (c >= 'a' && c <= 'z')
            c -= 'a' - 'A';
        // The range starts at '%', so '%' is stored in block as well as returned; '*' lies in it
        // too but has been dealt with above.
        if ((c >= 0x25 && c <= 0x5F) || c == '"' || c == '$') {
            append(c);
            return c;
        }
    }
}

const uint8_t* TEXT_BLOCK_READER::buffered_bytes(uint32_t& count) {
    count = 0;
    const TEXT_STREAM& s = g_text_stream;
    FILE* const f = s.file;
    // A character waiting in current was read before these bytes, so it has to be used up first to
    // keep the order.
    if (!f || current != 0 || (s.code != k_text_ascii && s.table))
        return nullptr;
    // What getc_unlocked hands out next: stdio's buffer from its read position.
    const auto* p = reinterpret_cast<const uint8_t*>(f->_IO_read_ptr);
    const auto* end = reinterpret_cast<const uint8_t*>(f->_IO_read_end);
    if (!p || p >= end)
        return nullptr;
    // The block keeps a spare zero byte and its length limit, as the byte-by-byte appends do.
    if (block.size() + 2 >= block.capacity() || block.size() >= k_max_block_length)
        return nullptr;
    // The test before keeps both differences above zero, so the unsigned subtraction cannot wrap.
    // With size 250 and capacity 256 the room is 4 bytes.
    const uint32_t room = std::min(block.capacity() - block.size() - 2,
                                   k_max_block_length - block.size());
    count = uint32_t(std::min<ptrdiff_t>(end - p, room));
    return p;
}

void TEXT_BLOCK_READER::take_buffered_bytes(uint32_t n) {
    if (n == 0)
        return;
    TEXT_STREAM& s = g_text_stream;
    FILE* const f = s.file;
    const auto* p = reinterpret_cast<const uint8_t*>(f->_IO_read_ptr);
    block.append(p, n);
    // Moving stdio's read pointer is what consumes the bytes. Nothing checks n here: it must not
    // exceed the count that buffered_bytes gave, with no read in between.
    f->_IO_read_ptr += n;
    s.last_raw = p[n - 1];
    s.last_char = p[n - 1];
}

bool TEXT_BLOCK_READER::take_buffered_number(int most_digits, bool ends_at_most,
                                             BUFFERED_NUMBER& out) {
    TEXT_STREAM& s = g_text_stream;
    FILE* const f = s.file;
    // Eighteen nines still fit in int64_t, so the sum below needs no overflow test.
    if (!f || current != 0 || (s.code != k_text_ascii && s.table) || most_digits <= 0 ||
        most_digits > 18)
        return false;
    // What getc_unlocked hands out next: stdio's buffer from its read position. Only a number
    // whose sign, digits and following byte all lie in it is taken here, and only while the
    // block has room for them and its spare zero.
    const auto* p = reinterpret_cast<const uint8_t*>(f->_IO_read_ptr);
    const auto* end = reinterpret_cast<const uint8_t*>(f->_IO_read_end);
    const uint32_t size = block.size();
    const uint32_t most = uint32_t(most_digits);
    if (!p || end - p < ptrdiff_t(most + 2) || size + most + 3 > block.capacity() ||
        size + most + 2 > k_max_block_length)
        return false;
    // The bytes go straight into the block's zeroed room; a number that cannot be taken here
    // zeroes them again.
    uint8_t* const to = block.data() + size;
    uint32_t k = 0;
    if (p[0] == '+' || p[0] == '-') {
        to[0] = p[0];
        k = 1;
    }
    const uint32_t first = k, limit = k + most;
    int64_t value = 0;
    for (; k < limit; ++k) {
        const uint8_t c = p[k];
        // A byte below '0' wraps to a huge unsigned number, so one comparison rejects both sides.
        const uint32_t digit = uint32_t(c) - '0';
        if (digit > 9)
            break;
        to[k] = c;
        value = value * 10 + digit;
    }
    // With most_digits 6, the bytes -125X stop at k = 4: value is 125 with three digits, and X
    // ends the number. The bytes -125.5 are refused at the '.', and a lone sign is refused because
    // k still equals first.
    bool ends = k > first;
    if (ends && !(ends_at_most && k == limit)) {
        // The byte after the digits must end the number for certain: blanks and line ends are
        // passed over by the character reader, so digits may follow them.
        namespace d = text_block_detail;
        const uint8_t next = d::k_ascii_classes[p[k]];
        ends = next == d::k_star ||
               (next > d::k_line_end && next != '.' && !(next >= '0' && next <= '9'));
    }
    if (!ends) {
        // Bytes past the size must be zero for the block to stay terminated. The read pointer has
        // not moved, so the caller can read the same bytes again.
        std::memset(to, 0, k);
        return false;
    }
    block.extend_in_place(k);
    f->_IO_read_ptr += k;
    s.last_raw = p[k - 1];
    s.last_char = p[k - 1];
    out.value = value;
    out.digits = int(k - first);
    out.negative = p[0] == '-';
    return true;
}

const char* TEXT_BLOCK_READER::text() const {
    return block.data() ? reinterpret_cast<const char*>(block.data()) : "";
}

void TEXT_BLOCK_READER::reset() {
    block.clear();
    previous.clear();
    current = 0;
}

// Takes the character without storing it in block; blanks and line ends come through here, unlike
// in read_significant.
void TEXT_BLOCK_READER::next_char() {
    current = text_stream_getc();
}

// Starts with the character already in current, so a caller that has not stepped past the last
// block end gets an empty block at once. After reset current is 0, which is dropped like other
// control characters before the first read.
int TEXT_BLOCK_READER::read_block(bool skip_blanks) {
    block.clear();
    const TEXT_STREAM& s = g_text_stream;
    for (;;) {
        const int c = current;
        if (c == -1)
            return -1;
        if ((c == '\r' || c == '\n') && s.newline_ends_block) {
            current = '*';
            count_block_end();
            return '*';
        }
        if (c == '%') {
            count_block_end();
            return '%';
        }
        if (c == '*') {
            warn_asterisk();
            count_block_end();
            return '*';
        }
        if (is_white(c)) {
            if (!skip_blanks)
                append(c);
        } else if (c >= 0x20) {
            append(c);
        }
        current = text_stream_getc();
    }
}

// Looks only at current and reads nothing. Each block end found is counted, so ask once per end.
bool TEXT_BLOCK_READER::at_block_end() {
    const int c = current;
    if (c == -1)
        return true;
    if (c == '\r' || c == '\n') {
        if (!g_text_stream.newline_ends_block)
            return false;
        current = '*';
        count_block_end();
        return true;
    }
    if (c == '%') {
        count_block_end();
        return true;
    }
    if (c == '*') {
        warn_asterisk();
        count_block_end();
        return true;
    }
    return false;
}

// Characters passed over here are still appended to block and count towards its limit. The '\n'
// test matters for a current that next_char set, since read_significant never returns a line end.
void TEXT_BLOCK_READER::skip_block(bool newline_is_data) {
    while (current != -1 && current != '*' &&
           (newline_is_data || (current != '\n' && current != '%')))
        current = read_significant();
}

// Reads before testing, so a '%' already in current is passed over and the next one is sought. The
// last read leaves the first significant character after it in current.
void TEXT_BLOCK_READER::skip_to_percent() {
    do {
        current = read_significant();
    } while (current != '%' && current != -1);
    current = read_significant();
}

// The raw byte goes back, not the translated one, because the next read translates it again.
// last_raw then becomes -1 so that a second call pushes nothing: stdio guarantees only one
// character of pushback.
void TEXT_BLOCK_READER::unget_last() {
    current = 0;
    TEXT_STREAM& s = g_text_stream;
    if (s.file && s.last_raw >= 0) {
        ungetc(s.last_raw, s.file);
        s.last_raw = -1;
    }
    if (!block.empty() && block.data()[block.size() - 1] == uint8_t(s.last_char))
        block.pop_back();
}

// With G01 in previous, D02 in block and with_star set, the result is G01*, a line feed and D02*.
// When line ends end the blocks no star is added, and an empty block gives the previous text
// alone.
CString TEXT_BLOCK_READER::block_text(bool with_star) const {
    CString out;
    if (previous.size())
        out = reinterpret_cast<const char*>(previous.data());
    if (block.empty())
        return out;
    const bool star = with_star && !g_text_stream.newline_ends_block;
    if (!out.IsEmpty()) {
        if (star)
            out += '*';
        out += '\n';
    }
    out += CString(reinterpret_cast<const char*>(block.data()), int(block.size()));
    if (star)
        out += '*';
    return out;
}

void throw_block_too_long(const char* block_start) {
    // Error 91 names the line; the file goes in front, as the readers name both.
    const char* head = block_start ? block_start : "";
    const CString text = format_string("Error %d:\nFile '%s'", 91, g_text_stream.path.GetString()) +
                         format_message(true, 91, text_stream_line(), head) +
                         format_string(" (more than %u bytes)", k_max_block_length);
    throw KRV_EXCEPTION(text);
}

// The '?' marks in block where reading stopped, unless it stopped at a block end. push_back
// bypasses append, so the room for the byte and its zero is reserved by hand.
void skip_bad_block() {
    TEXT_BLOCK_READER& r = g_block_reader;
    if (!is_block_end_char(g_text_stream.last_char, false)) {
        r.block.reserve(r.block.size() + 2);
        r.block.push_back('?');
    }
    while (r.current != -1 && r.current != '\n' && r.current != '%' && r.current != '*')
        r.current = r.read_significant();
}

// End of file and '*' end a block in either mode; a '\r' never does here.
bool is_block_end_char(int c, bool newline_is_data) {
    if (c == -1 || c == '*')
        return true;
    if (c == '\n' || c == '%')
        return !newline_is_data;
    return false;
}
