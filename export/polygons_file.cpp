/*
 * Stores polygon groups, sorted by board layer number 0 to 255, in a binary file and loads them
 * back. The writer builds the whole image in memory: header text, a 0 byte, the unit byte, one
 * block per layer that has an array, and -1 as the end mark. The reader walks the same layout
 * through a bounds-checked cursor, scales the coordinates into the job's units and stores each
 * group in the container, which owns it. The temporary-file pair hands its path over through a
 * global, so an import reads what the last successful temporary write left.
 */
#include "export/polygons_file.h"

#include "database/LYDESC.h"
#include "database/layer_sets.h"
#include "database/layer_types.h"
#include "foundation/exceptions.h"
#include "foundation/file_helpers.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "foundation/units.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/transform.h"
#include "platform/AtomicOutputFile.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

// Set by write_polygons_temp_file and read by import_polygons_temp_file; empty until the first
// temporary write, in which case the import fails.
CString g_polygons_temp_file;

namespace {

// The smallest group record: polygon count, one polygon record header, tag.
constexpr size_t k_min_group_bytes = 4 + 12 + 4;
// Three 32-bit words: coordinate word count, vertex count, flags. group() uses it to bound a
// polygon count by the bytes left.
constexpr size_t k_polygon_header_bytes = 12;

// Low byte first whatever the host's byte order: 258 becomes 02 01 00 00, and -1 becomes four FF
// bytes. i32() is the exact inverse.
void put_i32(std::vector<uint8_t>& out, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    out.push_back(uint8_t(u));
    out.push_back(uint8_t(u >> 8));
    out.push_back(uint8_t(u >> 16));
    out.push_back(uint8_t(u >> 24));
}

// A null group counts as 0 polygons, so the writer handles missing and empty groups through the
// same test.
int polygon_count(const lPOLYGROUP* g) {
    int n = 0;
    for (const lPOLY* p = g ? g->polygons : nullptr; p; p = p->next)
        ++n;
    return n;
}

// The job layer carrying the board layer number decides; layer 0's own type when none does.
bool board_layer_is_copper(int b) {
    const int type = LAYER_DESCRIPTORS[layer_of_board_layer(b)].type;
    return type == k_lt_sig || type == k_lt_cpu || type == k_lt_cpl || is_inner_copper_type(type);
}

std::vector<uint8_t> polygons_file_bytes(const POLYGONS_BY_BOARD_LAYER& c, bool copper_only) {
    const CString header = format_string(k_polygons_file_header, k_polygons_file_version);
    std::vector<uint8_t> out(header.GetString(), header.GetString() + header.GetLength());
    out.push_back(0);
    // The coordinates go out unscaled, so the reader needs this byte to know which unit they are
    // in.
    out.push_back(static_cast<uint8_t>(current_user_unit()));
    for (int b = 0; b < 256; ++b) {
        const POLYGONS_BY_BOARD_LAYER::ENTRY& e = c.entries[b];
        // The array pointer, not the count, marks a layer as present: one whose groups are all
        // left out still gets a block with count 0.
        if (!e.array)
            continue;
        if (copper_only && !board_layer_is_copper(b))
            continue;
        // Records without a group, or a group without polygons, cannot be stored (a group
        // needs at least one polygon): they are left out and the count says so.
        int32_t stored = 0;
        // This pass must select exactly the groups the loop below writes. The reader trusts the
        // count, and a difference of one would make it take a layer number for a group or the
        // reverse.
        for (int32_t i = 0; i < e.count; ++i)
            stored += polygon_count(e.array[i].group) > 0;
        put_i32(out, b);
        put_i32(out, stored);
        for (int32_t i = 0; i < e.count; ++i) {
            const lPOLYGROUP* g = e.array[i].group;
            const int np = polygon_count(g);
            if (np == 0)
                continue;
            put_i32(out, np);
            for (const lPOLY* p = g->polygons; p; p = p->next) {
                put_i32(out, p->used);
                put_i32(out, p->count);
                put_i32(out, static_cast<int32_t>(p->flags & (POLY_HAS_ARCS | POLY_OPEN)));
                for (int32_t k = 0; k < p->used; ++k)
                    put_i32(out, p->coords[k]);
            }
            put_i32(out, g->tag);
        }
    }
    // The reader takes any negative layer number as the end; without this word it would run out of
    // bytes and report a truncated file.
    put_i32(out, -1);
    return out;
}

// The unit-change scaling as a transform function.
void scale_for_unit_change_fn(dPOINT* p) {
    double xy[2] = {p->x, p->y};
    scale_real_point_for_unit_change(xy);
    p->x = xy[0];
    p->y = xy[1];
}

// Why a file's contents were refused.
struct MALFORMED {
    std::string what;
    size_t at;
};
// Kept apart from MALFORMED because the two end differently: this one leaves read_polygons_file as
// an exception with error 100, the other as a message and a false return.
struct TRUNCATED {
    size_t at;
};

// A forward cursor over bytes it does not own, so the buffer must outlive it. Each read checks the
// bytes left before moving, which keeps pos_ at or below size_ and stops left() from wrapping
// around.
class POLYGONS_READER {
public:
    POLYGONS_READER(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t position() const { return pos_; }
    size_t left() const { return size_ - pos_; }

    int32_t i32() {
        if (left() < 4)
            throw TRUNCATED{pos_};
        const uint8_t* b = data_ + pos_;
        pos_ += 4;
        // Each byte is widened to unsigned before its shift, since shifting a byte of 128 or more
        // by 24 as an int would reach the sign bit.
        return static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                                    uint32_t(b[3]) << 24);
    }
    uint8_t u8() {
        if (left() < 1)
            throw TRUNCATED{pos_};
        return data_[pos_++];
    }
    // The header text up to its 0 byte (at most 80 characters); false when it is no version-1
    // polygons file header.
    bool header() {
        std::string text;
        // The cap keeps a file without a 0 byte from being copied whole; a text cut at 80
        // characters cannot match, as the expected one holds at most 63.
        while (pos_ < size_ && data_[pos_] != 0 && text.size() < 80)
            text.push_back(char(data_[pos_++]));
        if (pos_ < size_ && data_[pos_] == 0)
            ++pos_;
        char expected[64];
        std::snprintf(expected, sizeof expected, k_polygons_file_header, k_polygons_file_version);
        return text == expected;
    }

    std::unique_ptr<lPOLY> polygon() {
        const size_t at = pos_;
        const int32_t used = i32();
        i32(); // vertex count: recomputed
        const int32_t flags = i32();
        if (used < 0)
            throw MALFORMED{"negative polygon length", at};
        // Checked before the vector is sized, so a damaged length cannot ask for more memory than
        // the file could fill. Dividing the bytes left avoids an overflowing product; the negative
        // test has to come first because of the cast.
        if (static_cast<size_t>(used) > left() / 4)
            throw TRUNCATED{pos_};
        std::vector<int32_t> words(static_cast<size_t>(used));
        for (int32_t k = 0; k < used; ++k)
            words[size_t(k)] = i32();
        // A polygon of length 0 gives null, which group() skips.
        if (used == 0)
            return nullptr;
        // Tested ahead of set_coords_checked so that a bad array is reported with the byte where
        // its polygon starts.
        if (lPOLY::count_vertices_checked(words.data(), used) < 0)
            throw MALFORMED{"malformed vertex array (coordinates or arc records)", at};
        auto poly = std::make_unique<lPOLY>();
        poly->set_coords_checked(words.data(), used, "polygon");
        // Only the open bit is taken from the file; the other bits stay as set_coords_checked left
        // them.
        poly->flags = (poly->flags & ~POLY_OPEN) | (uint32_t(flags) & POLY_OPEN);
        return poly;
    }

    // Returns a new group the caller must delete. Its polygons keep the file's order, and its tag
    // follows the last of them.
    lPOLYGROUP* group() {
        const size_t at = pos_;
        const int32_t n = i32();
        if (n <= 0)
            throw MALFORMED{"group without polygons", at};
        // With 100 bytes left, 8 polygons pass (96 bytes of headers) and 9 do not.
        if (static_cast<size_t>(n) > left() / k_polygon_header_bytes)
            throw TRUNCATED{size_};
        // Held by a smart pointer because any later polygon, or the tag, may throw.
        std::unique_ptr<lPOLYGROUP> g(new lPOLYGROUP());
        lPOLY* last = nullptr;
        for (int32_t i = 0; i < n; ++i) {
            lPOLY* poly = polygon().release();
            if (!poly)
                continue;
            if (last)
                last->next = poly;
            else
                g->polygons = poly;
            last = poly;
        }
        g->tag = i32();
        return g.release();
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

} // namespace

// Deletes the groups as well as the arrays, and resets each entry so that a second call does
// nothing.
void POLYGONS_BY_BOARD_LAYER::clear() {
    for (ENTRY& e : entries) {
        if (e.array) {
            for (int32_t i = 0; i < e.count; ++i)
                delete e.array[i].group;
            delete[] e.array;
        }
        e.array = nullptr;
        e.count = 0;
    }
}

// Takes ownership of the group in every case: a layer number outside 0 to 255 deletes it, so the
// caller must not use it afterwards. The array grows by one entry per call, with the group
// pointers carried over.
void POLYGONS_BY_BOARD_LAYER::add_group(int b, lPOLYGROUP* group) {
    if (b < 0 || b > 255) {
        delete group;
        return;
    }
    ENTRY& e = entries[b];
    auto* grown = new POLYGON_ENTRY[size_t(e.count) + 1];
    for (int32_t i = 0; i < e.count; ++i)
        grown[i] = e.array[i];
    grown[e.count].group = group;
    delete[] e.array;
    e.array = grown;
    ++e.count;
}

bool POLYGONS_BY_BOARD_LAYER::write_polygons_file(const char* path, bool copper_only) const {
    const std::vector<uint8_t> bytes = polygons_file_bytes(*this, copper_only);
    if (!path || !*path || !write_file_atomically(path, bytes.data(), bytes.size())) {
        report_file_write_error(path ? path : "");
        return false;
    }
    return true;
}

// Removes the previous temporary file first, then writes copper layers only. After a failed write
// the partial result is removed too.
bool POLYGONS_BY_BOARD_LAYER::write_polygons_temp_file() const {
    remove_temp_file(g_polygons_temp_file);
    g_polygons_temp_file = unique_temp_file_name("tmp");
    if (g_polygons_temp_file.IsEmpty()) {
        report_error(25, "create", "KRV*.tmp");
        return false;
    }
    if (!write_polygons_file(g_polygons_temp_file, true)) {
        remove_temp_file(g_polygons_temp_file);
        return false;
    }
    return true;
}

// The old contents go before the path is even looked at, so every failure, returned or thrown,
// leaves the container empty.
bool POLYGONS_BY_BOARD_LAYER::read_polygons_file(const char* path) {
    clear();
    std::string text;
    if (!path || !*path || !input_file_problem(path).IsEmpty())
        return false;
    if (!read_limited_input_file(path, k_max_polygons_file_bytes, "polygons file", text))
        return false;
    POLYGONS_READER in(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    if (!in.header())
        return false;

    // The unit conversion runs through the current transform and the file scale only for the
    // read: both are put back on every path.
    TRANSFORM_STATE saved_transform;
    const double saved_scale = g_file_scale;
    struct SCALE_RESTORE {
        double value;
        ~SCALE_RESTORE() { g_file_scale = value; }
    } restore_scale{saved_scale};

    try {
        const size_t unit_at = in.position();
        const int unit = in.u8();
        if (!is_valid_unit(unit))
            throw MALFORMED{"unit byte " + std::to_string(unit) + " is no unit", unit_at};
        const double factor = unit_system_factor(false, is_metric_unit(unit));
        if (factor != 1.0) {
            g_file_scale = factor;
            set_transform_function(scale_for_unit_change_fn);
        } else {
            // Units of the same system need no scaling, so no point function may stay set from an
            // earlier transform.
            set_transform_function(nullptr);
        }
        for (;;) {
            const size_t block_at = in.position();
            const int32_t b = in.i32();
            if (b < 0)
                break;
            if (b > 255)
                throw MALFORMED{"board layer number " + std::to_string(b) + " is above 255",
                                block_at};
            // Works for empty layers too, since a block with count 0 still gets an array of one
            // entry below.
            if (entries[b].array)
                throw MALFORMED{"board layer " + std::to_string(b) + " comes twice", block_at};
            const size_t count_at = in.position();
            const int32_t n = in.i32();
            if (n < 0)
                throw MALFORMED{"negative group count", count_at};
            // With 100 bytes left at most 5 groups of 20 bytes fit, so a count of 6 is refused
            // before anything is allocated.
            if (static_cast<size_t>(n) > in.left() / k_min_group_bytes)
                throw TRUNCATED{text.size()};
            ENTRY& e = entries[b];
            e.array = new (std::nothrow) POLYGON_ENTRY[size_t(n) ? size_t(n) : 1];
            if (!e.array)
                throw MALFORMED{"group count too large", count_at};
            // Grows only as groups are stored, so clear() in the handlers below deletes just the
            // filled entries when a later group fails.
            e.count = 0;
            for (int32_t i = 0; i < n; ++i) {
                const size_t group_at = in.position();
                std::unique_ptr<lPOLYGROUP> g(in.group());
                try {
                    g->transform(true);
                } catch (const USER_CANCEL_EXCEPTION&) {
                    // Passed on unchanged so that a cancel is not reported as a malformed file;
                    // the last handler below still clears the container.
                    throw;
                } catch (const std::exception&) {
                    // An arc whose ends and centre do not fit a circle cannot be converted.
                    throw MALFORMED{"an arc that cannot be converted to the job's units",
                                    group_at};
                }
                // The unit conversion may carry coordinates past the database's limits.
                for (const lPOLY* p = g->polygons; p; p = p->next)
                    if (p->used > 0 && lPOLY::count_vertices_checked(p->coords, p->used) < 0)
                        throw MALFORMED{"coordinates beyond the limits in the job's units",
                                        group_at};
                // Such a group is dropped, so the final count can be lower than the one in the
                // file.
                if (g->is_empty())
                    continue;
                e.array[e.count++].group = g.release();
            }
        }
    } catch (const MALFORMED& m) {
        clear();
        show_error("'%s' is not a valid polygons file: %s (byte %zu)", path, m.what.c_str(), m.at);
        return false;
    } catch (const TRUNCATED& t) {
        clear();
        g_last_error_code = 100;
        throw KRV_EXCEPTION(format_string("%s: '%s' ends at byte %zu", error_table_text(100),
                                          path, t.at));
    } catch (...) {
        clear();
        throw;
    }
    return true;
}

bool POLYGONS_BY_BOARD_LAYER::import_polygons_temp_file() {
    if (read_polygons_file(g_polygons_temp_file))
        return true;
    show_error("Import failed");
    return false;
}

int POLYGONS_BY_BOARD_LAYER::count_polygon_layers() const {
    int n = 0;
    for (const ENTRY& e : entries)
        n += e.array && e.count > 0;
    // Adds 1 or 0 per layer: a layer that has an array but no groups is not counted.
    return n;
}
