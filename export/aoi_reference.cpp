/*
 * Writes one folder of run-length coded frame bitmaps and small .dat files for each chosen board
 * layer. write_aoi_reference() loads the parameters, gathers the board numbers, lays the frame
 * grid over the job frame, transforms the job in place when the matrix is not identity, and
 * restores it from a snapshot afterwards. LAYER_WRITER then fills each folder, sharing the global
 * AOI_PARAMETERS, which must already hold the grid values from compute_aoi_frames(). That grid
 * must be computed before the job is transformed, since it applies the matrix to the job frame
 * itself.
 */
#include "export/aoi_reference.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/JOB_STREAM.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LIMITS_ARRAY.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/TOOL_TABLE.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "database/job_file.h"
#include "database/job_snapshot.h"
#include "database/layer_operations.h"
#include "database/layer_sets.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "export/camtek_parameters.h"
#include "export/mda_output.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/c_number.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "foundation/progress.h"
#include "foundation/units.h"
#include "geometry/direction_angles.h"
#include "geometry/transform.h"
#include "platform/AtomicOutputFile.h"
#include "platform/input_files.h"
#include "view/MonoBitmap.h"
#include "view/RENDER_JOB.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/layer_activation.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <strings.h>

namespace fs = std::filesystem;

namespace {

// Halves move away from zero, so 2.5 gives 3 and -2.5 gives -3, and mirrored coordinates round
// symmetrically. The result must fit in 32 bits.
int32_t round_half_away(double v) {
    return int32_t(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

// The overlap as the grid uses it: whole mils unless the machine takes fractions.
double used_overlap(double overlap, bool float_overlap) {
    // An overlap of 37.4 mils counts as 37. inf_dat() floors the same way, so the file and the
    // rendered grid agree on the step between frames.
    return float_overlap ? overlap : std::floor(overlap);
}

// The text file of a layer folder: "\r\n" line ends, written atomically.
bool write_layer_file(const CString& path, const std::string& bytes) {
    if (write_file_atomically(path.GetString(), bytes.data(), bytes.size()))
        return true;
    // errno is copied at once, before building the message can change it. A value of 0 selects the
    // general text.
    const int error = errno;
    show_error("Can't %s file \"%s\".\n%s", "write", path.GetString(),
               error ? file_error_text(error).GetString() : "the file could not be written");
    return false;
}

std::string line(const CString& text) {
    return std::string(text.GetString()) + "\r\n";
}

// High byte first: 300 becomes 0x01 0x2C. Bits above the low sixteen are dropped.
void put_u16_be(std::string& out, uint32_t v) {
    out.push_back(char((v >> 8) & 0xFF));
    out.push_back(char(v & 0xFF));
}

bool has_extension_nocase(const fs::path& p, const char* ext) {
    return strcasecmp(p.extension().string().c_str(), ext) == 0;
}

// Machine coordinates of a database point: X from the grid's right edge leftwards, Y from its
// bottom edge upwards, mils.
struct MACHINE_POINTS {
    double factor;
    double far_x, origin_y;
    // The text starts with a space, so results can be appended directly to a keyword or to each
    // other. With far_x = 10000, a point at 2500 mils gets X 7500.
    CString text(double x, double y) const {
        return c_format(" %.2f %.2f", far_x - x * factor, y * factor - origin_y);
    }
};

// Mirrors, rotates and stretches the whole job in place: apertures, tool diameters, the job
// frame, every element; the limit frames are dropped.
void transform_job(const AOI_PARAMETERS& p, const TWO_D_TRANSFORMATION& m) {
    set_transform_function(nullptr);
    // Mirror mode 3 is handled as a half turn added to the rotation, so with rotation 3 the sum of
    // 5 wraps to one quarter.
    int quarters = p.rotation & 3;
    if (p.mirror == 3)
        quarters = (quarters + 2) & 3;
    auto for_each_aperture = [](const auto& fn) {
        for (int slot = 0; slot < k_dcode_slots; ++slot)
            if (g_dcode_table.entries[slot].number != 0)
                fn(g_dcode_table.entries[slot].aperture);
    };
    if (p.mirror == 1 || p.mirror == 2) {
        current_rotation.set_mirror(p.mirror == 1);
        for_each_aperture([](APERTURE& a) { a.apply_transform(false); });
    }
    if (quarters != 0) {
        current_rotation.set_angle(quarters * 90.0);
        for_each_aperture([](APERTURE& a) { a.apply_transform(false); });
    }
    // Apertures and tools take one factor for both axes, even where the X and Y stretch differ.
    const double scale = m.scale_factor();
    if (scale != 1.0 && scale > 0) {
        for_each_aperture([scale](APERTURE& a) { a.scale(scale, true); });
        g_tool_table.scale_diameters(scale);
    }
    g_matrix_transform = m;
    install_matrix_transform();
    // A mirror or turn can swap which corner is lower or left, so the new frame is rebuilt from
    // the smaller and larger coordinates of both moved corners.
    const lRECT frame = job_frame();
    lPOINT a = m.apply(frame.min_corner()), b = m.apply(frame.max_corner());
    set_frame_rect(lRECT(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                         std::max(a.y, b.y)));
    // From here mask_dat() writes a count of 0, and write_frames() finds no limit frame to skip
    // by.
    g_limits.clear();
    // Both element tables are moved, but just for visible layers. write_aoi_reference() accepts a
    // drill layer only when it is visible, so the drill data moves along with the rest.
    for (int t = 0; t < 2; ++t)
        for (int layer = 1; layer <= 255; ++layer)
            if (LAYER_DESCRIPTORS[layer].is_visible())
                transform_layer(ELEMENT_TABLES[t].layers[layer]);
}

// The points are in database units while the diameter is already in mils. For 'H' only point a is
// meaningful and b stays zero; 'S' uses both as the ends of a segment.
struct DRILL_ITEM {
    char kind; // 'H' or 'S'
    lPOINT a, b;
    double diameter;
    char plated;
};

struct DRILL_WALK {
    std::vector<DRILL_ITEM>* items;
    double factor;
};

// Callback of the layer walk; the context is a DRILL_WALK. Groups that give no drill item are
// passed over with true, the same result as for collected ones.
bool collect_drill_group(REGION* region, void* context) {
    auto* walk = static_cast<DRILL_WALK*>(context);
    // The slot is checked before it indexes the D code table.
    if ((region->kind != KIND_PAD && region->kind != KIND_TRACE) || region->slot < 0 ||
        region->slot >= k_dcode_slots)
        return true;
    const APERTURE& a = g_dcode_table.entries[region->slot].aperture;
    if (a.shape != k_shape_circle && a.shape != k_shape_drill)
        return true;
    // 'N' needs both the drill shape and a non-zero tool type; a plain circle is always reported
    // as 'P'.
    const char plated = a.shape == k_shape_drill && a.tool_type() != 0 ? 'N' : 'P';
    const double d = a.x * walk->factor;
    // Stored positions do not include the walk's current offset, so it is added to every point.
    const lPOINT off{CURRENT_SR_OFFSET.x, CURRENT_SR_OFFSET.y};
    for (const ITEM_LINK* item = region->first_item(); item; item = item->next) {
        if (region->kind == KIND_PAD) {
            const lPOINT c = static_cast<const PAD_ITEM*>(item)->pos;
            walk->items->push_back({'H', {c.x + off.x, c.y + off.y}, {}, d, plated});
        } else {
            const END_PTS& s = static_cast<const TRACE_ITEM*>(item)->seg;
            walk->items->push_back({'S', {s.p1.x + off.x, s.p1.y + off.y},
                                    {s.p2.x + off.x, s.p2.y + off.y}, d, plated});
        }
    }
    return true;
}

// Layer 0, meaning no drill data, gives an empty list, and drill_dat() then writes just a count of
// 0.
std::vector<DRILL_ITEM> drill_items(int drill_layer, double factor) {
    std::vector<DRILL_ITEM> items;
    if (drill_layer < 1 || drill_layer > 255)
        return items;
    DRILL_WALK walk{&items, factor};
    for (int t = 0; t < 2; ++t)
        walk_layer_data_safe(ELEMENT_TABLES[t].layers[drill_layer], false, true,
                             collect_drill_group, &walk);
    return items;
}

// Writes the folders one board layer at a time. write_board_layer() must run first, because it
// sets p.board_layer and p.layer_folder, which the other methods read.
struct LAYER_WRITER {
    AOI_PARAMETERS& p;
    CString root;    // OUTDIR/job/ with a trailing separator
    int drill_layer; // 0 when no drill data
    double factor;   // mils per database unit
    // Calibration numbers above 19 use entry 19; the code is the first two characters of the name.
    CString calibration_code() const {
        return CString(g_aoi_calibration_names[std::min<int>(p.calibration, 19)]).Left(2);
    }

    std::string inf_dat() const {
        std::string s;
        s += line("[Station-info]");
        s += line(c_format("STATION = %s", "Korvath"));
        s += line(c_format("VERSION = %s", own_file_version().GetString()));
        s += line("");
        s += line("[Layer-info]");
        s += line(c_format("Job = %s", p.job_name.GetString()));
        s += line(c_format("NumLayers = %d", p.board_layer_count));
        s += line(c_format("Layer = %d", p.board_layer));
        s += line("Layer_pair = 0");
        s += line("Layer_view = TOP");
        s += line(c_format("Mag = %d", p.magnification));
        s += line(c_format("PixSize = %g", p.pixel_size));
        s += line(c_format("Calib = %s", calibration_code().GetString()));
        s += line(c_format("Thick = %d", p.thickness));
        s += line("Etch = 0.000000");
        s += line(c_format("Xstretch = %g", p.x_stretch));
        s += line(c_format("Ystretch = %g", p.y_stretch));
        s += line("Reg_pins = 0,0");
        s += line("Align_method = 0");
        s += line("Align_frame = 1,1,1");
        s += line("");
        s += line("[Shape-info]");
        s += line("NumShapes = 1");
        s += line("");
        s += line("[Shape-01]");
        s += line(c_format("Origin = %.9g, %.9g", p.origin_x, p.origin_y));
        // Without fractional overlaps, the values are written as the whole mils that
        // used_overlap() gives the grid.
        if (p.use_float_overlap == 0) {
            s += line(c_format("X%s = %d", "ovlap", int(std::floor(p.overlap_x))));
            s += line(c_format("Y%s = %d", "ovlap", int(std::floor(p.overlap_y))));
        } else {
            s += line(c_format("Xovlap = %.9g", p.overlap_x));
            s += line(c_format("Yovlap = %.9g", p.overlap_y));
        }
        s += line(c_format("X%s = %d", "frams", p.frames_x));
        s += line(c_format("Y%s = %d", "frams", p.frames_y));
        // The second sample lies one row above the first: 5 rows give 2 and 3, and a single row
        // gives 0 and 1. Only a count of 0 keeps both at 0.
        const int half_y1 = p.frames_y / 2 + 1 > p.frames_y ? p.frames_y / 2 : p.frames_y / 2 + 1;
        s += line(c_format("Sample1 = %d,%d", p.frames_x / 2, p.frames_y / 2));
        s += line(c_format("Sample2 = %d,%d", p.frames_x / 2, half_y1));
        s += line("");
        s += line("[Learn Type Definitions]");
        s += line(c_format("Creator = %s", "Korvath"));
        s += line(c_format("Drill = %s", p.include_drill ? "Yes" : "No"));
        s += line(c_format("Design = %s", g_aoi_design_names[std::min<int>(p.design, 6)]));
        for (const COMBO_LIST& l : p.learn_types)
            s += line(c_format("%s = %s", l.key, l.value.GetString()));
        return s;
    }

    MACHINE_POINTS machine() const { return {factor, p.far_x, p.origin_y}; }

    std::string mask_dat() const {
        const MACHINE_POINTS m = machine();
        std::string s = line(c_format("%d", int(g_limits.size())));
        // Machine X runs leftwards, so the corner (x2, y2) comes first and carries the smaller
        // machine X and the larger machine Y.
        for (const LIMITS& l : g_limits.frames())
            s += line(c_format("RECT%s%s", m.text(l.x2, l.y2).GetString(),
                               m.text(l.x1, l.y1).GetString()));
        return s;
    }

    std::string drill_dat() const {
        const MACHINE_POINTS m = machine();
        const std::vector<DRILL_ITEM> items = drill_items(drill_layer, factor);
        std::string s = line(c_format("%d", int(items.size())));
        for (const DRILL_ITEM& d : items) {
            // A hole has one point and a slot two, followed by the diameter and the plating
            // letter, as in "H 7500.00 100.00 12.00 P".
            CString l = d.kind == 'H' ? "H" + m.text(d.a.x, d.a.y)
                                      : "S" + m.text(d.a.x, d.a.y) + m.text(d.b.x, d.b.y);
            l += c_format(" %.2f %c", d.diameter, d.plated);
            s += line(l);
        }
        return s;
    }

    // Renders and writes the frames; false after a reported failure or an abort.
    bool write_frames() {
        const CString folder = p.layer_folder;
        std::string skip;
        // Two bytes are reserved for the number of skipped frames, which is known only after the
        // loop.
        put_u16_be(skip, 0);
        uint32_t skipped = 0;
        // factor is mils per database unit, so this is the pixel's side in database units.
        const double pixel_db = p.pixel_size / factor;
        {
            const LAYER_FLAGS_SNAPSHOT states;
            const int saved_board = g_op_board_layer;
            g_op_board_layer = p.board_layer;
            pick_layers_of_board_layer(p.board_layer, nullptr, false);
            // The bit is toggled, not set, so a layer that is already negative is drawn positive.
            if (p.negative)
                for (int layer = 1; layer <= 255; ++layer)
                    if (is_active_in_current_board_layer(layer))
                        LAYER_DESCRIPTORS[layer].state ^= LAYER_NEGATIVE;
            RENDER_JOB job(p.frame_width, p.frame_height, p.pixel_size);
            // Puts back the board layer and the layer flags on every way out of the block,
            // including aborts and failed writes. It refers to the snapshot declared above, which
            // therefore has to outlive it.
            struct RESTORE {
                const LAYER_FLAGS_SNAPSHOT& s;
                int board;
                ~RESTORE() {
                    g_op_board_layer = board;
                    s.restore();
                }
            } restore{states, saved_board};
            if (!job.ready()) {
                aoi_error("The frames of %d by %d pixels cannot be rendered", p.frame_width,
                          p.frame_height);
                return false;
            }
            if (p.include_drill)
                job.set_via_mode(2);
            if (job.choose_layers()) {
                const double fw = p.frame_width * p.pixel_size;
                const double fh = p.frame_height * p.pixel_size;
                const double ox = used_overlap(p.overlap_x, p.use_float_overlap != 0);
                const double oy = used_overlap(p.overlap_y, p.use_float_overlap != 0);
                // Columns are numbered from the right, matching the machine's X direction: with 3
                // columns, k = 2 is column 1 and k = 0 is column 3. Rows are numbered from the
                // bottom.
                for (int k = p.frames_x - 1; k >= 0; --k) {
                    if (poll_abort_and_report())
                        return false;
                    const int column = p.frames_x - k;
                    for (int j = 0; j < p.frames_y; ++j) {
                        const int row = j + 1;
                        // Each position is computed from the grid origin, so rounding errors do
                        // not add up along the row. With origin 0, frames 1000 mils wide and an
                        // overlap of 40, k = 2 starts at 1920.
                        const double x_mils = p.origin_x + (fw - ox) * k;
                        const double y_mils = p.origin_y + (fh - oy) * j;
                        const lPOINT ll{round_half_away(x_mils / factor),
                                        round_half_away(y_mils / factor)};
                        show_progress("Layer %d. Writing frame (%d, %d) of (%d, %d)",
                                      p.board_layer, column, row, p.frames_x, p.frames_y);
                        const lRECT area(ll.x, ll.y,
                                         round_half_away(ll.x + p.frame_width * pixel_db),
                                         round_half_away(ll.y + p.frame_height * pixel_db));
                        bool skip_frame = false;
                        // One limit frame that holds the whole area is enough to skip it; a partly
                        // covered frame is still rendered.
                        for (const LIMITS& l : g_limits.frames())
                            if (area.is_inside(l.box()))
                                skip_frame = true;
                        if (!skip_frame) {
                            job.place_lower_left(ll);
                            const int drawn = job.render_board_layer();
                            // A result of 0 ends the whole run, while a negative result or an
                            // empty raster only adds the frame to the skip list.
                            if (drawn == 0)
                                return false;
                            if (drawn < 0 || !job.raster().any_set()) {
                                skip_frame = true;
                            } else {
                                const std::string bytes = encode_frame_bitmap(
                                    job.raster(), p.frame_width, p.frame_height);
                                // The name holds shape, column and row: shape 1, column 2, row 13
                                // gives 01002013.BMR. The skip list below stores the row before
                                // the column.
                                const CString path = folder + c_format("%02d%03d%03d.BMR",
                                                                       p.shape_number, column, row);
                                if (!write_layer_file(path, bytes))
                                    return false;
                            }
                        }
                        if (skip_frame) {
                            put_u16_be(skip, uint32_t(row));
                            put_u16_be(skip, uint32_t(column));
                            ++skipped;
                        }
                    }
                }
            }
        }
        // The reserved first two bytes now get the count, high byte first, ahead of the row and
        // column pairs.
        skip[0] = char((skipped >> 8) & 0xFF);
        skip[1] = char(skipped & 0xFF);
        if (!write_layer_file(folder + c_format("%s%02d.dat", "skip", p.shape_number), skip))
            return false;
        // By now the block above has ended and the layer flags are back as they were before the
        // frames were drawn.
        if (p.include_drill &&
            !write_layer_file(folder + c_format("drill%02d.dat", p.shape_number), drill_dat()))
            return false;
        return true;
    }

    bool write_board_layer(int board_layer) {
        p.board_layer = board_layer;
        p.layer_folder = root + c_format("%02d/aoi_set/", board_layer);
        const CString folder = p.layer_folder;
        std::error_code ec;
        fs::create_directories(fs::path(folder.GetString()), ec);
        // The folder itself is tested instead of the error code, so one that already exists is
        // accepted.
        if (!fs::is_directory(fs::path(folder.GetString()))) {
            aoi_error("Can't make directory '%s'", folder.GetString());
            return false;
        }
        // Files of an earlier reference (not in subfolders) go first.
        std::vector<fs::path> old;
        // Paths are collected first and deleted afterwards, because removing entries while a
        // directory is being iterated leaves it unspecified what the iterator still returns.
        for (const fs::directory_entry& e : fs::directory_iterator(folder.GetString(), ec))
            if (e.is_regular_file(ec) &&
                (has_extension_nocase(e.path(), ".bmr") || has_extension_nocase(e.path(), ".dat") ||
                 has_extension_nocase(e.path(), ".siz")))
                old.push_back(e.path());
        for (const fs::path& f : old)
            if (!fs::remove(f, ec) || ec) {
                aoi_error("Can't delete existing files from '%s'", folder.GetString());
                return false;
            }
        // The first failure stops the chain, so no later file is written after an earlier one
        // failed.
        if (!write_layer_file(folder + "inf.dat", inf_dat()) ||
            !write_layer_file(folder + c_format("%s%02d.dat", "mask", p.shape_number), mask_dat()) ||
            !write_frames())
            return false;
        // The size marker carries its value in its name: 300000 bytes of bitmaps give 292.siz,
        // whose content is a single space. The extension test ignores case because frames are
        // written as .BMR.
        uintmax_t total = 0;
        for (const fs::directory_entry& e : fs::directory_iterator(folder.GetString(), ec))
            if (e.is_regular_file(ec) && has_extension_nocase(e.path(), ".bmr"))
                total += e.file_size(ec);
        if (!write_layer_file(folder + c_format("%d.siz", int(total / 1024)), " "))
            return false;
        // The signal comes last, when all files of this layer are in place.
        return signal_aoi_server();
    }
};

} // namespace

// One byte per run: bit 7 is the pixel value and the low seven bits are the length, 1 to 127. An
// empty run writes nothing.
void RLE_WRITER::emit() {
    if (count_ > 0)
        out_.push_back(char(count_ | (value_ ? 0x80 : 0)));
    count_ = 0;
}

// Joins the run to the pending one when the values match, otherwise writes the pending one first.
// Afterwards at most 127 pixels are pending, which is what emit() can hold. 300 set pixels give
// two 0xFF bytes and leave 46 pending, later written as 0xAE.
void RLE_WRITER::add_run(int32_t n, int value) {
    value = value ? 1 : 0;
    if (value != value_) {
        emit();
        value_ = value;
    }
    count_ += n;
    while (count_ >= 128) {
        out_.push_back(char(127 | (value_ ? 0x80 : 0)));
        count_ -= 127;
    }
}

void RLE_WRITER::add_byte(uint8_t byte) {
    // A uniform byte goes in as one run of 8; others go pixel by pixel from the highest bit, which
    // is the leftmost pixel.
    if (byte == 0x00 || byte == 0xFF) {
        add_run(8, byte ? 1 : 0);
        return;
    }
    for (int bit = 7; bit >= 0; --bit)
        add_run(1, (byte >> bit) & 1);
}

void RLE_WRITER::end_row() {
    // Writing the pending run here keeps runs from crossing into the next row.
    emit();
}

namespace {

// The end of the run of pixels of value `value` that starts at pixel x of a row (pixel x is bit
// 7 - (x & 7) of byte x / 8), at most `width`. Whole bytes, and eight of them at a time, are
// compared with the run's fill instead of pixel by pixel.
int32_t run_end(const uint8_t* row, int32_t x, int value, int32_t width) {
    const uint8_t fill = value ? 0xFF : 0x00;
    const int32_t bytes = (width + 7) / 8;
    int32_t i = x >> 3;
    // The rest of the first byte.
    uint8_t differ = uint8_t((row[i] ^ fill) & (0xFF >> (x & 7)));
    // Bits left of x were masked out, so zero means the run reaches the end of this byte.
    if (differ == 0) {
        ++i;
        uint64_t word_fill = 0;
        std::memset(&word_fill, fill, sizeof word_fill);
        while (i + 8 <= bytes) {
            uint64_t word;
            // Copying avoids an unaligned read. Since all bytes of the fill are equal, the
            // comparison does not depend on byte order.
            std::memcpy(&word, row + i, sizeof word);
            if (word != word_fill)
                break;
            i += 8;
        }
        while (i < bytes && row[i] == fill)
            ++i;
        if (i >= bytes)
            return width;
        differ = uint8_t(row[i] ^ fill);
    }
    // differ is non-zero here, and its leading zero bits are the pixels that still belong to the
    // run. For bytes 00 10 from x = 0 with value 0, the end is 8 + 3 = 11.
    const int32_t end = i * 8 + std::countl_zero(differ);
    // Padding bits after the last pixel can match the run, so the end is cut at the width.
    return std::min(end, width);
}

} // namespace

std::string encode_frame_bitmap(const MonoBitmap& image, int32_t width, int32_t height) {
    std::string out;
    RLE_WRITER rle(out);
    // Rows are coded from index height - 1 down to 0, with no row marks or sizes in the output; a
    // reader needs the width to find where a row ends.
    for (int32_t r = height - 1; r >= 0; --r) {
        const uint8_t* row = image.row(r);
        // Each run goes whole: the writer splits it into pieces of at most 127 pixels as it
        // would have split the same run given in bytes or pixels.
        for (int32_t x = 0; x < width;) {
            const int value = (row[x >> 3] >> (7 - (x & 7))) & 1;
            const int32_t end = run_end(row, x, value, width);
            // The run starting at x includes x itself, so end is greater than x and the loop
            // advances.
            rle.add_run(end - x, value);
            x = end;
        }
        rle.end_row();
    }
    return out;
}

// Builds the mirror, turn and stretch in the order transform_job() uses for apertures; the two
// must stay in step or pads would no longer match their elements.
TWO_D_TRANSFORMATION aoi_matrix(const AOI_PARAMETERS& p) {
    TWO_D_TRANSFORMATION m;
    int quarters = p.rotation & 3;
    if (p.mirror == 1 || p.mirror == 2)
        m = TWO_D_TRANSFORMATION::mirror(p.mirror == 1);
    else if (p.mirror == 3)
        quarters = (quarters + 2) & 3;
    if (quarters != 0)
        m = m.compose(TWO_D_TRANSFORMATION::rotation(quarters * 90.0));
    if (p.x_stretch != 1.0 || p.y_stretch != 1.0)
        m = m.compose(TWO_D_TRANSFORMATION::scaling(p.x_stretch, p.y_stretch));
    return m;
}

// Finds how many frames cover the size and spreads the excess evenly as overlap. The frame must be
// larger than the minimum overlap, which compute_aoi_frames() checks, or the division below fails.
void frames_along_axis(double size, double pixel_size, double minimum_overlap, int32_t frame,
                       bool float_overlap, int32_t& count, double& overlap_mils) {
    const double pixels = size / pixel_size;
    const double minimum = minimum_overlap / pixel_size;
    // Each frame adds its length less the minimum overlap, and the fraction is rounded up. With
    // 0.5 mil pixels, 1500 mils, frames of 1000 pixels and a 10 mil minimum, t = 2980 / 980 =
    // 3.04, so 4 frames.
    const double t = (pixels - minimum) / (double(frame) - minimum);
    count = 0;
    if (t > 0) {
        count = int32_t(t);
        if (t > double(count))
            ++count;
    }
    overlap_mils = 0.0;
    if (count > 1) {
        // The excess is shared among the count - 1 joints: (4000 - 3000) / 3 - 0.5 = 332.8, cut to
        // 332 pixels. Rounding never goes above the exact share, since a larger overlap would
        // leave the far edge uncovered.
        int32_t overlap = int32_t((double(frame) * count - pixels) / (count - 1) - 0.5);
        if (!float_overlap) {
            const int32_t floor_minimum = int32_t(minimum);
            // Lowers the overlap until it is a whole number of mils or reaches the minimum: at 0.5
            // mil per pixel, 331 pixels are 165.5 mils, so 330 is taken. A smaller overlap only
            // lengthens the covered span.
            while (overlap > floor_minimum) {
                // Single precision drops the tiny error of the product, which could otherwise hide
                // a whole number.
                const float mils = float(overlap * pixel_size);
                if (mils == std::floor(mils))
                    break;
                --overlap;
            }
        }
        overlap_mils = overlap * pixel_size;
    }
}

// Fills the grid fields of p and returns the transformed job's size in mils. It leaves its matrix
// installed globally, so the caller has to put the old one back.
bool compute_aoi_frames(AOI_PARAMETERS& p, int32_t& width, int32_t& height) {
    const TWO_D_TRANSFORMATION m = aoi_matrix(p);
    g_matrix_transform = m;
    install_matrix_transform();
    const lRECT frame = job_frame();
    double ax = frame.xmin, ay = frame.ymin, bx = frame.xmax, by = frame.ymax;
    m.apply_dxy(ax, ay);
    m.apply_dxy(bx, by);
    const double factor = set_mda_unit_factor(true);
    const int32_t x1 = round_half_away(std::min(ax, bx) * factor);
    const int32_t y1 = round_half_away(std::min(ay, by) * factor);
    const int32_t x2 = round_half_away(std::max(ax, bx) * factor);
    const int32_t y2 = round_half_away(std::max(ay, by) * factor);
    width = x2 - x1;
    height = y2 - y1;
    // Written as a negated comparison so that a pixel size that is not a number is rejected too.
    if (!(p.pixel_size > 0) || double(p.frame_width) * p.pixel_size <= p.min_overlap_x ||
        double(p.frame_height) * p.pixel_size <= p.min_overlap_y) {
        aoi_error("A frame of %d by %d pixels is not larger than the minimum overlap",
                  p.frame_width, p.frame_height);
        return false;
    }
    const bool float_overlap = p.use_float_overlap != 0;
    frames_along_axis(width, p.pixel_size, p.min_overlap_x, p.frame_width, float_overlap,
                      p.frames_x, p.overlap_x);
    frames_along_axis(height, p.pixel_size, p.min_overlap_y, p.frame_height, float_overlap,
                      p.frames_y, p.overlap_y);
    p.origin_x = x1;
    p.origin_y = y1;
    const double fw = p.frame_width * p.pixel_size, fh = p.frame_height * p.pixel_size;
    // The far edges belong to the last frame, not to the job: origin 0, three frames of 1000 mils
    // and an overlap of 40 give 2 * 960 + 1000 = 2920. MACHINE_POINTS measures X from this edge.
    p.far_x = p.origin_x + (fw - used_overlap(p.overlap_x, float_overlap)) * (p.frames_x - 1) + fw;
    p.far_y = p.origin_y + (fh - used_overlap(p.overlap_y, float_overlap)) * (p.frames_y - 1) + fh;
    return true;
}

bool write_aoi_reference(const LAYER_CHOOSER_BASE& chosen) {
    if (!load_camtek_parameters())
        return false;
    AOI_PARAMETERS& p = *g_aoi_parameters;
    if (!determine_aoi_resolution()) {
        aoi_error("Could not determine resolution");
        return false;
    }
    // The name becomes a folder below the output directory in which old files are deleted, so it
    // must not lead to another place.
    if (!is_plain_folder_name(p.job_name.GetString())) {
        aoi_error("The job name '%s' is not one folder name", p.job_name.GetString());
        return false;
    }
    p.shape_number = 1;
    // Layers sharing a board number give one folder, and the set hands the numbers out in
    // ascending order. Numbers 0 and 255 are left out.
    std::set<int> boards;
    chosen.for_each([&boards](int layer) {
        if (layer >= 1 && layer <= 255 && LAYER_DESCRIPTORS[layer].bnum != 0 &&
            LAYER_DESCRIPTORS[layer].bnum != 255)
            boards.insert(LAYER_DESCRIPTORS[layer].bnum);
    });
    p.board_layer_count = int(boards.size());
    if (boards.empty()) {
        report_error(93);
        return false;
    }
    const TRANSFORM_STATE saved_transform;
    const TWO_D_TRANSFORMATION saved_matrix = g_matrix_transform;
    // Puts the global matrix back on every later return, since compute_aoi_frames() and
    // transform_job() replace it.
    struct MATRIX_BACK {
        TWO_D_TRANSFORMATION m;
        ~MATRIX_BACK() { g_matrix_transform = m; }
    } matrix_back{saved_matrix};

    CString outdir = g_camtek_outdir;
    if (outdir.IsEmpty() || !is_path_separator(outdir[outdir.GetLength() - 1]))
        outdir += "/";
    LAYER_WRITER writer{p, outdir + p.job_name + "/", 0, set_mda_unit_factor(true)};
    if (p.include_drill) {
        const int drill = first_layer_of_types(1, 2);
        if (drill > 0 && LAYER_DESCRIPTORS[drill].is_visible())
            writer.drill_layer = drill;
    }
    int32_t w = 0, h = 0;
    // Must come before transform_job(), which changes the job frame; afterwards the matrix would
    // count twice.
    if (!compute_aoi_frames(p, w, h))
        return false;
    if (w > p.table_width || h > p.table_height) {
        aoi_error("Shape does not fit on table\nShape = %s",
                  c_format("%d by %d mils", w, h).GetString());
        return false;
    }
    const TWO_D_TRANSFORMATION m = aoi_matrix(p);
    std::unique_ptr<JOB_SNAPSHOT> snapshot;
    bool ok = true;
    if (!m.is_identity()) {
        show_progress("%s", "Working");
        snapshot = std::make_unique<JOB_SNAPSHOT>("CAMTEK AOI", "the reference was written",
                                                  "the AOI reference");
        // Without a saved snapshot the job is left untouched, because the transformation could not
        // be taken back.
        if (!snapshot->saved())
            return false;
        transform_job(p, m);
    }
    // The job's data is already in its final position, so the installed matrix is removed before
    // rendering and drill walks begin.
    set_transform_function(nullptr);
    for (int b : boards) {
        // A failure leaves the loop instead of returning, so that the snapshot is still restored
        // below.
        if (!writer.write_board_layer(b)) {
            ok = false;
            break;
        }
    }
    // Runs after success and failure alike. A failed restore makes the result false even when all
    // the files were written.
    if (snapshot && !snapshot->restore())
        ok = false;
    if (!ok) {
        show_progress("%s", "");
        return false;
    }
    show_status("Reference created in directory \"%s\"", writer.root.GetString());
    return true;
}

bool CAMTEKWriteReference(const char* layers) {
    if (!load_camtek_parameters())
        return false;
    LAYER_CHOOSER_BASE chosen;
    // A null list is treated as empty text.
    init_from_text(chosen, layers ? layers : "");
    return write_aoi_reference(chosen);
}
