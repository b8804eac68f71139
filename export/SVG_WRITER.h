#pragma once
// SVG_WRITER: one SVG 1.1 picture of database data, as plain text of our own (no XML library).
// The picture covers a database box, scaled so that its smaller side is 1800 picture units,
// with a margin of 180 units on every side, the board's Y axis pointing up; the picture's width
// and height are its physical size and its viewBox counts millimetres of the board. One layer is
// drawn element group by element group in the layer's colour on a black or white background
// (write_layer); several layers can share one document frame through the lower-level calls.
//
// Lines end in "\r\n". The text is gathered in memory and reaches the disk at close() through
// AtomicOutputFile, so an existing picture is replaced only by a complete one. Every D code's
// definition appears once per document; a background <rect> paints the background (renderers
// ignore a CSS background). User-interface thread only (the element walks are process-wide).

#include "foundation/geometry_types.h"
#include "platform/CString.h"

#include <cstdint>
#include <set>
#include <string>

class lPOLY;
class lPOLYGROUP;
class lPOLYGROUP_CHAIN;
struct APERTURE;
struct REGION;

// "#rrggbb" (lower-case hexadecimal) of the layer's colour.
CString layer_colour_text(int layer);
// The layer's colour as it is drawn on the background ("black" or "white"): a colour that would
// not show on it (its brightness within a fifth of the background's) is drawn inverted.
CString layer_colour_on(int layer, const char* background);
// The same colour as 0x00BBGGRR.
uint32_t layer_rgb_on(int layer, const char* background);

class SVG_WRITER {
public:
    static constexpr int32_t k_short_side = 1800;
    static constexpr int32_t k_margin = 180;

    // The picture of `box` on the background word ("black" or "white"). The scale is
    // 1800 / the smaller side; a box with one side of zero length takes it from the other side,
    // and a single point gets 1.
    SVG_WRITER(const char* path, const lRECT& box, const char* background);
    ~SVG_WRITER();
    SVG_WRITER(const SVG_WRITER&) = delete;
    SVG_WRITER& operator=(const SVG_WRITER&) = delete;

    double scale() const { return scale_; }
    // Picture size in picture units (margins included).
    int32_t width() const;
    int32_t height() const;

    // The opening line and the background rectangle of the given colour text. The picture has
    // its physical size (width and height in millimetres) and a viewBox in millimetres of the
    // board; a group scales the picture units into it.
    void write_header(const char* background_colour);
    // The group's and the picture's ends.
    void end_document();
    // A length in picture units as millimetres on the board.
    double physical_mm(int32_t picture_units) const;
    // A complete single-layer document: header, every shown element group of the layer, end.
    // False when the walk over the layer's data failed (the document is still ended).
    bool write_layer(int layer);
    // The text of one element group of the layer being written.
    void write_region(REGION& region);

    void begin_fill_group(const char* colour, double opacity = 1.0);
    void write_fill_attributes(const char* colour, double opacity);
    void write_stroke_attributes(const char* colour, int32_t width);
    void end_group();
    // One filled path per group (each group's outline and holes in one path).
    void write_polygon_chain(const lPOLYGROUP_CHAIN& chain);

    // Writes the text to the file. True when the complete picture reached the target; false
    // (the old file, if any, untouched) otherwise, with the reason in error().
    bool close();
    const CString& error() const { return error_; }
    // The document text written so far (for tests).
    const std::string& text() const { return out_; }

private:
    int32_t map_x(int32_t x) const;
    int32_t map_y(int32_t y) const;
    int32_t map_length(int64_t l) const;
    void point(lPOINT p);
    void attr(const char* name, int64_t value);
    void attr(const char* name, const char* value);
    // The data of one polygon in picture coordinates (mapped), or in scaled aperture
    // coordinates (y negated, no margin) when `aperture_frame` is set.
    void polygon_data(const lPOLY& poly, bool aperture_frame);
    void group_path(const lPOLYGROUP& group, bool aperture_frame);
    void write_pads(REGION& region, const char* colour);
    void write_aperture_pads(REGION& region, const char* colour);
    void write_traces(REGION& region, const char* colour);
    void write_arcs(REGION& region, const char* colour);
    void write_polygons(REGION& region, const char* colour);
    void write_paths(REGION& region, const char* colour);
    void write_components(REGION& region, const char* colour);

    CString path_;
    CString background_;
    CString error_;
    std::string out_;
    lRECT box_;
    double scale_ = 1.0;
    const APERTURE* aperture_ = nullptr;
    int32_t size_x_ = 0, size_y_ = 0;
    int32_t stroke_width_ = 0;
    int layer_ = 0;
    lPOINT offset_{0, 0}; // the step-and-repeat copy being written
    std::set<int> defined_dcodes_;
    bool closed_ = false;
};
