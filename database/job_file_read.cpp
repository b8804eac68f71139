#include "database/JOB_STREAM.h"
#include "database/job_file.h"
#include "database/job_file_format.h"
#include "database/job_payload.h"

#include "camcommon/dcodeangle.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/EL_PROP.h"
#include "database/LYDESC.h"
#include "database/PATH_ITEM.h"
#include "database/PROP_REGISTRY.h"
#include "database/TEXT_BLOCK.h"
#include "database/THERMAL_PARAMS.h"
#include "database/TOOL_TABLE.h"
#include "database/VIEW_WINDOW.h"
#include "database/aperture_primitives.h"
#include "database/block_io.h"
#include "database/db_lengths.h"
#include "database/element_insert.h"
#include "database/element_walks.h"
#include "database/job_component_records.h"
#include "database/job_setup_records.h"
#include "database/layer_names.h"
#include "database/net_names.h"
#include "database/selection_moves.h"
#include "database/sr_blocks.h"
#include "database/text_geometry.h"
#include "database/tool_transfer.h"
#include "database/undo_recording.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/MESSAGE_SCOPE.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/paths.h"
#include "foundation/units.h"
#include "platform/input_files.h"

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>

uint32_t COORDINATE_FLAGS = 0;

int job_tag_fixed_size(int tag) {
    switch (tag) {
    case 0:
        return 3500;
    case 2:
        return 256;
    case 3:
        return 123;
    case 4:
        return 8;
    case 5:
        return 3;
    case 6:
        return 8;
    case 8:
        return 6;
    case 10:
        return 24;
    case 12:
        return 16;
    case 14:
        return 12;
    case 15:
        return 52;
    case 16:
        return 64;
    case 18:
        return 1;
    case 19:
        return 16;
    case 21:
        return 4;
    case 22:
        return 4;
    case 27:
        return 1024;
    case 28:
        return 68;
    case 34:
        return 4;
    default:
        return -1;
    }
}

namespace {

// Step-and-repeat blocks and groups nest in the file; deeper nesting is refused as corrupt.
constexpr int k_max_nesting = 64;
constexpr int64_t k_max_sr_copies = 10000000;
// A polygon group holds its outline and holes; more than this is no sensible file.
constexpr uint32_t k_max_coords = 1u << 28;

using PAYLOAD = JOB_PAYLOAD;

bool valid_coord(int64_t v) {
    return v >= -k_max_db_magnitude && v <= k_max_db_magnitude;
}

int32_t scaled_word(int32_t v, double factor) {
    const double r = std::round(v * factor);
    return r > INT32_MAX || r < INT32_MIN ? INT32_MAX : static_cast<int32_t>(r);
}

// Whether every point and arc centre of a polygon record stays in the valid range after the
// reader's scale and offset.
bool poly_fits_mapped(const lPOLY& poly, double factor, lPOINT offset) {
    auto fits = [&](int32_t v, int32_t shift) {
        return valid_coord(static_cast<int64_t>(std::llround(v * factor)) + shift);
    };
    for (int32_t i = 0; i < poly.used; i += poly.vertex_size(i)) {
        const lPOINT p = poly.vertex_point(i);
        if (!fits(p.x, offset.x) || !fits(p.y, offset.y))
            return false;
        if (poly.is_arc_vertex(i) &&
            (!fits(poly.coords[i + 1], offset.x) || !fits(poly.coords[i + 2], offset.y)))
            return false;
    }
    return true;
}

// Whether a lead edge read from a file is one the lead can be derived from: its points (the
// centre and the absolute ends for an arc) in the valid range.
bool lead_edge_is_valid(const lPOLY_EDGE& e) {
    // The stored words first: within the range their sums cannot overflow.
    for (const lPOINT& p : {e.start, e.end, e.centre})
        if (!valid_coord(p.x) || !valid_coord(p.y))
            return false;
    for (const lPOINT& p : {e.start_point(), e.end_point()})
        if (!valid_coord(p.x) || !valid_coord(p.y))
            return false;
    return !e.is_arc() || (e.radius > 0 && e.radius <= k_max_db_magnitude);
}

// Whether an arc record read from a file (ends relative to the centre) has its ends, as
// points, and its radius in the valid range, like every other coordinate of the file: a radius
// beyond it would not fit the arc's 32-bit words.
bool arc_record_fits(const lARC& a) {
    for (const lPOINT& v : {a.start, a.end}) {
        if (!valid_coord(int64_t(a.centre.x) + v.x) || !valid_coord(int64_t(a.centre.y) + v.y))
            return false;
        if (std::hypot(double(v.x), double(v.y)) > k_max_db_magnitude)
            return false;
    }
    return true;
}

// The completed arc (its centre may have moved to fit the ends) still in range.
bool arc_fits(const lARC& a) {
    return valid_coord(a.centre.x) && valid_coord(a.centre.y) && a.radius >= 0 &&
           a.radius <= k_max_db_magnitude;
}

// A lead edge taken from a file of other units: every stored word scales alike (the ends of an
// arc are relative to its centre).
void scale_edge(lPOLY_EDGE& e, double factor) {
    for (lPOINT* p : {&e.start, &e.end, &e.centre})
        *p = lPOINT{scaled_word(p->x, factor), scaled_word(p->y, factor)};
    e.radius = scaled_word(e.radius, factor);
}

struct READER {
    JOB_STREAM& s = g_job_stream;
    int version = 0;
    uint8_t flags = 0;
    bool import = false;
    bool with_layer_descriptors = false;
    int layer_offset = 0;
    lPOINT offset{0, 0};
    int file_resolution = 100;
    int file_unit = -1;
    bool have_tool_types = false;
    bool have_diameters = false;
    double scale = 1.0;
    DCODE_ANGLES angles;
    std::map<int32_t, int32_t> block_ids;
    std::map<int, int> dcode_numbers; // import: file D code to job D code
    int depth = 0;
    bool complete = false;
    // Custom properties: the registry entry of every name index, the records with their cursor,
    // and the ordinal of the element read last.
    std::vector<const PROP_DEF*> names;
    std::vector<uint8_t> property_records;
    size_t property_cursor = 0;
    int32_t ordinal = 0;
    // Import: the file's own tool table (tags 2, 27 and 30, diameters in database units), the
    // job tool number given to each file tool, and the renumbering report.
    std::unique_ptr<TOOL_TABLE> file_tools;
    std::map<int, int> tool_numbers;
    std::set<int> taken_tools;
    CString transcoding;
    // The setup records of the job's settings, and the view window they may hold.
    OPTION_READ_CONTEXT options;
    VIEW_WINDOW view;

    bool coarse() const { return (COORDINATE_FLAGS & 1) == 0; }
    // The factor from file coordinates to database units.
    double coordinate_scale() const {
        double f = coarse() ? file_resolution : 1.0;
        if (import && file_unit >= 0) {
            const bool file_metric = is_metric_unit(file_unit);
            if (file_metric != (METRIC_UNITS != 0))
                f *= file_metric ? 1.0 / 2.54 : 2.54;
        }
        return f;
    }

    // False when the point leaves the valid range.
    bool map_point(int32_t x, int32_t y, lPOINT& out) const {
        const double fx = scale == 1.0 ? x : std::round(x * scale);
        const double fy = scale == 1.0 ? y : std::round(y * scale);
        const int64_t ox = static_cast<int64_t>(fx) + offset.x;
        const int64_t oy = static_cast<int64_t>(fy) + offset.y;
        if (!valid_coord(ox) || !valid_coord(oy))
            return false;
        out = lPOINT{static_cast<int32_t>(ox), static_cast<int32_t>(oy)};
        return true;
    }

    void records();
    int32_t unframed_length(int tag) const;
    void record(int tag, PAYLOAD& p);
    void store_layer(int layer, const LYDESC& d);
    void layer_table(PAYLOAD& p);
    void dcodes();
    void job_setup(PAYLOAD& p);
    void element_section();
    bool group();
    void items(uint32_t count, int kind, int32_t net_words);
    lPOLYGROUP* polygon_group();
    // One polygon record; null for a record without words (no polygon).
    std::unique_ptr<lPOLY> poly_record();
    // One routing-path record, mapped to the job; null (record consumed) when it holds no path.
    // `corrupt` is set when the path has coordinates out of range or fewer than 2 vertices.
    std::unique_ptr<ROUTING_PATH> routing_path(bool& corrupt);
    lPOLY_EDGE lead_edge_record();
    int path_group_tool(uint32_t code);
    void corrupted_coordinates();
    // An import must match the job's resolution; a file without the record has resolution 100.
    void check_import_resolution() const {
        if (!import || file_resolution == RESOLUTION)
            return;
        const char* job = METRIC_UNITS ? (RESOLUTION == 1000 ? "nanometer" : "10 nanometer")
                                       : (RESOLUTION == 1000 ? "0.1 microinch" : "1 microinch");
        throw_error("This file was saved with different resolution (%s).\nCannot be imported, "
                    "only opened",
                    job);
    }
    void property_names(PAYLOAD& p);
    void option_record(uint8_t tag, PAYLOAD& p);
    TOOL_TABLE& tools() { return import ? *file_tools : g_tool_table; }
    // Import: the job's number for a tool of the file, described by `desc` (renumbered when
    // the job uses the number for another tool; merged into the job's table once).
    int import_tool(int file_tool, TOOL_DESC desc);
    void rebase_imported_drill(APERTURE& a);
    // Record 32: the components of one layer, placed like the element section's items.
    std::map<uint32_t, uint32_t> package_map; // import: file package index to the job's
    void components(PAYLOAD& p);
    // Counts one element and gives it (when it was added) its property records.
    void take_properties(int kind, ITEM_LINK* item);
    // The same for a list of its own (a text block's); null when the element was dropped.
    void take_list_properties(PROP_LIST* list);
    // The D-code slot of a group's D-code number (import: transcoded), created when missing.
    int group_slot(uint32_t code);
    // A text block group after its header: the record, the texts and the nested groups. False
    // when a block written without its geometry cannot be drawn from its font (the block is
    // removed and the read ends).
    bool text_block_group(uint32_t count, uint32_t code, uint32_t table, int layer,
                          uint32_t sublayer);
};

void READER::property_names(PAYLOAD& p) {
    const int32_t count = p.i32();
    if (count < 0 || static_cast<size_t>(count) > p.left() / 9)
        job_read_failed(95);
    names.clear();
    names.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const CString name = p.text();
        const int32_t kind = p.i32();
        if (kind < k_prop_boolean || kind > k_prop_text_value)
            job_read_failed(95);
        const PROP_DEF* def = g_prop_registry.find_or_add(name.GetString(), kind);
        if (!def && !name.IsEmpty()) {
            delete_current_region();
            throw KRV_EXCEPTION(146, name.GetString());
        }
        names.push_back(def);
    }
}

void READER::take_properties(int kind, ITEM_LINK* item) {
    take_list_properties(item ? item_props(kind, item) : nullptr);
}

void READER::take_list_properties(PROP_LIST* list) {
    ++ordinal;
    while (property_cursor + 16 <= property_records.size()) {
        const uint8_t* r = property_records.data() + property_cursor;
        int32_t words[2];
        std::memcpy(words, r, 8);
        if (words[0] > ordinal)
            break;
        property_cursor += 16;
        if (words[0] < ordinal || !list)
            continue;
        if (words[1] < 0 || static_cast<size_t>(words[1]) >= names.size() || !names[words[1]])
            job_read_failed(95);
        EL_PROP prop;
        prop.def = names[static_cast<size_t>(words[1])];
        switch (prop.def->kind) {
        case k_prop_boolean: {
            int32_t v;
            std::memcpy(&v, r + 8, 4);
            if (v == 0)
                continue;
            prop.word = reinterpret_cast<uintptr_t>(prop.def);
            break;
        }
        case k_prop_number:
            std::memcpy(&prop.number, r + 8, 8);
            break;
        case k_prop_text: {
            int32_t v;
            std::memcpy(&v, r + 8, 4);
            if (v < 0 || static_cast<size_t>(v) >= names.size() || !names[static_cast<size_t>(v)] ||
                names[static_cast<size_t>(v)]->kind != k_prop_text_value)
                job_read_failed(95);
            prop.word = reinterpret_cast<uintptr_t>(names[static_cast<size_t>(v)]);
            break;
        }
        default:
            job_read_failed(95);
        }
        prop_list_set(*list, prop);
    }
}

void READER::corrupted_coordinates() {
    ask_warning(52, 0, s.name().GetString());
}

void READER::store_layer(int layer, const LYDESC& d) {
    if (layer < 0 || layer > 255)
        job_read_failed(10);
    if (import) {
        if (!with_layer_descriptors || layer == 0)
            return;
        layer += layer_offset;
        if (layer < 1 || layer > 255 || layer_has_data(layer))
            return;
    }
    LYDESC& target = layer_desc(layer);
    target.assign_name(d.name.GetString());
    if (layer == 0)
        return;
    target.set_color_index(d.colour);
    target.state = d.state;
    target.bnum = d.bnum;
    target.type = d.type;
}

void READER::layer_table(PAYLOAD& p) {
    for (int l = 0; l < 100; ++l) {
        const uint8_t* e = p.take(35);
        LYDESC d;
        char name[32] = {};
        std::memcpy(name, e, 31);
        d.name = name;
        d.colour = static_cast<int8_t>(e[31]);
        d.state = e[32];
        d.bnum = e[33];
        d.type = e[34] >= 152 ? k_lt_oth : e[34];
        store_layer(l, d);
    }
}

void READER::job_setup(PAYLOAD& p) {
    const uint8_t unit = p.u8();
    int32_t frame[4], grid[2];
    for (int32_t& v : frame)
        v = p.i32();
    grid[0] = p.i32();
    grid[1] = p.i32();
    p.take(3);
    const int32_t snap = p.i32();
    if (!is_valid_unit(unit)) {
        ask_warning(65, 0, s.name().GetString(),
                    "Invalid unit of measure; the current one is kept");
    } else {
        file_unit = unit;
    }
    if (import)
        return;
    if (file_unit >= 0)
        set_display_unit(file_unit);
    const double f = coarse() ? file_resolution : 1.0;
    auto scaled = [&](int32_t v) {
        const double r = std::round(v * f);
        return valid_coord(static_cast<int64_t>(r)) ? static_cast<int32_t>(r) : 0;
    };
    StoredRect r{scaled(frame[0]), scaled(frame[1]), scaled(frame[2]), scaled(frame[3])};
    if (r.x1 > r.x2)
        std::swap(r.x1, r.x2);
    if (r.y1 > r.y2)
        std::swap(r.y1, r.y2);
    g_app_settings.set(settings_field::job_frame, r);
    g_job_setup.grid_x = grid[0] > 0 ? scaled(grid[0]) : 1;
    g_job_setup.grid_y = grid[1] > 0 ? scaled(grid[1]) : 1;
    if (g_job_setup.grid_x <= 0)
        g_job_setup.grid_x = 1;
    if (g_job_setup.grid_y <= 0)
        g_job_setup.grid_y = 1;
    if (!(flags & JOB_READ_KEEP_OPTIONS) && snap >= 0)
        g_app_settings.set(settings_field::snap_tolerance, scaled(snap));
}

void READER::dcodes() {
    // An import converts apertures to the job's units as well as from a coarse file.
    const double f = import ? coordinate_scale() : coarse() ? file_resolution : 1.0;
    for (;;) {
        const uint16_t number = s.read_u16();
        if (number == 0)
            return;
        const uint32_t word = s.read_u32();
        const int32_t x = s.read_i32();
        const int32_t y = s.read_i32();
        const uint8_t shape = s.read_u8();
        const uint8_t secondary = s.read_u8();
        s.skip(2);
        const uint8_t* block = nullptr;
        if (shape == k_shape_thermal || shape == k_shape_custom) {
            if (word > s.bytes_left())
                job_read_failed(100);
            block = s.take(word);
        }
        if (number < k_min_dcode_number) {
            if (!warn_once("D Code will be ignored", 18, static_cast<int>(number)))
                throw KRV_EXCEPTION(static_cast<const char*>(nullptr));
            continue;
        }
        APERTURE a;
        bool ok = shape < k_shape_none;
        if (ok && shape == k_shape_thermal) {
            THERMAL_PARAMS t;
            t.outer = x;
            t.cut = y;
            if (word >= 16) {
                std::memcpy(&t.inner, block, 4);
                std::memcpy(&t.cuts, block + 4, 4);
                std::memcpy(&t.angle, block + 8, 8);
            }
            ok =
                std::isfinite(t.angle) && t.cuts >= 1 && t.cuts <= 8 && make_thermal_aperture(a, t);
        } else if (ok && shape == k_shape_custom) {
            ok = word >= sizeof(S_HEADER) && a.set_custom_definition(block, word);
            if (!ok)
                ask_warning(50, 0, s.name().GetString(), static_cast<int>(number));
        } else if (ok) {
            a.reset(shape);
            a.x = x;
            a.y = y;
            if (shape == k_shape_blanked) {
                // A blanked thermal or custom aperture would need its data block: the file has
                // none for it.
                const bool plain = secondary < k_shape_none && secondary != k_shape_blanked &&
                                   secondary != k_shape_thermal &&
                                   secondary != k_shape_thermal_short &&
                                   secondary != k_shape_custom && secondary != k_shape_drill &&
                                   secondary != k_shape_named_custom;
                a.secondary = plain ? secondary : k_shape_undefined;
            } else if (shape == k_shape_thermal_short || shape == k_shape_named_custom) {
                ok = false; // forms of the program's own, never stored
            } else if (shape == k_shape_drill) {
                const int tool = y;
                if (tool < 1 || tool > 255) {
                    ok = false;
                } else {
                    if (have_diameters && !import)
                        a.x = g_tool_table.diameters[tool];
                    const int type = have_tool_types && !import  ? g_tool_table.types[tool]
                                     : word >= 128 && word < 256 ? static_cast<int>(word - 128)
                                                                 : k_tool_unmapped;
                    a.set_own_tool_type(type);
                }
            } else if (shape == k_shape_fill || shape == k_shape_rounded_rect) {
                // Only these shapes keep a number in the data word; others own what it points to.
                a.data = word;
            }
            ok = ok && a.check_sizes(false);
        }
        if (!ok) {
            if (!warn_once("Shape will be ignored", 71, static_cast<int>(number)))
                throw KRV_EXCEPTION(static_cast<const char*>(nullptr));
            continue;
        }
        if (f != 1.0 && !a.scale(f, false)) {
            report_error(75, static_cast<int>(number));
            continue;
        }
        if (import && a.shape == k_shape_drill)
            rebase_imported_drill(a);
        const double extra = angles.angle_of(number);
        if (extra != 0.0)
            a.set_rotation(a.rotation + extra);
        if (import) {
            DIX_DESC* mine = find_dcode(number);
            int target = number;
            if (mine && mine->aperture.shape != k_shape_undefined &&
                !mine->aperture.same_as(a, 0.0)) {
                DIX_DESC* same = find_identical_dcode(a, k_min_dcode_number, 0);
                target = same ? same->number : next_free_dcode_number(number);
            }
            dcode_numbers[number] = target;
            DIX_DESC* e = find_dcode(target);
            if (!e || e->aperture.shape == k_shape_undefined)
                define_dcode(a, target);
            continue;
        }
        if (!define_dcode(a, number) && !redefine_dcode(number, a))
            report_error(75, static_cast<int>(number));
    }
}

int READER::import_tool(int file_tool, TOOL_DESC desc) {
    auto known = tool_numbers.find(file_tool);
    if (known != tool_numbers.end())
        return known->second;
    desc.tool = static_cast<uint32_t>(file_tool);
    const int number =
        static_cast<int>(renumber_clashing_tool(desc, file_tool, transcoding, &taken_tools));
    g_tool_table.merge_tool(desc);
    taken_tools.insert(number);
    tool_numbers[file_tool] = number;
    return number;
}

void READER::rebase_imported_drill(APERTURE& a) {
    const int tool = a.y;
    TOOL_DESC desc;
    desc.diameter = have_diameters ? file_tools->diameters[tool] : a.x;
    desc.type = have_tool_types         ? file_tools->types[tool]
                : a.has_own_tool_type() ? a.own_tool_type_bits()
                                        : static_cast<uint32_t>(k_tool_unmapped);
    desc.type_defaulted = have_tool_types && file_tools->type_defaulted[tool];
    desc.params = file_tools->params[tool];
    desc.tool = static_cast<uint32_t>(import_tool(tool, desc));
    a = desc.to_aperture();
}

void READER::record(int tag, PAYLOAD& p) {
    switch (tag) {
    case k_tag_layer_table:
        layer_table(p);
        break;
    case k_tag_long_name: {
        if (p.n > 3002)
            job_read_failed(95);
        p.u8();
        const int layer = p.u8();
        const uint8_t* rest = p.take(p.left());
        if (layer > 99)
            break;
        const CString name = text_to_zero(rest, p.n - 2);
        if (!import)
            layer_desc(layer).assign_name(name.GetString());
        else if (with_layer_descriptors && layer >= 1 && layer + layer_offset <= 255 &&
                 !layer_has_data(layer + layer_offset))
            layer_desc(layer + layer_offset).assign_name(name.GetString());
        break;
    }
    case k_tag_layer_desc: {
        const int32_t layer = p.i32();
        if (layer < 0 || layer > 255)
            job_read_failed(10);
        LYDESC d;
        d.name = p.text();
        d.colour = static_cast<int8_t>(p.u8());
        d.state = p.u8();
        d.bnum = p.u8();
        d.type = p.u8();
        if (d.type >= 152)
            d.type = k_lt_oth;
        store_layer(layer, d);
        break;
    }
    case k_tag_layer_text: {
        const int32_t layer = p.i32();
        if (layer < 0 || layer > 255)
            job_read_failed(10);
        LYDESC d;
        d.set_default(layer);
        d.colour = 1;
        d.state = 0;
        d.bnum = 0;
        d.type = k_lt_oth;
        layer_desc_from_text(d, p.text().GetString());
        store_layer(layer, d);
        break;
    }
    case k_tag_tool_types:
        for (int t = 0; t < 256; ++t) {
            const uint8_t type = p.u8();
            tools().types[t] = type > k_tool_rout ? k_tool_unmapped : type;
            // A file states its types unless a record of defaults follows.
            tools().type_defaulted[t] = 0;
        }
        have_tool_types = true;
        break;
    case k_tag_tool_type_defaults:
        if (p.n < 256)
            job_read_failed(95);
        for (int t = 0; t < 256; ++t) {
            const uint8_t defaulted = p.u8();
            // Only a Plated type can be the default.
            tools().type_defaulted[t] =
                defaulted && tools().types[t] == k_tool_plated && t > 0 ? 1 : 0;
        }
        break;
    case k_tag_tool_diameters: {
        // An import converts the file's diameters to the job's units as well.
        const double f = import ? coordinate_scale() : coarse() ? file_resolution : 1.0;
        for (int t = 0; t < 256; ++t) {
            const int32_t d = p.i32();
            const double v = std::round(d * f);
            if (t > 0 && v >= 0 && v <= k_max_db_magnitude)
                tools().diameters[t] = static_cast<int32_t>(v);
        }
        have_diameters = true;
        break;
    }
    case k_tag_tool_params: {
        const int32_t tool = p.i32();
        if (tool < 1 || tool > 255)
            throw KRV_EXCEPTION("Invalid tool number");
        const CString text = p.text();
        TOOL_PARAMS params;
        params.from_text(text.GetString());
        if (params.units != 0)
            tools().params[tool] = params;
        break;
    }
    case k_tag_job_setup:
        job_setup(p);
        break;
    case k_tag_coordinate_flags:
        COORDINATE_FLAGS = static_cast<uint32_t>(p.i32());
        break;
    case k_tag_resolution: {
        const int32_t r = p.i32();
        if (r != 100 && r != 1000) {
            ask_warning(65, 0, s.name().GetString(), "Invalid database resolution; 100 is used");
            break;
        }
        file_resolution = r;
        check_import_resolution();
        if (!import)
            RESOLUTION = r;
        break;
    }
    case k_tag_plotter_resolution:
        if (!import)
            g_job_setup.plotter_resolution = p.u8();
        break;
    case k_tag_reference_layer: {
        const int32_t l = p.i32();
        if (!import && l >= 2 && l <= 255)
            g_job_setup.reference_start_layer = l;
        break;
    }
    case k_tag_net_names: {
        MemoryReader in(p.p, p.n);
        if (!named_nets_io(import ? 2 : 1, k_tag_net_names, nullptr, &in))
            job_read_failed(import ? 95 : 61);
        break;
    }
    case k_tag_property_names:
        property_names(p);
        break;
    case k_tag_element_properties:
        property_records.assign(p.p, p.p + p.n - p.n % 16);
        property_cursor = 0;
        break;
    case k_tag_packages:
        job_component_records().read_packages(p.p, p.n, import ? &package_map : nullptr);
        break;
    case k_tag_components:
        components(p);
        break;
    case k_tag_dcode_angles:
        angles.read(p.p, p.n);
        break;
    default:
        if (!import)
            option_record(static_cast<uint8_t>(tag), p);
        break;
    }
}

void READER::option_record(uint8_t tag, PAYLOAD& p) {
    options.file_name = s.name().GetString();
    options.factor = coarse() ? file_resolution : 1.0;
    options.keep_options = (flags & JOB_READ_KEEP_OPTIONS) != 0;
    options.keep_colours = (flags & JOB_READ_KEEP_COLOURS) != 0;
    options.view = &view;
    read_job_option_record(tag, p.p, p.n, options);
}

void READER::components(PAYLOAD& p) {
    check_import_resolution();
    COMPONENT_READ how;
    how.into_pending = (flags & JOB_READ_PENDING) != 0;
    how.layer_offset = layer_offset;
    // The coordinate scale of a coarse file is known once the records before are read.
    scale = coordinate_scale();
    how.map_point = [this](int32_t x, int32_t y, lPOINT& out) { return map_point(x, y, out); };
    how.bad_coordinates = [this] { corrupted_coordinates(); };
    how.block_ids = &block_ids;
    how.package_map = import ? &package_map : nullptr;
    job_component_records().read_components(p.p, p.n, how);
}

void READER::records() {
    int32_t last_length = 0;
    for (;;) {
        if (s.at_end())
            job_read_failed(100);
        const uint8_t tag = s.read_u8();
        if (tag == k_tag_dcodes) {
            dcodes();
            continue;
        }
        if (tag == k_tag_invalid)
            job_read_failed(95);
        if (tag == k_tag_end || tag == k_tag_end_with_nets) {
            if (tag == k_tag_end_with_nets) {
                s.read_u32();
                flags |= JOB_READ_NET_WORDS;
            }
            check_import_resolution();
            scale = coordinate_scale();
            element_section();
            if (!import && options.have_view)
                g_view_window.restore(view);
            complete = true;
            return;
        }
        int32_t length;
        if (version >= 2) {
            length = s.read_i32();
        } else {
            length = job_tag_fixed_size(tag);
            if (length < 0)
                length = tag > 34 ? last_length : unframed_length(tag);
        }
        if (length < 0)
            job_read_failed(95);
        if (static_cast<size_t>(length) > s.bytes_left())
            job_read_failed(100);
        last_length = length;
        PAYLOAD p{s.take(static_cast<size_t>(length)), static_cast<size_t>(length)};
        // The tool type defaults came after the files without length fields.
        if (tag <= 34 || (tag == k_tag_tool_type_defaults && version >= 2))
            record(tag, p);
    }
}

int32_t READER::unframed_length(int tag) const {
    // Files without length fields: the records of variable size are measured by their content.
    const size_t at = s.position();
    const uint8_t* p = s.data() + at;
    const size_t left = s.bytes_left();
    auto text_end = [&](size_t from) -> int64_t {
        if (from + 4 > left)
            return -1;
        const int32_t n = le_i32(p + from);
        return n < 1 ? -1 : static_cast<int64_t>(from) + 4 + n;
    };
    int64_t length = -1;
    switch (tag) {
    case k_tag_long_name: {
        const void* zero = left > 2 ? std::memchr(p + 2, 0, left - 2) : nullptr;
        length = zero ? static_cast<const uint8_t*>(zero) - p + 1 : -1;
        break;
    }
    case k_tag_tool_params:
    case k_tag_layer_text:
        length = text_end(4);
        break;
    case k_tag_layer_desc:
        length = text_end(4);
        length = length < 0 ? -1 : length + 4;
        break;
    case k_tag_limit_frames:
        length = limit_frames_unframed_length(p, left);
        break;
    default:
        break;
    }
    if (length < 0 || static_cast<size_t>(length) > left)
        job_read_failed(length < 0 ? 95 : 100);
    return static_cast<int32_t>(length);
}

std::unique_ptr<lPOLY> READER::poly_record() {
    const uint32_t used = s.read_u32();
    s.read_i32();
    const uint32_t pflags = s.read_u32();
    if (used == 0)
        return nullptr;
    if (used > k_max_coords || used > s.bytes_left() / 4)
        job_read_failed(100);
    std::vector<int32_t> words(used);
    for (uint32_t k = 0; k < used; ++k)
        words[k] = s.read_i32();
    if (lPOLY::count_vertices_checked(words.data(), static_cast<int32_t>(used)) < 0)
        job_read_failed(95);
    auto poly = std::make_unique<lPOLY>();
    poly->set_coords_checked(words.data(), static_cast<int32_t>(used), "polygon");
    poly->flags = (poly->flags & ~POLY_OPEN) | (pflags & POLY_OPEN);
    return poly;
}

lPOLYGROUP* READER::polygon_group() {
    const uint32_t n = s.read_count(12);
    auto* group = new lPOLYGROUP();
    try {
        lPOLY* last = nullptr;
        for (uint32_t i = 0; i < n; ++i) {
            lPOLY* poly = poly_record().release();
            if (!poly)
                continue;
            if (last)
                last->next = poly;
            else
                group->polygons = poly;
            last = poly;
        }
    } catch (...) {
        delete group;
        throw;
    }
    return group;
}

lPOLY_EDGE READER::lead_edge_record() {
    lPOLY_EDGE e;
    int32_t v[7];
    for (int32_t& w : v)
        w = s.read_i32();
    e.start = lPOINT{v[0], v[1]};
    e.end = lPOINT{v[2], v[3]};
    e.centre = lPOINT{v[4], v[5]};
    e.radius = v[6];
    e.quadrants = s.read_u8();
    s.skip(3);
    e.flags = s.read_u32() & (EDGE_ARC | EDGE_CCW | EDGE_CW_FORM);
    return e;
}

// The tool of a routing-path group; a number outside 1..255 becomes 255 when the user accepts.
int READER::path_group_tool(uint32_t code) {
    int tool = code > 255 ? 256 : static_cast<int>(code);
    if (tool < 1 || tool > 255) {
        if (!warn_once("It will be replaced with T255", 157, static_cast<int>(code)))
            throw KRV_EXCEPTION(static_cast<const char*>(nullptr));
        tool = 255;
    }
    if (!import)
        return tool;
    // An imported path's tool joins the job like a drill tool: it keeps its number unless the
    // job uses that number for another tool. Without the file's tables nothing can clash.
    TOOL_DESC desc;
    desc.diameter = have_diameters ? file_tools->diameters[tool] : -1;
    desc.type = have_tool_types ? file_tools->types[tool] : static_cast<uint32_t>(k_tool_keep);
    desc.type_defaulted = have_tool_types && file_tools->type_defaulted[tool];
    desc.params = file_tools->params[tool];
    return import_tool(tool, desc);
}

std::unique_ptr<ROUTING_PATH> READER::routing_path(bool& corrupt) {
    std::unique_ptr<lPOLY> poly = poly_record();
    const int32_t tool = s.read_i32();
    const int32_t diameter = s.read_i32();
    const uint32_t spare = s.read_u32();
    const uint8_t path_flags = s.read_u8();
    lPOLY_EDGE leads[2] = {lead_edge_record(), lead_edge_record()};
    if (!poly)
        return nullptr;
    if (tool < 1 || tool > 255) {
        CString detail;
        detail.Format("Illegal tool number in routing path (T%d).\nRouting path will be ignored.",
                      tool);
        ask_warning(65, 0, s.name().GetString(), detail.GetString());
        return nullptr;
    }
    // The path is cut by its group's tool, which counts it; a record naming another tool
    // (a damaged file) does not size the group's.
    const int32_t group_tool = g_walk_cursor.region ? g_walk_cursor.region->slot : tool;
    // On import the group's tool is the job's number for the file's tool.
    bool own_tool = tool == group_tool;
    if (import) {
        const auto known = tool_numbers.find(tool);
        own_tool = known != tool_numbers.end() && known->second == group_tool;
    }
    // An import keeps the tools the job uses; a tool it does not use takes the file's size.
    if (own_tool && is_positive_size(diameter) && (!import || g_tool_table.is_unused(group_tool)))
        g_tool_table.set_diameter(group_tool, diameter);
    // Out-of-range points are refused before anything computes with them (scaling, the
    // compensation, the leads).
    if (poly->count < 2 || !poly_fits_mapped(*poly, scale, offset)) {
        corrupt = true;
        return nullptr;
    }
    if (scale != 1.0) {
        poly->scale(scale);
        for (lPOLY_EDGE& e : leads)
            scale_edge(e, scale);
    }
    if (offset.x || offset.y) {
        poly->translate(offset);
        for (lPOLY_EDGE& e : leads)
            if (lead_edge_is_valid(e))
                e.translate(offset);
    }
    if (poly->count < 2) {
        corrupt = true;
        return nullptr;
    }
    auto path = std::make_unique<ROUTING_PATH>(*poly, group_tool, spare, path_flags);
    // The file keeps the lead as its two edges; the lead record is derived from them on the
    // compensated path.
    // Damaged lead edges leave the lead at the path's start, as a new path has it.
    if (lead_edge_is_valid(leads[0]) && lead_edge_is_valid(leads[1])) {
        lPOLY compensated = path->compensated_path();
        path->lead.from_lead_edges(leads[0], leads[1], compensated, path->tool_diameter());
        path->update_entry_direction();
    }
    return path;
}

void READER::items(uint32_t count, int kind, int32_t net_words) {
    for (uint32_t i = 0; i < count; ++i) {
        bool ok = true;
        int32_t net = NET_NONE;
        switch (kind) {
        case KIND_PAD: {
            const int32_t x = s.read_i32(), y = s.read_i32();
            if (net_words)
                net = s.read_i32();
            lPOINT p;
            ok = map_point(x, y, p) && add_pad_item(p);
            break;
        }
        case KIND_TRACE: {
            int32_t v[4];
            for (int32_t& w : v)
                w = s.read_i32();
            if (net_words)
                net = s.read_i32();
            END_PTS seg;
            ok = map_point(v[0], v[1], seg.p1) && map_point(v[2], v[3], seg.p2) &&
                 add_trace_item(seg);
            break;
        }
        case KIND_ARC: {
            int32_t v[6];
            for (int32_t& w : v)
                w = s.read_i32();
            if (net_words)
                net = s.read_i32();
            lARC arc;
            lPOINT start, end, centre;
            ok = map_point(v[0], v[1], start) && map_point(v[2], v[3], end) &&
                 map_point(v[4], v[5], centre);
            if (ok) {
                arc.start = lPOINT{start.x - offset.x, start.y - offset.y};
                arc.end = lPOINT{end.x - offset.x, end.y - offset.y};
                arc.centre = centre;
                ok = arc_record_fits(arc);
            }
            if (ok) {
                try {
                    arc.complete(false);
                    ok = arc_fits(arc) && add_arc_item(arc);
                } catch (const std::exception&) {
                    ok = false;
                }
            }
            break;
        }
        case KIND_POLYGON: {
            // Owned here until the element takes it: a short read below must not leak it.
            std::unique_ptr<lPOLYGROUP> group(polygon_group());
            if (net_words)
                net = s.read_i32();
            // Points that would leave the range are refused before scaling computes with them.
            bool fits = true;
            for (const lPOLY* p = group->polygons; p && fits; p = p->next)
                fits = poly_fits_mapped(*p, scale, offset);
            if (fits && scale != 1.0)
                group->scale(scale);
            if (fits && (offset.x || offset.y))
                group->translate(offset);
            group->remove_degenerate_holes();
            ok = fits && !group->is_empty();
            if (ok) {
                group->tag = import ? remap_imported_net(net) : net;
                ok = add_polygon_item(group.release());
            }
            net = NET_NONE;
            break;
        }
        case KIND_PATH: {
            bool corrupt = false;
            std::unique_ptr<ROUTING_PATH> path = routing_path(corrupt);
            if (net_words)
                net = s.read_i32();
            if (!path) {
                // No path in the record or an illegal tool (reported already): the element
                // still counts and its properties are skipped.
                take_properties(kind, nullptr);
                if (corrupt)
                    corrupted_coordinates();
                continue;
            }
            ok = add_path_item(std::move(*path));
            break;
        }
        default:
            job_read_failed(95);
        }
        take_properties(kind, ok ? g_walk_cursor.item : nullptr);
        if (!ok) {
            corrupted_coordinates();
            continue;
        }
        if (net_words && kind != KIND_POLYGON) {
            if (import)
                net = remap_imported_net(net);
            if (int32_t* w = item_net_word(kind, g_walk_cursor.item))
                *w = net;
        }
    }
}

// One group; false at the end of the file or at a closing step-and-repeat marker.
bool READER::group() {
    if (s.at_end())
        return false;
    uint32_t count, code, kind, table, layer, sublayer = 0;
    if (version >= 10) {
        count = s.read_u32();
        code = s.read_u32();
        kind = s.read_u32();
        table = s.read_u32();
        layer = s.read_u32();
        sublayer = s.read_u32();
    } else {
        count = s.read_u32();
        code = s.read_u16();
        kind = s.read_u8();
        layer = s.read_u8();
        table = s.read_u8();
        s.skip(3);
    }
    if (kind >= 8)
        job_read_failed(95);
    const int element_kind = k_element_of_file_kind[kind];
    if (element_kind == KIND_SR) {
        if (count == 0) {
            if (SR_STACK_ARRAY.empty())
                job_read_failed(95);
            SR_STACK_ARRAY.pop();
            return false;
        }
        if (depth >= k_max_nesting)
            job_read_failed(95);
        int32_t v[5];
        for (int32_t& w : v)
            w = s.read_i32();
        // Copy counts beyond what any panel holds only come from damaged files; every walk
        // over the block would multiply them.
        if (v[0] < 1 || v[1] < 1 || static_cast<int64_t>(v[0]) * v[1] > k_max_sr_copies)
            job_read_failed(95);
        auto it = block_ids.find(v[4]);
        const int32_t id = it != block_ids.end() ? it->second : (block_ids[v[4]] = next_block_id());
        lPOINT step;
        if (!map_point(v[2], v[3], step))
            job_read_failed(95);
        SR_PTR e;
        e.nx = v[0];
        e.ny = v[1];
        e.dx = step.x - offset.x;
        e.dy = step.y - offset.y;
        e.block_id = id;
        SR_STACK_ARRAY.push(e);
        const int before = SR_STACK_ARRAY.size();
        ++depth;
        while (group()) {
        }
        --depth;
        // A block must be closed by its marker: a file that ends inside one is cut short.
        if (SR_STACK_ARRAY.size() == before)
            job_read_failed(100);
        return true;
    }
    if (element_kind == KIND_COMPONENT)
        job_read_failed(95); // components travel in their own records
    if (element_kind == KIND_TEXT && version < 8)
        job_read_failed(95);
    // Coarse files come from before routing paths existed.
    if (element_kind == KIND_PATH && coarse())
        job_read_failed(95);
    if (count == 0 && element_kind != KIND_TEXT)
        return true;
    if (table > 1)
        job_read_failed(95);
    int target_layer = static_cast<int>(layer);
    if (import)
        target_layer += layer_offset;
    if (target_layer < 1 || target_layer > 255)
        job_read_failed(10);
    if (sublayer > 255)
        job_read_failed(95);
    if (element_kind == KIND_TEXT)
        return text_block_group(count, code, table, target_layer, sublayer);
    // A routing-path group's slot is its tool; polygons have none.
    const int slot = element_kind == KIND_PATH      ? path_group_tool(code)
                     : element_kind == KIND_POLYGON ? NO_SLOT
                                                    : group_slot(code);
    delete_current_region();
    EL_PLACE place{static_cast<int32_t>(table) + ((flags & JOB_READ_PENDING) ? 2 : 0), target_layer,
                   static_cast<int32_t>(sublayer)};
    place.add_region(element_kind, slot);
    items(count, element_kind, (flags & JOB_READ_NET_WORDS) ? 1 : 0);
    return true;
}

int READER::group_slot(uint32_t code) {
    int number = static_cast<int>(code);
    if (import) {
        auto it = dcode_numbers.find(number);
        if (it != dcode_numbers.end())
            number = it->second;
    }
    if (!check_dcode_number(number)) {
        if (!warn_once("It will be replaced with D9999", 18, number))
            throw KRV_EXCEPTION(static_cast<const char*>(nullptr));
        number = 9999;
    }
    int slot = NO_SLOT;
    if (!get_or_create_dcode(&slot, number))
        job_read_failed(95);
    return slot;
}

bool READER::text_block_group(uint32_t count, uint32_t code, uint32_t table, int layer,
                              uint32_t sublayer) {
    if (depth >= k_max_nesting)
        job_read_failed(95);
    TEXT_STYLE style;
    style.height = s.read_i32();
    s.skip(4);
    style.angle = s.read_f64();
    style.flags = s.read_u8();
    s.skip(3);
    style.size_words[0] = s.read_i32();
    style.size_words[1] = s.read_i32();
    const int32_t x = s.read_i32(), y = s.read_i32();
    const uint32_t nested = s.read_u32();
    CString font = s.read_counted_text();
    const CString text = s.read_counted_text();
    // The header and the record both count the nested groups; a file where they differ is
    // damaged.
    if (nested != count)
        job_read_failed(95);

    bool bad = false;
    if (scale != 1.0) {
        for (int32_t* v : {&style.height, &style.size_words[0], &style.size_words[1]}) {
            const double r = std::round(*v * scale);
            *v = r >= -k_max_db_magnitude && r <= k_max_db_magnitude ? static_cast<int32_t>(r) : -1;
        }
    }
    lPOINT origin;
    if (!map_point(x, y, origin)) {
        origin = lPOINT{0, 0};
        bad = true;
    }
    const int slash = font.Find('/');
    if (slash >= 0) {
        const double f = parse_real(font.Mid(slash + 1));
        style.font_scale = std::isfinite(f) && f > 0 ? f : 1.0;
        font = font.Left(slash);
        font.Trim();
    }
    if (font.IsEmpty()) {
        font = "Roman (Hershey)";
        bad = true;
    }
    if (!is_valid_size(style.height)) {
        style.height = to_db_units(250.0);
        bad = true;
    }
    if (!is_valid_size(style.size_words[0]) || !is_valid_size(style.size_words[1])) {
        style.size_words[0] = style.size_words[1] = 0;
        bad = true;
    }
    if (!std::isfinite(style.angle)) {
        style.angle = 0;
        bad = true;
    }
    if (bad && !ask_warning(59, 1, s.name().GetString()))
        throw KRV_EXCEPTION(static_cast<const char*>(nullptr));

    const int slot = group_slot(code);
    delete_current_region();
    LIST_HOLDER* into =
        get_insert_list(static_cast<int>(table) + ((flags & JOB_READ_PENDING) ? 2 : 0), layer,
                        static_cast<int>(sublayer));
    TEXT_BLOCK* block = create_text_block(into, slot);
    REGION* region = into->first;
    block->text = text;
    block->font_name = font;
    block->origin = origin;
    block->style = style;
    g_walk_cursor = DBP{};
    take_list_properties(&block->props);

    // The nested groups go into the block, not into the step-and-repeat block being read: the
    // stack is set aside while they are read.
    LIST_HOLDER* const saved_override = g_insert_list_override;
    SR_STACK saved_stack = SR_STACK_ARRAY;
    SR_STACK_ARRAY.release();
    g_insert_list_override = block;
    ++depth;
    try {
        for (uint32_t i = 0; i < count && group(); ++i) {
        }
        delete_current_region();
    } catch (...) {
        g_insert_list_override = saved_override;
        SR_STACK_ARRAY = saved_stack;
        --depth;
        throw;
    }
    --depth;
    g_insert_list_override = saved_override;
    SR_STACK_ARRAY = saved_stack;
    g_walk_cursor = DBP{};
    // A block written without its geometry is drawn again from its font when that is a matrix
    // font; in the other fonts it keeps its text without strokes. One without text is nothing.
    if (count == 0 && !text.IsEmpty() && is_matrix_font(find_font_index(font.GetString())) &&
        !text_element_make_geometry(*block)) {
        delete_region_whole(region);
        return false;
    }
    if (!block->first && text.IsEmpty()) {
        delete_region_whole(region);
        return true;
    }
    region->recompute_extent();
    return true;
}

void READER::element_section() {
    // block_ids starts empty with the read and is shared with the component records, so that a
    // block holding both elements and components is one block again.
    while (group()) {
    }
    // Closing markers without an opening one are corrupt; so is a closing marker at the top.
    if (!s.at_end())
        job_read_failed(95);
}

// Clears what one read leaves behind, whether it succeeded or not.
void end_job_reading() {
    delete_current_region();
    while (!SR_STACK_ARRAY.empty())
        SR_STACK_ARRAY.pop();
    g_walk_cursor = DBP{};
}

bool read_job(READER& r) {
    r.version = g_job_stream.version();
    COORDINATE_FLAGS = 0;
    const bool ok = run_guarded([&] { r.records(); });
    end_job_reading();
    g_job_stream.close();
    return ok && r.complete;
}

} // namespace

namespace {

bool open_job_stream(const char* path, bool verbose) {
    BUSY_GUARD busy(1);
    if (verbose)
        show_status("Opening %s", path);
    READER r;
    r.flags = verbose && !job_open_keeps_options() ? 0 : JOB_READ_KEEP_OPTIONS;
    if (verbose && g_app_settings.get(settings_field::no_custom_colours_from_job))
        r.flags |= JOB_READ_KEEP_COLOURS;
    clear_job_options_for_open((r.flags & JOB_READ_KEEP_OPTIONS) != 0);
    // A file without a resolution record was written at resolution 100.
    RESOLUTION = 100;
    job_component_records().clear_packages();
    const bool ok = read_job(r);
    if (!ok) {
        // A partly read job must never be saved over the good file it came from: the job is
        // emptied, and the file on disk stays the only copy of its data.
        clear_database(true, false);
        job_component_records().clear_packages();
        return false;
    }
    if (verbose) {
        // The user's own job file (a milestone's copy is the program's).
        remember_input_file(path, true);
        CString text;
        text.Format("Job loaded from \"%s\"%s", path, r.coarse() ? " (low-res)" : "");
        show_status("%s", text.GetString());
    }
    return true;
}

} // namespace

bool open_job_file(const char* path, bool verbose) {
    MESSAGE_SCOPE scope;
    if (!g_job_stream.begin_read(path, k_job_version_current))
        return false;
    return open_job_stream(path, verbose);
}

bool open_job_image(std::vector<uint8_t> bytes, const char* name) {
    MESSAGE_SCOPE scope;
    if (!g_job_stream.begin_read_bytes(std::move(bytes), name, k_job_version_current))
        return false;
    return open_job_stream(name, false);
}

namespace {

// The import of a job file already opened on g_job_stream (or the failed opening: `opened`
// false). `name` is the file's name for messages and the reference layer.
bool import_opened_job(bool opened, const char* name, int first_layer, int dx, int dy, bool verbose,
                       bool into_pending, bool with_layer_descriptors) {
    if (!opened)
        return false;
    if (!into_pending)
        clear_undo();
    if (first_layer > 1) {
        // The imported layers are the reference of a later comparison.
        g_job_setup.reference_start_layer = first_layer;
        g_job_setup.reference_name = file_name_of(name);
    }
    READER r;
    r.import = true;
    r.flags = JOB_READ_IMPORT | JOB_READ_KEEP_OPTIONS | (into_pending ? JOB_READ_PENDING : 0);
    r.layer_offset = first_layer - 1;
    r.offset = lPOINT{dx, dy};
    r.with_layer_descriptors = with_layer_descriptors;
    r.file_tools = std::make_unique<TOOL_TABLE>();
    const bool ok = read_job(r);
    named_nets_io(3, 0, nullptr, nullptr);
    if (!into_pending) {
        // A paste keeps the view as it is; an import shows what came in.
        if (r.complete)
            g_db_services.zoom_to_extents();
        if (r.flags & JOB_READ_NET_WORDS)
            g_db_services.refresh_net_bar();
        g_db_services.notify_data_changed();
    }
    if (ok && verbose) {
        if (r.transcoding.IsEmpty())
            show_status("Imported '%s'", name);
        else
            show_status("%s", r.transcoding.GetString());
    }
    return ok;
}

} // namespace

bool import_job_file(const char* path, int first_layer, int dx, int dy, bool verbose,
                     bool into_pending, bool with_layer_descriptors) {
    MESSAGE_SCOPE scope;
    if (!path || first_layer < 1 || first_layer > 255)
        return false;
    if (verbose)
        show_status("Importing job '%s'", path);
    remember_input_file(path);
    BUSY_GUARD busy(1);
    const bool opened = g_job_stream.begin_read(path, k_job_version_current);
    return import_opened_job(opened, path, first_layer, dx, dy, verbose, into_pending,
                             with_layer_descriptors);
}

bool import_job_image(std::vector<uint8_t> bytes, const char* name, int first_layer, int dx, int dy,
                      bool into_pending) {
    MESSAGE_SCOPE scope;
    if (!name || first_layer < 1 || first_layer > 255)
        return false;
    BUSY_GUARD busy(1);
    const bool opened =
        g_job_stream.begin_read_bytes(std::move(bytes), name, k_job_version_current);
    return import_opened_job(opened, name, first_layer, dx, dy, false, into_pending, false);
}
