/*
 * Turns the job database into a binary job file, or into the same bytes in memory. write_job
 * settles the version and options, resets the counts, installs a transform and drives one WRITER,
 * whose methods append to the shared g_job_stream, so two writes cannot overlap. Layer, setup and
 * property records come first, then an end tag, then the element section, which walks tables,
 * layers and sublayers and recurses through text and step-and-repeat blocks. Property names must
 * be indexed before the elements are walked, because walking them builds the property records.
 * Modes 2 and 3 branch off to save_module_data, which writes just an end tag and plain groups.
 */
#include "camcommon/DCodeAngle.pb.h"
#include "database/JOB_STREAM.h"
#include "database/job_file.h"
#include "database/job_file_format.h"
#include "database/job_version.h"

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/EL_PROP.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LYDESC.h"
#include "database/PATH_ITEM.h"
#include "database/PROP_REGISTRY.h"
#include "database/TEXT_BLOCK.h"
#include "database/THERMAL_PARAMS.h"
#include "database/TOOL_TABLE.h"
#include "database/aperture_primitives.h"
#include "database/block_io.h"
#include "database/element_walks.h"
#include "database/job_component_records.h"
#include "database/job_setup_records.h"
#include "database/layer_names.h"
#include "database/net_names.h"
#include "database/selection_frame.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/MESSAGE_SCOPE.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "geometry/transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>
#include <vector>

JOB_SETUP g_job_setup;
// Items written per element kind, indexed by the KIND_ value. write_job zeroes it before each
// write and region() adds to it; strokes inside a text block count under their own kinds, and an
// expanded step-and-repeat counts once per copy.
int g_job_written_counts[8] = {};
// Changes once a body has been built without failure, and before the commit, so an aborted or
// failed build leaves the previous value.
static int g_last_version = 0;

int last_job_file_version() {
    return g_last_version;
}

namespace {

// State of a single write. The name index, property records, ordinal and group counter start empty
// and accumulate, so an instance must not be reused for a second file.
struct WRITER {
    JOB_STREAM& s = g_job_stream;
    int version = 14;
    uint8_t options = 0;
    const LAYER_CHOOSER_BASE* layers = nullptr;
    // Custom properties: the name index of every registry entry, and the records of the
    // elements written so far, by element ordinal.
    bool properties = false;
    std::map<const PROP_DEF*, int32_t> name_index;
    std::vector<uint8_t> property_records;
    int32_t ordinal = 0;
    // DRC module data: the item test of the selection frame (null: every item), and the scale
    // factor that sizes go through with option 64.
    ITEM_TEST item_filter = nullptr;
    double scale = 1.0;
    // Groups written so far: the abort key is looked for at the first and at every 32nd, as a
    // reader does every few hundred blocks (a look lets the window's events run, which costs
    // more than writing a small group).
    unsigned groups_seen = 0;

    bool transformed() const { return (options & JOB_SAVE_TRANSFORMED) != 0; }
    // A position of the database moved by a step-and-repeat offset and, with option 64, put
    // through the current transform.
    lPOINT point(lPOINT p, lPOINT off) const {
        // The offset is in database units, so it is added before the transform; added afterwards
        // it would escape the scaling.
        p = lPOINT{p.x + off.x, p.y + off.y};
        if (transformed())
            p.transform();
        return p;
    }
    void write_point(lPOINT p, lPOINT off) {
        const lPOINT q = point(p, off);
        s.write_i32(q.x);
        s.write_i32(q.y);
    }
    // A vector (a step, a size pair) through the transform: the image of its end less the image
    // of the origin.
    lPOINT vector(lPOINT v) const {
        if (!transformed())
            return v;
        // Subtracting the image of the origin cancels any shift in the transform, so a step or
        // size is scaled or turned but not displaced.
        const lPOINT a = point(v, lPOINT{0, 0}), o = point(lPOINT{0, 0}, lPOINT{0, 0});
        return lPOINT{a.x - o.x, a.y - o.y};
    }
    int32_t scaled_length(int32_t v) const {
        // Rounds to the nearest integer: at scale 0.1 a length of 1254 becomes 125, and 4 becomes
        // 0. Callers that cannot take a zero must clamp the result themselves.
        return transformed() && scale != 1.0 ? static_cast<int32_t>(std::round(v * scale)) : v;
    }
    // The factor of the setup records' positions and lengths: the scale of a write at a coarser
    // resolution than the database's (its transform only scales), else 1.
    double setup_factor() const { return transformed() ? scale : 1.0; }

    bool layer_written(int layer) const {
        if (!layers->contains(layer))
            return false;
        // Before version 6 layers above 99 are left out unless the high-layers option is set:
        // layer 120 is dropped from a plain version 5 file and kept in a version 6 one.
        return version >= 6 || (options & JOB_SAVE_HIGH_LAYERS) || layer <= 99;
    }

    // Tag byte and, from version 2, the length of the payload that follows.
    void record(uint8_t tag, int32_t length) {
        s.write_u8(tag);
        // A version 1 reader gets no length, so the payload follows the tag directly. In later
        // versions the caller must write exactly `length` bytes next, because nothing here checks
        // it.
        if (version >= 2)
            s.write_i32(length);
    }

    void layer_records();
    bool module_data(int filter_mode);
    int module_list(const LIST_HOLDER* holder, int layer, int table, int sublayer, int depth);
    void setup_records();
    void option_record(uint8_t tag);
    void dcode_angles_record();
    void dcode_records();
    void element_section();
    // Both return the number of groups written (a step-and-repeat block written as a block
    // counts one).
    int region_list(const LIST_HOLDER* holder, lPOINT offset, int layer, int table, int sublayer,
                    int depth);
    int region(const REGION* r, lPOINT offset, int layer, int table, int sublayer, int depth);
    int text_block(const REGION* r, lPOINT offset, int layer, int table, int sublayer, int depth);
    void header(uint32_t count, uint32_t code, uint32_t kind, uint32_t table, uint32_t layer,
                uint32_t sublayer);
    void poly_record(const lPOLY* p, lPOINT offset);
    int32_t routing_path_record(const ITEM_LINK* item, lPOINT offset);
    void lead_edge_record(lPOLY_EDGE edge, lPOINT offset);
    // An arc's start, end and centre, as arc items and lead edges store them.
    void arc_points(lPOINT start, lPOINT end, lPOINT centre);
    void item_properties(int kind, const ITEM_LINK* item);
    void list_properties(const PROP_LIST* list);
    void property_names();
    void component_records();
};

// Records 31 and 32: the package list, then per written layer the components of the selected
// table and (unless only the selection is saved) of the unselected one.
void WRITER::component_records() {
    const std::string packages = job_component_records().write_packages();
    if (!packages.empty()) {
        record(k_tag_packages, static_cast<int32_t>(packages.size()));
        s.write(packages.data(), packages.size());
    }
    for (int layer = 1; layer <= 255; ++layer) {
        if (!layer_written(layer))
            continue;
        for (int table = 1; table >= 0; --table) {
            if (table == 0 && (options & JOB_SAVE_SELECTED))
                continue;
            const std::string components =
                job_component_records().components_record(table, layer, setup_factor());
            // A layer and table without components gets no record at all, rather than one of
            // length zero.
            if (components.empty())
                continue;
            record(k_tag_components, static_cast<int32_t>(components.size()));
            s.write(components.data(), components.size());
        }
    }
}

// Writes the registry's names and, as it goes, fills name_index, which list_properties looks up.
// It therefore has to run before the element section is written.
void WRITER::property_names() {
    int32_t count = 0;
    MemoryWriter names;
    for (const auto& [name, def] : g_prop_registry.entries()) {
        // Indices start at 0 and follow the registry's iteration order, the same order in which
        // the names are stored.
        name_index[def] = count++;
        // The stored length includes the terminating zero: a four-letter name is written as length
        // 5, five bytes and the kind, 13 bytes in all.
        names.write_i32(static_cast<int32_t>(name.GetLength() + 1));
        names.write(name.GetString(), static_cast<size_t>(name.GetLength()) + 1);
        names.write_i32(def->kind);
    }
    // The extra four bytes are the entry count written ahead of the collected names.
    record(k_tag_property_names, static_cast<int32_t>(names.bytes.size() + 4));
    s.write_i32(count);
    s.write(names.bytes.data(), names.bytes.size());
}

void WRITER::item_properties(int kind, const ITEM_LINK* item) {
    // With properties off a null list is passed on instead of skipping the call, so that the
    // element is still counted.
    list_properties(properties ? item_props(kind, const_cast<ITEM_LINK*>(item)) : nullptr);
}

// Counts one element and records its properties (a null list has none).
void WRITER::list_properties(const PROP_LIST* list) {
    // Counted before the early return, because property records refer to elements by position: an
    // element without properties must still use up a number. The first element gets 1. Call this
    // exactly once per element, in the order the elements are written.
    ++ordinal;
    if (!properties || !list)
        return;
    prop_list_for_each_const(*list, [&](const EL_PROP& p) {
        auto def = name_index.find(p.def);
        // Properties without a definition, with one that is not in the registry, or of a kind
        // outside the boolean to text range are left out of the file.
        if (!p.def || def == name_index.end() || p.def->kind < k_prop_boolean ||
            p.def->kind > k_prop_text)
            return;
        // Each record is 16 bytes: ordinal, name index and an eight-byte value. A number fills the
        // value; the other kinds use four bytes and pad with a zero word.
        MemoryWriter r;
        r.write_i32(ordinal);
        r.write_i32(def->second);
        if (p.def->kind == k_prop_number) {
            r.write(&p.number, 8);
        } else if (p.def->kind == k_prop_boolean) {
            r.write_i32(p.word != 0 ? 1 : 0);
            r.write_i32(0);
        } else {
            // Here the word holds a pointer to another registry entry, so the value is stored as
            // that entry's index in the names list. If the entry is not registered, the half-built
            // record is dropped.
            auto value = name_index.find(reinterpret_cast<const PROP_DEF*>(p.word));
            if (value == name_index.end())
                return;
            r.write_i32(value->second);
            r.write_i32(0);
        }
        property_records.insert(property_records.end(), r.bytes.begin(), r.bytes.end());
    });
}

void WRITER::layer_records() {
    // A one-layer file carries no layer descriptions; element_section writes its elements under
    // layer 1.
    if (options & JOB_SAVE_ONE_LAYER)
        return;
    if (version >= 6) {
        for (int l = 1; l <= 255; ++l) {
            if (!job_layer_is_considered(l))
                continue;
            LYDESC d = layer_desc(l);
            // Layer types from 135 up are stored as 0 for versions before 11. `d` is a copy, so
            // the database keeps its type.
            if (version < 11 && d.type >= 135)
                d.type = 0;
            if (version >= 12) {
                const CString text = layer_desc_to_text(d);
                // The payload is four bytes of layer number plus the counted text, which these
                // lengths reckon at five bytes more than its characters: a text of 20 characters
                // gives 29.
                record(k_tag_layer_text, static_cast<int32_t>(text.GetLength() + 9));
                s.write_i32(l);
                s.write_counted_text(text.GetString());
            } else {
                // Four bytes of layer number, the name with its five extra bytes, and the four
                // single-byte fields: a name of 3 characters gives 16.
                record(k_tag_layer_desc, static_cast<int32_t>(d.name.GetLength() + 13));
                s.write_i32(l);
                s.write_counted_text(d.name.GetString());
                s.write_u8(static_cast<uint8_t>(d.colour));
                s.write_u8(d.state);
                s.write_u8(d.bnum);
                s.write_u8(d.type);
            }
        }
        return;
    }
    // A fixed table of 100 layers at 35 bytes each: 31 for the name and four single-byte fields.
    record(k_tag_layer_table, 3500);
    for (int l = 0; l < 100; ++l) {
        const LYDESC& d = layer_desc(l);
        // The buffer starts zeroed and at most 30 characters are copied, so the name is terminated
        // even when it is cut.
        char name[31] = {};
        std::strncpy(name, d.name.GetString(), 30);
        s.write(name, 31);
        s.write_u8(static_cast<uint8_t>(d.colour));
        s.write_u8(d.state);
        s.write_u8(d.bnum);
        s.write_u8(d.type >= 135 ? 0 : d.type);
    }
    for (int l = 0; l < 100; ++l) {
        const LYDESC& d = layer_desc(l);
        // Names of up to 30 characters fit the table above. Longer ones were cut there and are
        // repeated in full here: 40 characters give a payload of 43, with a leading zero, the
        // layer byte and the terminator.
        if (d.name.GetLength() <= 30)
            continue;
        record(k_tag_long_name, static_cast<int32_t>(d.name.GetLength() + 3));
        s.write_u8(0);
        s.write_u8(static_cast<uint8_t>(l));
        s.write(d.name.GetString(), static_cast<size_t>(d.name.GetLength()));
        s.write_u8(0);
    }
}

void WRITER::dcode_records() {
    // Written without record(), so no length follows in any version; the list is ended by an entry
    // number of zero instead.
    s.write_u8(k_tag_dcodes);
    for_each_dcode([&](DIX_DESC& e) {
        // An unused D code is skipped when it also has no shape; one that is defined but unused is
        // still saved.
        if (!e.is_used() && e.aperture.shape == k_shape_undefined)
            return;
        APERTURE unblanked;
        // These secondary shapes are the ones that come with a data block or macro, which a
        // blanked aperture would otherwise lose in the file.
        const bool owned = e.aperture.secondary == k_shape_thermal ||
                           e.aperture.secondary == k_shape_thermal_short ||
                           e.aperture.secondary == k_shape_custom;
        if (e.aperture.shape == k_shape_blanked && owned) {
            // The file has no data block for a blanked aperture: it keeps the shape, not the
            // blanking.
            unblanked = e.aperture;
            unblanked.toggle_blank();
        }
        const APERTURE& held =
            e.aperture.shape == k_shape_blanked && owned ? unblanked : e.aperture;
        APERTURE scaled;
        if (setup_factor() != 1.0) {
            scaled = held;
            // A size that the coarser resolution cannot hold keeps the database's.
            if (!scaled.scale(setup_factor(), true))
                scaled = held;
            // For a drill, y is the tool number and x its diameter. Taking x afresh from the tool
            // table keeps it equal to the value stored in the tool diameter record, whatever the
            // scaling made of it.
            if (scaled.shape == k_shape_drill && scaled.y >= 1 && scaled.y <= 255)
                scaled.x = scaled_length(g_tool_table.diameters[scaled.y]);
        }
        const APERTURE& a = setup_factor() != 1.0 ? scaled : held;
        // The word means different things by shape: the size of the block that follows for
        // thermals and macros, tool type bits for drills, and the aperture's raw data word for
        // fills and rounded rectangles. Other shapes store 0.
        uint32_t word = 0;
        std::vector<uint8_t> block;
        if (a.shape == k_shape_thermal || a.shape == k_shape_thermal_short) {
            const THERMAL_PARAMS t = THERMAL_PARAMS::from_aperture(a);
            word = 16;
            block.resize(16);
            std::memcpy(block.data(), &t.inner, 4);
            std::memcpy(block.data() + 4, &t.cuts, 4);
            std::memcpy(block.data() + 8, &t.angle, 8);
        } else if (a.shape == k_shape_custom && a.macro_header()) {
            word = static_cast<uint32_t>(a.data_block_size(false));
            block.assign(a.block(), a.block() + word);
        } else if (a.shape == k_shape_drill) {
            // Adding 128 keeps the word nonzero even when the type bits are 0, so a drill with its
            // own tool type can be told from one without.
            word = a.has_own_tool_type() ? static_cast<uint32_t>(128 + a.own_tool_type_bits()) : 0;
        } else if (a.shape == k_shape_fill || a.shape == k_shape_rounded_rect) {
            word = static_cast<uint32_t>(a.data);
        }
        // The fixed part is 18 bytes: number, word, x, y, shape, secondary shape and two zeros.
        // The data block comes after it and is empty for shapes that have none.
        s.write_u16(static_cast<uint16_t>(e.number));
        s.write_u32(word);
        s.write_i32(a.x);
        s.write_i32(a.y);
        // A short thermal is stored as a plain thermal; its inner size, cuts and angle are already
        // in the block.
        s.write_u8(a.shape == k_shape_thermal_short ? k_shape_thermal : a.shape);
        s.write_u8(a.secondary);
        s.write_zeros(2);
        s.write(block.data(), block.size());
    });
    // The zero number that ends the list.
    s.write_u16(0);
}

void WRITER::setup_records() {
    if (g_job_setup.plotter_resolution) {
        record(k_tag_plotter_resolution, 1);
        s.write_u8(g_job_setup.plotter_resolution);
    }
    record(k_tag_coordinate_flags, 4);
    s.write_u32(1);
    if (version >= 14 || RESOLUTION != 100) {
        record(k_tag_resolution, 4);
        // Versions before 14 declare 100 units because their coordinates are rounded to that
        // resolution: with RESOLUTION at 1000, write_job installs a transform that divides
        // positions by ten.
        s.write_i32(version >= 14 ? RESOLUTION : 100);
    }
    record(k_tag_job_setup, 123);
    // Taken after the tag and length, so that the padding at the end of this record counts payload
    // bytes alone.
    const size_t start = s.write_position();
    // Micron units came with version 14: older files keep the job in millimetres.
    const int unit = current_user_unit();
    s.write_u8(static_cast<uint8_t>(unit == k_unit_micron && version < 14 ? int(k_unit_mm) : unit));
    const StoredRect frame = g_app_settings.get(settings_field::job_frame);
    write_point(lPOINT{frame.x1, frame.y1}, lPOINT{0, 0});
    write_point(lPOINT{frame.x2, frame.y2}, lPOINT{0, 0});
    // Scaling can round a small grid step to zero, so 1 is the floor: a step of 4 at scale 0.1 is
    // stored as 1.
    s.write_i32(std::max(1, scaled_length(g_job_setup.grid_x)));
    s.write_i32(std::max(1, scaled_length(g_job_setup.grid_y)));
    s.write_zeros(3);
    s.write_i32(scaled_length(g_app_settings.get(settings_field::snap_tolerance)));
    // Pads to the fixed size. The fields above take 1 + 16 + 8 + 3 + 4 = 32 bytes, which leaves 91
    // zeros; a new field added before this line shortens the padding by itself, as long as the
    // total stays within 123.
    s.write_zeros(123 - (s.write_position() - start));

    // The tool type, parameter and default records are skipped together when no tool from 1 to 255
    // has a type or parameters. The diameters further down are written regardless.
    bool any_tool = false;
    for (int t = 1; t < 256; ++t)
        any_tool = any_tool || g_tool_table.types[t] != k_tool_unmapped ||
                   g_tool_table.params[t].units != 0;
    if (any_tool) {
        record(k_tag_tool_types, 256);
        for (int t = 0; t < 256; ++t) {
            uint8_t type = g_tool_table.types[t];
            // Versions before 12 get a rout tool as a plated one.
            if (version < 12 && type == k_tool_rout)
                type = k_tool_plated;
            s.write_u8(type);
        }
        for (int t = 1; t < 256; ++t) {
            if (g_tool_table.params[t].units == 0)
                continue;
            // One record per tool that has parameters, holding the tool number and the parameters
            // as text, so tools without any cost nothing.
            const CString text = g_tool_table.params[t].to_text();
            record(k_tag_tool_params, static_cast<int32_t>(text.GetLength() + 9));
            s.write_i32(t);
            s.write_counted_text(text.GetString());
        }
        bool any_default = false;
        for (int t = 1; t < 256; ++t)
            any_default = any_default || g_tool_table.type_defaulted[t] != 0;
        if (any_default && version >= 2) {
            record(k_tag_tool_type_defaults, 256);
            for (int t = 0; t < 256; ++t)
                s.write_u8(g_tool_table.type_defaulted[t] ? 1 : 0);
        }
    }
    // 256 diameters of four bytes each, entry 0 included, scaled like the other lengths.
    record(k_tag_tool_diameters, 1024);
    for (int t = 0; t < 256; ++t)
        s.write_i32(scaled_length(g_tool_table.diameters[t]));
    if (version >= 14)
        dcode_angles_record();
    dcode_records();
    for (uint8_t tag : job_option_tags_before_nets)
        option_record(tag);
    if (options & JOB_SAVE_NETS) {
        // The net table's block comes with a head of its own {i32 tag, i32 length}: the
        // record is framed here instead.
        MemoryWriter block;
        named_nets_io(0, k_tag_net_names, &block, nullptr);
        // A block of eight bytes or fewer is no more than its own head, so there are no nets to
        // store and no record is written.
        if (block.bytes.size() > 8) {
            record(k_tag_net_names, static_cast<int32_t>(block.bytes.size() - 8));
            s.write(block.bytes.data() + 8, block.bytes.size() - 8);
        }
    }
    if (g_job_setup.reference_start_layer) {
        record(k_tag_reference_layer, 4);
        s.write_i32(g_job_setup.reference_start_layer);
    }
    option_record(k_tag_limit_frames);
}

// Rotated apertures keep their angle in a record of its own, which the D codes that follow take.
void WRITER::dcode_angles_record() {
    KRVProto::DCodeAngles message;
    for_each_dcode([&](DIX_DESC& e) {
        // Unrotated apertures need no entry, and bullets are left out whatever their rotation.
        if (e.aperture.rotation == 0.0 || e.aperture.shape == k_shape_bullet)
            return;
        if (!e.is_used() && e.aperture.shape == k_shape_undefined)
            return;
        KRVProto::Angle* angle = message.add_angles();
        angle->set_dcodenumber(e.number);
        angle->set_angle(e.aperture.rotation);
    });
    // A job without rotated apertures gets no angle record.
    if (message.angles_size() == 0)
        return;
    std::string bytes;
    if (!message.SerializeToString(&bytes))
        throw std::runtime_error("Failed to serialize DCodeAngles");
    record(k_tag_dcode_angles, static_cast<int32_t>(bytes.size()));
    s.write(bytes.data(), bytes.size());
}

void WRITER::option_record(uint8_t tag) {
    // An empty payload means that the option has nothing to store, and then neither tag nor length
    // is written.
    const std::vector<uint8_t> payload = job_option_payload(tag, setup_factor());
    if (payload.empty())
        return;
    record(tag, static_cast<int32_t>(payload.size()));
    s.write(payload.data(), payload.size());
}

void WRITER::header(uint32_t count, uint32_t code, uint32_t kind, uint32_t table, uint32_t layer,
                    uint32_t sublayer) {
    // From version 10 a header is six 32-bit words, 24 bytes. The older form takes 12: it narrows
    // the fields, puts layer before table and has no sublayer. The count comes first in both,
    // which text_block relies on when it patches it later.
    if (version >= 10) {
        s.write_u32(count);
        s.write_u32(code);
        s.write_u32(kind);
        s.write_u32(table);
        s.write_u32(layer);
        s.write_u32(sublayer);
        return;
    }
    s.write_u32(count);
    s.write_u16(static_cast<uint16_t>(code));
    s.write_u8(static_cast<uint8_t>(kind));
    s.write_u8(static_cast<uint8_t>(layer));
    s.write_u8(static_cast<uint8_t>(table));
    s.write_zeros(3);
}

void WRITER::poly_record(const lPOLY* p, lPOINT offset) {
    s.write_u32(static_cast<uint32_t>(p->used));
    s.write_i32(p->count);
    // Just the two shape flags go into the file; the polygon's other flag bits are masked off.
    s.write_u32(p->flags & (POLY_HAS_ARCS | POLY_OPEN));
    // With no offset and no transform the stored coordinates go out directly, which saves copying
    // the polygon.
    if (offset.x == 0 && offset.y == 0 && !transformed()) {
        for (int32_t i = 0; i < p->used; ++i)
            s.write_i32(p->coords[i]);
        return;
    }
    // Work on a copy, so the database polygon stays as it is. Translation comes before the
    // transform because the offset is in database units.
    lPOLY moved(*p);
    moved.translate(offset);
    if (transformed())
        moved.transform(true);
    for (int32_t i = 0; i < moved.used; ++i)
        s.write_i32(moved.coords[i]);
}

// The path's polygon record, tool, tool diameter, spare word, flag byte and lead edges; returns
// the net word.
int32_t WRITER::routing_path_record(const ITEM_LINK* item, lPOINT offset) {
    const ROUTING_PATH& p = static_cast<const PATH_ITEM*>(item)->path;
    poly_record(&p.path, offset);
    s.write_i32(p.tool);
    // A tool number outside 1 to 255 stores a diameter of 0, and the test also keeps the table
    // index in range.
    s.write_i32(p.tool >= 1 && p.tool <= 255 ? scaled_length(g_tool_table.diameters[p.tool]) : 0);
    s.write_u32(p.spare);
    s.write_u8(p.compensation_flags);
    lead_edge_record(p.lead_in, offset);
    lead_edge_record(p.lead_out, offset);
    // The net is returned, not written, because region() puts the net word after each item, and
    // does so only when nets are saved.
    return p.net;
}

// Writes the points exactly as given; callers must have applied offset and transform already.
void WRITER::arc_points(lPOINT start, lPOINT end, lPOINT centre) {
    for (const lPOINT& p : {start, end, centre}) {
        s.write_i32(p.x);
        s.write_i32(p.y);
    }
}

void WRITER::lead_edge_record(lPOLY_EDGE edge, lPOINT offset) {
    // The edge is passed by value, so moving it leaves the database's lead edge alone. Radius,
    // quadrants and flags are written from the edge as it is after the transform.
    edge.translate(offset);
    if (transformed())
        edge.transform(true);
    arc_points(edge.start, edge.end, edge.centre);
    s.write_i32(edge.radius);
    s.write_u8(edge.quadrants);
    s.write_zeros(3);
    s.write_u32(edge.flags);
}

// Writes one group: a header with the item count, then the items. Returns 1 if something was
// written and 0 if the group was left out, and callers add these up for counts stored in the file,
// so every skip has to happen before the header.
int WRITER::region(const REGION* r, lPOINT off, int layer, int table, int sublayer, int depth) {
    if (groups_seen++ % 32 == 0)
        check_user_abort();
    if ((options & JOB_SAVE_DISPLAYED) && !r->is_visible())
        return 0;
    if (r->kind == KIND_COMPONENT)
        return 0; // components travel in their own records
    // Polygons need version 5 and routing paths version 9; in older files these groups are left
    // out entirely.
    if ((r->kind == KIND_POLYGON && version < 5) || (r->kind == KIND_PATH && version < 9))
        return 0;
    if (r->kind == KIND_TEXT)
        return text_block(r, off, layer, table, sublayer, depth);
    // Items are gathered before anything is written, because the header needs the final count and
    // the filter may reject some of them.
    std::vector<const ITEM_LINK*> items;
    for (const ITEM_LINK* i = r->first_item(); i; i = i->next) {
        if (item_filter) {
            // The filter takes no argument; the shared cursor is set to the item before each call.
            g_walk_cursor = DBP{const_cast<REGION*>(r), const_cast<ITEM_LINK*>(i)};
            if (!item_filter())
                continue;
        }
        items.push_back(i);
    }
    // A group whose items were all filtered out leaves no trace and is not counted.
    if (items.empty())
        return 0;
    // A routing-path group's slot is its tool number.
    const uint32_t code = r->kind == KIND_PATH ? static_cast<uint32_t>(r->slot)
                          : r->kind == KIND_POLYGON || r->slot >= k_no_dcode_slot
                              ? 0
                              : static_cast<uint32_t>(g_dcode_table.entries[r->slot].number);
    header(static_cast<uint32_t>(items.size()), code, k_file_kind_of_element[r->kind],
           static_cast<uint32_t>(table), static_cast<uint32_t>(layer),
           version >= 10 ? static_cast<uint32_t>(sublayer) : 0u);
    g_job_written_counts[r->kind] += static_cast<int>(items.size());
    const bool nets = options & JOB_SAVE_NETS;
    // The reader links every item at the head of its group: last to first keeps the order.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        const ITEM_LINK* item = *it;
        // Must come once per item and in write order, since the property ordinal follows that
        // order: a list A, B, C is written C, B, A, and C gets the lowest number.
        item_properties(r->kind, item);
        int32_t net = NET_NONE;
        switch (r->kind) {
        case KIND_PAD: {
            const auto* p = static_cast<const PAD_ITEM*>(item);
            write_point(p->pos, off);
            net = p->net;
            break;
        }
        case KIND_TRACE: {
            const auto* t = static_cast<const TRACE_ITEM*>(item);
            write_point(t->seg.p1, off);
            write_point(t->seg.p2, off);
            net = t->net;
            break;
        }
        case KIND_ARC: {
            const auto* a = static_cast<const ARC_ITEM*>(item);
            lARC arc = a->arc;
            arc.centre = lPOINT{arc.centre.x + off.x, arc.centre.y + off.y};
            if (transformed()) {
                arc.transform();
                try {
                    arc.complete(false);
                } catch (const std::exception&) {
                    // Too small to keep a centre at this scale: the ends as they came.
                }
            }
            arc_points(arc.start, arc.end, arc.centre);
            net = a->net;
            break;
        }
        case KIND_POLYGON: {
            const auto* g = static_cast<const POLY_ITEM*>(item);
            // The linked list has no stored length, so it is walked once for the count that
            // precedes the polygon records.
            int32_t n = 0;
            for (const lPOLY* p = g->group.polygons; p; p = p->next)
                ++n;
            s.write_i32(n);
            for (const lPOLY* p = g->group.polygons; p; p = p->next)
                poly_record(p, off);
            // For a polygon group the tag field supplies the net word.
            net = g->group.tag;
            break;
        }
        case KIND_PATH:
            net = routing_path_record(item, off);
            break;
        default:
            break;
        }
        // The net word follows the item's payload. write_job closes the records with a different
        // end tag under the same option, so the two tests must stay in step.
        if (nets)
            s.write_i32(net);
    }
    return 1;
}

// Writes a text block as one group with its strokes nested inside. Below version 8, or without
// block data, the strokes go out as plain groups and their number is returned instead of 1.
int WRITER::text_block(const REGION* r, lPOINT off, int layer, int table, int sublayer, int depth) {
    const TEXT_BLOCK* t = r->text_block();
    // Files before text blocks get the strokes as ordinary groups.
    if (version < 8 || !t)
        return region_list(r->block_holder(), off, layer, table, sublayer, depth + 1);
    const uint32_t code = r->slot >= k_no_dcode_slot
                              ? 0
                              : static_cast<uint32_t>(g_dcode_table.entries[r->slot].number);
    // The header goes out with a count of 0; its position is kept because the real number is known
    // only after the strokes have been written.
    const size_t header_at = s.write_position();
    header(0, code, k_file_kind_text, static_cast<uint32_t>(table), static_cast<uint32_t>(layer),
           version >= 10 ? static_cast<uint32_t>(sublayer) : 0u);
    // Counts the block itself as one element ahead of its strokes, so the strokes take the
    // ordinals after it.
    list_properties(&t->props);
    const TEXT_STYLE& st = t->style;
    s.write_i32(scaled_length(st.height));
    s.write_zeros(4);
    s.write_f64(st.angle);
    s.write_u8(st.flags);
    s.write_zeros(3);
    // Goes through vector(), not point(), because a size must not pick up the block's position or
    // a shift.
    const lPOINT size = vector(lPOINT{st.size_words[0], st.size_words[1]});
    s.write_i32(size.x);
    s.write_i32(size.y);
    write_point(t->origin, off);
    const size_t nested_at = s.write_position();
    s.write_u32(0);
    CString font = t->font_name;
    // The font scale has no field of its own: it is appended to the font name, so a scale of 0.8
    // adds " /0.8". A scale of 1 leaves the name unchanged.
    if (st.font_scale != 1.0)
        font.Format("%s /%g", t->font_name.GetString(), st.font_scale);
    s.write_counted_text(font.GetString());
    s.write_counted_text(t->text.GetString());
    // The reader takes exactly this many groups into the block: the count is of what was
    // written, not of the block's list.
    const int nested = region_list(t, off, layer, table, sublayer, depth + 1);
    s.patch_i32(header_at, nested);
    s.patch_i32(nested_at, nested);
    return 1;
}

// Writes a list of groups, recursing into blocks, and returns how many groups a reader will find
// at this level. `off` is the sum of the offsets of the step-and-repeat blocks expanded on the way
// down.
int WRITER::region_list(const LIST_HOLDER* holder, lPOINT off, int layer, int table, int sublayer,
                        int depth) {
    int written = 0;
    if (!holder)
        return written;
    std::vector<const REGION*> regions;
    for (const REGION* r = holder->first; r; r = r->next)
        regions.push_back(r);
    // The reader links every new group at the head of its list: last to first keeps the order.
    for (auto it = regions.rbegin(); it != regions.rend(); ++it) {
        const REGION* r = *it;
        if (r->kind != KIND_SR) {
            written += region(r, off, layer, table, sublayer, depth);
            continue;
        }
        const SR_BLOCK* b = r->sr_block();
        // The version is tested here as well because write_job clears this option for old versions
        // only when it chose the version itself, not when the caller named one.
        if ((options & JOB_SAVE_SR_BLOCKS) && version >= 4) {
            header(1, 0, k_file_kind_sr, static_cast<uint32_t>(table), static_cast<uint32_t>(layer),
                   version >= 10 ? static_cast<uint32_t>(sublayer) : 0u);
            s.write_i32(b->nx);
            s.write_i32(b->ny);
            const lPOINT step = vector(lPOINT{b->dx, b->dy});
            s.write_i32(step.x);
            s.write_i32(step.y);
            s.write_i32(b->block_id);
            // The contents are written once, at the current offset. Their count is ignored: the
            // block is bracketed by a header with count 1 and a closing one with count 0, and adds
            // one group to its parent.
            region_list(b, off, layer, table, sublayer, depth + 1);
            header(0, 0, k_file_kind_sr, 0, 0, 0);
            ++written;
            continue;
        }
        // Without block support each copy is written out in full and offsets add up: a copy at
        // (50, 0) inside an offset of (100, 0) is written at (150, 0).
        for (const lPOINT& copy : copy_offsets(*b))
            written += region_list(b, lPOINT{off.x + copy.x, off.y + copy.y}, layer, table,
                                   sublayer, depth + 1);
    }
    return written;
}

// Stops a module write that the user declined to continue.
[[noreturn]] void abort_module_write() {
    show_status("Aborted");
    throw_user_cancel();
}

// Writes the module's elements and tells whether any group went out. Filter mode 1 insists on a
// selection frame; when a frame is present, module_list applies it in either mode.
bool WRITER::module_data(int filter_mode) {
    // No records precede the elements in module data, so the end tag comes first and the groups
    // follow it directly.
    s.write_u8(k_tag_end);
    if (filter_mode == 1 && !g_selection_frame)
        return false;
    int written = 0;
    for (int table = 0; table < 2; ++table)
        for (int layer = 1; layer <= 255; ++layer) {
            if (!layer_written(layer))
                continue;
            for (const SUBLAYER* sub = ELEMENT_TABLES[table].layers[layer].head; sub;
                 sub = sub->next)
                written += module_list(sub, layer, table, sub->number, 0);
        }
    return written > 0;
}

// Walks a list for module data, flattening text blocks into their strokes and asking the user
// about kinds that cannot be stored. Agreeing leaves the group out and goes on; declining ends the
// write.
int WRITER::module_list(const LIST_HOLDER* holder, int layer, int table, int sublayer, int depth) {
    std::vector<const REGION*> regions;
    for (const REGION* r = holder ? holder->first : nullptr; r; r = r->next)
        regions.push_back(r);
    int written = 0;
    for (auto it = regions.rbegin(); it != regions.rend(); ++it) {
        const REGION* r = *it;
        // Cleared for each group, so a filter chosen for one group is not applied to the next.
        item_filter = nullptr;
        if (r->kind == KIND_TEXT) {
            written += module_list(r->block_holder(), layer, table, sublayer, depth + 1);
            continue;
        }
        if (r->kind == KIND_SR) {
            if (!ask_warning(34, 1))
                abort_module_write();
            continue;
        }
        if (!r->is_visible() || !r->first_item())
            continue;
        if (g_selection_frame) {
            // The frame's own tests: a group out of the frame as a whole, then item by item.
            if (region_frame_test(r))
                continue;
            item_filter = item_selector(true, r);
            if (!item_filter)
                continue;
            // A trial pass that stops at the first accepted item. It spares the user the warnings
            // below for groups that the frame would empty anyway; region() repeats the test item
            // by item when it writes.
            bool any = false;
            for (const ITEM_LINK* i = r->first_item(); i && !any; i = i->next) {
                g_walk_cursor = DBP{const_cast<REGION*>(r), const_cast<ITEM_LINK*>(i)};
                any = item_filter();
            }
            if (!any)
                continue;
        }
        // Relies on the order of the KIND_ values: everything from KIND_POLYGON up is left out
        // after a warning.
        if (r->kind >= KIND_POLYGON) {
            if (!ask_warning(33, 1, g_region_kind_names[r->kind]))
                abort_module_write();
            continue;
        }
        if (EL_PLACE{table, layer, sublayer}.is_scratch()) {
            if (!ask_warning(35, 1))
                abort_module_write();
            continue;
        }
        written += region(r, lPOINT{0, 0}, layer, table, sublayer, depth);
    }
    // Leaves no filter behind for a caller that goes on writing groups.
    item_filter = nullptr;
    return written;
}

// Must match the factor save_module_data puts in WRITER::scale, since positions go through this
// function and lengths through the factor.
void scale_to_module_units(dPOINT* p) {
    p->x /= RESOLUTION;
    p->y /= RESOLUTION;
}

// The counterpart for old versions: at RESOLUTION 1000 a coordinate of 2540 becomes 254, in line
// with the scale of 0.1 that write_job sets for lengths.
void scale_to_normal_resolution(dPOINT* p) {
    p->x = p->x * 100 / RESOLUTION;
    p->y = p->y * 100 / RESOLUTION;
}

void WRITER::element_section() {
    for (int layer = 1; layer <= 255; ++layer) {
        if (!layer_written(layer))
            continue;
        // A one-layer write stores its elements under layer 1, whichever layer they come from.
        const int out_layer = (options & JOB_SAVE_ONE_LAYER) ? 1 : layer;
        for (int table = 0; table < 2; ++table) {
            // Table 1 holds the selected elements, so a selection-only write skips table 0.
            if ((options & JOB_SAVE_SELECTED) && table != 1)
                continue;
            for (const SUBLAYER* sub = ELEMENT_TABLES[table].layers[layer].head; sub;
                 sub = sub->next)
                region_list(sub, lPOINT{0, 0}, out_layer, table, sub->number, 0);
        }
    }
}

} // namespace

namespace {

// Modes 2 and 3: the displayed elements (mode 3: those the selection frame holds) in coarse
// units, without setup records. The file is kept also when it holds nothing, which is reported
// (error 21 with a frame, else 32) and answered false.
bool save_module_data(WRITER& w, const char* path, int mode) {
    MESSAGE_SCOPE scope;
    // Forces visible elements through the transform with all layers allowed, and takes away nets,
    // step-and-repeat blocks, layer renumbering and the selected-only restriction, whatever the
    // caller asked for.
    w.options = static_cast<uint8_t>(
        (w.options | JOB_SAVE_HIGH_LAYERS | JOB_SAVE_DISPLAYED | JOB_SAVE_TRANSFORMED) &
        ~(JOB_SAVE_NETS | JOB_SAVE_SR_BLOCKS | JOB_SAVE_ONE_LAYER | JOB_SAVE_SELECTED));
    w.scale = 1.0 / RESOLUTION;
    TRANSFORM_STATE transform;
    transform.save_and_set(scale_to_module_units);
    bool any = false;
    const bool ok = run_guarded([&] {
        g_job_stream.begin_write(path, w.version, true);
        // Mode 2 becomes filter mode 0 and mode 3 becomes 1.
        any = w.module_data(mode - 2);
    });
    // Restored before the result is looked at, so a failed write does not leave the module scaling
    // installed.
    transform.restore();
    if (!ok) {
        g_job_stream.close();
        return false;
    }
    g_last_version = w.version;
    if (!g_job_stream.commit_write())
        return false;
    if (!any)
        report_error(mode == 3 ? 21 : 32);
    return any;
}

} // namespace

namespace {

// The body of a job-file write: with `image` the bytes stay in memory and go there, else they
// are committed to `path`.
bool write_job(const char* path, int version, uint8_t options, const LAYER_CHOOSER_BASE& layers,
               int mode, std::vector<uint8_t>* image) {
    // Zero asks for the current version and a negative number for its absolute value, both as a
    // starting wish that choose_job_version may change. A positive number is the caller's own
    // decision.
    const bool chosen = version <= 0;
    const bool whole_job = mode == 1 || mode == 4;
    if (chosen) {
        version =
            choose_job_version(version == 0 ? k_job_version_current : -version, options, layers);
    } else if (whole_job) {
        // A version the caller named loses nothing unasked.
        version = confirm_job_version(std::min(version, k_job_version_current), options, layers);
    }
    // A result below 1 means that no version was settled on. Nothing has been touched yet, so the
    // counts and last version still describe the previous write.
    if (version < 1) {
        show_status("Aborted");
        return false;
    }
    version = std::min(version, k_job_version_current);
    if (chosen) {
        // Options that the chosen version cannot hold are dropped here, and nets also when the job
        // has none in these layers.
        if (version < 4)
            options &= static_cast<uint8_t>(~JOB_SAVE_SR_BLOCKS);
        if (version < 3 || !job_has_nets(layers))
            options &= static_cast<uint8_t>(~JOB_SAVE_NETS);
    }
    if (version < 3)
        options &= static_cast<uint8_t>(~JOB_SAVE_NETS);
    std::fill(std::begin(g_job_written_counts), std::end(g_job_written_counts), 0);
    BUSY_GUARD busy(1);
    WRITER w;
    w.version = version;
    w.options = options;
    w.layers = &layers;
    // Module data installs its own transform and writes no setup, so it leaves before the
    // whole-job steps below.
    if (mode == 2 || mode == 3)
        return save_module_data(w, path, mode);
    // Whole-job writes are in database units, whatever transform a command left installed;
    // versions before nanometre resolution hold the job rounded to the normal resolution.
    const bool coarser = RESOLUTION == 1000 && version < 14;
    if (coarser) {
        // Both copies change together: the WRITER's methods read w.options, while the body below
        // reads the local one.
        w.options = options = static_cast<uint8_t>(options | JOB_SAVE_TRANSFORMED);
        w.scale = 100.0 / RESOLUTION;
    }
    TRANSFORM_STATE transform;
    // Passing null when no rescaling is needed keeps a transform left by a command from reaching
    // the file.
    transform.save_and_set(coarser ? scale_to_normal_resolution : nullptr);
    const bool ok = run_guarded([&] {
        g_job_stream.begin_write(path, version, mode != 4);
        w.layer_records();
        const bool setup = !(options & JOB_SAVE_ELEMENTS_ONLY);
        if (setup)
            w.setup_records();
        // Properties depend on setup records, version 8 and a nonempty registry. Otherwise
        // elements are still counted, but no names or property records are written.
        w.properties = setup && version >= 8 && g_prop_registry.size() > 0;
        if (w.properties)
            w.property_names();
        // The property records name elements by their place in the element section, so the
        // section is written first and moved behind the records that precede it.
        const size_t section_start = g_job_stream.write_position();
        w.element_section();
        // The bytes must be copied out before truncate() removes them from the stream; they are
        // appended again after the end tag.
        const std::vector<uint8_t> section(g_job_stream.written().begin() +
                                               static_cast<long>(section_start),
                                           g_job_stream.written().end());
        g_job_stream.truncate(section_start);
        if (w.properties) {
            // Written even when no element has a property, with a length of 0.
            w.record(k_tag_element_properties, static_cast<int32_t>(w.property_records.size()));
            g_job_stream.write(w.property_records.data(), w.property_records.size());
        }
        if (setup && !(options & JOB_SAVE_ONE_LAYER))
            w.option_record(k_tag_colours);
        if (setup && version >= 13 && !(options & JOB_SAVE_ONE_LAYER))
            w.component_records();
        if (options & JOB_SAVE_NETS) {
            g_job_stream.write_u8(k_tag_end_with_nets);
            g_job_stream.write_u32(0x7FFFFFFF);
        } else {
            g_job_stream.write_u8(k_tag_end);
        }
        g_job_stream.write(section.data(), section.size());
    });
    if (!ok) {
        g_job_stream.close();
        return false;
    }
    g_last_version = version;
    // For an image the finished bytes are taken out of the stream and no commit happens, so
    // nothing is stored under `path`.
    if (image) {
        *image = g_job_stream.take_written();
        return true;
    }
    return g_job_stream.commit_write();
}

} // namespace

bool save_job_file(const char* path, int version, uint8_t options, const LAYER_CHOOSER_BASE& layers,
                   int mode) {
    // A null path is refused before any version question is asked or any count is reset.
    if (!path)
        return false;
    return write_job(path, version, options, layers, mode, nullptr);
}

bool save_job_image(std::vector<uint8_t>& image, int version, uint8_t options,
                    const LAYER_CHOOSER_BASE& layers) {
    // Cleared first, so after a failed or aborted write the caller finds an empty image and not
    // the previous one. The name passed below is a label, since image writes are not committed.
    image.clear();
    return write_job("clipboard", version, options, layers, 1, &image);
}

bool save_job_copy(const char* path) {
    // The negative version leaves the choice to choose_job_version, starting from the current one,
    // so options that do not suit the result are dropped without the caller having to check.
    return save_job_file(path, -k_job_version_current, JOB_SAVE_NETS | JOB_SAVE_SR_BLOCKS,
                         LAYER_CHOOSER_BASE::all_layers(), 1);
}
