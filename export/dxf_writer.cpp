/*
 * Writes one DXF drawing for a list of job layers, front to back in a single pass. write_dxf_file
 * opens the output, then a DXF_WRITE_CONTEXT puts out the header, the symbol tables and the block
 * definitions, and after them the entities of the layers in turn. The tables pass must come first:
 * it fills the layer names, the pad D codes and the step block numbers that the later sections
 * refer to by name. The context also carries the current layer, its name and the offset, which are
 * set before regions are written. Output goes through a dxflib writer whose value methods all end
 * in one function that prints a group code and its value.
 */
#include "export/dxf_writer.h"

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LYDESC.h"
#include "export/export_settings.h"
#include "polysets/GRP_QT.h"
#include "export/output_files.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "foundation/units.h"
#include "platform/AtomicOutputFile.h"

#include <dxflib/dl_dxf.h>
#include <dxflib/dl_writer_ascii.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <set>

namespace {

// dxflib's ASCII writer with its output going to our own file (a temporary beside the target)
// instead of its stream: numbers locale-proof, lines ended by "\r\n".
class DXF_FILE_WRITER : public DL_WriterA {
public:
    // The base gets an empty file name because its own stream is not used. The FILE is borrowed:
    // it must stay open as long as the writer is in use, and the writer does not close it.
    explicit DXF_FILE_WRITER(FILE* file) : DL_WriterA("", DL_VERSION_2000), file_(file) {}

    void dxfReal(int gc, double value) const override {
        char text[64];
        auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 10);
        if (ec != std::errc()) {
            end = text + std::snprintf(text, sizeof text, "%.10g", value);
        }
        *end = 0;
        // Trailing zeros go, one digit after the point stays.
        if (std::strchr(text, '.')) {
            // The loop looks one character further back so that the zero after the point survives:
            // "12.5000000000" becomes "12.5" and "3.0000000000" becomes "3.0".
            while (end > text + 1 && end[-1] == '0' && end[-2] != '.')
                *--end = 0;
        }
        // A tiny negative value such as -0.00000000001 rounds to "-0.0000000000" at ten decimals
        // and is trimmed to "-0.0"; the sign is dropped here.
        if (std::strcmp(text, "-0.0") == 0)
            std::strcpy(text, "0.0");
        line(gc, text);
    }
    void dxfInt(int gc, int value) const override {
        char text[32];
        std::snprintf(text, sizeof text, "%d", value);
        line(gc, text);
    }
    void dxfHex(int gc, int value) const override {
        char text[32];
        std::snprintf(text, sizeof text, "%X", unsigned(value));
        line(gc, text);
    }
    void dxfString(int gc, const char* value) const override { line(gc, value ? value : ""); }
    void dxfString(int gc, const std::string& value) const override { line(gc, value.c_str()); }

private:
    void line(int gc, const char* value) const {
        std::fprintf(file_, "%3d\r\n%s\r\n", gc, value);
    }
    FILE* file_;
};

// Looks in both element tables. An even sublayer counts only when it holds a group, so an empty
// one left in the list does not push the layer onto the polygon path.
bool layer_has_even_sublayer(int layer) {
    for (int t = 0; t < 2; ++t)
        for (const SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            if (s->number % 2 == 0 && s->first)
                return true;
    return false;
}

// The D-code number of a group's slot; 0 when the slot names none.
int region_dcode(const REGION* r) {
    if (r->slot < 0 || r->slot >= k_dcode_slots)
        return 0;
    // An entry numbered 0 gives the same result as a slot out of range, and collect_pad_dcodes
    // drops both.
    return g_dcode_table.entries[r->slot].number;
}

// Every pad D code of a list, blocks entered (the same groups the entity writer inserts).
void collect_pad_dcodes(const LIST_HOLDER* holder, std::set<int>& out) {
    for (const REGION* r = holder ? holder->first : nullptr; r; r = r->next) {
        if (r->is_block())
            collect_pad_dcodes(r->block_holder(), out);
        else if (r->kind == KIND_PAD && r->first_item())
            if (const int d = region_dcode(r))
                out.insert(d);
    }
}

// Characters a DXF symbol name must not hold.
bool forbidden_in_name(unsigned char c) {
    // The parameter is unsigned so that bytes from 128 up pass instead of counting as negative and
    // below 32. The test for c < 32 also stops a zero byte before strchr, which would find it as
    // the string's terminator.
    return c < 32 || c == 127 || std::strchr("<>/\\\":;?*|=`", c) != nullptr;
}

// The head of a symbol table with its handle and entry count.
void table_head(DL_WriterA& w, const char* name, int handle, int count) {
    // The caller writes exactly `count` entries after this and then closes the table with ENDTAB.
    w.dxfString(0, "TABLE");
    w.dxfString(2, name);
    w.dxfHex(5, handle);
    w.dxfString(100, "AcDbSymbolTable");
    w.dxfInt(70, count);
}

std::string lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

DXF_EXPORT_OPTIONS dxf_export_options_from_settings() {
    // Each option is one bit, and bit 4 is stored inverted, so flags of 0 leave pads at trace ends
    // switched on. Flags of 5 (1 + 4) give all_as_polygons and no pads at trace ends. file_name
    // stays empty.
    const uint8_t f = g_app_settings.get(settings_field::dxf_export_flags);
    DXF_EXPORT_OPTIONS o;
    o.unit = current_user_unit();
    o.all_as_polygons = f & 1;
    o.polygons_as_outlines = f & 2;
    o.pads_at_trace_ends = !(f & 4);
    o.round_pads_as_circles = f & 8;
    o.chained_traces = f & 16;
    return o;
}

int dxf_insunits_code(int unit) {
    static const int k_codes[] = {1, 9, 5, 4, 13};
    // The table is in the order of the user units, so unit 3 (mm) gives 4. A unit outside 0 to 4
    // gives 0, which DXF reads as unitless.
    return unit >= 0 && unit <= 4 ? k_codes[unit] : 0;
}

int dxf_colour_of_index(int index) {
    // Index 0 (a layer not yet given a colour) is white, not "by layer": a layer's own colour
    // cannot be "by layer".
    static const int k_colours[16] = {7, 5, 3, 4, 1, 6, 15, 8, 252, 163, 121, 131, 23, 221, 2, 7};
    // An index outside the table falls back to 7, the same white as index 0.
    return index >= 0 && index < 16 ? k_colours[index] : 7;
}

CString dxf_layer_name(int layer) {
    std::string name = layer_desc(layer).name.GetString();
    // Only the part after the last separator is kept: "C:\jobs\top side.gbr" ends as
    // "top_side.gbr". Two layers may get the same name here; write_dxf_tables tells them apart.
    const size_t cut = name.find_last_of("\\/:");
    if (cut != std::string::npos)
        name.erase(0, cut + 1);
    std::string out;
    for (char c : name) {
        if (c == ' ')
            out += '_';
        else if (!forbidden_in_name(static_cast<unsigned char>(c)))
            out += c;
    }
    if (out.empty())
        return format_string("L%d", layer);
    return CString(out);
}

std::string dxf_pad_block_name(int dcode) {
    return "D" + std::to_string(dcode);
}

bool is_dxf_element_layer(int layer) {
    // Separate entities can only add paint, so a layer that needs inverting or scratching out
    // cannot be written this way.
    return !layer_desc(layer).is_negative() && !layer_has_even_sublayer(layer);
}

bool dxf_layer_takes_polygon_path(int layer, const DXF_EXPORT_OPTIONS& options) {
    return options.all_as_polygons || !is_dxf_element_layer(layer);
}

// The three arguments are kept as references and must outlive the context.
DXF_WRITE_CONTEXT::DXF_WRITE_CONTEXT(DL_Dxf& d, DL_WriterA& w, const DXF_EXPORT_OPTIONS& o)
    : dxf(d), writer(w), options(o) {
    units = db_units_per(o.unit);
    // u() divides by units, so zero, a negative value or NaN is replaced by 1. The negated test is
    // what catches NaN.
    if (!(units > 0))
        units = 1.0;
}

DXF_WRITE_CONTEXT::~DXF_WRITE_CONTEXT() = default;

DL_Attributes DXF_WRITE_CONTEXT::dxf_attributes() const {
    // Colour 256 means "by layer" and -1 means no true colour, so an entity takes its colour from
    // the LAYER table. The name is the current layer_name, which must be set before an entity is
    // written.
    DL_Attributes a(layer_name, 256, -1, 0, "BYLAYER");
    a.setLinetypeScale(1.0);
    return a;
}

// Numbers follow the first request for each block pointer, starting at 1. write_dxf_tables asks
// for the block records first, and later calls find the same number, so records, blocks and
// inserts agree on the name.
std::string DXF_WRITE_CONTEXT::dxf_step_block_name(const SR_BLOCK* block) {
    auto it = step_numbers_.find(block);
    if (it == step_numbers_.end())
        it = step_numbers_.emplace(block, int(step_numbers_.size()) + 1).first;
    return "SnR" + std::to_string(it->second);
}

const std::string& DXF_WRITE_CONTEXT::file_layer_name(int l) const {
    static const std::string k_zero = "0";
    const auto it = layer_names_.find(l);
    // A layer that is not part of the file falls back to "0", which the LAYER table always
    // defines. The fallback is static because a reference is returned.
    return it == layer_names_.end() ? k_zero : it->second;
}

void DXF_WRITE_CONTEXT::write_dxf_tables(const std::vector<int>& layers) {
    // The DXF layer names of the file, unique within it (DXF compares names without case).
    std::set<std::string> used{"0"};
    for (int l : layers) {
        std::string name = dxf_layer_name(l).GetString();
        // If layers 3 and 7 are named "Top" and "TOP", the second becomes "TOP_L7". "0" counts as
        // used from the start because it is DXF's own layer.
        if (used.count(lower(name)))
            name += "_L" + std::to_string(l);
        used.insert(lower(name));
        layer_names_[l] = name;
    }

    DL_WriterA& w = writer;
    // writeHeader leaves the HEADER section open, so the variables below join it until the ENDSEC.
    dxf.writeHeader(w);
    w.dxfString(9, "$INSUNITS");
    w.dxfInt(70, dxf_insunits_code(options.unit));
    LAYER_CHOOSER_BASE set;
    for (int l : layers)
        set.set(l, true);
    lRECT box = ELEMENT_TABLES[0].extent(false, false, true, &set);
    const lRECT selected = ELEMENT_TABLES[1].extent(false, false, true, &set);
    // An inverted rectangle means nothing was found, so an empty selected table adds nothing. With
    // both tables empty the box becomes a point at the origin.
    if (!selected.is_inverted())
        box.include(selected);
    if (box.is_inverted())
        box = lRECT(0, 0, 0, 0);
    // The margin is 64-bit and the corners are converted to double before it is applied, so a box
    // near the 32-bit limits does not overflow.
    const int64_t grow = int64_t(2000) * RESOLUTION;
    double x1 = double(box.xmin) - grow, y1 = double(box.ymin) - grow;
    double x2 = double(box.xmax) + grow, y2 = double(box.ymax) + grow;
    const auto point_variable = [&](const char* name, double x, double y) {
        w.dxfString(9, name);
        w.dxfReal(10, u(x));
        w.dxfReal(20, u(y));
    };
    point_variable("$EXTMIN", x1, y1);
    point_variable("$EXTMAX", x2, y2);
    // The limits go an eighth of the longer side beyond the extents and are stretched to contain
    // the origin. For an empty drawing the extents run from -2000 to 2000 resolution units, the
    // side is 4000, and the limits run from -2500 to 2500.
    const double more = double(int64_t(std::max(x2 - x1, y2 - y1)) >> 3);
    x1 = std::min(x1 - more, 0.0);
    y1 = std::min(y1 - more, 0.0);
    x2 = std::max(x2 + more, 0.0);
    y2 = std::max(y2 + more, 0.0);
    point_variable("$LIMMIN", x1, y1);
    point_variable("$LIMMAX", x2, y2);
    w.dxfString(9, "$DIMEXE");
    w.dxfReal(40, 1.25);
    w.dxfString(9, "$TEXTSTYLE");
    w.dxfString(7, "Standard");
    w.dxfString(9, "$ENDCAPS");
    w.dxfInt(280, 1);
    w.dxfString(9, "$ANGDIR");
    w.dxfInt(70, 0);
    w.dxfString(0, "ENDSEC");

    w.sectionTables();
    dxf.writeVPort(w);
    table_head(w, "LTYPE", 5, 3);
    dxf.writeLinetype(w, DL_LinetypeData("BYBLOCK", "", 0, 0, 0.0));
    dxf.writeLinetype(w, DL_LinetypeData("BYLAYER", "", 0, 0, 0.0));
    dxf.writeLinetype(w, DL_LinetypeData("CONTINUOUS", "Continuous", 0, 0, 0.0));
    w.dxfString(0, "ENDTAB");

    // One more than the job layers, for layer "0".
    table_head(w, "LAYER", 2, int(layers.size()) + 1);
    DL_Attributes zero("", 3, -1, 100, "CONTINUOUS");
    dxf.writeLayer(w, DL_LayerData("0", 0, false), zero);
    for (int l : layers) {
        DL_Attributes a("", dxf_colour_of_index(layer_desc(l).colour), -1, 100, "CONTINUOUS");
        dxf.writeLayer(w, DL_LayerData(layer_names_[l], 0, false), a);
    }
    w.dxfString(0, "ENDTAB");

    table_head(w, "STYLE", 3, 1);
    DL_StyleData style("Standard", 0, 0.0, 1.0, 0.0, 0, 2.5, "txt", "");
    style.bold = false;
    style.italic = false;
    dxf.writeStyle(w, style);
    w.dxfString(0, "ENDTAB");
    dxf.writeView(w);
    dxf.writeUcs(w);

    table_head(w, "APPID", 9, 1);
    w.dxfString(0, "APPID");
    w.dxfHex(5, 0x12);
    w.dxfString(100, "AcDbSymbolTableRecord");
    w.dxfString(100, "AcDbRegAppTableRecord");
    w.dxfString(2, "ACAD");
    w.dxfInt(70, 0);
    w.dxfString(0, "ENDTAB");
    dxf.writeDimStyle(w, 10.0, 1.0, 0.0, 20.0, 20.0);

    // Block records: the pad blocks of every pad the entities insert, then the top-level
    // step-and-repeat blocks.
    dxf.writeBlockRecord(w);
    std::vector<int> block_layers;
    for (int l : layers)
        if (is_dxf_element_layer(l))
            block_layers.push_back(l);
    std::set<int> dcodes;
    for (int t = 0; t < 2; ++t)
        for (int l : block_layers)
            for (const SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s; s = s->next)
                collect_pad_dcodes(s, dcodes);
    // The same list drives the block records here and the pad blocks in the BLOCKS section, so
    // each record has its definition.
    dcodes_.assign(dcodes.begin(), dcodes.end());
    for (int d : dcodes_)
        dxf.writeBlockRecord(w, dxf_pad_block_name(d));
    for (int t = 0; t < 2; ++t)
        for (int l : block_layers)
            for (const SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    if (r->kind == KIND_SR && r->sr_block()) {
                        step_blocks_.push_back(r);
                        dxf.writeBlockRecord(w, dxf_step_block_name(r->sr_block()));
                    }
    w.dxfString(0, "ENDTAB");
    w.dxfString(0, "ENDSEC");

    w.sectionBlocks();
    // These three layout blocks match the records that writeBlockRecord without a name has put
    // out.
    for (const char* name : {"*Model_Space", "*Paper_Space", "*Paper_Space0"}) {
        dxf.writeBlock(w, DL_BlockData(name, 0, 0.0, 0.0, 0.0));
        dxf.writeEndBlock(w, name);
    }
    // Entities on layer "0" inside a block take the layer of the INSERT, so one pad block serves
    // every layer that uses its D code.
    layer = 0;
    layer_name = "0";
    for (int d : dcodes_)
        write_dxf_pad_block(d);
    // Block contents are written at their own coordinates with base point 0,0; the offset must not
    // carry over from earlier work.
    offset = lPOINT(0, 0);
    for (REGION* r : step_blocks_) {
        layer = r->layer();
        layer_name = file_layer_name(layer);
        const std::string name = dxf_step_block_name(r->sr_block());
        dxf.writeBlock(w, DL_BlockData(name, 0, 0.0, 0.0, 0.0));
        for (REGION* inner = r->sr_block()->first; inner; inner = inner->next)
            export_dxf_region(inner);
        dxf.writeEndBlock(w, name);
    }
    w.dxfString(0, "ENDSEC");
}

void DXF_WRITE_CONTEXT::write_layer_entities(int l) {
    layer = l;
    layer_name = file_layer_name(l);
    offset = lPOINT(0, 0);
    if (dxf_layer_takes_polygon_path(l, options)) {
        // The layer's image as area: paint minus scratch, a negative layer inverted within its
        // extent grown as the drawing's extent is.
        GRP_QT area(uint32_t(l), 1);
        area.load_layer(true, false, true, int32_t(2000) * RESOLUTION);
        write_dxf_group_chain(area.groups, options.polygons_as_outlines);
        area.release(true);
        return;
    }
    // No sublayer with content is even on this path, so groups can be written in list order with
    // nothing to subtract.
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                export_dxf_region(r);
}

// The path is changed in place and keeps the added extension even when false is returned. False
// means declined, not opened or not committed.
bool write_dxf_file(CString& path, const std::vector<int>& layers, std::vector<CString>& written,
                    const DXF_EXPORT_OPTIONS& options) {
    if (!has_extension(path, "dxf"))
        path += ".dxf";
    // Asked after the extension is added, so the question concerns the file that would really be
    // replaced.
    if (!confirm_overwrite(path))
        return false;
    // Declared before the writer that borrows its FILE, so it is destroyed after it.
    AtomicOutputFile file;
    if (!file.open(path)) {
        report_file_write_error(path.GetString());
        return false;
    }
    show_progress("Writing to '%s'", path.GetString());
    DL_Dxf dxf;
    DXF_FILE_WRITER writer(file.file());
    DXF_WRITE_CONTEXT context(dxf, writer, options);
    context.write_dxf_tables(layers);
    writer.sectionEntities();
    for (int l : layers)
        context.write_layer_entities(l);
    writer.dxfString(0, "ENDSEC");
    dxf.writeObjects(writer, "");
    dxf.writeObjectsEnd(writer);
    writer.dxfString(0, "EOF");
    // The target is replaced only here, after EOF has been written; the path is listed in
    // `written` only once this succeeds.
    if (!file.commit()) {
        report_file_write_error(path);
        return false;
    }
    written.push_back(path);
    return true;
}
