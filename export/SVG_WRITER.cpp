/*
 * Writes one board layer as an SVG picture, collected in a memory buffer and put on disk by
 * close(). write_layer() writes the header, walks the layer's data in two element tables and hands
 * each region to write_region(), which sets the step-and-repeat offset, aperture sizes and colour
 * that the writers for each kind then share. Board coordinates pass through map_x() and map_y(),
 * which scale, shift and flip them into whole picture units. SVG paints in document order, so
 * scratch data erases by covering what was written before it with the background colour.
 */
#include "export/SVG_WRITER.h"

#include "components/COMP_ITEM.h"
#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_DATA.h"
#include "database/PATH_ITEM.h"
#include "database/REGION.h"
#include "database/db_services.h"
#include "database/element_walks.h"
#include "database/layer_palette.h"
#include "database/region_apertures.h"
#include "foundation/c_number.h"
#include "foundation/round_to_int.h"
#include "foundation/units.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "platform/AtomicOutputFile.h"
#include "platform/input_files.h"
#include "polysets/aperture_outlines.h"
#include "polysets/stroke_outlines.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* k_eol = "\r\n";

// Appends printf-formatted text.
void appendf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void appendf(std::string& out, const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // vsnprintf returns the length the full text needs, which can exceed the buffer; the limit
    // keeps append inside it, so at most 255 characters are added. Long strings are appended to
    // the output directly instead.
    if (n > 0)
        out.append(buffer, std::min<size_t>(size_t(n), sizeof buffer - 1));
}

// Makes the shorter side of the box k_short_side picture units long: a box of 2000 by 1000 becomes
// twice k_short_side wide. A box without height or width is scaled by its longer side, and an
// empty one by 1, so there is no division by zero. The subtraction is done in double because the
// difference of two 32-bit coordinates can overflow.
double scale_of_box(const lRECT& box) {
    const double w = double(box.xmax) - box.xmin, h = double(box.ymax) - box.ymin;
    const double shorter = std::min(w, h), longer = std::max(w, h);
    if (shorter > 0)
        return SVG_WRITER::k_short_side / shorter;
    if (longer > 0)
        return SVG_WRITER::k_short_side / longer;
    return 1.0;
}

// A length in millimetres for the header: up to 6 decimals, trailing zeros dropped, a point
// whatever the locale.
std::string number_text(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.6f", v);
    std::string text = buffer;
    const size_t comma = text.find(',');
    if (comma != std::string::npos)
        text[comma] = '.';
    // The loop stops at the decimal point, so zeros of the whole part stay: "10.000000" becomes
    // "10." and then "10", and "25.400000" becomes "25.4".
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

bool write_region_cb(REGION* region, void* context) {
    static_cast<SVG_WRITER*>(context)->write_region(*region);
    return true;
}

} // namespace

// Red is in the low byte of the colour, so the bytes are written in reverse: 0x00102030 gives
// "#302010".
CString layer_colour_text(int layer) {
    const uint32_t rgb = layer_color(layer); // 0x00BBGGRR
    return c_format("#%02x%02x%02x", unsigned(rgb & 0xFF), unsigned((rgb >> 8) & 0xFF),
                    unsigned((rgb >> 16) & 0xFF));
}

uint32_t layer_rgb_on(int layer, const char* background) {
    uint32_t rgb = layer_color(layer); // 0x00BBGGRR
    // Weighted brightness from 0 to 1. Pure blue has 0.0722, so on black it is inverted to yellow;
    // yellow has 0.9278, so on white it becomes blue. Any background other than the exact word
    // "white", null included, is treated as dark.
    const double luminance = (0.2126 * double(rgb & 0xFF) + 0.7152 * double((rgb >> 8) & 0xFF) +
                              0.0722 * double((rgb >> 16) & 0xFF)) /
                             255.0;
    const bool white = background && std::strcmp(background, "white") == 0;
    // Within a fifth of the background's brightness the layer would not show: its inverse does.
    if (white ? luminance > 0.8 : luminance < 0.2)
        rgb ^= 0xFFFFFF;
    return rgb;
}

CString layer_colour_on(int layer, const char* background) {
    const uint32_t rgb = layer_rgb_on(layer, background);
    return c_format("#%02x%02x%02x", unsigned(rgb & 0xFF), unsigned((rgb >> 8) & 0xFF),
                    unsigned((rgb >> 16) & 0xFF));
}

// A null path becomes empty and a null background black. The scale is taken from the parameter,
// not from box_, so it does not depend on the order in which the members are initialised.
SVG_WRITER::SVG_WRITER(const char* path, const lRECT& box, const char* background)
    : path_(path ? path : ""), background_(background ? background : "black"), box_(box),
      scale_(scale_of_box(box)) {
    out_.reserve(1 << 16);
}

// Nothing is written to disk here; without a call of close() the document is lost.
SVG_WRITER::~SVG_WRITER() = default;

// The mapped box plus a margin on both sides. The 64-bit difference avoids overflow for boxes that
// span most of the coordinate range.
int32_t SVG_WRITER::width() const {
    return map_length(int64_t(box_.xmax) - box_.xmin) + 2 * k_margin;
}

int32_t SVG_WRITER::height() const {
    return map_length(int64_t(box_.ymax) - box_.ymin) + 2 * k_margin;
}

int32_t SVG_WRITER::map_x(int32_t x) const {
    return round_to_int((double(x) + offset_.x - box_.xmin) * scale_) + k_margin;
}

// SVG's Y axis points down, so Y is measured from the top of the box: ymax lands on k_margin and
// ymin on height() - k_margin, as long as the offset is zero.
int32_t SVG_WRITER::map_y(int32_t y) const {
    return round_to_int((double(box_.ymax) - (double(y) + offset_.y)) * scale_) + k_margin;
}

// For sizes and for coordinates relative to an aperture's centre: it scales without the offset,
// margin or flip.
int32_t SVG_WRITER::map_length(int64_t l) const {
    return round_to_int(double(l) * scale_);
}

void SVG_WRITER::point(lPOINT p) {
    appendf(out_, "%d %d", map_x(p.x), map_y(p.y));
}

void SVG_WRITER::attr(const char* name, int64_t value) {
    appendf(out_, "%s=\"%lld\" ", name, static_cast<long long>(value));
}

// The value is written as it stands, without escaping, so it must hold no quote or other character
// that XML reserves. The trailing space lets the next attribute or the end of the tag follow
// directly.
void SVG_WRITER::attr(const char* name, const char* value) {
    out_ += name;
    out_ += "=\"";
    out_ += value;
    out_ += "\" ";
}

// Undoes the picture scale to get database units, then converts those to millimetres.
double SVG_WRITER::physical_mm(int32_t picture_units) const {
    return double(picture_units) / scale_ / db_units_per(k_unit_mm);
}

// Leaves the svg element and the scaling group open; end_document() closes both.
void SVG_WRITER::write_header(const char* background_colour) {
    // The picture's physical size, and a user space of millimetres on the board; the picture
    // units inside are scaled into it.
    const double w_mm = physical_mm(width()), h_mm = physical_mm(height());
    const std::string w = number_text(w_mm), h = number_text(h_mm);
    out_ += "<svg ";
    attr("version", "1.1");
    attr("xmlns", "http://www.w3.org/2000/svg");
    attr("xmlns:xlink", "http://www.w3.org/1999/xlink");
    attr("width", (w + "mm").c_str());
    attr("height", (h + "mm").c_str());
    attr("viewBox", ("0 0 " + w + " " + h).c_str());
    out_ += ">";
    out_ += k_eol;
    out_ += "<g ";
    // Millimetres per picture unit: a picture 50.8 mm and 10000 units wide gets scale(0.00508).
    attr("transform", ("scale(" + number_text(width() > 0 ? w_mm / width() : 1.0) + ")").c_str());
    out_ += ">";
    out_ += k_eol;
    out_ += "<rect ";
    attr("x", int64_t(0));
    attr("y", int64_t(0));
    attr("width", width());
    attr("height", height());
    attr("fill", background_colour);
    out_ += "/>";
    out_ += k_eol;
}

// Closes the scaling group first, then the svg element, the reverse of the order in
// write_header().
void SVG_WRITER::end_document() {
    out_ += "</g>";
    out_ += k_eol;
    out_ += "</svg>";
    out_ += k_eol;
}

// Call it once per writer, since a second call would append another svg element to the same
// buffer. Returns false if a walk fails; the second table is then skipped if the first one failed.
bool SVG_WRITER::write_layer(int layer) {
    layer_ = layer;
    // A negative layer starts as a picture filled with the layer's colour, into which its dark
    // data is then drawn in the background colour.
    const CString colour = (layer_state_bits(layer) & LAYER_NEGATIVE)
                               ? layer_colour_on(layer, background_.GetString())
                               : background_;
    write_header(colour);
    bool ok =
        walk_layer_data_safe(ELEMENT_TABLES[0].layers[layer], true, true, write_region_cb, this);
    if (ok)
        ok = walk_layer_data_safe(ELEMENT_TABLES[1].layers[layer], true, true, write_region_cb,
                                  this);
    // The last region may have left a step-and-repeat offset behind. The document is closed after
    // a failed walk too, so the elements stay balanced.
    offset_ = {0, 0};
    end_document();
    return ok;
}

void SVG_WRITER::begin_fill_group(const char* colour, double opacity) {
    out_ += "<g ";
    write_fill_attributes(colour, opacity);
}

// Ends the start tag that the caller opened, so any further attribute, such as the id of a
// definition, must be written before this call.
void SVG_WRITER::write_fill_attributes(const char* colour, double opacity) {
    attr("fill", colour);
    char text[64];
    std::snprintf(text, sizeof text, "%f", opacity);
    attr("fill-opacity", text);
    out_ += ">";
    out_ += k_eol;
}

void SVG_WRITER::write_stroke_attributes(const char* colour, int32_t width) {
    attr("stroke", colour);
    attr("stroke-linecap", "round");
    attr("stroke-linejoin", "round");
    // SVG draws nothing for a stroke of width 0, so lines that scale down to 0 get one picture
    // unit and stay visible.
    attr("stroke-width", width == 0 ? 1 : width);
    // Without this SVG would fill the paths in the group with black, its default.
    attr("fill", "none");
    out_ += ">";
    out_ += k_eol;
}

void SVG_WRITER::end_group() {
    out_ += "</g>";
    out_ += k_eol;
}

// Appends one contour to the data of a path the caller has opened. In the aperture frame, points
// are relative to the pad's centre and only scaled and flipped; otherwise they are board points
// mapped with the current offset.
void SVG_WRITER::polygon_data(const lPOLY& poly, bool aperture_frame) {
    if (poly.count <= 0 || !poly.coords)
        return;
    auto put = [&](lPOINT p) {
        if (aperture_frame)
            appendf(out_, "%d %d", map_length(p.x), -map_length(p.y));
        else
            point(p);
    };
    out_ += "M ";
    put(poly.vertex_point(0));
    out_ += ' ';
    // Vertices differ in size, as an arc vertex also carries its radius and flags, so the step
    // comes from vertex_size().
    for (int32_t i = 0; i < poly.used; i += poly.vertex_size(i)) {
        const int32_t next = poly.next_vertex_index(i);
        // The index after the last vertex wraps round, so a next index that is not larger marks
        // the closing edge. A closed contour of four corners gets edges to corners 1, 2, 3 and
        // back to 0; an open one stops at corner 3.
        const bool closing = next <= i;
        if (closing && poly.is_open())
            break;
        const lPOINT end = poly.vertex_point(closing ? 0 : next);
        if (poly.is_arc_vertex(i)) {
            const int32_t r = map_length(poly.coords[i + 3]);
            // Both frames show the board's Y axis up, so a clockwise edge is clockwise on the
            // picture: SVG's positive sweep.
            const bool ccw = (poly.coords[i + 4] & ARC_VERTEX_CCW) != 0;
            // The large-arc flag is fixed at 0, so an arc edge is drawn as no more than a half
            // circle.
            appendf(out_, "A %d %d 0 0 %d ", r, r, ccw ? 0 : 1);
        } else {
            out_ += "L ";
        }
        put(end);
        out_ += ' ';
    }
    if (!poly.is_open())
        out_ += "z ";
}

// All contours of a group share one path so that holes can be cut out. No fill rule is written, so
// SVG's nonzero rule applies, and a hole shows only if its contour runs opposite to the outer one;
// filled groups are therefore oriented before they get here.
void SVG_WRITER::group_path(const lPOLYGROUP& group, bool aperture_frame) {
    out_ += "<path d =\"";
    for (const lPOLY* p = group.polygons; p; p = p->next)
        polygon_data(*p, aperture_frame);
    out_ += "\" />";
    out_ += k_eol;
}

// Writes paths without colour; the caller must have opened a fill or stroke group around them.
void SVG_WRITER::write_polygon_chain(const lPOLYGROUP_CHAIN& chain) {
    for (const lPOLYGROUP* g = chain.head; g; g = g->next)
        group_path(*g, false);
}

void SVG_WRITER::write_region(REGION& region) {
    // Has to come before any point is mapped, since map_x() and map_y() add this offset.
    offset_ = {CURRENT_SR_OFFSET.x, CURRENT_SR_OFFSET.y};
    const bool uses_dcode = region.kind <= KIND_ARC && region.slot != NO_SLOT;
    aperture_ = uses_dcode ? aperture_of_slot(region.slot) : nullptr;
    if (aperture_) {
        const lPOINT size = aperture_->get_size(true);
        size_x_ = size.x;
        size_y_ = size.y;
    } else {
        size_x_ = size_y_ = 0;
    }
    stroke_width_ = size_x_;
    // Paint on a positive layer and scratch on a negative one get the layer's colour; the two
    // other combinations get the background's.
    const bool negative = (layer_state_bits(region.layer()) & LAYER_NEGATIVE) != 0;
    const CString colour = region.sublayer_is_scratch() == negative
                               ? layer_colour_on(region.layer(), background_.GetString())
                               : background_;
    switch (region.kind) {
    case KIND_PAD:
        write_pads(region, colour);
        break;
    case KIND_TRACE:
        write_traces(region, colour);
        break;
    case KIND_ARC:
        write_arcs(region, colour);
        break;
    case KIND_POLYGON:
        write_polygons(region, colour);
        break;
    case KIND_PATH:
        write_paths(region, colour);
        break;
    case KIND_COMPONENT:
        write_components(region, colour);
        break;
    default:
        break;
    }
}

// Solid circles, squares and rectangles become basic SVG shapes; other shapes go through a shared
// definition. Pads without an aperture, or with a blanked or fill shape, draw nothing.
void SVG_WRITER::write_pads(REGION& region, const char* colour) {
    if (!aperture_)
        return;
    const int shape = aperture_->shape;
    if (shape == k_shape_blanked || shape == k_shape_fill)
        return;
    const bool hole = has_hole(*aperture_);
    if (shape == k_shape_circle && !hole) {
        begin_fill_group(colour);
        for (ITEM_LINK* it = region.first_item(); it; it = it->next) {
            const lPOINT p = static_cast<PAD_ITEM*>(it)->pos;
            out_ += "<circle ";
            attr("cx", map_x(p.x));
            attr("cy", map_y(p.y));
            // The radius is rounded up, so a diameter of 7 gives 4; the 64-bit sum keeps the added
            // 1 from overflowing.
            attr("r", map_length((int64_t(size_x_) + 1) / 2));
            out_ += "/>";
            out_ += k_eol;
        }
        end_group();
        return;
    }
    if ((shape == k_shape_square && !hole) || shape == k_shape_rectangle) {
        const int32_t w = size_x_, h = shape == k_shape_square ? size_x_ : size_y_;
        begin_fill_group(colour);
        for (ITEM_LINK* it = region.first_item(); it; it = it->next) {
            const lPOINT p = static_cast<PAD_ITEM*>(it)->pos;
            out_ += "<rect ";
            // SVG places a rectangle by its upper left corner, while pos is the pad's centre.
            // Because Y is flipped, the upper edge is the one with the larger board Y, hence plus
            // h / 2.
            attr("x", map_x(p.x - w / 2));
            attr("y", map_y(p.y + h / 2));
            attr("width", map_length(w));
            attr("height", map_length(h));
            out_ += "/>";
            out_ += k_eol;
        }
        end_group();
        return;
    }
    write_aperture_pads(region, colour);
}

// Writes the aperture's outline once as a definition and each pad as a reference to it, which
// avoids repeating a complex outline for every pad.
void SVG_WRITER::write_aperture_pads(REGION& region, const char* colour) {
    const int dcode = region_dcode_number(region);
    // Scratch pads of a positive layer and dark pads of a negative one take the background
    // colour: such a definition is kept apart from the layer-coloured one of the same D code.
    const bool in_background = background_ == colour;
    // D code 10 gets key 20 in the layer's colour and 21 in the background's. The fill is part of
    // the definition and a reference cannot override it, so one definition could not serve both.
    const int key = dcode * 2 + (in_background ? 1 : 0);
    const CString id =
        in_background ? c_format("DCode%d_clear", dcode) : c_format("DCode%d", dcode);
    if (defined_dcodes_.insert(key).second) {
        lPOLYGROUP_CHAIN chain;
        group_chain_from_aperture(chain, *aperture_, true);
        chain.orient(true);
        out_ += "<defs>";
        out_ += k_eol;
        out_ += "<g ";
        attr("id", id);
        write_fill_attributes(colour, 1.0);
        // The aperture frame has its origin at the pad's centre, so the x and y of a reference
        // move the outline to the pad.
        for (const lPOLYGROUP* g = chain.head; g; g = g->next)
            group_path(*g, true);
        out_ += "</g>";
        out_ += k_eol;
        out_ += "</defs>";
        out_ += k_eol;
    }
    const CString href = "#" + id;
    for (ITEM_LINK* it = region.first_item(); it; it = it->next) {
        const lPOINT p = static_cast<PAD_ITEM*>(it)->pos;
        out_ += "<use ";
        attr("x", map_x(p.x));
        attr("y", map_y(p.y));
        attr("xlink:href", href);
        out_ += " />";
        out_ += k_eol;
    }
}

// A square or rectangular pen leaves corners that an SVG stroke cannot reproduce, so those traces
// are written as filled outlines. Other pens become lines with round ends; without an aperture the
// width is 0 and they come out one unit wide.
void SVG_WRITER::write_traces(REGION& region, const char* colour) {
    const int shape = aperture_ ? int(aperture_->shape) : int(k_shape_undefined);
    if (shape == k_shape_square || shape == k_shape_rectangle) {
        begin_fill_group(colour);
        out_ += "<path d =\"";
        for (ITEM_LINK* it = region.first_item(); it; it = it->next) {
            lPOLY outline;
            rect_pen_stroke(outline, static_cast<TRACE_ITEM*>(it)->seg, uint32_t(size_x_),
                            uint32_t(size_y_));
            // The outlines share one path, so they must run the same way: under the nonzero rule,
            // overlapping outlines of opposite direction would cancel out and leave a gap.
            outline.orient(true);
            polygon_data(outline, false);
        }
        out_ += "\" />";
        out_ += k_eol;
        end_group();
        return;
    }
    out_ += "<g ";
    write_stroke_attributes(colour, map_length(stroke_width_));
    for (ITEM_LINK* it = region.first_item(); it; it = it->next) {
        const END_PTS& s = static_cast<TRACE_ITEM*>(it)->seg;
        out_ += "<line ";
        attr("x1", map_x(s.p1.x));
        attr("y1", map_y(s.p1.y));
        attr("x2", map_x(s.p2.x));
        attr("y2", map_y(s.p2.y));
        out_ += "/>";
        out_ += k_eol;
    }
    end_group();
}

void SVG_WRITER::write_arcs(REGION& region, const char* colour) {
    out_ += "<g ";
    write_stroke_attributes(colour, map_length(stroke_width_));
    out_ += "<path d =\"";
    bool circles = false;
    for (ITEM_LINK* it = region.first_item(); it; it = it->next) {
        const lARC& a = static_cast<ARC_ITEM*>(it)->arc;
        // An SVG arc whose start and end coincide is not drawn, so full circles are left for a
        // second pass.
        if (a.is_full_circle()) {
            circles = true;
            continue;
        }
        const int32_t r = map_length(a.radius);
        out_ += "M ";
        point(a.start_abs());
        // The sweep flag 1 draws clockwise from start to end. The large-arc flag must follow
        // is_major(), or a 270-degree arc would come out as a 90-degree one.
        appendf(out_, " A %d %d 0 %d 1 ", r, r, a.is_major() ? 1 : 0);
        point(a.end_abs());
        out_ += ' ';
    }
    out_ += "\" />";
    out_ += k_eol;
    if (circles) {
        // Rings are filled outlines, so the stroke group, which has fill "none", must be closed
        // first. The end_group() at the end closes whichever group is open.
        end_group();
        begin_fill_group(colour);
        for (ITEM_LINK* it = region.first_item(); it; it = it->next) {
            const lARC& a = static_cast<ARC_ITEM*>(it)->arc;
            if (!a.is_full_circle())
                continue;
            lPOLYGROUP ring;
            arc_stroke_group(ring, a, stroke_width_, 1);
            ring.orient(false);
            group_path(ring, false);
        }
    }
    end_group();
}

void SVG_WRITER::write_polygons(REGION& region, const char* colour) {
    begin_fill_group(colour);
    for (ITEM_LINK* it = region.first_item(); it; it = it->next) {
        lPOLYGROUP group;
        // Orienting changes the contours, so it is done on a copy and the database item stays as
        // it is.
        group.assign_copy(static_cast<POLY_ITEM*>(it)->group);
        group.orient(false);
        group_path(group, false);
    }
    end_group();
}

void SVG_WRITER::write_paths(REGION& region, const char* colour) {
    begin_fill_group(colour);
    for (ITEM_LINK* it = region.first_item(); it; it = it->next) {
        std::unique_ptr<lPOLYGROUP> swept =
            rout_path_swept_group(static_cast<PATH_ITEM*>(it)->path);
        // A path that yields no swept outline is left out.
        if (!swept)
            continue;
        swept->orient(false);
        group_path(*swept, false);
    }
    end_group();
}

// Draws outlines only, no filled areas. The stroke widths 1 and 2 are in picture units and not
// scaled from the board, so the outline segments stand out from package and details at every
// scale.
void SVG_WRITER::write_components(REGION& region, const char* colour) {
    auto lines = [&](const std::shared_ptr<const KRV::SEGMENT_LIST>& segments, int32_t width) {
        out_ += "<g ";
        write_stroke_attributes(colour, width);
        if (segments)
            for (const END_PTS& s : *segments) {
                out_ += "<line ";
                attr("x1", map_x(s.p1.x));
                attr("y1", map_y(s.p1.y));
                attr("x2", map_x(s.p2.x));
                attr("y2", map_y(s.p2.y));
                out_ += "/>";
                out_ += k_eol;
            }
        end_group();
    };
    for (ITEM_LINK* it = region.first_item(); it; it = it->next) {
        const COMP_ITEM& comp = *static_cast<COMP_ITEM*>(it);
        out_ += "<g ";
        write_stroke_attributes(colour, 1);
        // The shared pointer lives for the whole if statement and so keeps the chain alive while
        // its groups are written.
        if (const std::shared_ptr<const lPOLYGROUP_CHAIN> package = comp.package())
            for (const lPOLYGROUP* g = package->head; g; g = g->next)
                group_path(*g, false);
        end_group();
        lines(comp.outline_segments(), 2);
        lines(comp.detail_segments(), 1);
    }
}

// Only the first call writes. closed_ is set before the attempt, so a failed write is not
// repeated, and later calls return the outcome of the first.
bool SVG_WRITER::close() {
    if (closed_)
        return error_.IsEmpty();
    closed_ = true;
    AtomicOutputFile file;
    // Cleared so that the message cannot report an error left over from an earlier call.
    errno = 0;
    if (!file.open(path_)) {
        error_ = c_format("Cannot create '%s': %s", path_.GetString(),
                          file_error_text(errno).GetString());
        return false;
    }
    if (std::fwrite(out_.data(), 1, out_.size(), file.file()) != out_.size()) {
        // Saved at once, because set_failed() and commit() may change errno before the message is
        // built.
        const int e = errno;
        file.set_failed();
        file.commit();
        error_ = c_format("Cannot write '%s': %s", path_.GetString(), std::strerror(e));
        return false;
    }
    // The stream buffers its data, so a full disk may show up only here even though fwrite
    // succeeded.
    if (!file.commit()) {
        error_ = c_format("Cannot write '%s': %s", path_.GetString(), std::strerror(errno));
        return false;
    }
    return true;
}
