/*
 * Loads an IPC-2581 XML document into the layers, D codes, packages and components of the open
 * job. The public entry wraps a reader object in a rollback scope; the reader parses the text,
 * then walks it in a fixed order: units, dictionaries, bill of materials, layers, and the chosen
 * step with the steps it repeats. Geometry is first collected in local coordinates, then placed
 * through the transform stack, range checked and inserted at the global walk cursor. Step arrays
 * also sit on the global step-and-repeat stack, so pushes and pops must balance. Faults are
 * thrown, not returned.
 */
#include "importers/ipc2581/IPC2581_READER.h"

#include "components/COMP_ITEM.h"
#include "components/ComponentInfo.h"
#include "components/Package.h"
#include "components/PackageStore.h"
#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LYDESC.h"
#include "database/MACRO_BUILDER.h"
#include "database/REGION.h"
#include "database/TEXT_BLOCK.h"
#include "database/THERMAL_PARAMS.h"
#include "database/TOOL_TABLE.h"
#include "database/aperture_primitives.h"
#include "database/component_attributes.h"
#include "database/db_lengths.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "database/font_file.h"
#include "database/import_take_back.h"
#include "database/layer_sets.h"
#include "database/sr_blocks.h"
#include "database/text_geometry.h"
#include "foundation/CAMUserMessages.h"
#include "foundation/IUserMessages.h"
#include "foundation/NAME_ID_MAP.h"
#include "foundation/StringUtil.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "geometry/EDGE_CHAIN.h"
#include "geometry/LINE_ABC.h"
#include "geometry/lARC.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "geometry/lPOLY_EDGE.h"
#include "gerber_nc_import/file_type_guess.h"
#include "gerber_nc_import/import_entry_points.h"
#include "layers_dcodes/layer_compaction.h"
#include "platform/input_files.h"
#include "polysets/aperture_outlines.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

using pugi::xml_node;

constexpr double k_pi = 3.14159265358979323846;

// The database coordinate range every reader keeps to (docs/reader_limits.md).
constexpr int32_t k_coordinate_limit = 1000000000;
// The default options, but tabs and line ends in attribute values are kept: a tab in a text
// starts a new line.
constexpr unsigned k_parse_options = pugi::parse_default & ~pugi::parse_wconv_attribute;

// Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3, which keeps mirrored shapes
// symmetrical. NaN and infinity give 0, and values beyond 32 bits stop at the limit instead of
// overflowing the cast.
int32_t ipc_round(double v) {
    if (!std::isfinite(v))
        return 0;
    const double r = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
    if (r >= 2147483647.0)
        return 2147483647;
    if (r <= -2147483648.0)
        return INT32_MIN;
    return int32_t(r);
}

CString text_attr(const xml_node& e, const char* name) {
    return CString(e.attribute(name).as_string());
}

// For attributes whose letter case may vary between writers. The cast to unsigned char is needed
// because toupper is undefined for negative values, which bytes above 127 have where char is
// signed.
CString upper_attr(const xml_node& e, const char* name) {
    std::string s = e.attribute(name).as_string();
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return CString(s);
}

CString id_attr(const xml_node& e) {
    return text_attr(e, "id");
}

// The leading number of a text, as the line width is read ("0.10mm" reads 0.1).
double leading_real(const char* text) {
    if (!text)
        return 0;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    // When strtod reads nothing it leaves end at the start of the text, which counts as 0 here, as
    // does an infinite or NaN value.
    return end == text || !std::isfinite(v) ? 0 : v;
}

// An outline of points centred where the caller placed them, as a polygon.
lPOLY* outline_of(const std::vector<lPOINT>& points) {
    return new lPOLY(points.data(), int(points.size()));
}

// The caller owns the returned group and must hand it on or delete it.
lPOLYGROUP* group_of(const std::vector<lPOINT>& points) {
    return new_poly_group(outline_of(points));
}

// Whether an item is drawn as its outline only (its FillDesc says "HOLLOW").
bool is_hollow(const xml_node& e) {
    const xml_node fill = e.child("FillDesc");
    return fill && strcasecmp(fill.attribute("fillProperty").as_string(), "HOLLOW") == 0;
}

bool has_line(const xml_node& e) {
    return e && (e.child("LineDesc") || e.child("LineDescRef"));
}

// Points along an arc (clockwise from its start to its end, the centre absolute): the start,
// then every step of at most 5 degrees, the end exactly.
std::vector<lPOINT> arc_points(const lARC& arc) {
    // Start and end are held relative to the centre, so atan2 gives their angles directly. Going
    // clockwise the angle falls, which is why the sweep is start minus end.
    const double a0 = std::atan2(double(arc.start.y), double(arc.start.x));
    double sweep = a0 - std::atan2(double(arc.end.y), double(arc.end.x));
    // A sweep of zero or less is wrapped by full turns, so equal start and end points mean a whole
    // circle and not an empty arc.
    while (sweep <= 1e-12)
        sweep += 2 * k_pi;
    // A sweep of 92 degrees needs 18.4 steps of 5 degrees, so it is cut into 19 steps of about
    // 4.84 degrees and gives 20 points.
    const int steps = std::max(1, int(std::ceil(sweep / (5 * k_pi / 180))));
    std::vector<lPOINT> out{arc.centre + arc.start};
    for (int k = 1; k < steps; ++k) {
        const double t = a0 - sweep * k / steps;
        out.push_back({arc.centre.x + ipc_round(arc.radius * std::cos(t)),
                       arc.centre.y + ipc_round(arc.radius * std::sin(t))});
    }
    // The stored end is used rather than a computed one, so that rounding leaves no gap to the
    // edge that follows.
    out.push_back(arc.centre + arc.end);
    return out;
}

// The edges of a group's polygons (outline and holes) as lines and clockwise arcs of a slot.
void stroke_outline(FEATURE_GROUP& g, const lPOLYGROUP& group, unsigned slot) {
    for (const lPOLY* p = group.outline(); p; p = p->next) {
        const EDGE_CHAIN chain(*p, false);
        // The edge is copied, so turning it to clockwise form does not change the group. Straight
        // edges of no length are dropped. The group stays with the caller, who still has to free
        // it.
        for (lPOLY_EDGE e : chain.edges) {
            if (e.is_arc()) {
                if (!e.in_cw_form())
                    e.to_clockwise_form();
                g.arcs[slot].push_back(static_cast<const lARC&>(e));
            } else if (e.start != e.end) {
                g.lines[slot].push_back(END_PTS{e.start, e.end});
            }
        }
    }
}

} // namespace

// ----- outlines shared by the geometry items and the dictionaries -----

namespace ipc2581_outlines {

std::vector<lPOINT> square(int32_t s) {
    const int32_t h = s / 2;
    return {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
}

std::vector<lPOINT> octagon(int32_t d) {
    std::vector<lPOINT> v;
    // The first corner is at the top and the others follow counterclockwise, 45 degrees apart, on
    // the circle of diameter d. For d = 1000 the first two are (0, 500) and (-354, 354).
    for (int k = 0; k < 8; ++k) {
        const double a = k_pi / 2 + k * k_pi / 4;
        v.push_back({ipc_round(d / 2.0 * std::cos(a)), ipc_round(d / 2.0 * std::sin(a))});
    }
    return v;
}

// Six corners on the circle of diameter d, the first on the positive x axis.
std::vector<lPOINT> hexagon(int32_t d) {
    std::vector<lPOINT> v;
    for (int k = 0; k < 6; ++k) {
        const double a = k * k_pi / 3;
        v.push_back({ipc_round(d / 2.0 * std::cos(a)), ipc_round(d / 2.0 * std::sin(a))});
    }
    return v;
}

std::vector<lPOINT> diamond(int32_t w, int32_t h) {
    return {{0, -h / 2}, {w / 2, 0}, {0, h / 2}, {-w / 2, 0}};
}

std::vector<lPOINT> rectangle(int32_t w, int32_t h) {
    // The right and top sides are taken as w - x and h - y, so an odd size keeps its full extent:
    // w = 5 gives x = 2 and corners at -2 and 3.
    const int32_t x = w / 2, y = h / 2;
    return {{-x, -y}, {w - x, -y}, {w - x, h - y}, {-x, h - y}};
}

// Any name other than the first two gives an octagon, so callers check the name before they come
// here, as the Thermal and Donut branches do.
std::vector<lPOINT> shape_of(const CString& shape, int32_t size) {
    if (shape == "SQUARE")
        return square(size);
    if (shape == "HEXAGON")
        return hexagon(size);
    return octagon(size);
}

} // namespace ipc2581_outlines

namespace ol = ipc2581_outlines;

// The group owns its polygons. Entries may be null: the layer reader clears each one as it hands
// the polygon to the database, so after an error thrown halfway only the polygons not yet handed
// over are freed here.
FEATURE_GROUP::~FEATURE_GROUP() {
    for (lPOLYGROUP* g : polygons)
        delete g;
}

// Adds the other group's items under the same D code slots. Polygons are copied because each group
// deletes its own, which lets one user primitive be merged into many features. The other group's
// location, rotation and mirror are not taken over.
void FEATURE_GROUP::merge(const FEATURE_GROUP& other) {
    for (const auto& [slot, list] : other.lines)
        lines[slot].insert(lines[slot].end(), list.begin(), list.end());
    for (const auto& [slot, list] : other.arcs)
        arcs[slot].insert(arcs[slot].end(), list.begin(), list.end());
    for (const lPOLYGROUP* g : other.polygons)
        polygons.push_back(new lPOLYGROUP(*g));
    texts.insert(texts.end(), other.texts.begin(), other.texts.end());
}

// Leaves the step-and-repeat path as it was found, however the import ends.
struct SR_PATH_GUARD {
    int size = SR_STACK_ARRAY.size();
    ~SR_PATH_GUARD() {
        while (SR_STACK_ARRAY.size() > size)
            SR_STACK_ARRAY.pop();
        // The entries that stay lose their cached block, so the next use of the path looks it up
        // again instead of following a pointer set during the import.
        for (int i = 0; i < SR_STACK_ARRAY.size(); ++i)
            SR_STACK_ARRAY[i].cached = nullptr;
        g_walk_cursor = DBP();
    }
};

IPC2581_READER::IPC2581_READER() = default;
IPC2581_READER::~IPC2581_READER() = default;

// ----- errors and attributes -----

void IPC2581_READER::error(const char* format, ...) {
    // Shows the text with the file's path and throws, so it does not return: callers use iterators
    // and pointers straight after a failed check without a further test. The exception carries an
    // empty message, which tells import_ipc2581 that the user has already seen the error. With no
    // message interface the text is not shown.
    FORMAT_VARARGS(text, format);
    if (messages_)
        messages_->Error("%s:\n%s", path_.GetString(), text.GetString());
    throw KRV_EXCEPTION(CString());
}

void IPC2581_READER::not_ipc2581() {
    error("This file not an IPC-2581 file");
}

int IPC2581_READER::line_of(const xml_node& e) const {
    const ptrdiff_t at = e.offset_debug();
    if (!text_ || at < 0 || size_t(at) > text_size_)
        return 0;
    return 1 + int(std::count(text_, text_ + at, '\n'));
}

int32_t IPC2581_READER::to_db(double value, const xml_node& e, const char* name) {
    // Every length and coordinate stays within the range the database's vertex arrays hold: a
    // value saturated at the top of 32 bits would read as an arc record's marker word.
    const double v = value * (units_.empty() ? 1.0 : units_.back());
    const double r = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
    // Written as a negated comparison so that NaN, for which each comparison is false, is refused
    // too.
    if (!(std::fabs(r) <= k_coordinate_limit))
        error("%s (line %d): %s=\"%s\" is not within the coordinate range of +/-%d database units",
              e.name(), line_of(e), name, e.attribute(name).as_string(), k_coordinate_limit);
    return int32_t(r);
}

// A missing attribute is an error, while one that is present but holds no number reads as 0, as
// pugixml converts it.
int32_t IPC2581_READER::required_length(const xml_node& e, const char* name) {
    const pugi::xml_attribute a = e.attribute(name);
    if (!a)
        error("Expecting \"%s\"", name);
    return to_db(a.as_double(), e, name);
}

// The test is made on the rounded database value, so a small length that rounds to 0 is refused as
// well. The Moire shape relies on this for the step between its rings.
int32_t IPC2581_READER::required_nonzero_length(const xml_node& e, const char* name) {
    const int32_t v = required_length(e, name);
    if (v == 0)
        error("%s: %s cannot be 0", e.name(), name);
    return v;
}

double IPC2581_READER::required_real(const xml_node& e, const char* name) {
    const pugi::xml_attribute a = e.attribute(name);
    if (!a)
        error("Expecting \"%s\"", name);
    // Not scaled by the units, since it serves angles. An infinite or NaN value is taken as 0.
    const double v = a.as_double();
    return std::isfinite(v) ? v : 0.0;
}

// The pair need not be a position: sizes such as width and height, or two diameters, come through
// here as well, in the order the names are given.
lPOINT IPC2581_READER::required_point(const xml_node& e, const char* x, const char* y) {
    const int32_t px = required_length(e, x);
    const int32_t py = required_length(e, y);
    return {px, py};
}

// A missing Location element means the origin, while one that is present must have both
// coordinates.
lPOINT IPC2581_READER::location_of(const xml_node& e) {
    if (!e)
        return {0, 0};
    return required_point(e, "x", "y");
}

// Returns p mapped through t, after checking that neither the result nor a copy of it made by the
// enclosing step arrays leaves the coordinate range. The element serves the error text. Some
// callers want just the check and drop the result.
lPOINT IPC2581_READER::placed(const TWO_D_TRANSFORMATION& t, const lPOINT& p, const xml_node& e) {
    // In reals first: a coordinate saturated at the top of 32 bits would read as an arc
    // record's marker word.
    const double x = t.m00 * p.x + t.m01 * p.y + t.tx;
    const double y = t.m10 * p.x + t.m11 * p.y + t.ty;
    if (!(std::fabs(x) <= k_coordinate_limit && std::fabs(y) <= k_coordinate_limit))
        error("%s (line %d): the point (%d, %d) is placed at (%.0f, %.0f), which is not within "
              "the coordinate range of +/-%d database units",
              e.name(), line_of(e), p.x, p.y, x, y, k_coordinate_limit);
    check_array_copies(x, y, [&](double cx, double cy) {
        error("%s (line %d): the point (%d, %d) is placed at (%.0f, %.0f) by a copy of a step and "
              "repeat, which is not within the coordinate range of +/-%d database units",
              e.name(), line_of(e), p.x, p.y, cx, cy, k_coordinate_limit);
    });
    return t.apply(p);
}

// Keeps the farthest offsets that the open arrays add to a point, negative ones in the lo fields
// and positive ones in the hi fields. Three columns at a pitch of -1000 add -2000 to reach_lo_x_.
// Closing the array must pass the same counts and pitches with sign -1, or the later range checks
// work with a wrong reach.
void IPC2581_READER::add_array_reach(int nx, int ny, int32_t dx, int32_t dy, int sign) {
    const double ex = double(nx - 1) * dx * sign;
    const double ey = double(ny - 1) * dy * sign;
    (dx < 0 ? reach_lo_x_ : reach_hi_x_) += ex;
    (dy < 0 ? reach_lo_y_ : reach_hi_y_) += ey;
}

template <class REFUSE>
void IPC2581_READER::check_array_copies(double x, double y, REFUSE&& refuse) const {
    // The copies lie within the box of the extreme ones: one check per axis end.
    const double xs[2] = {x + reach_lo_x_, x + reach_hi_x_};
    const double ys[2] = {y + reach_lo_y_, y + reach_hi_y_};
    for (const double cx : xs)
        for (const double cy : ys)
            if (!(std::fabs(cx) <= k_coordinate_limit && std::fabs(cy) <= k_coordinate_limit))
                refuse(cx, cy);
}

// Checks where the step's own zero point lands, before its contents are read, so that the error
// names the step and not some item deep inside it. The caller must have pushed the whole placement
// first.
void IPC2581_READER::check_step_place(const char* element, int line, const CString& step) {
    const TWO_D_TRANSFORMATION& placed = transforms_.current();
    if (!(std::fabs(placed.tx) <= k_coordinate_limit && std::fabs(placed.ty) <= k_coordinate_limit))
        error("%s (line %d): step \"%s\" placed at (%.0f, %.0f) is not within the coordinate "
              "range of +/-%d database units",
              element, line, step.GetString(), placed.tx, placed.ty, k_coordinate_limit);
    check_array_copies(placed.tx, placed.ty, [&](double cx, double cy) {
        error("%s (line %d): a copy of step \"%s\" placed at (%.0f, %.0f) by a step and repeat "
              "is not within the coordinate range of +/-%d database units",
              element, line, step.GetString(), cx, cy, k_coordinate_limit);
    });
}

void IPC2581_READER::check_placed(const TWO_D_TRANSFORMATION& t, const lRECT& box,
                                  const xml_node& e) {
    // An affine map takes a box's points to within the hull of its corners' images.
    const bool copied =
        reach_lo_x_ != 0 || reach_hi_x_ != 0 || reach_lo_y_ != 0 || reach_hi_y_ != 0;
    // An inverted box holds no points. Without a transform or an array there is nothing to check
    // either, since to_db has already kept the coordinates in range.
    if (box.is_inverted() || (t.is_identity() && !copied))
        return;
    // The results are dropped, as the calls are made for their range errors. The box must
    // therefore be measured before the caller transforms the group, or the transform would be
    // counted twice.
    placed(t, {box.xmin, box.ymin}, e);
    placed(t, {box.xmax, box.ymin}, e);
    placed(t, {box.xmin, box.ymax}, e);
    placed(t, {box.xmax, box.ymax}, e);
}

// Both results are set first, so an element without an Xform reads as neither turned nor mirrored.
void IPC2581_READER::read_xform(const xml_node& e, double& rotation, bool& mirror) {
    rotation = 0.0;
    mirror = false;
    const xml_node x = e.child("Xform");
    if (!x)
        return;
    if (const pugi::xml_attribute r = x.attribute("rotation")) {
        rotation = r.as_double();
        if (!std::isfinite(rotation))
            rotation = 0.0;
    }
    mirror = x.attribute("mirror").as_bool(false);
}

// Gives the database units in one unit of the file. Two names are known, in any letter case. No
// return follows the last error call because that call throws.
double IPC2581_READER::units_factor(const char* text, bool present) {
    if (!present)
        error("Missing units");
    if (strcasecmp(text, "MILLIMETER") == 0)
        return db_units_per(3);
    if (strcasecmp(text, "INCH") == 0)
        return db_units_per(0);
    error("Unknown units: %s", text);
}

// ----- layers -----

void IPC2581_READER::define_layer(const xml_node& layer) {
    // Works out the layer type from its function and side, then registers the layer. The order of
    // the declarations sets the layer numbers, as each new name takes the next one.
    const CString name = text_attr(layer, "name");
    const CString side = upper_attr(layer, "side");
    const bool top = side == "TOP", bottom = side == "BOTTOM";
    const CString function = upper_attr(layer, "layerFunction");
    static const std::pair<const char*, int> table[] = {
        {"CONDUCTOR", k_lt_cpu}, {"SIGNAL", k_lt_sig},        {"SOLDERMASK", k_lt_msu},
        {"PASTEMASK", k_lt_spu}, {"BOARD_OUTLINE", k_lt_bol}, {"DRILL", k_lt_dri},
        {"LEGEND", k_lt_sku},    {"SILKSCREEN", k_lt_sku},    {"PLANE", k_lt_p01},
        {"ROUT", k_lt_rou},      {"SOLDERPASTE", k_lt_spu},
    };
    int type = k_lt_oth;
    bool found = false;
    for (const auto& [text, code] : table)
        if (function == text) {
            type = code;
            found = true;
        }
    if (found) {
        // A conductor without an outer side is an inner signal layer. On the top or bottom side it
        // works the other way round, and a signal layer counts as an outer conductor.
        if (!top && !bottom) {
            if (type == k_lt_cpu)
                type = k_lt_sig;
        } else {
            if (type == k_lt_sig)
                type = k_lt_cpu;
            // For these types the bottom code has to be the top code plus one in the numbering of
            // the layer types. SIGNAL with side BOTTOM first becomes k_lt_cpu and then the code
            // after it.
            const bool twin = type == k_lt_cpu || type == k_lt_sku || type == k_lt_msu ||
                              type == k_lt_spu || type == k_lt_cmu;
            if (twin && bottom)
                ++type;
        }
    }
    const bool negative = text_attr(layer, "polarity") == "NEGATIVE";
    layer_for_name(name, type, negative);
}

// Returns the layer of that name, creating it if needed. An existing layer keeps its type and
// polarity whatever is asked for now, so the first definition of a name stands. Made-up layers
// such as "Profile" use the same map and share a layer that the file declares under that name.
int IPC2581_READER::layer_for_name(const CString& name, int type, bool negative) {
    const auto it = layer_map_.find(name);
    if (it != layer_map_.end())
        return it->second;
    // Tested before the description is touched, so that a file with too many layers does not write
    // past the layer table.
    if (!check_layer_number(next_layer_))
        error("Too many layers");
    const int layer = next_layer_;
    LYDESC& d = layer_desc(layer);
    d.set_name(name.GetString());
    d.state = uint8_t(LAYER_VISIBLE | (negative ? LAYER_NEGATIVE : 0));
    d.bnum = uint8_t(layer);
    d.type = uint8_t(type);
    d.default_color_index();
    layer_map_[name] = layer;
    ++next_layer_;
    return layer;
}

int IPC2581_READER::layer_of_ref(const xml_node& e) {
    const CString name = text_attr(e, "layerRef");
    const auto it = layer_map_.find(name);
    // A reference does not create a layer: the name must already be in the map, which is why the
    // layer definitions are read before the steps.
    if (it == layer_map_.end())
        error("Unknown layer name: \"%s\"", name.GetString());
    return it->second;
}

// ----- the place of new elements -----

void IPC2581_READER::clear_sr_cache() {
    if (!SR_STACK_ARRAY.empty())
        SR_STACK_ARRAY[SR_STACK_ARRAY.size() - 1].cached = nullptr;
}

// Closes work on the current region and empties the cursor. Call it before changing the layer or
// the step-and-repeat path, because new items go wherever the cursor still points.
void IPC2581_READER::release_region() {
    if (g_walk_cursor.region)
        delete_current_region();
    g_walk_cursor = DBP();
}

// Sets the layer and goes back to the positive sublayer, but does not close the current region.
// select_region compares kind, slot and polarity and not the layer, so callers that change layers
// also call release_region before they select.
void IPC2581_READER::set_place(int layer) {
    if (!SR_STACK_ARRAY.empty() && (layer != place_layer_ || place_sublayer_ != -1))
        clear_sr_cache();
    place_layer_ = layer;
    place_sublayer_ = -1;
}

void IPC2581_READER::select_region(int kind, unsigned slot, bool positive) {
    // Sublayer -1 takes positive data and -2 negative data. A change between them closes the
    // region, since the old one belongs to the other sublayer.
    const int sub = positive ? -1 : -2;
    if (sub != place_sublayer_) {
        release_region();
        clear_sr_cache();
        place_sublayer_ = sub;
    }
    const REGION* r = g_walk_cursor.region;
    // Items of one kind and D code in a row share a region, which is why the callers group their
    // items by slot. Texts are the exception and start a new region each time.
    if (r && r->matches(kind, int(slot)) && kind != KIND_TEXT)
        return;
    release_region();
    // Blocks are found again by their id, so a path entered for another place never leaks.
    for (int i = 0; i < SR_STACK_ARRAY.size(); ++i)
        SR_STACK_ARRAY[i].cached = nullptr;
    EL_PLACE{0, place_layer_, place_sublayer_}.add_region(kind, int(slot));
}

// ----- reading the document -----

void IPC2581_READER::read(const CString& path, int first_layer, KRV::IUserMessages* messages) {
    // Set before the file is opened, because error needs the path and the message interface when
    // the file is missing.
    path_ = path;
    messages_ = messages;
    // Read whole, as the parser would, so that an error can name the line of its element.
    std::string text;
    {
        // Opened as binary so that the bytes match those the parser sees. Converted line ends
        // would shift the offsets that line_of relies on.
        std::ifstream in(path.GetString(), std::ios::binary);
        if (!in)
            error("XML parsing error: %s", "File was not found");
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad())
            error("XML parsing error: %s", "Error reading from file/stream");
    }
    read_buffer(text.data(), text.size(), path, first_layer, messages);
}

void IPC2581_READER::read_buffer(const void* data, size_t size, const CString& path,
                                 int first_layer, KRV::IUserMessages* messages) {
    // Set here again because the method can be called without read. The data must stay valid until
    // it returns, as error messages count lines in it.
    path_ = path;
    messages_ = messages;
    pugi::xml_document doc;
    const pugi::xml_parse_result result = doc.load_buffer(data, size, k_parse_options);
    if (!result)
        error("XML parsing error: %s", result.description());
    text_ = static_cast<const char*>(data);
    text_size_ = size;
    // Drops the pointer to the caller's buffer on every way out, exceptions included, so that
    // line_of cannot read memory that has since been freed.
    struct FORGET {
        IPC2581_READER& r;
        ~FORGET() { r.text_ = nullptr, r.text_size_ = 0; }
    } forget{*this};
    run(doc, first_layer);
}

void IPC2581_READER::run(pugi::xml_document& doc, int first_layer) {
    // Stands first so that it is destroyed last and restores the global step path after everything
    // else in this method is done.
    SR_PATH_GUARD guard;
    const xml_node root = doc.child("IPC-2581");
    if (!root)
        not_ipc2581();
    const xml_node ecad = root.child("Ecad");
    if (!ecad)
        error("Missing Ecad");
    const int default_slot = get_default_fill_dcode(500);
    if (default_slot == k_no_dcode_slot)
        error("Cannot process shape %s", "fill");
    // Stands in wherever the file gives no usable line width: for the profile, for lines of width
    // 0 and for hollow shapes without a line description.
    default_dcode_ = unsigned(default_slot);

    // The dictionaries use the CadHeader's units when they state none of their own.
    const xml_node cad_data = ecad.child("CadData");
    const xml_node header = ecad.child("CadHeader");
    if (header) {
        const pugi::xml_attribute u = header.attribute("units");
        // Stays at the bottom of the units stack for the whole import. Dictionaries with units of
        // their own push them on top and pop them at their end.
        units_.push_back(units_factor(u.as_string(), bool(u)));
    }
    // The order matters: items of user primitives look up line descriptions by id as they are
    // read, so the line dictionary has to come before the user dictionary.
    if (const xml_node content = root.child("Content")) {
        if (const xml_node d = content.child("DictionaryLineDesc"))
            read_line_dictionary(d);
        if (const xml_node d = content.child("DictionaryStandard"))
            read_standard_dictionary(d);
        if (const xml_node d = content.child("DictionaryUser"))
            read_user_dictionary(d);
    }
    // Read before the steps, because read_package looks up its description as each package is
    // built.
    if (const xml_node bom = root.child("Bom"))
        read_bom(bom);
    if (!cad_data)
        error("Missing CadData");
    if (!header)
        error("Missing CadHeader");

    first_layer_ = first_layer;
    next_layer_ = first_layer;
    const xml_node layer_desc_node = cad_data.child("LayerDesc");
    // The Layer elements are taken from LayerDesc if there is one, else straight from CadData. The
    // steps below are found in the same way.
    for (const xml_node layer : (layer_desc_node ? layer_desc_node : cad_data).children("Layer"))
        define_layer(layer);

    const xml_node list = cad_data.child("StepList");
    const xml_node container = list ? list : cad_data;
    // Points at a local, so import_step_by_name can be called just while this method is running.
    step_container_ = &container;
    std::vector<CString> names;
    for (const xml_node step : container.children("Step"))
        names.push_back(text_attr(step, "name"));
    if (names.empty())
        error("There are no steps in the file");
    CString chosen = names.front();
    // A single step is taken without asking. With several the user picks one; an empty answer, or
    // having no message interface to ask through, imports no step, and the layers made so far are
    // cleared again below.
    if (names.size() > 1)
        chosen = messages_ ? messages_->Choose(k_pick_step_caption, names) : CString();
    if (!chosen.IsEmpty())
        import_step_by_name(chosen);
    release_region();
    step_container_ = nullptr;
    // Layers that received nothing (all of them when no step was chosen) leave no gap.
    if (next_layer_ > first_layer_) {
        compact_layer_range(first_layer_, next_layer_ - 1);
        // Runs from the top down and stops at the first layer with data. If layers 5 to 9 were
        // defined and two hold data after compaction as 5 and 6, then 9, 8 and 7 lose their
        // descriptions.
        for (int l = next_layer_ - 1; l >= first_layer_ && !layer_has_data(l); --l)
            reset_layer_desc(l);
    }
}

// Imports the first step of that name; a name that matches no step imports nothing and raises no
// error. Steps repeat other steps through here, so the recursion limits are kept in this one
// place.
void IPC2581_READER::import_step_by_name(const CString& name) {
    for (const xml_node step : step_container_->children("Step"))
        if (text_attr(step, "name") == name) {
            // A name already on the list of open steps would lead back into itself without end,
            // for example when A repeats B and B repeats A.
            if (std::find(active_steps_.begin(), active_steps_.end(), name) !=
                active_steps_.end())
                error("Step \"%s\" places itself through its step-and-repeats", name.GetString());
            if (int(active_steps_.size()) >= limits.max_step_depth)
                error("Step \"%s\": step-and-repeats nested too deep", name.GetString());
            // Depth alone does not bound the work: ten references on each of six levels already
            // make a million placements, so the total over the whole import is limited too.
            if (++step_placements_ > limits.max_step_placements)
                error("Step \"%s\": too many step placements", name.GetString());
            active_steps_.push_back(name);
            import_step(step);
            active_steps_.pop_back();
            return;
        }
}

// Places the repeated steps first, then shifts by the datum and reads the step's own contents.
// Whatever is pushed on the transform and array stacks here is popped again before the end, so a
// parent step finds its own placement unchanged.
void IPC2581_READER::import_step(const xml_node& step) {
    const CString step_name = text_attr(step, "name");
    if (messages_)
        messages_->Progress("Importing step \"%s\"", step_name.GetString());
    const lPOINT datum = location_of(step.child("Datum"));

    for (const xml_node sr : step.children("StepRepeat")) {
        const lPOINT origin = required_point(sr, "x", "y");
        const lPOINT pitch = required_point(sr, "dx", "dy");
        const double angle = required_real(sr, "angle");
        const bool mirror = sr.attribute("mirror").as_bool(false);
        // A missing count reads as 0. If neither count is above 1 the step is simply placed once,
        // and if just one of them is, the other is raised to 1.
        int nx = sr.attribute("nx").as_int(0);
        int ny = sr.attribute("ny").as_int(0);
        const CString ref = text_attr(sr, "stepRef");
        if (nx < 0 || ny < 0)
            error("Step \"%s\": the step and repeat of \"%s\" has a negative count (nx %d, ny %d)",
                  step_name.GetString(), ref.GetString(), nx, ny);
        const bool array = nx > 1 || ny > 1;
        int32_t array_dx = 0, array_dy = 0;
        if (array) {
            nx = std::max(nx, 1);
            ny = std::max(ny, 1);
            const TWO_D_TRANSFORMATION& t = transforms_.current();
            // Arrays are stored along the database axes, so a parent turned by 90 degrees
            // exchanges rows and columns. A row of nx = 4 with pitch (1000, 0) becomes nx = 1, ny
            // = 4, and the turned pitch (0, 1000) gives dx = 0 and dy = 1000.
            if (t.swaps_axes())
                std::swap(nx, ny);
            const lPOINT p = t.apply_linear(pitch);
            // The pitch along an axis with a single copy is set to 0, so the test below refuses an
            // array whose copies would all lie on one spot.
            const int32_t dx = nx > 1 ? p.x : 0;
            const int32_t dy = ny > 1 ? p.y : 0;
            if (dx == 0 && dy == 0)
                error("Step and repeat with zero offset");
            // Counts the copies through all enclosing arrays, since nested arrays multiply: 1000
            // by 1000 inside an array of 200 makes 200000000 and is refused. The wider type keeps
            // the product of the two counts from overflowing.
            if (int64_t(nx) * ny * SR_STACK_ARRAY.copy_count() > 100000000)
                error("Step \"%s\": too many copies of \"%s\"", step_name.GetString(),
                      ref.GetString());
            // The open region belongs to the path without this array, so it is closed before the
            // path grows.
            release_region();
            clear_sr_cache();
            SR_PTR entry;
            entry.nx = nx;
            entry.ny = ny;
            entry.dx = dx;
            entry.dy = dy;
            entry.block_id = next_block_id();
            SR_STACK_ARRAY.push(entry);
            array_dx = dx;
            array_dy = dy;
            // Done after the entry is pushed, so that the checks inside the repeated step cover
            // all copies. The pitch is kept in array_dx and array_dy for taking the reach back
            // later.
            add_array_reach(nx, ny, dx, dy, 1);
        }
        // Parts of the placement that change nothing are not pushed, so the count is needed to pop
        // the right number afterwards.
        int pushed = 0;
        if (origin.x != 0 || origin.y != 0) {
            transforms_.push(TWO_D_TRANSFORMATION::translation(origin.x, origin.y));
            ++pushed;
        }
        if (mirror) {
            transforms_.push(TWO_D_TRANSFORMATION::mirror(true));
            ++pushed;
        }
        if (angle != 0 && std::isfinite(angle)) {
            transforms_.push(TWO_D_TRANSFORMATION::rotation(angle));
            ++pushed;
        }
        // Placements add up: the place they put the referenced step at stays in range as well.
        check_step_place("StepRepeat", line_of(sr), ref);
        // The first push is the outermost: the referenced step turns first, then mirrors, then
        // moves to the origin.
        import_step_by_name(ref);
        while (pushed-- > 0)
            transforms_.pop();
        if (array) {
            // The region is closed while its array is still on the path. After that the reach and
            // the entry are removed, and the cache of the entry now on top is cleared.
            release_region();
            add_array_reach(nx, ny, array_dx, array_dy, -1);
            SR_STACK_ARRAY.pop();
            clear_sr_cache();
        }
    }

    const bool moved = datum.x != 0 || datum.y != 0;
    if (moved) {
        // The datum becomes the zero point of the step's own contents: with a datum of (500, 200),
        // a point at (600, 200) lands at (100, 0). It is pushed after the repeats, so it does not
        // shift them.
        transforms_.push(TWO_D_TRANSFORMATION::translation(-double(datum.x), -double(datum.y)));
        check_step_place("Datum", line_of(step.child("Datum")), step_name);
    }
    // Pad stacks come before the layer features, so a pad given in both is found by add_pad and
    // not drawn twice. Packages come before components, which look them up by name.
    read_profile(step);
    for (const xml_node p : step.children("PadStack"))
        read_padstack(p);
    for (const xml_node lf : step.children("LayerFeature")) {
        const int layer = layer_of_ref(lf);
        if (layer != 0) {
            if (messages_)
                messages_->Progress("Importing layer \"%s\"", text_attr(lf, "layerRef").GetString());
            read_layer_features(layer, lf);
        }
    }
    for (const xml_node p : step.children("Package"))
        read_package(p);
    for (const xml_node c : step.children("Component"))
        read_component(c);
    release_region();
    if (moved)
        transforms_.pop();
}

namespace {

// A group through a similarity transform: scaled, mirrored (x negated), turned, moved.
void transform_group(lPOLYGROUP& group, const TWO_D_TRANSFORMATION& t) {
    if (t.is_identity())
        return;
    double angle = 0, scale = 1;
    bool mirrored = false;
    // The parts must be applied in the order that follows: scale, mirror, turn, move. Turning
    // before mirroring would turn the shape the other way, and moving first would swing the offset
    // around the origin.
    t.decompose(angle, mirrored, scale);
    if (scale != 1 && scale > 0)
        group.scale(scale);
    if (mirrored)
        group.mirror(true);
    if (angle != 0)
        group.rotate(angle);
    const lPOINT offset = t.offset();
    if (offset.x != 0 || offset.y != 0)
        group.translate(offset);
}

// An arc (clockwise, centre absolute) through a transform; a mirror reverses it.
bool transform_arc(lARC& arc, const TWO_D_TRANSFORMATION& t) {
    // The end points are mapped as absolute points and then taken relative to the new centre,
    // since the offset of the transform must not be added to a relative vector.
    const lPOINT c = t.apply(arc.centre);
    lPOINT s = t.apply(arc.start_abs());
    lPOINT e = t.apply(arc.end_abs());
    const bool full = arc.is_full_circle();
    // A mirror reverses the sense of rotation. Exchanging the ends keeps the arc clockwise, the
    // form the callers pass on.
    if (t.determinant() < 0)
        std::swap(s, e);
    lARC out;
    out.centre = c;
    out.start = s - c;
    out.end = e - c;
    if (full)
        out.end = out.start;
    // Rounded points may no longer fit a circle, in which case complete throws. The caller's arc
    // is overwritten at the very end, so a false result leaves it as it was, and the caller leaves
    // that arc out.
    try {
        out.complete(false);
    } catch (const std::exception&) {
        return false;
    }
    if (out.radius <= 0)
        return false;
    arc = out;
    return true;
}

} // namespace

// Draws the step's outline with the default D code on a layer named "Profile", shared by all steps
// of the import. A step without a profile, or with an empty one, adds nothing and creates no
// layer.
void IPC2581_READER::read_profile(const xml_node& step) {
    const xml_node profile = step.child("Profile");
    if (!profile)
        return;
    std::unique_ptr<lPOLYGROUP> group = read_contour(profile);
    if (!group)
        return;
    lRECT extent;
    poly_chain_bbox(extent, group->polygons);
    check_placed(transforms_.current(), extent, profile);
    const int layer = layer_for_name("Profile", k_lt_bol, false);
    transform_group(*group, transforms_.current());
    // Lines and arcs live in regions of different kinds. Sorting them first needs one region for
    // each, where drawing in outline order could switch at every edge.
    std::vector<lPOLY_EDGE> straight, arcs;
    for (const lPOLY* p = group->outline(); p; p = p->next) {
        const EDGE_CHAIN chain(*p, false);
        for (lPOLY_EDGE e : chain.edges) {
            if (e.is_arc()) {
                if (!e.in_cw_form())
                    e.to_clockwise_form();
                arcs.push_back(e);
            } else {
                straight.push_back(e);
            }
        }
    }
    set_place(layer);
    release_region();
    if (!straight.empty()) {
        select_region(KIND_TRACE, default_dcode_, true);
        for (const lPOLY_EDGE& e : straight)
            add_trace_item(END_PTS{e.start, e.end});
    }
    release_region();
    if (!arcs.empty()) {
        select_region(KIND_ARC, default_dcode_, true);
        for (const lPOLY_EDGE& e : arcs)
            add_arc_item(static_cast<const lARC&>(e));
    }
    release_region();
}

// ----- geometry items -----

namespace {

// Takes absolute points and stores start and end relative to the centre. Throws from complete when
// no arc fits, and both callers turn that into an error that names the points.
lARC arc_from(lPOINT start, lPOINT end, lPOINT centre, bool ccw) {
    lARC arc;
    arc.centre = centre;
    arc.start = start - centre;
    arc.end = end - centre;
    // Equal ends mean a full circle. Its radius comes from the distance to the centre and the
    // fields are filled directly, without complete, so the direction does not matter here.
    if (arc.start == arc.end) {
        arc.radius = ipc_round(std::hypot(double(arc.start.x), double(arc.start.y)));
        arc.quadrants = 31;
        return arc;
    }
    arc.complete(ccw);
    return arc;
}

} // namespace

// Reads PolyBegin and the steps after it into a chain in which each edge starts at the end of the
// one before. A Polyline passes open as true, contours and cutouts pass false. Children that are
// no steps, such as line and fill descriptions, are passed over.
static EDGE_CHAIN read_poly_edges(IPC2581_READER& r, const xml_node& e, bool open) {
    const xml_node begin = e.child("PolyBegin");
    if (!begin)
        r.error("Missing PolyBegin");
    lPOINT current = r.required_point(begin, "x", "y");
    EDGE_CHAIN chain;
    chain.open = open;
    for (const xml_node c : e.children()) {
        const char* name = c.name();
        if (std::strcmp(name, "PolyStepSegment") == 0) {
            const lPOINT end = r.required_point(c, "x", "y");
            lPOLY_EDGE edge;
            edge.start = current;
            edge.end = end;
            chain.edges.push_back(edge);
            current = end;
        } else if (std::strcmp(name, "PolyStepCurve") == 0) {
            const lPOINT end = r.required_point(c, "x", "y");
            const lPOINT centre = r.required_point(c, "centerX", "centerY");
            // A curve without the attribute counts as counterclockwise, since the missing value
            // reads as false and is then negated. The Arc item reads it the same way.
            const bool ccw = !c.attribute("clockwise").as_bool(false);
            lARC arc;
            try {
                arc = arc_from(current, end, centre, ccw);
            } catch (const std::exception&) {
                r.error("%s: the curve to (%d, %d) has no centre", e.name(), end.x, end.y);
            }
            lPOLY_EDGE edge;
            static_cast<lARC&>(edge) = arc;
            // The flags mark the edge as an arc held in clockwise form, with EDGE_CCW keeping the
            // direction in which the path runs along it.
            edge.flags = EDGE_ARC | EDGE_CW_FORM | (ccw ? uint32_t(EDGE_CCW) : 0u);
            chain.edges.push_back(edge);
            current = end;
        }
    }
    return chain;
}

namespace {

// Returns a new polygon that the caller owns, or null when the chain has no edges or makes no
// polygon.
lPOLY* polygon_from_chain(const EDGE_CHAIN& chain) {
    if (chain.edges.empty())
        return nullptr;
    lPOLY* p = lPOLY::from_edge_chain(chain);
    if (!p)
        return nullptr;
    p->normalize(2, 10);
    return p;
}

bool polygon_is_degenerate(const lPOLY* p) {
    if (!p)
        return true;
    // The probe group merely borrows the polygon to use the group's own emptiness test. The
    // pointer has to be taken out again before the probe is destroyed, or the caller's polygon
    // would go with it.
    lPOLYGROUP probe;
    probe.polygons = const_cast<lPOLY*>(p);
    const bool empty = probe.is_empty();
    probe.polygons = nullptr;
    return empty;
}

} // namespace

// Gives null when there is no Polygon child or its outline encloses nothing, and each caller
// decides what that means: the profile and the Contour item leave it out, while a slot cavity or a
// dictionary shape reports an error. Cutouts without area are dropped, the others pass into the
// group's ownership.
std::unique_ptr<lPOLYGROUP> IPC2581_READER::read_contour(const xml_node& e) {
    const xml_node polygon = e.child("Polygon");
    if (!polygon)
        return nullptr;
    lPOLY* outline = polygon_from_chain(read_poly_edges(*this, polygon, false));
    if (!outline)
        return nullptr;
    std::unique_ptr<lPOLYGROUP> group(new_poly_group(outline));
    if (group->is_empty())
        return nullptr;
    for (const xml_node cut : e.children("Cutout")) {
        lPOLY* hole = polygon_from_chain(read_poly_edges(*this, cut, false));
        if (polygon_is_degenerate(hole)) {
            delete hole;
            continue;
        }
        group->add_hole(hole);
    }
    return group;
}

std::unique_ptr<FEATURE_GROUP> IPC2581_READER::read_feature_items(const xml_node& e) {
    // Items are collected in the coordinates of the file, converted to database units but not
    // placed. Lines and arcs are sorted by D code slot, so the caller can fill one region per
    // slot.
    auto group = std::make_unique<FEATURE_GROUP>();
    FEATURE_GROUP& g = *group;
    // Reads one child element into the group. The special flag does no more than choose the
    // wording of the error for an unknown item.
    const auto item = [&](const xml_node& c, bool special) {
        const char* name = c.name();
        if (std::strcmp(name, "Polyline") == 0) {
            const unsigned slot = resolve_shape(c, 0, false);
            const EDGE_CHAIN chain = read_poly_edges(*this, c, true);
            for (lPOLY_EDGE edge : chain.edges) {
                if (edge.is_arc()) {
                    g.arcs[slot].push_back(static_cast<const lARC&>(edge));
                } else if (edge.start != edge.end) {
                    g.lines[slot].push_back(END_PTS{edge.start, edge.end});
                }
            }
            return;
        }
        if (std::strcmp(name, "Line") == 0) {
            const lPOINT end = required_point(c, "endX", "endY");
            const lPOINT start = required_point(c, "startX", "startY");
            // A line of no length is dropped before its line description is looked up, so it needs
            // no D code.
            if (start == end)
                return;
            g.lines[resolve_shape(c, 0, false)].push_back(END_PTS{start, end});
            return;
        }
        if (std::strcmp(name, "Arc") == 0) {
            const lPOINT start = required_point(c, "startX", "startY");
            const lPOINT end = required_point(c, "endX", "endY");
            const lPOINT centre = required_point(c, "centerX", "centerY");
            const bool ccw = !c.attribute("clockwise").as_bool(false);
            lARC arc;
            try {
                arc = arc_from(start, end, centre, ccw);
            } catch (const std::exception&) {
                error("Arc: no centre fits (%d, %d) to (%d, %d)", start.x, start.y, end.x, end.y);
            }
            g.arcs[resolve_shape(c, 0, false)].push_back(arc);
            return;
        }
        // An area of the item: filled, or, when the item is hollow, its outline drawn with the
        // item's line description.
        const auto area = [&](lPOLYGROUP* made) {
            // Takes over the group it is given: a filled area moves into the feature group, while
            // a hollow one is freed once its edges have been copied as lines and arcs.
            if (is_hollow(c)) {
                stroke_outline(g, *made, outline_slot(c));
                delete made;
            } else {
                g.polygons.push_back(made);
            }
        };
        if (std::strcmp(name, "Circle") == 0) {
            const int32_t d = required_length(c, "diameter");
            area(new_poly_group(new lPOLY(0, 0, d)));
            return;
        }
        if (std::strcmp(name, "Contour") == 0) {
            if (auto contour = read_contour(c)) {
                // A contour states its fill and line on its polygon.
                const xml_node polygon = c.child("Polygon");
                // Either element may say that the contour is hollow. The line comes from the
                // polygon if it has one, else from the contour, else the default D code is used.
                if (is_hollow(polygon) || is_hollow(c))
                    stroke_outline(g, *contour, outline_slot(has_line(polygon) ? polygon : c));
                else
                    g.polygons.push_back(contour.release());
            }
            return;
        }
        if (std::strcmp(name, "UserPrimitiveRef") == 0) {
            const CString id = id_attr(c);
            // The primitive must have been read already, so within the user dictionary an entry
            // can refer to entries above it.
            const auto it = user_primitives_.find(id);
            if (it == user_primitives_.end())
                error("Can't find UserPrimitiveRef: %s", id.GetString());
            g.merge(*it->second);
            return;
        }
        if (std::strcmp(name, "Diamond") == 0) {
            const lPOINT s = required_point(c, "width", "height");
            area(group_of(ol::diamond(s.x, s.y)));
            return;
        }
        if (std::strcmp(name, "Triangle") == 0) {
            const lPOINT s = required_point(c, "base", "height");
            const int32_t b = s.x, h = s.y;
            std::vector<lPOINT> v = {{0, 0}, {b, 0}, {b / 2, h}};
            // Centres the triangle on its bounding box. A base of 100 and a height of 60 give the
            // centre (50, 30) and the corners (-50, -30), (50, -30) and (0, 30). Taking minimum
            // and maximum keeps this right for negative sizes.
            const int32_t cx = (std::min({0, b, b / 2}) + std::max({0, b, b / 2})) / 2;
            const int32_t cy = (std::min(0, h) + std::max(0, h)) / 2;
            for (lPOINT& p : v)
                p = {p.x - cx, p.y - cy};
            area(group_of(v));
            return;
        }
        if (std::strcmp(name, "Text") == 0) {
            const CString raw = text_attr(c, "textString");
            if (raw.IsEmpty())
                return;
            const lPOINT ur = required_point(c, "upperRightX", "upperRightY");
            const lPOINT ll = required_point(c, "lowerLeftX", "lowerLeftY");
            std::string text = raw.str();
            // Quotes around the text are not part of it. Inside, tabs become line breaks, which is
            // why the parser was told to keep them, and character code 8 becomes a comma.
            while (!text.empty() && text.front() == '\'')
                text.erase(text.begin());
            while (!text.empty() && text.back() == '\'')
                text.pop_back();
            for (char& ch : text) {
                if (ch == '\t')
                    ch = '\n';
                else if (ch == 8)
                    ch = ',';
            }
            FEATURE_GROUP::TEXT_RECORD record;
            record.text = CString(text);
            record.position = ll;
            record.font = text_font_;
            // The font is looked up for the first text and kept for the rest of the import.
            if (record.font < 0) {
                // The font of ODB texts; without its font file the texts use the first stroke
                // font rather than vanish.
                record.font = font_file_path(6).IsEmpty() ? 0 : 6;
                text_font_ = record.font;
            }
            // The file gives a box, the database wants a character height. The text is therefore
            // measured at a height of one inch and scaled: if it measures 1.25 inches there and
            // the box is 0.5 inch high, the height becomes 0.4 inch. The measure covers all lines
            // of the text, as the box does.
            const int32_t inch = ipc_round(1000 * g_db_units_per_mil);
            const double box_height = double(ur.y) - ll.y;
            TEXT_BLOCK probe;
            probe.text = record.text;
            set_text_font(probe, record.font);
            probe.style.height = inch;
            lRECT extent;
            double height = box_height;
            if (text_block_extent(probe, extent) && !extent.is_inverted()) {
                const double measured = double(extent.ymax) - extent.ymin;
                // A font that measures nothing would divide by zero: the box height stands.
                if (measured > 0)
                    height = inch * box_height / measured;
            }
            // The sign is dropped because the two corners may be given the other way round.
            record.height = ipc_round(std::fabs(height));
            // A line break at the very end adds no line. The origin belongs to the first line, so
            // it moves up from the lower left corner by one height per further line: three lines
            // of height 100 raise it by 200.
            int lines = 1;
            for (size_t i = 0; i + 1 < text.size(); ++i)
                if (text[i] == '\n')
                    ++lines;
            record.position.y = ipc_round(double(record.position.y) +
                                          double(lines - 1) * record.height);
            g.texts.push_back(record);
            return;
        }
        if (std::strcmp(name, "RectCenter") == 0) {
            const lPOINT s = required_point(c, "width", "height");
            area(group_of(ol::rectangle(s.x, s.y)));
            return;
        }
        // Location and Xform are recorded, not applied, so it does not matter whether they stand
        // before or after the shapes. If one occurs twice, the later one counts.
        if (std::strcmp(name, "Location") == 0) {
            g.location = location_of(c);
            return;
        }
        if (std::strcmp(name, "Xform") == 0) {
            if (const pugi::xml_attribute r = c.attribute("rotation"))
                g.rotation = std::isfinite(r.as_double()) ? r.as_double() : 0.0;
            if (const pugi::xml_attribute m = c.attribute("mirror"))
                g.mirror = m.as_bool(false);
            return;
        }
        {
            // Any other standard primitive (RectRound, Oval, Donut, ...) drawn in place.
            APERTURE a;
            std::vector<lPOLYGROUP*> groups;
            const STANDARD_SHAPE shape = standard_shape(c, name, a, groups);
            // A feature needs polygons, so an aperture is turned into its outline groups. Taking
            // them off the chain one by one passes their ownership to the list.
            if (shape == STANDARD_SHAPE::aperture) {
                lPOLYGROUP_CHAIN chain;
                group_chain_from_aperture(chain, a, true);
                while (chain.head)
                    groups.push_back(chain.pop_front());
            }
            if (shape != STANDARD_SHAPE::none) {
                for (lPOLYGROUP* made : groups)
                    area(made);
                return;
            }
        }
        if (special)
            error("Unknown UserSpecial item: %s", name);
        error("Unknown Features item %s", name);
    };
    // The items inside a UserSpecial are read into the same group as if they stood directly in the
    // feature.
    for (const xml_node c : e.children()) {
        if (std::strcmp(c.name(), "UserSpecial") == 0) {
            for (const xml_node s : c.children())
                item(s, true);
            continue;
        }
        item(c, false);
    }
    return group;
}

// ----- dictionaries and shapes -----

unsigned IPC2581_READER::slot_for_aperture(const APERTURE& aperture) {
    // The sink catches the reason for a failure, so that it can be raised through error together
    // with the file's path. On success its text is not used.
    struct SINK : IDcodeMessageSink {
        CString text;
        void message(const char* format, const char* t) override { text.Format(format, t); }
    } sink;
    const int slot = dcode_for_aperture_or_fail(aperture, 500, &sink);
    if (slot == k_no_dcode_slot)
        error("%s", sink.text.GetString());
    return unsigned(slot);
}

namespace {

// Builds a custom aperture from the primitive records, with the name cut to 30 characters. The
// output is written on success only, so a failed build leaves the caller's aperture alone.
bool make_custom(APERTURE& out, const char* name, const PrimListBuffer& records) {
    std::string cut = name ? name : "";
    if (cut.size() > 30)
        cut.resize(30);
    MACRO_BUILDER builder(cut.c_str());
    builder.add_list(const_cast<PrimListBuffer&>(records).header());
    APERTURE built;
    if (!builder.assign_to(built) || built.shape != k_shape_custom)
        return false;
    out = built;
    return true;
}

} // namespace

unsigned IPC2581_READER::custom_slot(const char* name, const lPOLYGROUP_CHAIN& chain) {
    // Empty groups give no record. If no group is left there is nothing to make an aperture of,
    // which is an error, not an empty D code.
    PrimListBuffer records;
    for (const lPOLYGROUP* g = chain.head; g; g = g->next)
        if (!g->is_empty())
            records.append_polyset(1, *g);
    APERTURE a;
    if (records.count() == 0 || !make_custom(a, name, records))
        error("Cannot process shape %s", name);
    return slot_for_aperture(a);
}

unsigned IPC2581_READER::custom_slot_of(const char* name, const FEATURE_GROUP& primitive) {
    PrimListBuffer records;
    for (const lPOLYGROUP* g : primitive.polygons)
        if (g && !g->is_empty())
            records.append_polyset(1, *g);
    // Lines and arcs become round-ended line records, which need a width. It is the diameter of
    // the slot's round aperture; any other shape gives 0, and the items of that slot are left out.
    const auto width_of = [](unsigned slot) {
        const APERTURE* a = aperture_of_slot(int32_t(slot));
        return a && a->shape == k_shape_circle ? a->x : 0;
    };
    for (const auto& [slot, list] : primitive.lines)
        if (const int32_t w = width_of(slot); w > 0)
            for (const END_PTS& l : list)
                records.append_line(1, k_prim_line_round, w, l.p1.x, l.p1.y, l.p2.x, l.p2.y);
    for (const auto& [slot, list] : primitive.arcs) {
        const int32_t w = width_of(slot);
        if (w <= 0)
            continue;
        for (const lARC& arc : list) {
            // The arc is added as chords of at most 5 degrees, written as line records like the
            // straight items. Each chord starts where the last one ended, and the round ends close
            // the joints.
            const std::vector<lPOINT> points = arc_points(arc);
            for (size_t k = 1; k < points.size(); ++k)
                records.append_line(1, k_prim_line_round, w, points[k - 1].x, points[k - 1].y,
                                    points[k].x, points[k].y);
        }
    }
    APERTURE a;
    if (records.count() == 0 || !make_custom(a, name, records))
        error("Cannot process shape %s", name);
    return slot_for_aperture(a);
}

unsigned IPC2581_READER::line_desc_dcode(const xml_node& e) {
    // A missing LineDesc element reads as an empty lineEnd and so ends here as well. The message
    // is shown directly, without the file's path, and the empty exception tells the caller that it
    // has been shown.
    const CString end = upper_attr(e, "lineEnd");
    if (end != "ROUND") {
        if (messages_)
            messages_->Error("Unknown lineEnd: %s", end.GetString());
        throw KRV_EXCEPTION(CString());
    }
    // Read as text first because a writer may put the unit behind the number. A negative width
    // counts by its size, and one that rounds to 0 gives the default D code.
    const char* width_text = e.attribute("lineWidth").as_string();
    const int32_t width = to_db(leading_real(width_text), e, "lineWidth");
    if (width == 0)
        return default_dcode_;
    CString key;
    key.Format("ROUND\t%s", width_text);
    const auto it = shape_map_.find(key);
    if (it != shape_map_.end())
        return it->second;
    APERTURE a;
    a.reset(k_shape_circle);
    a.x = std::abs(width);
    a.y = 0;
    const unsigned slot = slot_for_aperture(a);
    shape_map_[key] = slot;
    return slot;
}

// Stores each entry's D code slot under its id. The map is shared with the standard and user
// primitives and with keys made up in this file; those contain tabs to set them apart from plain
// ids. Units of the dictionary apply until its end and are popped only if they were pushed.
void IPC2581_READER::read_line_dictionary(const xml_node& e) {
    const pugi::xml_attribute u = e.attribute("units");
    if (u)
        push_units(units_factor(u.as_string(), true));
    for (const xml_node entry : e.children("EntryLineDesc"))
        shape_map_[id_attr(entry)] = line_desc_dcode(entry.child("LineDesc"));
    if (u)
        pop_units();
}

// The shape of a standard primitive element (Circle, RectCenter, RectRound, ...): an aperture,
// or, for a shape no aperture of ours holds, its outline groups centred at the origin (owned by
// the caller). none for an element that is no standard primitive. `name` names the shape in
// errors and custom apertures.
IPC2581_READER::STANDARD_SHAPE IPC2581_READER::standard_shape(const xml_node& p, const char* name,
                                                              APERTURE& a,
                                                              std::vector<lPOLYGROUP*>& groups) {
    const char* kind = p ? p.name() : "";
    // Puts the finished groups into the caller's list, which then owns them, and gives the
    // matching result.
    const auto outlines = [&groups](std::vector<lPOLYGROUP*> made) {
        groups = std::move(made);
        return STANDARD_SHAPE::outlines;
    };
    if (std::strcmp(kind, "Circle") == 0) {
        a.reset(k_shape_circle);
        a.x = required_length(p, "diameter");
        a.y = 0;
        return STANDARD_SHAPE::aperture;
    } else if (std::strcmp(kind, "RectCenter") == 0 || std::strcmp(kind, "Oval") == 0 ||
               std::strcmp(kind, "Ellipse") == 0) {
        // Of the three names just RectCenter starts with R. Oval and Ellipse both become an
        // obround.
        const bool rectangle = kind[0] == 'R';
        const lPOINT s = required_point(p, "width", "height");
        a.reset(rectangle ? k_shape_rectangle : k_shape_obround);
        a.x = s.x;
        a.y = s.y;
        if (rectangle)
            a.make_rectangle();
        else
            a.make_obround();
        return STANDARD_SHAPE::aperture;
    } else if (std::strcmp(kind, "Thermal") == 0) {
        const CString shape = text_attr(p, "shape");
        const int32_t outer = required_length(p, "outerDiameter");
        const int32_t inner = required_length(p, "innerDiameter");
        const int32_t gap = required_length(p, "gap");
        const double start = required_real(p, "spokeStartAngle");
        int count = p.attribute("spokeCount").as_int(0);
        // A missing or senseless spoke count becomes 4. The round thermal then takes at most 8
        // cuts.
        if (count <= 0)
            count = 4;
        if (shape == "ROUND") {
            THERMAL_PARAMS t;
            t.outer = outer;
            t.inner = inner;
            t.cut = gap;
            t.angle = start;
            t.cuts = std::min(count, 8);
            if (!make_thermal_aperture(a, t))
                error("Cannot process shape %s", name);
            return STANDARD_SHAPE::aperture;
        } else if (shape == "SQUARE" || shape == "HEXAGON" || shape == "OCTAGON") {
            // The ring dark, the spokes cut out of it as square-ended clear lines reaching
            // past the outline's corners.
            lPOLYGROUP ring;
            // The group owns both outlines and frees them at the end of this branch, after the
            // records have been made from it.
            ring.polygons = outline_of(ol::shape_of(shape, outer));
            ring.add_hole(outline_of(ol::shape_of(shape, inner)));
            PrimListBuffer records;
            records.append_polyset(1, ring);
            // Half the size times the square root of 2 is the distance to a square's corner: an
            // outer size of 1000 gives 707. Shorter spokes would leave copper in the corners when
            // they run along the diagonals.
            const int32_t r = ipc_round(outer / 2 * std::sqrt(2.0));
            for (int k = 0; k < std::min(count, 360); ++k) {
                // The spokes are spread evenly over the full turn: 4 spokes from a start angle of
                // 45 stand at 45, 135, 225 and 315 degrees. Each is drawn from the centre outward.
                const double a_deg = k * (360.0 / count) + start;
                const double rad = a_deg * k_pi / 180;
                records.append_line(0, k_prim_line_square, gap, 0, 0, ipc_round(r * std::cos(rad)),
                                    ipc_round(r * std::sin(rad)));
            }
            if (!make_custom(a, name, records))
                error("Cannot process shape %s", name);
            return STANDARD_SHAPE::aperture;
        } else {
            error("Unknown shape for Thermal: %s", shape.GetString());
        }
    } else if (std::strcmp(kind, "RectRound") == 0) {
        const lPOINT s = required_point(p, "width", "height");
        const int32_t radius = required_length(p, "radius");
        const bool ur = p.attribute("upperRight").as_bool(false);
        const bool ul = p.attribute("upperLeft").as_bool(false);
        const bool lr = p.attribute("lowerRight").as_bool(false);
        const bool ll = p.attribute("lowerLeft").as_bool(false);
        // The radius cannot exceed half the shorter side, or the corner arcs would overlap: 1000
        // by 400 with a radius of 300 is drawn with 200.
        const int32_t r = std::clamp(radius, 0, std::min(s.x, s.y) / 2);
        if (r == 0 || (!ur && !ul && !lr && !ll)) {
            // No corner is rounded: a plain rectangle.
            a.reset(k_shape_rectangle);
            a.x = s.x;
            a.y = s.y;
            a.make_rectangle();
            return STANDARD_SHAPE::aperture;
        }
        if (!(ur && ul && lr && ll)) {
            // Only the flagged corners are rounded: the outline, each round corner a quarter
            // circle of 8 steps.
            const int32_t x = s.x / 2, y = s.y / 2;
            std::vector<lPOINT> v;
            // The signs tell on which side of the centre the corner lies. For the upper right
            // corner (500, 200) with r = 100 the arc centre is (400, 100), and the points run from
            // (500, 100) to (400, 200). The calls below go counterclockwise, each arc ending where
            // the next side begins.
            const auto corner = [&](bool round, lPOINT at, double from_deg, int sx, int sy) {
                if (!round) {
                    v.push_back(at);
                    return;
                }
                const lPOINT c{at.x - sx * r, at.y - sy * r};
                for (int k = 0; k <= 8; ++k) {
                    const double rad = (from_deg + k * 11.25) * k_pi / 180;
                    v.push_back(
                        {c.x + ipc_round(r * std::cos(rad)), c.y + ipc_round(r * std::sin(rad))});
                }
            };
            corner(lr, {x, -y}, 270, 1, -1);
            corner(ur, {x, y}, 0, 1, 1);
            corner(ul, {-x, y}, 90, -1, 1);
            corner(ll, {-x, -y}, 180, -1, -1);
            return outlines({group_of(v)});
        }
        a.reset(k_shape_rounded_rect);
        a.x = s.x;
        a.y = s.y;
        // This shape carries its corner radius as a plain number in the data field.
        a.data = uintptr_t(uint32_t(r));
        return STANDARD_SHAPE::aperture;
    } else if (std::strcmp(kind, "Donut") == 0) {
        // The outer diameter arrives in x and the inner one in y. For the round donut they go
        // straight into the aperture, where y of a circle is its hole.
        const lPOINT s = required_point(p, "outerDiameter", "innerDiameter");
        const CString shape = text_attr(p, "shape");
        if (shape == "ROUND") {
            a.reset(k_shape_circle);
            a.x = s.x;
            a.y = s.y;
            return STANDARD_SHAPE::aperture;
        } else if (shape == "SQUARE" || shape == "HEXAGON" || shape == "OCTAGON") {
            lPOLYGROUP* g = group_of(ol::shape_of(shape, s.x));
            g->add_hole(outline_of(ol::shape_of(shape, s.y)));
            return outlines({g});
        } else {
            error("Uknown Donut shape: %s", shape.GetString());
        }
    } else if (std::strcmp(kind, "Diamond") == 0) {
        const lPOINT s = required_point(p, "width", "height");
        // The diamond aperture has a single size, so unequal width and height need an outline.
        if (s.x != s.y) {
            return outlines({group_of(ol::diamond(s.x, s.y))});
        } else {
            a.reset(k_shape_diamond);
            a.x = s.x;
            a.y = 0;
            return STANDARD_SHAPE::aperture;
        }
    } else if (std::strcmp(kind, "Contour") == 0) {
        std::unique_ptr<lPOLYGROUP> g = read_contour(p);
        if (!g)
            error("Cannot process shape %s", name);
        return outlines({g.release()});
    } else if (std::strcmp(kind, "Butterfly") == 0) {
        const CString shape = text_attr(p, "shape");
        if (shape != "SQUARE") {
            a.reset(k_shape_target);
            a.x = required_length(p, "diameter");
            a.y = 4;
            return STANDARD_SHAPE::aperture;
        } else {
            // Two squares of half the side that touch at the centre, upper left and lower right. A
            // side of 100 gives one from (-50, 0) to (0, 50) and one from (0, -50) to (50, 0).
            const int32_t h = required_length(p, "side") / 2;
            return outlines({group_of({{0, 0}, {0, h}, {-h, h}, {-h, 0}}),
                             group_of({{0, 0}, {0, -h}, {h, -h}, {h, 0}})});
        }
    } else if (std::strcmp(kind, "Octagon") == 0) {
        return outlines({group_of(ol::octagon(required_length(p, "length")))});
    } else if (std::strcmp(kind, "Hexagon") == 0) {
        return outlines({group_of(ol::hexagon(required_length(p, "length")))});
    } else if (std::strcmp(kind, "RectCorner") == 0) {
        // The corners keep the coordinates of the file and are not centred.
        const lPOINT ll = required_point(p, "lowerLeftX", "lowerLeftY");
        const lPOINT ur = required_point(p, "upperRightX", "upperRightY");
        return outlines({group_of({ll, {ur.x, ll.y}, ur, {ll.x, ur.y}})});
    } else if (std::strcmp(kind, "RectCham") == 0) {
        const lPOINT s = required_point(p, "width", "height");
        const int32_t c = required_length(p, "chamfer");
        if (c == 0) {
            a.reset(k_shape_rectangle);
            a.x = s.x;
            a.y = s.y;
            a.make_rectangle();
            return STANDARD_SHAPE::aperture;
        } else {
            // The rectangle with a corner of legs c cut off at every flagged corner.
            const int32_t x = s.x / 2, y = s.y / 2;
            const bool ur = p.attribute("upperRight").as_bool(false);
            const bool ul = p.attribute("upperLeft").as_bool(false);
            const bool lr = p.attribute("lowerRight").as_bool(false);
            const bool ll = p.attribute("lowerLeft").as_bool(false);
            std::vector<lPOINT> v;
            // A cut corner gives two points in place of one, in the order of the counterclockwise
            // walk. For 1000 by 400 with a chamfer of 50 the lower left corner becomes (-500,
            // -150) and (-450, -200).
            const auto corner = [&](bool cut, lPOINT at, lPOINT in1, lPOINT in2) {
                if (cut) {
                    v.push_back(in1);
                    v.push_back(in2);
                } else {
                    v.push_back(at);
                }
            };
            corner(ll, {-x, -y}, {-x, -y + c}, {-x + c, -y});
            corner(lr, {x, -y}, {x - c, -y}, {x, -y + c});
            corner(ur, {x, y}, {x, y - c}, {x - c, y});
            corner(ul, {-x, y}, {-x + c, y}, {-x, y - c});
            return outlines({group_of(v)});
        }
    } else if (std::strcmp(kind, "Moire") == 0) {
        const int32_t d = required_nonzero_length(p, "diameter");
        const int32_t ring = required_nonzero_length(p, "ringWidth");
        const int32_t gap = required_nonzero_length(p, "ringGap");
        const int32_t w = required_nonzero_length(p, "lineWidth");
        const double angle = required_real(p, "lineAngle");
        PrimListBuffer records;
        const int32_t r = d / 2;
        // Two lines through the centre at right angles, each as long as the diameter, form the
        // cross.
        for (int k = 0; k < 2; ++k) {
            const double rad = (angle + 90.0 * k) * k_pi / 180;
            const int32_t cx = ipc_round(r * std::cos(rad)), cy = ipc_round(r * std::sin(rad));
            records.append_line(1, k_prim_line_round, w, -cx, -cy, cx, cy);
        }
        int rings = 0;
        // The radius is that of the ring's middle line and shrinks by the gap. A diameter of 1000,
        // rings of 50 and a gap of 200 give radii 500, 300 and 100, so rings of 1050/950, 650/550
        // and 250/150. The gap cannot be 0 here, and the count limits the loop when it is tiny.
        for (int32_t radius = r; radius > 0 && rings < 10000; radius -= std::abs(gap), ++rings)
            records.append_ring(1, 2 * radius + ring, std::max(0, 2 * radius - ring), 0, 0);
        if (!make_custom(a, name, records))
            error("Cannot process shape %s", name);
        return STANDARD_SHAPE::aperture;
    } else if (std::strcmp(kind, "Triangle") == 0) {
        const lPOINT s = required_point(p, "base", "height");
        return outlines({group_of({{-s.x / 2, -s.y / 2}, {s.x / 2, -s.y / 2}, {0, s.y / 2}})});
    } else {
        return STANDARD_SHAPE::none;
    }
    return STANDARD_SHAPE::aperture;
}

// Turns each entry into a D code at once and stores the slot under the entry's id; features refer
// to it later through resolve_shape. The first child of the entry is taken as its shape, and a
// repeated id replaces the earlier one.
void IPC2581_READER::read_standard_dictionary(const xml_node& e) {
    const pugi::xml_attribute u = e.attribute("units");
    if (u)
        push_units(units_factor(u.as_string(), true));
    for (const xml_node entry : e.children("EntryStandard")) {
        const CString id = id_attr(entry);
        const xml_node p = entry.first_child();
        APERTURE a;
        std::vector<lPOLYGROUP*> groups;
        unsigned slot = 0;
        switch (standard_shape(p, id.GetString(), a, groups)) {
        case STANDARD_SHAPE::none:
            // The call throws, so control does not run on into the next case.
            error("Unknown EntryStandard: %s", p ? p.name() : "");
        case STANDARD_SHAPE::aperture:
            slot = slot_for_aperture(a);
            break;
        case STANDARD_SHAPE::outlines: {
            lPOLYGROUP_CHAIN chain;
            // Pushed to the front from the last group to the first, which keeps their order. The
            // chain then holds the groups.
            for (auto it = groups.rbegin(); it != groups.rend(); ++it)
                chain.push_front(*it);
            slot = custom_slot(id.GetString(), chain);
            break;
        }
        }
        shape_map_[id] = slot;
    }
    if (u)
        pop_units();
}

void IPC2581_READER::read_user_dictionary(const xml_node& e) {
    const pugi::xml_attribute u = e.attribute("units");
    if (u)
        push_units(units_factor(u.as_string(), true));
    for (const xml_node entry : e.children("EntryUser")) {
        const xml_node special = entry.child("UserSpecial");
        if (!special)
            continue;
        // The items of the UserSpecial element itself, every item kind allowed.
        user_primitives_[id_attr(entry)] = read_feature_items(special);
    }
    if (u)
        pop_units();
}

// Finds the D code of an element from whichever description it carries, trying them in the order
// written here: line, line reference, standard primitive, user primitive, hole. Rotation and
// mirror are used for standard primitives, as the other branches do not look at them.
unsigned IPC2581_READER::resolve_shape(const xml_node& e, double rotation, bool mirror) {
    if (const xml_node d = e.child("LineDesc"))
        return line_desc_dcode(d);
    if (const xml_node d = e.child("LineDescRef")) {
        const CString id = id_attr(d);
        const auto it = shape_map_.find(id);
        if (it == shape_map_.end())
            error("Can't find LineDescRef %s", id.GetString());
        return it->second;
    }
    if (const xml_node d = e.child("StandardPrimitiveRef")) {
        const CString id = id_attr(d);
        CString key = id;
        // A turned or mirrored shape is kept under its own key, the id followed by the angle and
        // the mirror flag, so a hundred pads turned by 90 degrees build one aperture.
        const bool turned = rotation != 0 || mirror;
        if (turned) {
            CString suffix;
            suffix.Format("\t%g\t%d", rotation, mirror ? 1 : 0);
            key += suffix;
        }
        if (const auto it = shape_map_.find(key); it != shape_map_.end())
            return it->second;
        const auto plain = shape_map_.find(id);
        if (!turned || plain == shape_map_.end())
            error("Can't find StandardPrimitiveRef: %s", id.GetString());
        const APERTURE* source = aperture_of_slot(int32_t(plain->second));
        if (!source)
            error("Can't find StandardPrimitiveRef: %s", id.GetString());
        // A circle looks the same however it is turned, so the plain D code is shared.
        if (source->shape == k_shape_circle)
            return plain->second;
        APERTURE a;
        a.copy_from(*source, false, 0);
        a.rotate_and_mirror(rotation, mirror, true);
        const unsigned slot = slot_for_aperture(a);
        shape_map_[key] = slot;
        return slot;
    }
    if (const xml_node d = e.child("UserPrimitiveRef")) {
        const CString id = id_attr(d);
        if (const auto it = shape_map_.find(id); it != shape_map_.end())
            return it->second;
        const auto prim = user_primitives_.find(id);
        if (prim == user_primitives_.end())
            error("Can't find UserPrimitiveRef: %s", id.GetString());
        // A user primitive becomes an aperture when a pad first refers to it. Later references
        // find the slot in the map.
        const unsigned slot = custom_slot_of(id.GetString(), *prim->second);
        shape_map_[id] = slot;
        return slot;
    }
    const CString plating = text_attr(e, "platingStatus");
    if (!plating.IsEmpty())
        return hole_slot(plating, required_length(e, "diameter"));
    // A package pin may come without a shape. read_package tests for this value and draws a small
    // circle, while read_padstack refuses it.
    if (std::strcmp(e.name(), "Pin") == 0)
        return unsigned(k_no_dcode_slot);
    error("Cannot determine shape for %s", e.name());
}

// Gives the D code of a drill tool for this diameter and plating. Equal holes share the cached
// slot, and the key holds both values, as a plated and a nonplated hole of one size need different
// tools.
unsigned IPC2581_READER::hole_slot(const CString& plating, int32_t d) {
    CString key;
    key.Format("Hole\t%d\t%s", d, plating.GetString());
    if (const auto it = shape_map_.find(key); it != shape_map_.end())
        return it->second;
    int tool_type = -1;
    if (plating == "PLATED")
        tool_type = 0;
    else if (plating == "NONPLATED")
        tool_type = 1;
    else if (plating == "VIA")
        tool_type = 3;
    else
        error("Unknown platingStatus: %s", plating.GetString());
    // The hole's own drill tool: a tool of the job with this diameter and type, else a free
    // one (a drill aperture follows its tool's diameter, so tools are never shared by sizes).
    TOOL_DESC tool;
    tool.diameter = std::abs(d);
    tool.type = uint32_t(tool_type);
    // Tool 0 stands for none found yet, so both loops start at 1, and the second one does nothing
    // if the first found a match.
    for (int t = 1; t < TOOL_TABLE::k_tools && tool.tool == 0; ++t)
        if (g_tool_table.diameters[t] == tool.diameter && g_tool_table.types[t] == tool.type)
            tool.tool = uint32_t(t);
    // A free tool: neither used nor the tool of a drill aperture of the job.
    for (int t = 1; t < TOOL_TABLE::k_tools && tool.tool == 0; ++t)
        if (g_tool_table.is_unmapped_unused(t) && g_tool_table.chains[t] == nullptr)
            tool.tool = uint32_t(t);
    if (tool.tool == 0)
        error("Cannot process shape %s: no drill tool is free", key.GetString());
    // The tool is entered into the table before its aperture is asked for, because a drill
    // aperture follows its tool.
    g_tool_table.merge_tool(tool);
    const unsigned slot = slot_for_aperture(tool.to_aperture());
    shape_map_[key] = slot;
    return slot;
}

// Reduces a slot outline to what a round tool mills: a line of the slot's width, or a single hole
// when the slot is as long as it is wide. A cavity without a usable outline is an error.
void IPC2581_READER::add_slot_cavity(int layer, bool positive, const xml_node& e,
                                     const CString& net) {
    const xml_node outline = e.child("Outline");
    std::unique_ptr<lPOLYGROUP> group = read_contour(outline);
    if (!group)
        error("SlotCavity \"%s\": no outline", text_attr(e, "name").GetString());
    const lPOINT at = location_of(e.child("Location"));
    // The location is part of the local geometry, so it is applied before the range check and
    // before the step's own transform.
    if (at.x != 0 || at.y != 0)
        group->translate(at);
    lRECT extent;
    poly_chain_bbox(extent, group->polygons);
    check_placed(transforms_.current(), extent, e);
    transform_group(*group, transforms_.current());
    // The slot a round tool cuts: its axis is the outline's principal axis (of the second
    // moments of its vertices), its width the outline's extent across that axis.
    std::vector<lPOINT> points;
    for (const lPOLY_EDGE& edge : EDGE_CHAIN(*group->outline(), false).edges) {
        if (!edge.is_arc()) {
            points.push_back(edge.start);
            continue;
        }
        const std::vector<lPOINT> along = arc_points(edge);
        // The last point of the arc is left out, since the next edge begins there. Counting it
        // twice would pull the mean and the axis towards it.
        points.insert(points.end(), along.begin(), along.end() - 1);
    }
    if (points.size() < 3)
        error("SlotCavity \"%s\": an empty outline", text_attr(e, "name").GetString());
    dPOINT mean;
    const double theta = principal_direction(points, mean);
    const double mx = mean.x, my = mean.y;
    const double ux = std::cos(theta), uy = std::sin(theta);
    double along_min = 1e300, along_max = -1e300, across_min = 1e300, across_max = -1e300;
    for (const lPOINT& v : points) {
        // The vertex is measured from the mean along the axis and at right angles to it. The
        // extremes give the slot's length and width at any angle.
        const double along = (v.x - mx) * ux + (v.y - my) * uy;
        const double across = -(v.x - mx) * uy + (v.y - my) * ux;
        along_min = std::min(along_min, along);
        along_max = std::max(along_max, along);
        across_min = std::min(across_min, across);
        across_max = std::max(across_max, across);
    }
    const double width_real = across_max - across_min;
    const double centre_along = (along_min + along_max) / 2,
                 centre_across = (across_min + across_max) / 2;
    // The middle of the extents can differ from the mean of the vertices, as an arc adds many
    // points at one end. It is therefore computed on the axes and turned back into coordinates.
    const double cx = mx + ux * centre_along - uy * centre_across;
    const double cy = my + uy * centre_along + ux * centre_across;
    // The round ends of the line add half a width at each end, so the axis is shorter than the
    // outline: 1000 by 200 gives a line from -400 to 400 of width 200. It cannot fall below 0,
    // which gives equal ends and so a pad.
    const double half = std::max(0.0, (along_max - along_min - width_real) / 2);
    const int32_t width = ipc_round(width_real);
    const lPOINT a{ipc_round(cx - ux * half), ipc_round(cy - uy * half)};
    const lPOINT b{ipc_round(cx + ux * half), ipc_round(cy + uy * half)};
    // A cavity that states no plating is taken as nonplated.
    const unsigned slot =
        hole_slot(text_attr(e, "platingStatus").IsEmpty() ? CString("NONPLATED")
                                                          : text_attr(e, "platingStatus"),
                  width);
    set_place(layer);
    release_region();
    if (a == b) {
        select_region(KIND_PAD, slot, positive);
        if (add_pad_item(a))
            set_net(g_walk_cursor, net);
    } else {
        select_region(KIND_TRACE, slot, positive);
        if (add_trace_item(END_PTS{a, b}))
            set_net(g_walk_cursor, net);
    }
    release_region();
}

unsigned IPC2581_READER::outline_slot(const xml_node& e) {
    return has_line(e) ? resolve_shape(e, 0, false) : default_dcode_;
}

// ----- layer features -----

void IPC2581_READER::set_net(const DBP& element, const CString& net) {
    // Callers pass the result of an insertion without testing it, so an empty element is accepted
    // here. "No Net" is a placeholder in the file and is not stored as a net name.
    if (element.empty() || net.IsEmpty() || net == "No Net")
        return;
    int32_t tag = 0;
    tag_id_from_text(tag, net);
    set_net_word(element, with_tag_id(1, tag_id(tag)));
}

unsigned IPC2581_READER::text_dcode() {
    APERTURE a;
    a.reset(k_shape_circle);
    a.x = to_db_units(10.0);
    a.y = 0;
    // One round aperture serves all texts, kept under its own description as the key.
    const CString key = a.columns_text();
    if (const auto it = shape_map_.find(key); it != shape_map_.end())
        return it->second;
    const unsigned slot = slot_for_aperture(a);
    shape_map_[key] = slot;
    return slot;
}

void IPC2581_READER::add_text(const FEATURE_GROUP::TEXT_RECORD& record, const xml_node& features) {
    const unsigned slot = text_dcode();
    const TWO_D_TRANSFORMATION& t = transforms_.current();
    const lPOINT origin = placed(t, record.position, features);
    double angle = 0, scale = 1;
    bool mirrored = false;
    t.decompose(angle, mirrored, scale);
    release_region();
    // A text gets a region of its own through the insert list and not through select_region, so
    // the caches of the path are cleared here too.
    for (int i = 0; i < SR_STACK_ARRAY.size(); ++i)
        SR_STACK_ARRAY[i].cached = nullptr;
    TEXT_BLOCK* block = create_text_block(
        get_insert_list(0, place_layer_, place_sublayer_), int(slot));
    auto* region = static_cast<REGION*>(block->owner);
    block->text = record.text;
    set_text_font(*block, record.font);
    // The transform is split into angle, mirror and scale because a text block stores them as
    // style values and not as changed points.
    block->style.height = ipc_round(record.height * (scale > 0 ? scale : 1));
    // The whole placement: the corner goes through the transform, the angle turns with it and
    // a mirror flips the text.
    block->origin = origin;
    double a = mirrored ? angle - 0.0 : angle;
    a = std::fmod(a, 360.0);
    // fmod keeps the sign, so -90 stays negative and is brought to 270. The stored angle lies from
    // 0 up to 360.
    if (a < 0)
        a += 360.0;
    block->style.angle = a;
    block->style.flags = mirrored ? 1 : 0;
    // A text that yields no geometry would leave an empty region, so the region is removed as a
    // whole.
    if (!text_element_make_geometry(*block))
        delete_region_whole(region);
    // The cursor is emptied so that the next item cannot be added to the text's region.
    g_walk_cursor = DBP();
}

// Places a pad at the point, or returns the one already there. The result is empty when the
// insertion fails, which set_net and set_pad_component accept.
DBP IPC2581_READER::add_pad(int layer, lPOINT point, bool positive, const xml_node& e) {
    double rotation = 0;
    bool mirror = false;
    read_xform(e, rotation, mirror);
    const unsigned slot = resolve_shape(e, rotation, mirror);
    const lPOINT p = placed(transforms_.current(), point, e);
    // Pads are remembered by layer, D code and placed position. A pad listed both in a pad stack
    // and in a layer feature is thus drawn once, and the second listing can still add its net and
    // pin.
    auto& points = pad_map_[{layer, slot}];
    if (const auto it = points.find({p.x, p.y}); it != points.end())
        return it->second;
    // The layer may have changed since the last item, which select_region does not notice, so the
    // region is closed first.
    release_region();
    select_region(KIND_PAD, slot, positive);
    if (!add_pad_item(p))
        return DBP();
    const DBP pad = g_walk_cursor;
    points[{p.x, p.y}] = pad;
    return pad;
}

void IPC2581_READER::read_layer_features(int layer, const xml_node& e) {
    release_region();
    for (const xml_node set : e.children("Set")) {
        const bool positive = text_attr(set, "polarity") != "NEGATIVE";
        // The second test is true when the polarity differs: the current sublayer is negative and
        // the set positive, or the reverse. In either case the region and the cached block belong
        // to another place.
        if (layer != place_layer_ || (place_sublayer_ == -2) == positive) {
            release_region();
            clear_sr_cache();
        }
        place_layer_ = layer;
        place_sublayer_ = positive ? -1 : -2;
        const CString net = text_attr(set, "net");
        for (const xml_node features : set.children("Features")) {
            // The group is freed at the end of each round, together with any polygon not handed to
            // the database.
            std::unique_ptr<FEATURE_GROUP> group = read_feature_items(features);
            int pushed = 0;
            if (group->mirror) {
                transforms_.push(TWO_D_TRANSFORMATION::mirror(true));
                ++pushed;
            }
            if (group->rotation != 0) {
                transforms_.push(TWO_D_TRANSFORMATION::rotation(group->rotation));
                ++pushed;
            }
            if (group->location.x != 0 || group->location.y != 0) {
                transforms_.push(
                    TWO_D_TRANSFORMATION::translation(group->location.x, group->location.y));
                ++pushed;
            }
            // Refers to the top of the transform stack, so nothing may be pushed or popped until
            // the items below are placed.
            const TWO_D_TRANSFORMATION& t = transforms_.current();
            for (const auto& [slot, list] : group->lines) {
                select_region(KIND_TRACE, slot, positive);
                for (END_PTS s : list) {
                    s.p1 = placed(t, s.p1, features);
                    s.p2 = placed(t, s.p2, features);
                    if (add_trace_item(s))
                        set_net(g_walk_cursor, net);
                }
            }
            for (const auto& [slot, list] : group->arcs) {
                select_region(KIND_ARC, slot, positive);
                for (lARC arc : list) {
                    // These calls check the range and their results are dropped. transform_arc
                    // maps the arc itself and returns false where no arc is left, which is then
                    // skipped.
                    placed(t, arc.centre, features);
                    placed(t, arc.start_abs(), features);
                    placed(t, arc.end_abs(), features);
                    if (transform_arc(arc, t) && add_arc_item(arc))
                        set_net(g_walk_cursor, net);
                }
            }
            if (!group->polygons.empty()) {
                select_region(KIND_POLYGON, NO_SLOT, positive);
                for (lPOLYGROUP*& g : group->polygons) {
                    lRECT extent;
                    poly_chain_bbox(extent, g->polygons);
                    check_placed(t, extent, features);
                    // The entry is cleared before the polygon is passed on. From there the
                    // insertion owns it, and the group's destructor must not free it a second
                    // time.
                    lPOLYGROUP* taken = g;
                    g = nullptr;
                    transform_group(*taken, t);
                    if (add_polygon_item(taken))
                        set_net(g_walk_cursor, net);
                }
                group->polygons.clear();
            }
            for (const FEATURE_GROUP::TEXT_RECORD& text : group->texts)
                add_text(text, features);
            while (pushed-- > 0)
                transforms_.pop();
        }
        for (const xml_node hole : set.children("Hole")) {
            // A Hole carries its position in attributes of its own, a Pad in a Location child.
            const lPOINT p = required_point(hole, "x", "y");
            set_net(add_pad(layer, p, positive, hole), net);
        }
        for (const xml_node slot : set.children("SlotCavity"))
            add_slot_cavity(layer, positive, slot, net);
        for (const xml_node pad : set.children("Pad")) {
            const lPOINT p = location_of(pad.child("Location"));
            const DBP added = add_pad(layer, p, positive, pad);
            set_net(added, net);
            // A board's own pad names its pin too (a KiCad export's copper pads).
            set_pad_component(added, pad);
        }
    }
    release_region();
}

// ----- padstacks, packages, components and the bill of materials -----

void IPC2581_READER::set_pad_component(const DBP& pad, const xml_node& e) {
    // The component is named on the element itself or on a PinRef child, and the pin is read from
    // the same place. A missing pin is passed as null, so the pad still gets its component.
    CString component = text_attr(e, "componentRef"), pin;
    if (component.IsEmpty()) {
        if (const xml_node ref = e.child("PinRef")) {
            component = text_attr(ref, "componentRef");
            pin = text_attr(ref, "pin");
        }
    } else {
        pin = text_attr(e, "pin");
    }
    if (!component.IsEmpty() && !pad.empty())
        set_component_attributes(pad, component.GetString(),
                                 pin.IsEmpty() ? nullptr : pin.GetString());
}

void IPC2581_READER::read_padstack(const xml_node& e) {
    const CString net = text_attr(e, "net");
    for (const xml_node c : e.children()) {
        // Text between the elements is also a child node and has no shape, so it is skipped.
        if (c.type() != pugi::node_element)
            continue;
        double rotation = 0;
        bool mirror = false;
        read_xform(c, rotation, mirror);
        const unsigned shape = resolve_shape(c, rotation, mirror);
        // The shape is tested before a layer is chosen, so a bad item creates no drill layer.
        // add_pad resolves it again, from the cache where there is an entry.
        if (shape == unsigned(k_no_dcode_slot))
            error("Cannot determine shape for %s", c.name());
        if (std::strcmp(c.name(), "LayerHole") == 0) {
            const lPOINT p = required_point(c, "x", "y");
            const xml_node span = c.child("Span");
            const CString from = text_attr(span, "fromLayer"), to = text_attr(span, "toLayer");
            const auto f = layer_map_.find(from);
            if (f == layer_map_.end())
                error("Unknown layer name: \"%s\"", from.GetString());
            const auto t = layer_map_.find(to);
            if (t == layer_map_.end())
                error("Unknown layer name: \"%s\"", to.GetString());
            int layer;
            // A span from the top to the bottom conductor goes to the shared drill layer. Any
            // other pair gets a layer of its own, such as "Via (L2-L3)", used by all holes of that
            // span.
            if (layer_desc(f->second).type == k_lt_cpu && layer_desc(t->second).type == k_lt_cpl) {
                layer = layer_for_name("Drill Through", k_lt_dri, false);
            } else {
                CString name;
                name.Format("Via (%s-%s)", from.GetString(), to.GetString());
                layer = layer_for_name(name, k_lt_via, false);
            }
            set_place(layer);
            set_net(add_pad(layer, p, true, c), net);
        } else if (std::strcmp(c.name(), "LayerPad") == 0) {
            const lPOINT p = location_of(c.child("Location"));
            const int layer = layer_of_ref(c);
            set_place(layer);
            const DBP pad = add_pad(layer, p, true, c);
            set_net(pad, net);
            set_pad_component(pad, c);
        } else {
            error("Unknown PadStack item: %s", c.name());
        }
    }
}

namespace {

// Accepts an optional sign and digits with blanks around them, so "12" and " +7 " are numbers,
// while "A1", "1.5" and an empty text are not. The value is written only on success.
bool is_integer_text(const CString& text, long& value) {
    const char* s = text.GetString();
    while (*s == ' ' || *s == '\t')
        ++s;
    const char* start = s;
    if (*s == '+' || *s == '-')
        ++s;
    if (!std::isdigit(static_cast<unsigned char>(*s)))
        return false;
    while (std::isdigit(static_cast<unsigned char>(*s)))
        ++s;
    while (*s == ' ' || *s == '\t')
        ++s;
    if (*s)
        return false;
    value = std::strtol(start, nullptr, 10);
    return true;
}

} // namespace

void IPC2581_READER::read_package(const xml_node& e) {
    const CString name = text_attr(e, "name");
    std::unique_ptr<lPOLYGROUP> outline;
    if (const xml_node o = e.child("Outline"))
        outline = read_contour(o);
    // The map sorts the numbered pins, and the named ones follow in file order: "10", "A1", "2"
    // become 2, 10, A1. If a number occurs twice, the later shape replaces the earlier one.
    std::map<long, std::unique_ptr<lPOLYGROUP>> numbered;
    std::vector<std::pair<CString, std::unique_ptr<lPOLYGROUP>>> named;
    for (const xml_node pin : e.children("Pin")) {
        const lPOINT at = location_of(pin.child("Location"));
        double rotation = 0;
        bool mirror = false;
        read_xform(pin, rotation, mirror);
        const unsigned slot = resolve_shape(pin, rotation, mirror);
        std::unique_ptr<lPOLYGROUP> shape;
        if (slot != unsigned(k_no_dcode_slot)) {
            if (const APERTURE* a = aperture_of_slot(int32_t(slot))) {
                lPOLYGROUP_CHAIN chain;
                group_chain_from_aperture(chain, *a, true);
                if (chain.head) {
                    // The package holds one outline per pin, so the first group of the aperture is
                    // taken. The chain keeps the others.
                    shape.reset(chain.pop_front());
                    shape->translate(at);
                }
            }
        }
        // A pin without a shape still needs a place in the package, so it gets a small circle at
        // its location.
        if (!shape)
            shape.reset(new_poly_group(new lPOLY(at.x, at.y, 2 * to_db_units(1.0))));
        const CString number = text_attr(pin, "number");
        long n = 0;
        if (is_integer_text(number, n)) {
            numbered[n] = std::move(shape);
        } else if (!number.IsEmpty()) {
            named.emplace_back(number, std::move(shape));
        } else {
            const CString pin_name = text_attr(pin, "name");
            if (pin_name.IsEmpty())
                error("Package %s: no pin number or name", name.GetString());
            named.emplace_back(pin_name, std::move(shape));
        }
    }
    lPOLYGROUP_CHAIN pins;
    std::vector<CString> pin_names;
    // Shapes and names are appended together, so that entry k of one list belongs to entry k of
    // the other.
    for (auto& [n, g] : numbered) {
        pins.push_back(g.release());
        pin_names.push_back(CString(std::to_string(n)));
    }
    for (auto& [pin_name, g] : named) {
        pins.push_back(g.release());
        pin_names.push_back(pin_name);
    }
    std::unique_ptr<KRV::Package> package =
        KRV::make_package(name, outline.get(), pins, current_user_unit());
    // Pins keep the numbers and names the file gives them.
    for (size_t k = 0; k < pin_names.size() && k < package->pins.size(); ++k)
        package->set_pin_name(k + 1, pin_names[k]);
    if (const auto it = package_descriptions_.find(name); it != package_descriptions_.end())
        package->manufacturerPartNumber = it->second;
    KRV::g_packages.packages.push_back(std::move(package));
}

void IPC2581_READER::read_component(const xml_node& e) {
    const CString package = text_attr(e, "packageRef");
    int index = KRV::g_packages.find_by_name(package.GetString());
    // A component whose package the file does not define gets a default one, so that it is still
    // placed under the right package name.
    if (index < 0)
        index = KRV::g_packages.add_default_package(package.GetString());
    const CString ref = text_attr(e, "refDes");
    const int on = layer_of_ref(e);
    // The side comes from the type of the referenced layer: an outer top conductor means the top,
    // any other type the bottom. The components go to one of two layers of their own, not to the
    // copper layer.
    const bool top = layer_desc(on).type == k_lt_cpu;
    const int layer = top ? layer_for_name("Top Components", k_lt_cmu, false)
                          : layer_for_name("Bot Components", k_lt_cml, false);
    set_place(layer);
    const TWO_D_TRANSFORMATION& t = transforms_.current();
    const lPOINT centre = placed(t, location_of(e.child("Location")), e);
    double rotation = 0;
    bool mirror = false;
    read_xform(e, rotation, mirror);
    // The step's own turn and mirror apply to the component too: a mirrored step turns the
    // other way.
    double angle = 0, scale = 1;
    bool mirrored = false;
    t.decompose(angle, mirrored, scale);
    // A mirrored component's rotation is stated after its mirroring: seen as our placement
    // (turned, then mirrored) it turns the other way.
    const double own = mirror ? -rotation : rotation;
    // A component at 30 degrees in an unturned mirrored step gives -30, stored as 330. A mirrored
    // component at 30 degrees in a step turned by 90 gives 90 - 30 = 60.
    double total = angle + (mirrored ? -own : own);
    total = std::fmod(total, 360.0);
    if (total < 0)
        total += 360.0;
    // Rounding can leave a trace just above 0 or just below 360. Both are set to exactly 0, so
    // that unturned components compare equal.
    if (std::fabs(total) < 1e-9 || std::fabs(total - 360.0) < 1e-9)
        total = 0;
    release_region();
    select_region(KIND_COMPONENT, NO_SLOT, true);
    auto record = std::make_shared<KRV::ComponentInfo>(uint32_t(index), centre);
    record->refDesignator = ref;
    record->ccwDegrees = total;
    // Two mirrors cancel: a mirrored component in a mirrored step shows its normal side.
    record->mirrorX = mirror != mirrored;
    cursor_insert_item(new COMP_ITEM(record));
    release_region();
}

// Collects a description for each package name, falling back to the part number as the key. Items
// with neither are skipped, and a later item replaces an earlier one with the same key.
void IPC2581_READER::read_bom(const xml_node& e) {
    for (const xml_node item : e.children("BomItem")) {
        CString key = text_attr(item, "packageRef");
        if (key.IsEmpty())
            key = text_attr(item, "internalPartNumber");
        if (key.IsEmpty())
            continue;
        const CString oem = text_attr(item, "OEMDesignNumberRef");
        if (oem.IsEmpty()) {
            const CString description = text_attr(item, "description");
            if (!description.IsEmpty())
                package_descriptions_[key] = description;
            continue;
        }
        std::string s = oem.str();
        const size_t colon = s.rfind(':');
        // The part after the last colon is taken and blanks are trimmed, so "REF:ACME: X-100 "
        // gives "X-100". A text of blanks alone gives an empty description.
        if (colon != std::string::npos)
            s = s.substr(colon + 1);
        const size_t first = s.find_first_not_of(" \t");
        const size_t last = s.find_last_not_of(" \t");
        package_descriptions_[key] =
            CString(first == std::string::npos ? std::string() : s.substr(first, last - first + 1));
    }
}

// ----- the import dispatcher's road -----

bool import_ipc2581(const CString& path, int first_layer) {
    remember_input_file(path);
    bool ok = false;
    {
        // A refused or failed read leaves the job as it was: no layer names or types on
        // empty layers, no elements, D codes or packages of the part that was read.
        IMPORT_SCOPE rollback;
        if (!rollback.saved())
            return false;
        CAMUserMessages messages("Importing IPC-2581", true);
        IPC2581_READER reader;
        try {
            reader.read(path, first_layer, &messages);
            ok = true;
            // Reached only if read did not throw. On any other way out the scope has not been told
            // to keep the data and takes it back.
            rollback.keep_if(true);
        } catch (const std::domain_error&) {
            // The message interface has shown the error (or the user cancelled).
        } catch (const KRV_EXCEPTION& e) {
            // An empty message means that the text has already been shown where the error arose,
            // so it is not shown a second time.
            if (!e.message().IsEmpty())
                show_error("%s", e.message().GetString());
        } catch (const std::bad_alloc&) {
            show_error("%s:\nOut of memory", path.GetString());
        }
    }
    // The result is reported after the block, when the rollback is complete and the message object
    // is gone.
    if (ok)
        show_status("Imported %s", path.GetString());
    else
        show_aborted_if_progress();
    return ok;
}

namespace {

bool ipc2581_dispatcher_read(const CString& path, int first_layer) {
    return import_ipc2581(path, first_layer);
}

} // namespace

void install_ipc2581_import_hooks() {
    // Registers the reader for files that the type guess takes for IPC-2581. It has to be called
    // before such a file can be read through the import dispatcher.
    install_other_import_reader(k_guess_ipc2581, ipc2581_dispatcher_read);
}
