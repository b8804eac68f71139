#pragma once
// Automatic layer alignment: the offset that puts the plated drill flashes of one layer onto the
// paint flashes of another, and the alignment of every visible plated drill layer to the first
// component layer. Candidate offsets anchor a few drills spread over the sorted drill list on
// each pad in turn (an offset whose moved drill box stays four tolerances clear of the pad box is
// not tried); under a candidate, a drill whose nearest pad lies within the tolerance matches, one
// whose nearest pad lies within four tolerances but not within one refuses the offset, and one
// with no pad that near (a mounting hole, a via whose pad is drawn rather than flashed) is left
// out. The offset with the most matches wins if at least half the drills match; it is then
// replaced by the one that most matched drills share exactly with their pad, so that a drill not
// centred on its pad does not decide the result. Pads are looked up in a grid of cells four
// tolerances wide. Reads the element tables; moving goes through layers_dcodes/layer_moves.h
// (one undo step). User-interface thread only.

#include "foundation/geometry_types.h"
#include "platform/CString.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

// The pad points filed by cells `cell` units wide: a point within `cell` of a query lies in
// the query's cell or one of its eight neighbours. Also what the benchmark's brute force checks
// each offset with.
class ALIGN_POINT_GRID {
public:
    ALIGN_POINT_GRID(const std::vector<lPOINT>& points, int64_t cell);
    // Whether some point lies within `tolerance` (at most the cell width) of (x, y).
    bool any_within(int64_t x, int64_t y, int64_t tolerance) const;
    // The nearest point within `tolerance` of (x, y); false when there is none.
    bool nearest_within(int64_t x, int64_t y, int64_t tolerance, lPOINT* nearest) const;

private:
    int64_t cx(int64_t v) const { return v >= 0 ? v / cell_ : -((-v + cell_ - 1) / cell_); }
    static uint64_t key(int64_t i, int64_t j) {
        return (uint64_t(uint32_t(int32_t(i))) << 32) | uint32_t(int32_t(j));
    }
    int64_t cell_;
    std::unordered_map<uint64_t, std::vector<lPOINT>> cells_;
};

// The offset (0x7FFFFFFF, 0x7FFFFFFF when none) that moves the points of `drills` to within
// `tolerance` (database units, Euclidean) of points of `pads`, as the module header says. Without
// one, *message holds the reason: "There are no pads to match" (no drills or no pads), "Closest
// match at %s is off by %s" for the drill point that refused the best candidate (the point and
// the distance of its pad in the display unit), or "At most %d of the %d holes meet a pad within
// the tolerance".
lPOINT align_point_sets(std::vector<lPOINT> drills, std::vector<lPOINT> pads, int tolerance,
                        CString* message);

// The positions of the visible flashes of a layer (both tables) whose aperture is a plated or
// via drill tool, and of the visible flashes on paint parts.
std::vector<lPOINT> plated_drill_positions(int layer);
std::vector<lPOINT> paint_flash_positions(int layer);

// align_point_sets over two layers.
lPOINT find_layer_alignment(int moving, int reference, int tolerance, CString* message);

// Aligns each visible plated drill layer (DRI, VIA, PTH, BLI with data) to the reference
// component layer (the first CPU or CPL layer, or the second when it has more pads) within
// the tolerance, moves the layers that need it in one undo step and returns the result text
// (one paragraph per drill layer). *last is the last offset found (invalid when the last layer
// failed). Without drill or component layers the text is the error and nothing moves.
CString auto_align_drill_layers(int tolerance, lPOINT* last, bool* failed);

// The choices of Align Visible Layers, kept while the program runs: the reference mode (0 pad
// nearest to the corner, 1 trace or arc end nearest to the corner, 2 the one selected element of
// each layer, 3 closest to a guide element), the corner (0 upper right, 1 lower right, 2 upper
// left, 3 lower left), the match rule of mode 3 and the fixed layer (0 auto, 1 the lowest layer
// of the set, 2 the current layer).
struct ALIGN_CHOICES {
    int mode = 0;
    int corner = 0;
    int rule = 0;
    int fixed = 0;
};
extern ALIGN_CHOICES g_align_choices;

// The visible layers with data: Align Visible Layers needs two of them.
std::vector<int> align_candidate_layers();
// Align Visible Layers with the choices: one reference point per layer, the target point (one
// shared by three or more layers, else the current layer's, else the lowest layer's), each
// layer moved by target minus its point (shifted so the fixed layer stays), one undo step. In
// mode 3 the one selected element is the guide: every other layer's element of its kind (and,
// for pads, traces and arcs, of a matching aperture) nearest to the guide's point is brought
// onto it; a selection of none or several elements, or a guide of another kind (error 20), is
// refused.
// The number of layers moved; -1 after an error was shown (nothing moves).
int align_visible_layers(const ALIGN_CHOICES& choices, int current_layer);
