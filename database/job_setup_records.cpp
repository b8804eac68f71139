/*
 * Turns the job's own settings into setup-record payloads for a save and reads them back on an
 * open. job_option_payload and read_job_option_record pick a builder and a reader by tag, and the
 * two must agree on one byte layout. Most of the state sits in g_job_option_blocks; the view,
 * palette, current layer and edit option word live in other globals. Positions and lengths pass
 * through a scale factor both ways. Records missing from a file set nothing, so
 * clear_job_options_for_open has to run before the records are read.
 */
#include "database/job_setup_records.h"

#include "database/JOB_STREAM.h"
#include "database/VIEW_WINDOW.h"
#include "database/block_io.h"
#include "database/database_units.h"
#include "database/db_services.h"
#include "database/db_units.h"
#include "database/job_file_format.h"
#include "database/job_payload.h"
#include "database/kind_actions.h"
#include "database/layer_palette.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/messages.h"

#include <cmath>
#include <cstring>

JOB_OPTION_BLOCKS g_job_option_blocks;
uint8_t* g_job_import_interpretation_flags = nullptr;
uint8_t* g_job_pick_and_load_flags = nullptr;

// Until the import settings connect their own byte, byte 1 of the kept edit options answers.
// read_edit_options never takes that byte from a file, so opening a job cannot change the answer
// for the next open.
bool job_open_keeps_options() {
    const uint8_t bits = g_job_pick_and_load_flags ? *g_job_pick_and_load_flags
                                                   : g_job_option_blocks.edit_options[1];
    return (bits & 1) != 0;
}

// Covers only the kept blocks: the palette, view, current layer and edit option word are stored
// elsewhere and stay.
void reset_job_option_blocks() {
    g_job_option_blocks = JOB_OPTION_BLOCKS{};
}

void clear_job_options_for_open(bool keep_options) {
    JOB_OPTION_BLOCKS& b = g_job_option_blocks;
    b.netlist_export.fill(0); // read whatever the options say, so absent means all zero
    if (keep_options)
        return;
    // The blocks cleared here and above are those whose builders may return an empty payload: a
    // save leaves the record out, so its absence must read as empty. The edit options, silkscreen,
    // DRC rules and colours always give a payload and are not cleared.
    b.marker_set = false;
    b.marker = lPOINT{};
    b.copper_area.fill(0);
    b.limit_frames_on = false;
    b.limit_frames.clear();
}

namespace {

// take() checks the length before anything is copied, so a short payload ends the read with `out`
// untouched.
template <size_t N> void read_into(JOB_PAYLOAD& in, std::array<uint8_t, N>& out) {
    std::memcpy(out.data(), in.take(N), N);
}

void put_i32(std::vector<uint8_t>& out, int32_t v) {
    MemoryWriter w;
    w.write_i32(v);
    out.insert(out.end(), w.bytes.begin(), w.bytes.end());
}

int32_t get_i32(const uint8_t* b) {
    return le_i32(b);
}

// Low byte first, the inverse of get_i32, and free of alignment needs: words sit at odd offsets
// such as +3 and +11. The unsigned cast keeps the sign bits out of the shift.
void set_i32(uint8_t* b, int32_t v) {
    for (int k = 0; k < 4; ++k)
        b[k] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k));
}

bool all_zero(const uint8_t* b, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (b[i])
            return false;
    return true;
}

// A file length in database units, rounded half away from zero; false when it leaves the
// valid range.
bool scaled(int32_t v, double factor, int32_t& out) {
    // No range check on this path: at factor 1 the words of kept blocks pass unchanged, and only
    // points are still checked, by scaled_point.
    if (factor == 1.0) {
        out = v;
        return true;
    }
    const double r = std::round(v * factor);
    // Tested before the cast, because converting a double that int32_t cannot hold is undefined;
    // the negated form also refuses NaN. With factor 0.5 a length of 5 gives 2.5 and is stored as
    // 3, and -5 as -3.
    if (!(r >= -k_max_db_magnitude && r <= k_max_db_magnitude))
        return false;
    out = static_cast<int32_t>(r);
    return true;
}

// On failure `out` may already hold a new x, so callers pass a local point and copy it only after
// success.
bool scaled_point(int32_t x, int32_t y, double factor, lPOINT& out) {
    return scaled(x, factor, out.x) && scaled(y, factor, out.y) && is_valid_db_point(out);
}

void corrupt(const OPTION_READ_CONTEXT& ctx, const char* detail) {
    ask_warning(65, 0, ctx.file_name, detail);
}

// Scales the words of a kept block that hold lengths; false (nothing changed) when one leaves
// the valid range.
template <size_t N>
bool scale_words(std::array<uint8_t, N>& block, std::initializer_list<size_t> offsets,
                 double factor) {
    // Works on a copy so that the words change together or not at all: if the silkscreen word at
    // +0 fits and the one at +4 does not, both stay.
    std::array<uint8_t, N> out = block;
    for (size_t at : offsets) {
        int32_t v;
        if (!scaled(get_i32(out.data() + at), factor, v))
            return false;
        set_i32(out.data() + at, v);
    }
    block = out;
    return true;
}

// A length or position of the job in a file `factor` times coarser; one the range cannot hold
// stays as it is.
int32_t written(int32_t v, double factor) {
    int32_t out = v;
    return scaled(v, factor, out) ? out : v;
}

std::vector<uint8_t> marker_payload(double factor) {
    const JOB_OPTION_BLOCKS& b = g_job_option_blocks;
    std::vector<uint8_t> out;
    if (!b.marker_set)
        return out;
    put_i32(out, written(b.marker.x, factor));
    put_i32(out, written(b.marker.y, factor));
    return out;
}

void read_marker(JOB_PAYLOAD& in, const OPTION_READ_CONTEXT& ctx) {
    // Both words are read before keep_options is looked at, so a short payload ends the read even
    // when its values are skipped. The declarators run left to right, which keeps x before y.
    const int32_t x = in.i32(), y = in.i32();
    if (ctx.keep_options)
        return;
    lPOINT p;
    if (!scaled_point(x, y, ctx.factor, p)) {
        corrupt(ctx, "Invalid marker point; it is ignored");
        return;
    }
    g_job_option_blocks.marker = p;
    g_job_option_blocks.marker_set = true;
}

std::vector<uint8_t> current_layer_payload() {
    const int layer = g_db_services.current_layer ? g_db_services.current_layer() : 0;
    // A layer number that does not fit the byte is written as 0, which read_current_layer takes as
    // no change.
    return {static_cast<uint8_t>(layer >= 0 && layer <= 255 ? layer : 0), 1,
            static_cast<uint8_t>(ALL_LAYERS_MODE ? 1 : 0)};
}

void read_current_layer(JOB_PAYLOAD& in) {
    const uint8_t layer = in.u8();
    in.u8(); // always 1
    const uint8_t all = in.u8();
    // Layer 0 is no layer: the current one stays.
    if (layer >= 1 && g_db_services.set_current_layer)
        g_db_services.set_current_layer(layer);
    // Taken even when the layer is 0, and without regard to keep_options, which this reader is not
    // given.
    ALL_LAYERS_MODE = all != 0;
}

std::vector<uint8_t> view_payload(double factor) {
    const VIEW_WINDOW& v = g_view_window;
    std::vector<uint8_t> out;
    put_i32(out, written(v.centre.x, factor));
    put_i32(out, written(v.centre.y, factor));
    // The zoom goes out as the raw bytes of the double, as JOB_PAYLOAD::f64 reads it. The whole
    // payload is 4 + 4 + 8 + 4 + 4 = 24 bytes.
    const auto* z = reinterpret_cast<const uint8_t*>(&v.zoom);
    out.insert(out.end(), z, z + 8);
    put_i32(out, written(v.previous_centre.x, factor));
    put_i32(out, written(v.previous_centre.y, factor));
    return out;
}

void read_view(JOB_PAYLOAD& in, OPTION_READ_CONTEXT& ctx) {
    VIEW_WINDOW v;
    const int32_t cx = in.i32(), cy = in.i32();
    v.zoom = in.f64();
    const int32_t px = in.i32(), py = in.i32();
    const bool points = scaled_point(cx, cy, ctx.factor, v.centre) &&
                        scaled_point(px, py, ctx.factor, v.previous_centre);
    if (!points || !v.is_valid()) {
        corrupt(ctx, "Invalid view window; the data will be shown whole");
        return;
    }
    // The result goes to the context, not to g_view_window; a rejected window leaves have_view as
    // it was.
    if (ctx.view)
        *ctx.view = v;
    ctx.have_view = true;
}

std::vector<uint8_t> edit_options_payload(double factor) {
    std::array<uint8_t, 16> block = g_job_option_blocks.edit_options;
    // Works on the local copy; if either word leaves the range, both are written unscaled.
    scale_words(block, {3, 7}, factor);
    if (g_job_import_interpretation_flags)
        block[0] = *g_job_import_interpretation_flags;
    if (g_job_pick_and_load_flags)
        block[1] = *g_job_pick_and_load_flags;
    // The kept block holds 0 here, so the word must be fetched from the settings for each save.
    set_i32(block.data() + 11,
            static_cast<int32_t>(g_app_settings.get(settings_field::edit_option_word)));
    return {block.begin(), block.end()};
}

void read_edit_options(JOB_PAYLOAD& in, const OPTION_READ_CONTEXT& ctx) {
    std::array<uint8_t, 16> block;
    read_into(in, block);
    if (ctx.keep_options)
        return;
    // The frame point at +3 is a position: it goes through the scale as points do.
    lPOINT frame;
    // Unlike scale_words, this also checks the point at factor 1. It comes before the settings are
    // touched, so a bad point rejects the whole record.
    if (!scaled_point(get_i32(block.data() + 3), get_i32(block.data() + 7), ctx.factor, frame)) {
        corrupt(ctx, "Invalid frame point in the edit options; they are ignored");
        return;
    }
    set_i32(block.data() + 3, frame.x);
    set_i32(block.data() + 7, frame.y);
    // The pick-and-load bits are the user's, not the job's: a reader leaves them as they are.
    if (g_job_import_interpretation_flags)
        *g_job_import_interpretation_flags = block[0];
    // The edit option word lives in the option store, not twice.
    g_app_settings.set(settings_field::edit_option_word,
                       static_cast<uint32_t>(get_i32(block.data() + 11)));
    set_i32(block.data() + 11, 0);
    // Must precede the assignment below, or the file's bits would replace the user's and
    // job_open_keeps_options could answer differently.
    block[1] = g_job_option_blocks.edit_options[1];
    g_job_option_blocks.edit_options = block;
}

// Copper-area (6) and silkscreen (14) options: kept blocks whose leading words are lengths.
template <size_t N>
void read_length_block(JOB_PAYLOAD& in, const OPTION_READ_CONTEXT& ctx, std::array<uint8_t, N>& to,
                       std::initializer_list<size_t> lengths, const char* what) {
    // Read into a local block, so that `to` keeps its old bytes when the record is skipped or a
    // length does not fit.
    std::array<uint8_t, N> block;
    read_into(in, block);
    if (ctx.keep_options)
        return;
    if (!scale_words(block, lengths, ctx.factor)) {
        corrupt(ctx, what);
        return;
    }
    to = block;
}

std::vector<uint8_t> limit_frames_payload(double factor) {
    const JOB_OPTION_BLOCKS& b = g_job_option_blocks;
    std::vector<uint8_t> out;
    // Frames that are switched off are not written, so they do not come back when the file is
    // opened.
    if (!b.limit_frames_on || b.limit_frames.empty())
        return out;
    put_i32(out, static_cast<int32_t>(b.limit_frames.size()));
    for (const LIMIT_FRAME& f : b.limit_frames)
        for (int32_t v : {f.ax, f.ay, f.bx, f.by})
            put_i32(out, written(v, factor));
    return out;
}

void read_limit_frames(JOB_PAYLOAD& in, const OPTION_READ_CONTEXT& ctx) {
    const int32_t count = in.i32();
    // Dividing the bytes left avoids an overflowing product and bounds the reserve below. With 40
    // bytes left, 40 / 16 = 2, so a count of 3 ends the read.
    if (count < 0 || static_cast<size_t>(count) > in.left() / 16)
        job_read_failed(95);
    std::vector<LIMIT_FRAME> frames;
    frames.reserve(static_cast<size_t>(count));
    bool valid = true;
    for (int32_t i = 0; i < count; ++i) {
        int32_t v[4];
        for (int32_t& w : v)
            w = in.i32();
        lPOINT a, b;
        if (!scaled_point(v[0], v[1], ctx.factor, a) || !scaled_point(v[2], v[3], ctx.factor, b)) {
            valid = false;
            // The frame's 16 bytes are already consumed, so the next frame still starts at the
            // right place.
            continue;
        }
        frames.push_back(LIMIT_FRAME{a.x, a.y, b.x, b.y});
    }
    if (ctx.keep_options)
        return;
    if (!valid)
        corrupt(ctx, "Invalid limit frames are ignored");
    g_job_option_blocks.limit_frames = std::move(frames);
    // The switch follows from the list: a count of 0, or frames that are all invalid, turns it
    // off.
    g_job_option_blocks.limit_frames_on = !g_job_option_blocks.limit_frames.empty();
}

std::vector<uint8_t> colours_payload() {
    std::vector<uint8_t> out;
    // 17 words, 68 bytes: the kept word first, palette entries 1 to 15, then entry 0 last.
    // read_colours depends on this order.
    put_i32(out, static_cast<int32_t>(g_job_option_blocks.colour_word0));
    for (int i = 1; i < 16; ++i)
        put_i32(out, static_cast<int32_t>(g_layer_palette[i]));
    put_i32(out, static_cast<int32_t>(g_layer_palette[0])); // the background
    return out;
}

void read_colours(JOB_PAYLOAD& in, const OPTION_READ_CONTEXT& ctx) {
    uint32_t words[17];
    for (uint32_t& w : words)
        w = static_cast<uint32_t>(in.i32());
    if (ctx.keep_colours)
        return;
    g_job_option_blocks.colour_word0 = words[0];
    // The top byte is dropped: 0xFF102030 becomes 0x00102030. Word 0 above is kept whole so that
    // it is written back unchanged.
    for (int i = 1; i < 16; ++i)
        g_layer_palette[i] = words[i] & 0x00FFFFFFu;
    g_layer_palette[0] = words[16] & 0x00FFFFFFu;
}

template <size_t N> std::vector<uint8_t> block_payload(const std::array<uint8_t, N>& block) {
    return {block.begin(), block.end()};
}

template <size_t N> std::vector<uint8_t> nonzero_payload(const std::array<uint8_t, N>& block) {
    if (all_zero(block.data(), N))
        return {};
    return block_payload(block);
}

} // namespace

void scale_job_option_positions(double factor) {
    JOB_OPTION_BLOCKS& b = g_job_option_blocks;
    b.marker = lPOINT{written(b.marker.x, factor), written(b.marker.y, factor)};
    for (LIMIT_FRAME& f : b.limit_frames)
        f = LIMIT_FRAME{written(f.ax, factor), written(f.ay, factor), written(f.bx, factor),
                        written(f.by, factor)};
    // The range results are ignored on purpose of the all-or-nothing rule: a block with a word
    // that does not fit keeps its old lengths, while marker and frame coordinates are decided one
    // by one.
    scale_words(b.edit_options, {3, 7}, factor);
    scale_words(b.copper_area, {0}, factor);
    scale_words(b.silkscreen, {0, 4}, factor);
}

std::vector<uint8_t> job_option_payload(uint8_t tag, double factor) {
    const JOB_OPTION_BLOCKS& b = g_job_option_blocks;
    // The kept blocks' leading words are lengths (the same words a coarse file's reader scales).
    std::array<uint8_t, 8> copper_area = b.copper_area;
    // Scaled copies, so a save in a coarser resolution leaves the live options in database units.
    std::array<uint8_t, 12> silkscreen = b.silkscreen;
    scale_words(copper_area, {0}, factor);
    scale_words(silkscreen, {0, 4}, factor);
    switch (tag) {
    case k_tag_marker:
        return marker_payload(factor);
    case k_tag_current_layer:
        return current_layer_payload();
    case k_tag_copper_area:
        return nonzero_payload(copper_area);
    case k_tag_view:
        return view_payload(factor);
    case k_tag_drc_rules:
        return block_payload(b.drc_rules);
    case k_tag_edit_options:
        return edit_options_payload(factor);
    case k_tag_silkscreen:
        return block_payload(silkscreen);
    case k_tag_netlist_export:
        return nonzero_payload(b.netlist_export);
    case k_tag_limit_frames:
        return limit_frames_payload(factor);
    case k_tag_colours:
        return colours_payload();
    default:
        return {};
    }
}

bool read_job_option_record(uint8_t tag, const uint8_t* p, size_t n, OPTION_READ_CONTEXT& ctx) {
    JOB_PAYLOAD in{p, n};
    JOB_OPTION_BLOCKS& b = g_job_option_blocks;
    switch (tag) {
    case k_tag_marker:
        read_marker(in, ctx);
        return true;
    case k_tag_current_layer:
        read_current_layer(in);
        return true;
    case k_tag_copper_area:
        read_length_block(in, ctx, b.copper_area, {0},
                          "Invalid copper-area options; the current ones are kept");
        return true;
    case k_tag_view:
        read_view(in, ctx);
        return true;
    case k_tag_drc_rules: {
        std::array<uint8_t, 52> block;
        read_into(in, block);
        if (!ctx.keep_options)
            b.drc_rules = block;
        return true;
    }
    case k_tag_edit_options:
        read_edit_options(in, ctx);
        return true;
    case k_tag_silkscreen:
        read_length_block(in, ctx, b.silkscreen, {0, 4},
                          "Invalid silkscreen options; the current ones are kept");
        return true;
    case k_tag_netlist_export:
        read_into(in, b.netlist_export); // taken also when the current options are kept
        return true;
    case k_tag_limit_frames:
        read_limit_frames(in, ctx);
        return true;
    case k_tag_colours:
        read_colours(in, ctx);
        return true;
    default:
        // Nothing has been read from the payload for a foreign tag.
        return false;
    }
}

int64_t limit_frames_unframed_length(const uint8_t* p, size_t n) {
    if (n < 4)
        return 4; // cut short: more than is left
    const int32_t count = le_i32(p);
    // Computed in 64 bits because a large count times 16 overflows 32. A count of 3 gives 4 + 48 =
    // 52 bytes; the caller compares the result with n.
    return count < 0 ? -1 : 4 + 16 * static_cast<int64_t>(count);
}
