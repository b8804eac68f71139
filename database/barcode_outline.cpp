/*
 * Turns a barcode text into polygon groups on the board. The text's style picks the encoder
 * format, its bytes are checked as UTF-8, and the encoder, taken from a library loaded on first
 * use, returns a module matrix. The set modules are then traced into rings whose corners are
 * scaled, turned, mirrored and rounded. The box calculation shares the style lookup and the width
 * rule but needs no encoder. The refusals thrown here come before any polygon is made.
 */
#include "database/barcode_outline.h"

#include "database/text_geometry.h"
#include "foundation/exceptions.h"
#include "geometry/SIN_COS.h"
#include "geometry/bit_raster_outline.h"

#include "database/barcode_library/barcode_encode.h"
#include "foundation/program_library.h"

#include <cmath>

#ifndef QUILLON_BARCODE_LIBRARY
#define QUILLON_BARCODE_LIBRARY ""
#endif

namespace {

// The barcode styles, in catalogue order from "Aztec (Barcode)", are the encoder's formats 0-9.
static_assert(k_font_count - k_first_barcode_font == 10);

constexpr const char k_barcode_library_name[] = "libquillon_barcode.so";

// The function-local static opens the library once and keeps the result, a failure included, so a
// failed load is not tried again.
const PROGRAM_LIBRARY& barcode_library() {
    static const PROGRAM_LIBRARY library =
        open_program_library(k_barcode_library_name, QUILLON_BARCODE_LIBRARY,
                             {"quillon_barcode_library_encode"}, "barcode library");
    return library;
}
// Catalogue indexes, not encoder formats: they differ by 7, as do formats 0 (Aztec) and 7 (QR
// Code), and must move with the catalogue.
constexpr int k_aztec = 14;
constexpr int k_qr_code = 21;

int barcode_style(const std::string& style) {
    const int index = find_font_index(style.c_str());
    if (index < k_first_barcode_font)
        throw KRV_EXCEPTION("Unknown barcode format");
    return index;
}

// The offset of the first byte that does not continue a well-formed UTF-8 sequence (overlong
// forms, surrogates and values past U+10FFFF included), or -1.
long invalid_utf8_at(const std::string& s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    for (size_t i = 0; i < n;) {
        const unsigned c = p[i];
        int more = 0;
        // Bounds for the second byte only; later ones take 80 to BF. E0 raises the low bound to
        // A0, so E0 80 80 is refused as overlong; ED lowers the high bound to 9F, which shuts out
        // surrogates.
        unsigned lo = 0x80, hi = 0xbf;
        if (c < 0x80)
            more = 0;
        else if (c >= 0xc2 && c <= 0xdf)
            more = 1;
        else if (c >= 0xe0 && c <= 0xef) {
            more = 2;
            lo = c == 0xe0 ? 0xa0 : 0x80;
            hi = c == 0xed ? 0x9f : 0xbf;
        } else if (c >= 0xf0 && c <= 0xf4) {
            more = 3;
            lo = c == 0xf0 ? 0x90 : 0x80;
            hi = c == 0xf4 ? 0x8f : 0xbf;
        } else
            return long(i);
        // A bad or cut-off sequence is reported at its lead byte: for the bytes 41 C3 the result
        // is 1, which encode_barcode shows as byte 2.
        for (int k = 1; k <= more; ++k) {
            if (i + k >= n)
                return long(i);
            const unsigned b = p[i + k];
            if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xbf))
                return long(i);
        }
        i += more + 1;
    }
    return -1;
}

double box_aspect(const BARCODE_TEXT& text, int style) {
    if (style == k_aztec || style == k_qr_code)
        return 1.0;
    return std::isfinite(text.aspect) && text.aspect > 0 ? text.aspect : 1.0;
}

} // namespace

BARCODE_TEXT BARCODE_TEXT::of_block(const TEXT_BLOCK& block) {
    BARCODE_TEXT t;
    t.text = block.text.GetString();
    t.style = block.font_name.GetString();
    t.height = block.style.height;
    t.aspect = block.style.font_scale;
    t.angle = block.style.angle;
    t.mirrored = (block.style.flags & 1) != 0;
    t.at = block.origin;
    return t;
}

MODULE_MATRIX encode_barcode(const BARCODE_TEXT& text) {
    const int style = barcode_style(text.style);
    if (const long at = invalid_utf8_at(text.text); at >= 0) {
        CString message;
        message.Format("Barcode text is not valid UTF-8 (byte %ld)", at + 1);
        throw KRV_EXCEPTION(message);
    }
    const PROGRAM_LIBRARY& library = barcode_library();
    if (!library.loaded()) {
        CString message;
        message.Format("Barcode texts cannot be made: %s", library.failure.c_str());
        throw KRV_EXCEPTION(message);
    }
    MODULE_MATRIX m;
    std::string reason;
    // Entry 0 is the first name in the list given to open_program_library; its type comes from the
    // header's declaration, so the two must stay in step.
    const auto encode = library.entry<decltype(&quillon_barcode_library_encode)>(0);
    if (!encode(style - k_first_barcode_font, text.text, &m, &reason)) {
        CString message;
        message.Format("Barcode text refused: %s", reason.c_str());
        throw KRV_EXCEPTION(message);
    }
    return m;
}

lRECT barcode_text_box(const BARCODE_TEXT& text) {
    const int style = barcode_style(text.style);
    const double width = std::round(text.height * box_aspect(text, style));
    // The sums are made in double and clamped before narrowing, so a y of 2,000,000,000 with
    // height 1,000,000,000 ends at 2,147,483,647 instead of overflowing.
    return lRECT(
        text.at.x, text.at.y, int32_t(std::clamp<double>(text.at.x + width, INT32_MIN, INT32_MAX)),
        int32_t(std::clamp<double>(double(text.at.y) + text.height, INT32_MIN, INT32_MAX)));
}

lPOLYGROUP_CHAIN build_barcode_outline(const BARCODE_TEXT& text) {
    const MODULE_MATRIX m = encode_barcode(text);
    const int style = barcode_style(text.style);
    const double height = text.height;
    const double width = std::round(height * box_aspect(text, style));
    const double cx = text.at.x + width / 2, cy = text.at.y + height / 2;
    if (text.height < 1 || std::fabs(cx) + width > MAX_VALID_COORD ||
        std::fabs(cy) + height > MAX_VALID_COORD)
        throw KRV_EXCEPTION("Barcode height must be positive and its box within the coordinate "
                            "range");
    // Module sizes stay fractional and each corner is rounded once, at the end, so errors do not
    // add up: at height 100 with 21 rows a module is about 4.76, and unturned corners 1 and 2
    // above y 0 fall at 5 and 10.
    const double mx = width / m.width, my = height / m.height;
    SIN_COS turn;
    turn.set_degrees(text.angle);
    // A module corner to the board: about the box centre, turned, then mirrored, then placed.
    auto place = [&](const lPOINT& corner) {
        dPOINT p{corner.x * mx - width / 2, corner.y * my - height / 2};
        p = turn.rotate(p);
        if (text.mirrored)
            p.x = -p.x;
        return dPOINT{p.x + cx, p.y + cy}.round();
    };
    // Mirroring reverses the direction of a ring, so the direction is set after placing rather
    // than taken from the tracer.
    auto ring = [&](const std::vector<lPOINT>& corners, bool clockwise) {
        std::vector<lPOINT> points;
        points.reserve(corners.size());
        for (const lPOINT& c : corners)
            points.push_back(place(c));
        auto* poly = new lPOLY(points.data(), int(points.size()));
        poly->orient(clockwise);
        return poly;
    };
    lPOLYGROUP_CHAIN chain;
    const std::vector<RASTER_SHAPE> shapes = trace_bit_raster(m.cells, m.width, m.height);
    // Pushed at the head in reverse, so that the chain keeps the tracer's order.
    for (auto s = shapes.rbegin(); s != shapes.rend(); ++s) {
        lPOLYGROUP* group = new_poly_group(ring(s->outline, false));
        for (auto h = s->holes.rbegin(); h != s->holes.rend(); ++h)
            group->add_hole(ring(*h, true));
        chain.push_front(group);
    }
    return chain;
}
