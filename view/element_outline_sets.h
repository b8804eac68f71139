#pragma once
// Elements of a layer turned into a polygon set: every element contributes the outline of the
// area it covers (pads, traces, arcs and routing paths through ELEMENT_OUTLINER, polygons
// swelled by 0.01 mil so that polygons that merely touch overlap in the set). The walks enter
// step-and-repeat blocks (every copy, moved by its offset) and text blocks (their strokes); an
// element whose aperture has no area (zero width or height) contributes nothing; a frame keeps
// the elements inside it; a D code slot keeps that slot's elements. Groups are added one by one
// to the set's chain; the caller builds the tree when it needs one. User-interface thread only;
// allocation failure throws std::bad_alloc and leaves the set as far as it was filled.

#include "database/DBP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"

#include <cstdint>
#include <functional>
#include <vector>

class GRP_QT;
class lPOLYGROUP;
struct REGION;
struct SUBLAYER;

// One element as the walks meet it: the stored element, the number of its sublayer, whether
// it is selected, and, inside blocks, the offset of its copy.
struct OUTLINE_ELEMENT {
    DBP element;
    int sublayer = 0;
    bool selected = false;
    lPOINT offset{0, 0};
    bool in_block = false;
};

// The visible leaf elements of a list in list order, blocks entered: every copy of a
// step-and-repeat block (offsets added up through nested blocks) and the strokes of a text
// block, those marked in_block.
void outline_elements_of_list(const REGION* first, int sublayer, bool selected, lPOINT offset,
                              bool in_block, std::vector<OUTLINE_ELEMENT>& out);

// A copy of the group: when exact is clear offset outwards by 0.01 mil (rounded half away from
// zero, at least one unit), each polygon cleaned and empty groups removed; when exact is set
// only oriented (holes clockwise).
lPOLYGROUP_CHAIN swell_group(const lPOLYGROUP& group, bool exact);

class ELEMENT_OUTLINER;
// The outline groups of one element as a walk met it: a polygon moved by its copy's offset and
// swelled as swell_group does (exact: only oriented), any other kind through the outliner.
lPOLYGROUP_CHAIN element_outline_groups(ELEMENT_OUTLINER& outliner, const DBP& element,
                                        lPOINT offset, bool exact_polygons);

// The tag of an element's groups (bits 6 and up; -1 leaves the element out). Without a tagger
// the groups take the default tag (-64).
using OUTLINE_TAGGER = std::function<int32_t(const OUTLINE_ELEMENT&)>;

// The groups of the chain (copied, empty ones dropped, oriented with holes clockwise; with
// keep_orientation clear cleaned as well) tagged and added to the set. The number added.
int add_chain_to_set(GRP_QT& set, const lPOLYGROUP_CHAIN& chain, bool keep_orientation,
                     int32_t tag);

// The outlines of the elements of `layer` in the tables of the mask (bit 0 unselected, bit 1
// selected), inside the frame when one is given, of the D code slot when slot >= 0. Returns the
// number of groups added; the set's box and count follow its chain. exact_polygons: polygons
// as they are (swell_group exact), for comparisons that look for equal outlines only.
int build_layer_set(GRP_QT& set, int layer, uint32_t table_mask, const lRECT* frame, int32_t slot,
                    const OUTLINE_TAGGER& tagger = {}, bool exact_polygons = false);
// The same over one sublayer.
int build_frame_set(GRP_QT& set, const SUBLAYER& sublayer, const lRECT* frame, int32_t slot,
                    const OUTLINE_TAGGER& tagger = {}, bool exact_polygons = false);
