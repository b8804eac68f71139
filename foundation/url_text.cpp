/*
 * Converts byte strings to and from base64 and percent-encodes text for addresses. The two base64
 * functions build their result in a separate string and replace the caller's text only on success,
 * so a false answer leaves it as it was. Decoding skips the line breaks and padding that encoding
 * adds.
 */
#include "foundation/url_text.h"

#include <string>

namespace {

constexpr char k_alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int alphabet_value(unsigned char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

bool base64_encode_in_place(CString& text) {
    const std::string& in = text.str();
    if (in.empty())
        return false;
    std::string out;
    out.reserve(in.size() * 4 / 3 + 8);
    int line = 0;
    const auto put = [&](char c) {
        // The break is written only when another character follows: 57 bytes give exactly 76
        // characters and no break, 58 bytes give 80 with the last four on a second line.
        if (line == 76) {
            out += "\r\n";
            line = 0;
        }
        out += c;
        ++line;
    };
    for (size_t i = 0; i < in.size(); i += 3) {
        const size_t n = std::min<size_t>(3, in.size() - i);
        // The uint8_t casts keep bytes from 0x80 up from being sign-extended into the other bits
        // of the block. A lone "M" (77) gives indices 19 and 16, thus "TQ==".
        uint32_t block = uint32_t(uint8_t(in[i])) << 16;
        if (n > 1)
            block |= uint32_t(uint8_t(in[i + 1])) << 8;
        if (n > 2)
            block |= uint8_t(in[i + 2]);
        put(k_alphabet[(block >> 18) & 63]);
        put(k_alphabet[(block >> 12) & 63]);
        put(n > 1 ? k_alphabet[(block >> 6) & 63] : '=');
        put(n > 2 ? k_alphabet[block & 63] : '=');
    }
    text = CString(out);
    return true;
}

bool base64_decode_in_place(CString& text) {
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    for (unsigned char c : text.str()) {
        const int v = alphabet_value(c);
        if (v < 0)
            continue;
        // Old bits shift out at the top harmlessly, since only the low count bits are still
        // pending. "TQ==" collects 12 bits, yields 77 and drops the last four.
        bits = (bits << 6) | uint32_t(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += char((bits >> count) & 0xFF);
        }
    }
    if (out.empty())
        return false;
    text = CString(out);
    return true;
}

CString percent_encode(const char* text) {
    static constexpr char k_hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char* p = text ? text : ""; *p; ++p) {
        // Unsigned, so that c >> 4 is a valid index into the hex digits for bytes from 0x80 up. A
        // blank becomes "%20"; null is treated as an empty text.
        const unsigned char c = static_cast<unsigned char>(*p);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += k_hex[c >> 4];
            out += k_hex[c & 15];
        }
    }
    return CString(out);
}
