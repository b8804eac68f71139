#pragma once
// What the Gerber reader hands its results to: the import sink of the element database, or a
// collector in tests and tools. Coordinates are database units after the import transform.
// Calls come in reading order on the user-interface thread; implementations may throw to end
// the read (the reader's caller reports).

#include "geometry/ROUTING_PATH.h"
#include "geometry/lARC.h"
#include "gerber_nc_import/ReaderAperture.h"
#include "platform/CString.h"

#include <cstdint>
#include <memory>
#include <vector>

// A text the reader places: a text block of the current D code on the target layer, drawn in
// a text font (catalogue index) with its height in database units, angle in degrees and
// mirroring.
struct IMPORT_TEXT {
    CString text;
    int font = 0;
    lPOINT at;
    int32_t height = 0;
    double angle = 0.0;
    bool mirrored = false;
};

// The aperture transformation of the objects that follow (the Gerber load mirroring, rotation
// and scaling), already carried into database axes: the aperture is mirrored (X negated) when
// `mirror_x`, then turned `rotation` degrees counter-clockwise about its origin, then scaled by
// `scale`. Flashes, draws and arcs take their aperture so transformed; regions keep their
// outline, and no coordinate of a flash or draw moves.
struct LOAD_TRANSFORM {
    bool mirror_x = false;
    double rotation = 0.0; // degrees, [0, 360)
    double scale = 1.0;

    bool is_identity() const { return !mirror_x && rotation == 0.0 && scale == 1.0; }
    bool operator==(const LOAD_TRANSFORM& o) const {
        return mirror_x == o.mirror_x && rotation == o.rotation && scale == o.scale;
    }
};

class IImportSink {
public:
    virtual ~IImportSink() = default;

    // The aperture transformation of what follows; what is pending is emitted first. A sink
    // that keeps no apertures of its own ignores it.
    virtual void set_load_transform(const LOAD_TRANSFORM& transform) { (void)transform; }

    // A non-zero number becomes the current D code; what is pending for the previous one is
    // emitted.
    virtual void select_dcode(int32_t number) = 0;
    // Emits what is pending without changing the D code (before a D code is redefined, at the
    // end of an image, when the polarity changes).
    virtual void flush_current() = 0;
    virtual void flash(const lPOINT& at) = 0;
    // False, and nothing queued, for a draw from a point to itself.
    virtual bool draw(const lPOINT& start, const lPOINT& end) = 0;
    virtual void arc(const lARC& arc) = 0;
    // A filled polygon of the current D code (the rectangle block).
    virtual void polygon(const std::vector<lPOINT>& outline) = 0;
    // A routing path of an NC program, its tool and path number set: a routing-path element of
    // the target layer. What is pending for the current D code is emitted first.
    virtual void routing_path(std::unique_ptr<ROUTING_PATH> path) = 0;
    // A text block of the current D code, its geometry drawn from its font; what is pending is
    // emitted first. False when the text was not placed (the font cannot be drawn, or the sink
    // keeps no texts).
    virtual bool text_block(const IMPORT_TEXT& text) {
        (void)text;
        return false;
    }
    // Region contours (G36/G37): start_new opens a contour whose first vertex is the end of the
    // next draw; finish_current turns the open contour into a polygon, otherwise it is dropped.
    virtual void region_contour(bool start_new, bool finish_current) = 0;
    // True while a contour is open (arc centres are then kept as computed).
    virtual bool contour_takes_arcs() = 0;
    // The sublayer position of what follows: 0 default, -1 dark (paint), -2 clear (scratch).
    virtual void set_sublayer_position(int position) = 0;

    // Gives D code `number` of the file its aperture; false when the table refuses it (or the
    // user refuses to change a D code in use). With `transcode` (the auto-transcode option while
    // a parameter block is read) a number the job already uses with another aperture is mapped
    // to another D code for the rest of the file.
    virtual bool define_dcode(int32_t number, const ReaderAperture& aperture, bool transcode) = 0;
    // The shape code of the file's D code `number` (as mapped), or -1 when it has no entry.
    virtual int dcode_shape(int32_t number) = 0;
    // Marks a defined D code as a polygon-boundary D code (its strokes outline polygons); the
    // sinks that make no polygons of them ignore it.
    virtual void mark_boundary_dcode(int32_t number) { (void)number; }

    // Net and component attributes of the objects that follow.
    virtual void set_net(const CString& text) = 0;
    virtual void reset_net(bool one_object) = 0;
    virtual void clear_net() = 0;
    virtual void set_component_name(const CString& text) = 0;
    virtual void set_component_pin(const CString& text) = 0;

    // The target layer's descriptor: negative image, layer type (a layer type code) and the
    // name an "LN" statement asks for.
    virtual void set_layer_negative(bool negative) = 0;
    // The target layer's scratch state (an MDA file's "MRGE"): a state other than that of the
    // data read so far starts the layer above, which takes the colour, type and board layer of
    // the layer below it. Sinks without layers keep nothing.
    virtual void set_layer_scratch(bool scratch) { (void)scratch; }
    // The target layer's type code, 255 when it has none.
    virtual int layer_type() = 0;
    virtual void set_layer_type(int type) = 0;
    virtual void set_pending_layer_name(const CString& name) = 0;
    // The board layers first..last that a drill program's holes connect (its FileFunction
    // span), for the layer the program went to.
    virtual void set_layer_span(int first, int last) = 0;
    // The end of one program of a file: the target layer is done (its type and span are
    // applied), and what follows goes to a new layer, the one above when by the next insertion
    // the target layer holds data.
    virtual void start_new_layer() = 0;
    // Step and repeat: a new level of nx by ny copies with the steps in database units, or the
    // end of the innermost (pop) or of every level (close_all).
    virtual void step_repeat_push(int nx, int ny, const lPOINT& step) = 0;
    virtual void step_repeat_pop(bool close_all) = 0;
};
