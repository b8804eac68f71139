/*
 * Guards the reading of protobuf messages with size and depth limits, and brings text to UTF-8 for
 * their string fields. The message functions report failure by their result, and the text
 * conversion accepts any input, checking it as UTF-8 before falling back to a byte-by-byte
 * conversion.
 */
#include "camcommon/proto_io.h"

#include <cstdint>

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/message_lite.h>

bool parse_message_bytes(google::protobuf::MessageLite& message, const void* data, size_t size) {
    // The stream call below merges into what is there, so old fields would survive without this.
    message.Clear();
    // Checked before the size is narrowed to int; the limit of 67108864 fits.
    if (size > static_cast<size_t>(k_proto_max_bytes))
        return false;
    google::protobuf::io::CodedInputStream input(static_cast<const uint8_t*>(data),
                                                 static_cast<int>(size));
    input.SetTotalBytesLimit(k_proto_max_bytes);
    input.SetRecursionLimit(k_proto_max_depth);
    // Parsing can stop early without an error, for instance at a stray end-group tag, so full
    // consumption is asked for separately.
    return message.MergeFromCodedStream(&input) && input.ConsumedEntireMessage() &&
           message.IsInitialized();
}

bool serialize_message(const google::protobuf::MessageLite& message, std::string& out) {
    out.clear();
    return message.SerializeToString(&out);
}

namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_utf8(const unsigned char* s) {
    while (*s) {
        const unsigned char c = *s++;
        if (c < 0x80)
            continue;
        int n;
        // The lead byte narrows only the second byte's range. E0 needs at least A0, since E0 9F BF
        // would spell U+07FF in three bytes; ED stops at 9F, just below U+D800; F0 starts at 90
        // for U+10000; F4 ends at 8F for U+10FFFF.
        unsigned char lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            if (c == 0xE0)
                lo = 0xA0;
            if (c == 0xED)
                hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            if (c == 0xF0)
                lo = 0x90;
            if (c == 0xF4)
                hi = 0x8F;
        } else {
            return false;
        }
        // The terminating zero lies below every lower bound, so a sequence cut short fails here
        // and nothing behind the end is read.
        if (*s < lo || *s > hi)
            return false;
        for (++s, --n; n > 0; --n, ++s)
            if ((*s >> 6) != 2)
                return false;
    }
    return true;
}

} // namespace

std::string proto_text(const char* text) {
    if (!text)
        return std::string();
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    // Plain ASCII leaves here, and so does text already converted, so a second call changes
    // nothing.
    if (is_utf8(s))
        return std::string(text);
    // Windows-1252: Latin-1 but for 0x80-0x9F, where it has letters and signs (the five bytes
    // it leaves undefined stay the Latin-1 controls).
    static const uint16_t k_cp1252_high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::string out;
    for (; *s; ++s) {
        // Byte 0x80 maps to 0x20AC and is written as E2 82 AC. No table value exceeds 0xFFFF, so
        // three bytes are enough.
        const uint32_t c = *s >= 0x80 && *s <= 0x9F ? k_cp1252_high[*s - 0x80] : *s;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}
