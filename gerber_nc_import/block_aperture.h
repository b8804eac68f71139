#pragma once
// Block apertures of Gerber files (%ABD<n>*% ... %AB*%): the graphics objects between the two
// statements, kept under the D code instead of drawn, and drawn whole wherever the D code is
// flashed. A flash places the block's origin (the file's 0, 0 when the block was read) on the
// flash point and transforms the objects as a whole by the aperture transformation in effect
// (mirror, rotation, scale: every point about the origin, every aperture of the objects after
// its own transformation); under clear polarity dark objects become clear and clear ones dark.
// Blocks nest: a block may flash the blocks defined before it.
//
// While a block is read, BlockRecorder stands in for the import sink: it keeps the objects,
// D-code selections, polarities and aperture transformations in reading order and passes
// everything else (D-code definitions, attributes, layer settings, and the texts and routing
// paths that other readers place, as they are) on to the job's sink. A
// flash of another block inside is kept as one placement, so that nesting costs memory in
// proportion to the file; expand_block draws a block into a sink, its nested blocks included.

#include "foundation/geometry_types.h"
#include "geometry/lARC.h"
#include "gerber_nc_import/IImportSink.h"

#include <cstdint>
#include <memory>
#include <vector>

struct BLOCK_APERTURE;

// One object or state change of a block, in reading order. Points are database units.
struct BLOCK_EVENT {
    enum Kind : uint8_t {
        k_polarity, // value: sublayer position (0, -1 dark, -2 clear)
        k_dcode,    // value: the file's D code
        k_load,     // value: index into the block's loads
        k_flash,    // p1
        k_draw,     // p1 to p2
        k_arc,      // value: index into the block's arcs
        k_polygon,  // value: index into the block's outlines (a rectangle block)
        k_contour,  // value: bit 0 start a contour, bit 1 finish the open one
        k_block,    // value: index into the block's blocks; p1 the flash point; load index in
                    // extra; clear: the flash was made under clear polarity
    };
    Kind kind;
    bool clear = false;
    int32_t value = 0;
    int32_t extra = 0;
    lPOINT p1, p2;
};

struct BLOCK_APERTURE {
    int32_t dcode = 0;
    lPOINT origin; // the file's (0, 0) in database units while the block was read
    std::vector<BLOCK_EVENT> events;
    std::vector<LOAD_TRANSFORM> loads;
    std::vector<lARC> arcs;
    std::vector<std::vector<lPOINT>> outlines;
    std::vector<std::shared_ptr<const BLOCK_APERTURE>> blocks;
    // 1 for a block of plain objects, one more than the deepest block it flashes.
    int depth = 1;
};

// The transformation `first` then `second`, as one (mirror, rotation, scale).
LOAD_TRANSFORM compose_load_transforms(const LOAD_TRANSFORM& first, const LOAD_TRANSFORM& second);

// Where a flash puts a block: its origin on `at`, its objects turned by `turn` about the origin,
// polarities exchanged when `clear`.
struct BLOCK_PLACEMENT {
    lPOINT at;
    LOAD_TRANSFORM turn;
    bool clear = false;
};

// Draws the block into `to` as the placement says (nested blocks included, at most as deep as
// the block's depth). The sink's D code, polarity and aperture transformation are left as the
// block's objects left them: the caller sets its own again. False, with what was drawn so far
// in the sink, when a point would leave the valid coordinate range.
bool expand_block(IImportSink& to, const BLOCK_APERTURE& block, const BLOCK_PLACEMENT& place);

class BlockRecorder : public IImportSink {
public:
    // The block of `dcode` whose origin is `origin`; its objects start with the state the
    // reader was in: the D code, sublayer position and aperture transformation given.
    BlockRecorder(IImportSink& job, int32_t dcode, const lPOINT& origin, int32_t current_dcode,
                  int position, const LOAD_TRANSFORM& load);

    // A flash of a finished block inside this one.
    void place_block(std::shared_ptr<const BLOCK_APERTURE> block, const lPOINT& at,
                     const LOAD_TRANSFORM& turn, bool clear);
    // The block read; the recorder is empty after it.
    std::shared_ptr<const BLOCK_APERTURE> finish();
    int32_t dcode() const { return block_->dcode; }
    int depth() const { return block_->depth; }

    // Kept in the block.
    void set_load_transform(const LOAD_TRANSFORM& transform) override;
    void select_dcode(int32_t number) override;
    void flush_current() override {}
    void flash(const lPOINT& at) override;
    bool draw(const lPOINT& start, const lPOINT& end) override;
    void arc(const lARC& arc) override;
    void polygon(const std::vector<lPOINT>& outline) override;
    void region_contour(bool start_new, bool finish_current) override;
    bool contour_takes_arcs() override { return contour_open_; }
    void set_sublayer_position(int position) override;

    // Passed on to the job's sink.
    void routing_path(std::unique_ptr<ROUTING_PATH> path) override;
    bool text_block(const IMPORT_TEXT& text) override { return job_.text_block(text); }
    bool define_dcode(int32_t number, const ReaderAperture& aperture, bool transcode) override {
        return job_.define_dcode(number, aperture, transcode);
    }
    int dcode_shape(int32_t number) override { return job_.dcode_shape(number); }
    void mark_boundary_dcode(int32_t number) override { job_.mark_boundary_dcode(number); }
    void set_net(const CString& text) override { job_.set_net(text); }
    void reset_net(bool one_object) override { job_.reset_net(one_object); }
    void clear_net() override { job_.clear_net(); }
    void set_component_name(const CString& text) override { job_.set_component_name(text); }
    void set_component_pin(const CString& text) override { job_.set_component_pin(text); }
    void set_layer_negative(bool negative) override { job_.set_layer_negative(negative); }
    void set_layer_scratch(bool scratch) override { job_.set_layer_scratch(scratch); }
    int layer_type() override { return job_.layer_type(); }
    void set_layer_type(int type) override { job_.set_layer_type(type); }
    void set_pending_layer_name(const CString& name) override { job_.set_pending_layer_name(name); }
    void set_layer_span(int first, int last) override { job_.set_layer_span(first, last); }
    void start_new_layer() override { job_.start_new_layer(); }
    void step_repeat_push(int nx, int ny, const lPOINT& step) override {
        job_.step_repeat_push(nx, ny, step);
    }
    void step_repeat_pop(bool close_all) override { job_.step_repeat_pop(close_all); }

private:
    void add(BLOCK_EVENT::Kind kind, int32_t value, const lPOINT& p1 = {}, const lPOINT& p2 = {});

    IImportSink& job_;
    std::shared_ptr<BLOCK_APERTURE> block_;
    bool contour_open_ = false;
};
