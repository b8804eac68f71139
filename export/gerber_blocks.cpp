#include "export/gerber_blocks.h"

#include "database/LAYER_DATA.h"
#include "database/net_names.h"
#include "export/COORD_WRITER.h"
#include "foundation/TEXT_STREAM.h"
#include "foundation/messages.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

GERBER_WRITER_STATE g_gerber_writer;

namespace {
bool is_x2() {
    return g_gerber_format && g_gerber_format->kind == EXPORT_X2;
}

bool has_field(uint8_t flag) {
    return g_gerber_format && (g_gerber_format->field_flags & flag) != 0;
}

// While a BLOCK_BATCH lives, the text of the block writers collects here and goes to the text
// stream in pieces of about k_batch_piece, not a stream call a block; coordinate blocks are
// built in place at its end.
constexpr size_t k_batch_piece = size_t(1) << 16;
// Room for a block's D code and block end when it is built in place.
constexpr size_t k_block_tail_room = 16;
// The longest coordinate block built in place.
constexpr size_t k_block_room = 2 * COORD_WRITER::k_max_number_text + 2 + k_block_tail_room;
// Room for two blocks after the text: a fill span's move and draw are built together.
char g_pending[k_batch_piece + 2 * k_block_room];
size_t g_pending_used = 0;
int g_batch_depth = 0;

void flush_pending() {
    if (g_pending_used != 0)
        text_stream_write(g_pending, g_pending_used);
    g_pending_used = 0;
}

void write_bytes(const char* text, size_t length) {
    if (g_batch_depth == 0) {
        text_stream_write(text, length);
        return;
    }
    if (g_pending_used + length > sizeof g_pending) {
        flush_pending();
        if (length >= k_batch_piece) {
            text_stream_write(text, length);
            return;
        }
    }
    std::memcpy(g_pending + g_pending_used, text, length);
    g_pending_used += length;
    if (g_pending_used >= k_batch_piece)
        flush_pending();
}

// The G code (as its own block in X2), the coordinates and the D code of one block: with the
// format's numbers written directly, the block is built in place, otherwise in one buffer kept
// for the process (user-interface thread only).
// The longest tail built in place: an arc's I and J numbers, its D code and the block end.
constexpr size_t k_long_tail_room = 2 * (COORD_WRITER::k_max_number_text + 1) + k_block_tail_room;
// The longest G code text (code_text formats into 16 characters).
constexpr size_t k_code_room = 16;
void coordinate_block(int g, lPOINT p, bool force, const char* tail) {
    GERBER_WRITER_STATE& w = g_gerber_writer;
    const std::string& end = block_end_text();
    if (g_coord_writer.digits_direct()) {
        const size_t tail_length = std::strlen(tail);
        if (tail_length + end.size() <= k_long_tail_room) {
            // Most blocks keep the modal code: no text made for it.
            const std::string code =
                g == g_coord_writer.last_code ? std::string() : g_coord_writer.code_text(g, false);
            const bool both = force || !code.empty() || w.full_next || has_field(FIELD_BOTH_XY);
            char line[k_code_room + 2 * COORD_WRITER::k_max_number_text + 2 + k_long_tail_room];
            char* at = line;
            if (!code.empty()) {
                if (is_x2()) {
                    write_text(code + end);
                } else {
                    std::memcpy(at, code.data(), code.size());
                    at += code.size();
                }
            }
            at = g_coord_writer.put_xy_text(at, p.x, p.y, both);
            std::memcpy(at, tail, tail_length);
            at += tail_length;
            std::memcpy(at, end.data(), end.size());
            at += end.size();
            write_bytes(line, size_t(at - line));
            w.full_next = false;
            w.pen = p;
            return;
        }
    }
    const std::string code = g_coord_writer.code_text(g, false);
    const bool both = force || !code.empty() || w.full_next || has_field(FIELD_BOTH_XY);
    static std::string out;
    out.clear();
    if (!code.empty()) {
        if (is_x2())
            write_text(code + end);
        else
            out = code;
    }
    g_coord_writer.append_xy_text(out, p.x, p.y, both);
    out += tail;
    out += end;
    write_text(out);
    w.full_next = false;
    w.pen = p;
}

const char* draw_tail() {
    GERBER_WRITER_STATE& w = g_gerber_writer;
    if (w.d_state == 1 && !has_field(FIELD_D_EVERY_BLOCK))
        return "";
    return draw_code_text();
}

// The D code and block end of a move, of a draw and of a draw that needs no D code, kept while
// a batch lives (the block style does not change inside one), padded to the full room so that
// they are copied with one fixed-size copy.
struct BLOCK_TAIL {
    char text[k_block_tail_room] = {};
    bool usable = false;
    size_t length = 0;

    void set(const char* code) {
        const std::string& end = block_end_text();
        const size_t code_length = std::strlen(code);
        usable = code_length + end.size() <= k_block_tail_room;
        if (!usable)
            return;
        std::memset(text, 0, sizeof text);
        std::memcpy(text, code, code_length);
        std::memcpy(text + code_length, end.data(), end.size());
        length = code_length + end.size();
    }
};
BLOCK_TAIL g_move_tail, g_draw_tail, g_bare_tail;

// The text of the last fill span written whole (a move with its X and Y, a draw with its X and
// D code), kept while a batch lives: along a pour's straight sides most rows start and end at
// the X of the row before, and their span is that text with its Y changed. The text keeps the
// Y of the span written last.
struct SPAN_TEXT {
    bool valid = false;
    int32_t x1 = 0, x2 = 0;
    bool plain = false; // the usual format, the Y in the text not negative: its digits are its own
    char text[2 * k_block_room] = {};
    size_t y_at = 0;  // where the move's "Y" starts
    size_t y_end = 0; // where its number ends
    size_t length = 0;

    // The Y digits of the text made those of `to`: in the usual format, a number of as many
    // digits as the one before is written over it; otherwise the number is written again and
    // the rest moved. False (the text no longer valid) where it would not fit.
    bool set_y(int32_t to) {
        if (plain && g_coord_writer.put_digits_of_width(text + y_at + 1, to, int(y_end - y_at - 1)))
            return true;
        return write_y(to);
    }
    [[gnu::noinline]] bool write_y(int32_t to) {
        char number[COORD_WRITER::k_max_number_text + 1];
        const size_t n = size_t(g_coord_writer.put_value_text(number, 'Y', to) - number);
        const size_t rest = length - y_end;
        if (y_at + n + rest > sizeof text) {
            valid = false;
            return false;
        }
        std::memmove(text + y_at + n, text + y_end, rest);
        std::memcpy(text + y_at, number, n);
        y_end = y_at + n;
        length = y_end + rest;
        plain = g_coord_writer.zero_mode == 0 && to >= 0;
        return true;
    }
};
SPAN_TEXT g_last_span;
// A span's text of at most this many characters (all of the usual format's) is copied with
// one fixed-size copy; g_pending has that room after its text.
constexpr size_t k_span_copy = 48;
static_assert(k_span_copy <= sizeof SPAN_TEXT::text && k_span_copy <= 2 * k_block_room);

// A move or draw block built straight at the end of the batch's text: the fill's millions of
// blocks. False (nothing written) where the general path is needed: no batch, a G code to
// write, numbers the format cannot write directly.
bool batched_coordinate_block(lPOINT p, bool force, const BLOCK_TAIL& tail) {
    if (g_batch_depth == 0 || !tail.usable || g_coord_writer.last_code != 1 ||
        !g_coord_writer.digits_direct())
        return false;
    GERBER_WRITER_STATE& w = g_gerber_writer;
    const bool both = force || w.full_next || has_field(FIELD_BOTH_XY);
    // g_pending always has k_block_room free after its text.
    char* const first = g_pending + g_pending_used;
    char* at = g_coord_writer.put_xy_text(first, p.x, p.y, both);
    std::memcpy(at, tail.text, sizeof tail.text);
    at += tail.length;
    g_pending_used += size_t(at - first);
    if (g_pending_used >= k_batch_piece)
        flush_pending();
    w.full_next = false;
    w.pen = p;
    return true;
}
} // namespace

void GERBER_WRITER_STATE::reset_for_layer() {
    polarity = -1;
    arc_mode_written = false;
    g_coord_writer.reset_modal();
    pen = lPOINT(0, 0);
    d_state = 0;
}

void write_text(const std::string& text) {
    write_bytes(text.data(), text.size());
}

BLOCK_BATCH::BLOCK_BATCH() {
    if (g_batch_depth++ == 0) {
        g_move_tail.set(move_code_text());
        g_draw_tail.set(draw_code_text());
        g_bare_tail.set("");
        g_last_span.valid = false;
    }
}

BLOCK_BATCH::~BLOCK_BATCH() {
    if (--g_batch_depth == 0) {
        flush_pending();
        g_last_span.valid = false; // kept for the batch only
    }
}

void write_code_block(int code, bool force) {
    std::string text = g_coord_writer.code_text(code, force);
    if (!text.empty())
        write_text(text + block_end());
}

void select_aperture(int dcode) {
    GERBER_WRITER_STATE& w = g_gerber_writer;
    std::string out;
    if (has_field(FIELD_G54))
        out = g_coord_writer.code_text(54, false);
    char buf[24];
    std::snprintf(buf, sizeof buf, "D%d", dcode);
    write_text(out + buf + block_end());
    w.current_dcode = dcode;
    w.d_state = 0;
    w.full_next = true;
}

void write_move(lPOINT p) {
    GERBER_WRITER_STATE& w = g_gerber_writer;
    if (p == w.pen && !w.full_next && w.d_state != 0)
        return;
    if (!batched_coordinate_block(p, false, g_move_tail))
        coordinate_block(1, p, false, move_code_text());
    w.d_state = 2;
}

void write_move_forced(lPOINT p) {
    if (!batched_coordinate_block(p, true, g_move_tail))
        coordinate_block(1, p, true, move_code_text());
    g_gerber_writer.d_state = 2;
}

void write_draw(lPOINT p) {
    const char* tail = draw_tail();
    if (!batched_coordinate_block(p, false, *tail ? g_draw_tail : g_bare_tail))
        coordinate_block(1, p, false, tail);
    g_gerber_writer.d_state = 1;
}

namespace {
// A fill span other than the span before with its Y changed.
[[gnu::noinline]] void write_fill_span_whole(int32_t y, int32_t x1, int32_t x2) {
    GERBER_WRITER_STATE& w = g_gerber_writer;
    SPAN_TEXT& last = g_last_span;
    if (g_batch_depth == 0 || !g_move_tail.usable || !g_draw_tail.usable ||
        !g_bare_tail.usable || g_coord_writer.last_code != 1 || !g_coord_writer.digits_direct()) {
        write_move(lPOINT(x1, y));
        write_draw(lPOINT(x2, y));
        return;
    }
    // The move and the draw as write_move and write_draw build them in the batch, with the
    // checks they share made once; g_pending has room for both blocks after its text.
    const bool both_xy = has_field(FIELD_BOTH_XY);
    char* const first = g_pending + g_pending_used;
    char* at = first;
    // After a draw on another row, ending at neither of this span's ends, both blocks are
    // written whole: "X<x1>Y<y>" and the move's D code, "X<x2>" and the draw's.
    const bool whole = (g_coord_writer.format.flags & COORD_ABSOLUTE) && !both_xy && !w.full_next &&
                       w.d_state == 1 && x1 != x2 && w.pen.y != y && w.pen.x != x1 &&
                       g_coord_writer.last_x == w.pen.x && g_coord_writer.last_y == w.pen.y;
    size_t y_end = 0;
    if (!(lPOINT(x1, y) == w.pen && !w.full_next && w.d_state != 0)) {
        at = g_coord_writer.put_xy_text(at, x1, y, w.full_next || both_xy);
        y_end = size_t(at - first);
        std::memcpy(at, g_move_tail.text, sizeof g_move_tail.text);
        at += g_move_tail.length;
        g_pending_used = size_t(at - g_pending);
        w.full_next = false;
        w.d_state = 2;
    }
    const BLOCK_TAIL& tail =
        w.d_state == 1 && !has_field(FIELD_D_EVERY_BLOCK) ? g_bare_tail : g_draw_tail;
    at = g_coord_writer.put_xy_text(at, x2, y, both_xy);
    std::memcpy(at, tail.text, sizeof tail.text);
    at += tail.length;
    last.valid = whole && size_t(at - first) <= sizeof last.text;
    if (last.valid) {
        last.x1 = x1;
        last.x2 = x2;
        last.length = size_t(at - first);
        std::memcpy(last.text, first, last.length);
        last.y_at = size_t(static_cast<const char*>(std::memchr(first, 'Y', y_end)) - first);
        last.y_end = y_end;
        last.plain = g_coord_writer.zero_mode == 0 && y >= 0;
    }
    g_pending_used = size_t(at - g_pending);
    if (g_pending_used >= k_batch_piece)
        flush_pending();
    w.pen = lPOINT(x2, y);
    w.d_state = 1;
}
} // namespace

void write_fill_span(int32_t y, int32_t x1, int32_t x2) {
    GERBER_WRITER_STATE& w = g_gerber_writer;
    SPAN_TEXT& last = g_last_span;
    // Most rows: the span written last with its Y changed. A valid text was written whole in
    // this batch (its block style and the format's number style as they are now); the pen's
    // state must be what made it whole.
    if (!(last.valid && last.x1 == x1 && last.x2 == x2 && g_coord_writer.last_code == 1 &&
          w.d_state == 1 && !w.full_next && w.pen.y != y && w.pen.x != x1 &&
          g_coord_writer.last_x == w.pen.x && g_coord_writer.last_y == w.pen.y && last.set_y(y))) {
        write_fill_span_whole(y, x1, x2);
        return;
    }
    char* const at = g_pending + g_pending_used;
    if (last.length <= k_span_copy)
        std::memcpy(at, last.text, k_span_copy);
    else
        std::memcpy(at, last.text, last.length);
    g_pending_used += last.length;
    g_coord_writer.move_to(x1, y);
    g_coord_writer.move_to(x2, y);
    if (g_pending_used >= k_batch_piece)
        flush_pending();
    w.pen = lPOINT(x2, y);
}

void write_flash(lPOINT p) {
    bool duplicates = g_gerber_format && (g_gerber_format->misc_flags & 1);
    coordinate_block(1, p, duplicates, "D03");
    g_gerber_writer.d_state = 3;
}

void write_arc_mode() {
    GERBER_WRITER_STATE& w = g_gerber_writer;
    if (w.arc_mode_written)
        return;
    w.arc_mode_written = true;
    if (has_field(FIELD_NO_ARC_MODE))
        return;
    write_code_block((g_coord_writer.format.flags & COORD_FULL_ARCS) ? 75 : 74, true);
}

namespace {
void arc_block(int g, lPOINT end, int32_t i, int32_t j) {
    if (g_coord_writer.digits_direct()) {
        // A contour's many short arcs: the tail built in place, no strings.
        char tail[k_long_tail_room];
        char* at = g_coord_writer.put_value_text(tail, 'I', i);
        at = g_coord_writer.put_value_text(at, 'J', j);
        const char* d = draw_tail();
        std::memcpy(at, d, std::strlen(d) + 1);
        coordinate_block(g, end, false, tail);
    } else {
        std::string tail = g_coord_writer.value_text('I', i) + g_coord_writer.value_text('J', j);
        tail += draw_tail();
        coordinate_block(g, end, false, tail.c_str());
    }
    g_gerber_writer.d_state = 1;
}

// Quadrant arcs: the arc is cut where it crosses the axes through its centre.
void write_quadrant_pieces(lPOINT start, lPOINT end, lPOINT c, bool cw, bool full) {
    double r = std::hypot(double(start.x - c.x), double(start.y - c.y));
    double a0 = std::atan2(double(start.y - c.y), double(start.x - c.x));
    double a1 = std::atan2(double(end.y - c.y), double(end.x - c.x));
    const double two_pi = 2 * M_PI;
    double sweep = cw ? a0 - a1 : a1 - a0;
    while (sweep <= 0)
        sweep += two_pi;
    if (full)
        sweep = two_pi;
    std::vector<lPOINT> points;
    // Axis angles strictly inside the sweep, in the direction of travel.
    double k0 = cw ? std::ceil(a0 / (M_PI / 2)) - 1 : std::floor(a0 / (M_PI / 2)) + 1;
    for (int n = 0; n < 5; ++n) {
        double a = (k0 + (cw ? -n : n)) * (M_PI / 2);
        double along = cw ? a0 - a : a - a0;
        if (along <= 1e-9 || along >= sweep - 1e-9)
            break;
        points.push_back(lPOINT(int32_t(std::lround(c.x + r * std::cos(a))),
                                int32_t(std::lround(c.y + r * std::sin(a)))));
    }
    points.push_back(end);
    lPOINT from = start;
    for (lPOINT to : points) {
        if (to == from)
            continue;
        if (to.x == from.x || to.y == from.y) {
            write_draw(to); // a piece degenerate in x or y is a straight line
        } else {
            arc_block(cw ? 2 : 3, to, std::abs(c.x - from.x), std::abs(c.y - from.y));
        }
        from = to;
    }
}
} // namespace

void write_arc_out(lPOINT start, lPOINT end, lPOINT centre, bool cw, bool full, bool in_contour) {
    GERBER_WRITER_STATE& w = g_gerber_writer;
    write_arc_mode();
    double chord = std::hypot(double(end.x - start.x), double(end.y - start.y));
    long chord_len = std::lround(chord);
    if (!full && chord_len < 2) {
        if (in_contour) {
            if (chord_len == 1)
                write_draw(end);
        } else if (chord_len == 1) {
            write_move(start);
            write_draw(end);
        }
        return;
    }
    if (!in_contour && !full && w.pen == end && w.pen != start) {
        std::swap(start, end);
        cw = !cw;
    }
    if (!in_contour)
        write_move(start);
    if (g_coord_writer.format.flags & COORD_FULL_ARCS)
        arc_block(cw ? 2 : 3, end, centre.x - start.x, centre.y - start.y);
    else
        write_quadrant_pieces(start, end, centre, cw, full);
}

void write_polarity_value(bool clear) {
    GERBER_WRITER_STATE& w = g_gerber_writer;
    int p = clear ? 1 : 0;
    if (p == w.polarity)
        return;
    w.polarity = p;
    // The follow-up option LPC would write a negative image's dark data as LPC after IPNEG:
    // readers (gerbv among them) then draw nothing at all. The image is written with its true
    // polarities, as this program shows it, and the run says so once.
    if (g_gerber_format && g_gerber_format->negative_follow_up == 1 && w.file_negative &&
        g_export_run && !g_export_run->follow_up_told) {
        g_export_run->follow_up_told = true;
        show_status("Negative layers are written with LPD after IPNEG (the follow-up option LPC "
                    "would make readers draw nothing)");
    }
    write_text(std::string("\r\n%LP") + (clear ? "C" : "D") + "*%\r\n");
    g_coord_writer.reset_modal();
    w.arc_mode_written = false;
    write_move_forced(lPOINT(0, 0));
}

void write_polarity(const SUBLAYER* sublayer, bool invert) {
    if (!g_gerber_format ||
        (g_gerber_format->kind != EXPORT_RS274X && g_gerber_format->kind != EXPORT_X2))
        return;
    write_polarity_value(sublayer->is_scratch() != invert);
}

void write_net_attribute(int32_t net_word) {
    if (!is_x2())
        return;
    GERBER_WRITER_STATE& w = g_gerber_writer;
    std::string name;
    if (net_word_has_net(net_word))
        name = net_name(net_word >> 6).GetString();
    if (name == w.net)
        return;
    w.net = name;
    if (!name.empty() && name != "?") {
        write_x2_attribute("TO.N," + escape_attribute_value(name));
    } else {
        w.net.clear();
        write_x2_attribute("TD.N");
    }
}

void write_x2_attribute(const std::string& text) {
    write_text("%" + text + "*%\r\n");
}

std::string escape_attribute_value(const std::string& value) {
    std::string out;
    auto put = [&out](unsigned code) {
        char buf[16];
        if (code > 0xFFFF) {
            // Outside the basic plane: a surrogate pair.
            code -= 0x10000;
            std::snprintf(buf, sizeof buf, "\\u%04X\\u%04X", 0xD800 + (code >> 10),
                          0xDC00 + (code & 0x3FF));
        } else {
            std::snprintf(buf, sizeof buf, "\\u%04X", code);
        }
        out += buf;
    };
    for (size_t i = 0; i < value.size();) {
        unsigned char c = static_cast<unsigned char>(value[i]);
        if (c < 0x80) {
            if (c == ',' || c == '*' || c == '%' || c == '\\' || c < 0x20)
                put(c);
            else
                out += char(c);
            ++i;
            continue;
        }
        int extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
        unsigned code = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : c & 0x1F;
        bool valid = extra > 0 && i + size_t(extra) < value.size();
        for (int k = 1; valid && k <= extra; ++k) {
            unsigned char d = static_cast<unsigned char>(value[i + k]);
            if ((d & 0xC0) != 0x80)
                valid = false;
            else
                code = (code << 6) | (d & 0x3F);
        }
        if (valid) {
            put(code);
            i += size_t(extra) + 1;
        } else {
            put(c); // Latin-1
            ++i;
        }
    }
    return out;
}
