// The view's drawing walk over element groups and blocks (see the header).
#include "view/region_list_drawing.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/REGION.h"
#include "database/TEXT_BLOCK.h"
#include "database/aperture_services.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "view/RenderState.h"

#include <algorithm>
#include <vector>

uint32_t g_render_options = 0;
bool g_region_inside = false;
lRECT g_region_draw_box;
bool g_draw_hidden_layers = false;

namespace {

// The low end stops at INT32_MIN + 1, so a result can still be negated within 32 bits.
int32_t saturate(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN + 1, INT32_MAX));
}

// Sums are made in 64 bits and then clamped, so a box pushed past the coordinate range sticks at
// the limit and does not wrap round to the other side.
lRECT moved(const lRECT& box, int64_t dx, int64_t dy) {
    return {saturate(box.xmin + dx), saturate(box.ymin + dy), saturate(box.xmax + dx),
            saturate(box.ymax + dy)};
}

lRECT grown(const lRECT& box, int32_t hx, int32_t hy) {
    return {saturate(int64_t(box.xmin) - hx), saturate(int64_t(box.ymin) - hy),
            saturate(int64_t(box.xmax) + hx), saturate(int64_t(box.ymax) + hy)};
}

// The first call after prepare_region_for_drawing answers the item the cursor already holds.
bool g_cursor_fresh = false;

template <int KIND, bool OFFSET, bool INSIDE>
bool next_item() {
    ITEM_LINK*& item = g_walk_cursor.item;
    // Once the item is null it stays null, so calls after the end keep answering false.
    if (!g_cursor_fresh && item)
        item = item->next;
    g_cursor_fresh = false;
    // When the whole group lies inside the box, the test of each item is compiled out.
    if constexpr (!INSIDE) {
        // g_region_draw_box is already moved into item coordinates; with no offset in force the
        // move was by (0, 0), so both variants test the same box.
        while (item && item_extent(KIND, item).is_disjoint(g_region_draw_box))
            item = item->next;
    }
    return item != nullptr;
}

template <int KIND>
constexpr ITEM_ITERATOR k_kind_iterators[4] = {next_item<KIND, false, false>,
                                                next_item<KIND, false, true>,
                                                next_item<KIND, true, false>,
                                                next_item<KIND, true, true>};

// Indexed by the element kind, so the order must match the values of the KIND_ constants from
// KIND_PAD to KIND_COMPONENT.
const ITEM_ITERATOR* const k_iterators[6] = {
    k_kind_iterators<KIND_PAD>,     k_kind_iterators<KIND_TRACE>, k_kind_iterators<KIND_ARC>,
    k_kind_iterators<KIND_POLYGON>, k_kind_iterators<KIND_PATH>,  k_kind_iterators<KIND_COMPONENT>};

// Makes the group's aperture current and answers the half extents the view box grows by.
void make_group_aperture_current(const REGION& region, int32_t& hx, int32_t& hy) {
    hx = hy = 0;
    switch (region.kind) {
    case KIND_POLYGON:
    case KIND_COMPONENT:
        // These kinds are drawn as filled outlines with no aperture width, so the view box does
        // not grow.
        g_current_aperture.reset(k_shape_fill);
        set_current_aperture(g_current_aperture);
        return;
    case KIND_PATH: {
        // A path's slot is looked up as a tool, not as an aperture, and a round aperture of the
        // tool's size is made up for it.
        const int32_t half = tool_half_diameter(region.slot);
        APERTURE round;
        round.reset(k_shape_circle);
        round.x = round.y = half * 2;
        set_current_aperture(round);
        hx = hy = half;
        return;
    }
    default:
        break;
    }
    if (const APERTURE* aperture = aperture_of_slot(region.slot))
        set_current_aperture(*aperture);
    else
        g_current_aperture.reset(k_shape_undefined);
    aperture_half_size(region.slot, &hx, &hy);
    // A trace drawn with a non-rectangular aperture and an arc sweep the aperture in every
    // direction: the x extent holds both ways.
    const bool rectangular =
        g_current_aperture.shape == k_shape_square || g_current_aperture.shape == k_shape_rectangle;
    // Reads the shape set just above, so the aperture must be current by now. Half extents of 50
    // and 20 become 50 and 50.
    if (region.kind == KIND_ARC || (region.kind == KIND_TRACE && !rectangular))
        hy = hx = std::max(hx, hy);
}

// Restores the step-and-repeat offset however a block's walk ends.
struct OFFSET_SCOPE {
    // The saved value also serves as the base to which a block's copies add their own shift.
    SR_OFFSET saved = CURRENT_SR_OFFSET;
    ~OFFSET_SCOPE() { CURRENT_SR_OFFSET = saved; }
};

void draw_sr_block(REGION& region, DRAWER_LOOKUP lookup) {
    SR_BLOCK* sr = region.sr_block();
    if (!sr)
        return;
    // A render job's hidden layer counts all its groups; the view only the visible ones.
    const lRECT box = region_list_extent(sr, true, !g_draw_hidden_layers);
    if (box.is_inverted())
        return;
    // Here the contents are drawn once, at the offset already in force.
    if (g_render_options & k_render_option_sr_frames) {
        if (!moved(box, CURRENT_SR_OFFSET.x, CURRENT_SR_OFFSET.y).is_disjoint(g_view_box))
            draw_region_list(sr, lookup);
        return;
    }
    OFFSET_SCOPE scope;
    const std::vector<int32_t> columns = distinct_copy_indexes(sr->nx, sr->dx, g_sr_copy_cells.x);
    const std::vector<int32_t> rows = distinct_copy_indexes(sr->ny, sr->dy, g_sr_copy_cells.y);
    for (const int32_t i : columns)
        for (const int32_t j : rows) {
            // Each copy is placed from the saved offset, not from the previous copy's, so shifts
            // do not pile up; a nested block starts from the offset of the copy around it.
            CURRENT_SR_OFFSET.set_copy(scope.saved.x, scope.saved.y, i, j, *sr);
            if (!moved(box, CURRENT_SR_OFFSET.x, CURRENT_SR_OFFSET.y).is_disjoint(g_view_box))
                draw_region_list(sr, lookup);
        }
}

} // namespace

bool prepare_region_for_drawing(REGION* region) {
    if (!region || !region->is_leaf() || !region->first_item())
        return false;
    // Drawing hidden layers replaces the visibility test by the kind filter alone.
    if (g_draw_hidden_layers ? !kind_is_displayed(region->kind) : !region->is_visible())
        return false;
    int32_t hx = 0, hy = 0;
    // Must come before the box is computed, as it supplies the half extents. It also changes the
    // current aperture when the group is then refused for lying outside the view.
    make_group_aperture_current(*region, hx, hy);
    // The view box is moved once, in place of every item. A view from 0 to 1000 with a half extent
    // of 50 and an offset of 2000 becomes -2050 to -950.
    g_region_draw_box = moved(grown(g_view_box, hx, hy), -int64_t(CURRENT_SR_OFFSET.x),
                              -int64_t(CURRENT_SR_OFFSET.y));
    if (region->box.is_disjoint(g_region_draw_box))
        return false;
    // The cursor already holds the first item, so the fresh flag must be set with it; otherwise
    // the iterator would step past that item.
    g_walk_cursor = {region, region->first_item()};
    g_cursor_fresh = true;
    g_region_inside = region->box.is_inside(g_region_draw_box);
    return true;
}

ITEM_ITERATOR region_item_iterator(int kind, bool offset, bool inside) {
    if (kind < KIND_PAD || kind > KIND_COMPONENT)
        return nullptr;
    // Follows the order of k_kind_iterators: bit 1 is the offset and bit 0 is the inside flag.
    return k_iterators[kind][(offset ? 2 : 0) + (inside ? 1 : 0)];
}

// Blocks are entered only between groups, never during an item loop, so one global cursor is
// enough for every depth of nesting.
void draw_region_list(LIST_HOLDER* list, DRAWER_LOOKUP lookup) {
    if (!list)
        return;
    for (REGION* region = list->first; region; region = region->next) {
        if (region->is_leaf()) {
            if (prepare_region_for_drawing(region)) {
                if (const ITEM_DRAWER drawer = lookup ? lookup(region->kind) : nullptr) {
                    const bool offset = CURRENT_SR_OFFSET.x != 0 || CURRENT_SR_OFFSET.y != 0;
                    const ITEM_ITERATOR next =
                        region_item_iterator(region->kind, offset, g_region_inside);
                    // The iterator steps on from the global cursor, so a drawer must leave
                    // g_walk_cursor as it found it.
                    while (next())
                        drawer();
                }
            }
            // Done for every leaf group, refused ones included, so the aperture of one group does
            // not linger for whatever is drawn next.
            g_current_aperture.reset(k_shape_undefined);
        } else if (region->kind == KIND_TEXT) {
            // Text contents are drawn at the offset in force; a text block adds none of its own.
            draw_region_list(region->text_block(), lookup);
        } else if (region->kind == KIND_SR) {
            draw_sr_block(*region, lookup);
        }
    }
}
