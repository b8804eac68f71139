/*
 * Turns the selection into step-and-repeat blocks, and changes, dissolves and lists such blocks.
 * Creation tests the grid, hangs the elements of each sublayer under a new group and, when copies
 * are wanted, explodes the groups at once. Later operations resolve a negative id to the single
 * block id found in the selection and then work on the blocks by id. Each operation that changes
 * data opens its undo scope first and ends by marking the data changed and redrawing. One-up feeds
 * the list of recent grids, whose texts are parsed again when an entry is applied.
 */
#include "editing/step_repeat.h"

#include "database/ELEMENT_TABLE.h"
#include "database/EL_COUNTER.h"
#include "database/TEXT_BLOCK.h"
#include "database/aperture_text.h"
#include "database/db_services.h"
#include "database/element_counts.h"
#include "database/element_insert.h"
#include "database/undo_execution.h"
#include "database/undo_recording.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/DC_RANGE.h"
#include "foundation/coord_text.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "gerber_nc_import/reader_limits.h"
#include "view/selection_engine.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int64_t k_coord_limit = MAX_VALID_COORD;

// Items of a list, those inside step-and-repeat and text blocks included (one image each).
int64_t count_items(const LIST_HOLDER* holder) {
    // A nested block adds the elements of one image, whatever its own grid: a 4 x 4 block of 3
    // elements adds 3, not 48.
    int64_t n = 0;
    for (const REGION* r = holder->first; r; r = r->next) {
        if (const SR_BLOCK* sr = r->sr_block())
            n += count_items(sr);
        else if (r->kind == KIND_TEXT)
            n += count_items(r->text_block());
        else
            n += r->item_count();
    }
    return n;
}

// One step of the undo stack around a change; closed also when an exception passes.
struct UNDO_STEP_SCOPE {
    UNDO_STEP_SCOPE() { undo_step(true); }
    ~UNDO_STEP_SCOPE() { undo_step(false); }
};

// The selected blocks of an id, or every selected block when id is 0, walking the active layers.
template <typename FN> void for_each_block(int table, int id, bool active_only, FN fn) {
    // `fn` must not unlink or delete the region it gets, because r->next is read after the call.
    // It may change the block's id, which has been tested by then.
    ELEMENT_TABLE& t = ELEMENT_TABLES[table];
    for (int l = t.highest_layer; l >= 1; --l) {
        if (active_only && !t.layers[l].is_visible())
            continue;
        for (SUBLAYER* s = t.layers[l].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->is_sr_block(id))
                    fn(r);
    }
}

// The selected elements of the visible layers.
int64_t count_selected_items() {
    // Hidden layers are left out as in step_and_repeat_selection, so the limit is tested on the
    // elements that will be repeated.
    int64_t n = 0;
    ELEMENT_TABLE& t = ELEMENT_TABLES[1];
    for (int l = t.highest_layer; l >= 1; --l)
        if (t.layers[l].is_visible())
            for (const SUBLAYER* s = t.layers[l].head; s; s = s->next)
                n += count_items(s);
    return n;
}

void mark_changed() {
    if (g_db_services.mark_data_changed)
        g_db_services.mark_data_changed();
    g_db_services.redraw_view();
}

CString block_text(int nx, int ny, int dx, int dy, int id) {
    SR_BLOCK values;
    values.nx = nx;
    values.ny = ny;
    values.dx = dx;
    values.dy = dy;
    values.block_id = id;
    return sr_block_display_text(values);
}

// An id of 0 passes through and means every block to ungroup and one-up. A negative id gives -1
// when the selection has no block or a mixture of them.
int resolve_block_id(int block_id) {
    if (block_id >= 0)
        return block_id;
    const SR_BLOCK* sr = selected_sr_block();
    return sr ? sr->block_id : -1;
}

} // namespace

uint8_t& step_repeat_flags() {
    static uint8_t flags = 4;
    return flags;
}

SR_PARAMS& current_sr_params() {
    static SR_PARAMS params = [] {
        SR_PARAMS p;
        p.nx = p.ny = 2;
        p.dx = p.dy = RESOLUTION * 10000;
        return p;
    }();
    return params;
}

// A gap of 0 counts as positive, so the images touch. With size 300 a gap of 100 gives a step of
// 400, and a gap of -100 gives -400.
int64_t sr_step_from_gap(int64_t gap, int64_t size) {
    return gap >= 0 ? gap + size : gap - size;
}

CString sr_grid_refusal(int64_t nx, int64_t ny, int64_t dx, int64_t dy, const lRECT& box,
                        int64_t elements) {
    CString text;
    // Tested first, because the range test below relies on nx - 1 and ny - 1 not being negative.
    if (nx < 1 || ny < 1) {
        text.Format("The number of images must be at least 1 (%lld X %lld)", (long long)nx,
                    (long long)ny);
        return text;
    }
    // The offsets of the last image, and the box moved by them, must stay in the coordinate range;
    // computed in 128 bits so that no product can wrap.
    const __int128 ox = __int128(nx - 1) * dx, oy = __int128(ny - 1) * dy;
    auto outside = [](__int128 v) { return v > k_coord_limit || v < -k_coord_limit; };
    bool out = outside(ox) || outside(oy);
    // An inverted box is empty and has no edges to move, so the offsets alone decide then. With nx
    // = 3, dx = 100 and xmax = 50, ox is 200 and the moved edge tested is 250.
    if (!out && !box.is_inverted())
        out = outside(box.xmin + ox) || outside(box.xmax + ox) || outside(box.ymin + oy) ||
              outside(box.ymax + oy);
    if (out) {
        text.Format(
            "A grid of %lld X %lld images with steps %lld, %lld leaves the coordinate range",
            (long long)nx, (long long)ny, (long long)dx, (long long)dy);
        return text;
    }
    if (__int128(nx) * ny * std::max<int64_t>(elements, 1) > k_max_step_repeat_placements) {
        text.Format("A grid of %lld X %lld images of %lld elements makes more than %lld elements",
                    (long long)nx, (long long)ny, (long long)elements,
                    (long long)k_max_step_repeat_placements);
        return text;
    }
    return CString();
}

// Whatever can refuse the grid runs before the undo scope opens, so a refusal leaves neither an
// undo step nor a changed element.
int step_and_repeat_selection(int nx, int ny, int dx, int dy, int mode, bool make_copies) {
    ELEMENT_TABLE& selected = ELEMENT_TABLES[1];
    const lRECT box = selected.extent(mode == SR_TO_EDGES, false, true);
    int64_t sx = dx, sy = dy;
    if (mode == SR_TO_EDGES || mode == SR_TO_CENTERS) {
        // In the gap modes an empty selection shows here as an inverted box. In mode 0 it runs on
        // to the end, where a count of 0 gives the same result.
        if (box.is_inverted())
            return 0;
        sx = sr_step_from_gap(dx, box.width());
        sy = sr_step_from_gap(dy, box.height());
    }
    const CString refusal = sr_grid_refusal(nx, ny, sx, sy, box, count_selected_items());
    if (!refusal.IsEmpty()) {
        show_error_text(refusal.GetString());
        return -1;
    }
    // A grid past the limits has already returned, so it does not replace the current parameters.
    // A declined zero step does leave its grid there.
    SR_PARAMS& params = current_sr_params();
    params = SR_PARAMS{nx, ny, int32_t(sx), int32_t(sy), 0};
    if (sx == 0 && sy == 0 && !ask_warning(10, 2))
        return -1;
    // One id serves the blocks of all layers and sublayers made here, so a later operation by id
    // reaches the whole grid.
    const int32_t id = next_block_id();
    params.block_id = id;

    BUSY_GUARD busy(1);
    UNDO_STEP_SCOPE step;
    // A kept block needs just its id for undo. With copies the blocks are exploded again, so the
    // element lists are recorded in the loop instead, before they are detached.
    if (!make_copies)
        undo_record_payload(k_undo_sr_created, &id);
    int64_t count = 0;
    std::vector<int> layers;
    for (int l = selected.highest_layer; l >= 1; --l) {
        LAYER_DATA& layer = selected.layers[l];
        if (!layer.is_visible() || !layer.has_data())
            continue;
        layers.push_back(l);
        for (SUBLAYER* s = layer.head; s; s = s->next) {
            if (!s->first)
                continue;
            if (make_copies)
                undo_record_region_list(s->first, 1);
            count += count_items(s);
            REGION* images = s->first;
            // The sublayer lets go of the list before the block takes it over; otherwise the same
            // elements would hang in two lists.
            s->first = nullptr;
            for (REGION* r = images; r; r = r->next)
                update_region_use_counts(r, true);
            SR_BLOCK* block = create_sr_block(s, params);
            block->first = images;
            // The elements still name the sublayer as their holder, so each is pointed at the
            // block that now has them.
            for (REGION* r = images; r; r = r->next)
                r->holder = block;
            auto* group = static_cast<REGION*>(block->owner);
            group->recompute_extent();
            update_region_use_counts(group, false);
        }
    }
    if (make_copies) {
        // The copies replace the blocks and go back unselected; Undo removes them and gives the
        // selection back from the records above.
        for (int l : layers) {
            explode_sr_blocks_in_layer_data(selected.layers[l], id, false, true);
            // Moving a region takes it out of the list being walked, so the pointers are gathered
            // first and the moves follow in a second loop.
            std::vector<REGION*> copies;
            for (SUBLAYER* s = selected.layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    copies.push_back(r);
            for (REGION* r : copies) {
                move_region_to_table(r, 0);
                undo_record_region(r, 0);
            }
        }
    }
    refresh_highest_layers(15);
    mark_changed();
    report_operation_count(int(std::min<int64_t>(count, INT32_MAX)), "element",
                           "step-and-repeated");
    return count == 0 ? 0 : id;
}

const SR_BLOCK* selected_sr_block(lRECT* box, bool centres) {
    const SR_BLOCK* found = nullptr;
    bool mixed = false;
    ELEMENT_TABLE& t = ELEMENT_TABLES[1];
    for (int l = t.highest_layer; l >= 1 && !mixed; --l)
        for (SUBLAYER* s = t.layers[l].head; s && !mixed; s = s->next)
            for (REGION* r = s->first; r && !mixed; r = r->next) {
                // Loose elements between the blocks do not matter, but a block of another kind
                // makes the selection mixed, just as a second id does.
                if (!r->is_block())
                    continue;
                const SR_BLOCK* sr = r->sr_block();
                if (!sr || (found && found->block_id != sr->block_id)) {
                    mixed = true;
                    break;
                }
                found = sr;
                // The box is only grown, never reset, and may have grown before a mixture is met.
                // Callers start with an empty box and ignore it when null is returned.
                if (box)
                    for (const REGION* e = sr->first; e; e = e->next)
                        box->include(e->extent(!centres, false));
            }
    return mixed ? nullptr : found;
}

bool change_sr_block(int nx, int ny, int dx, int dy, int new_id, int block_id) {
    const bool selection = block_id < 0;
    const int old_id = resolve_block_id(block_id);
    SR_BLOCK* old = nullptr;
    // Any block of the id serves as the sample, unselected table first. The test for a positive id
    // keeps out 0, which would match every block, and the -1 of a failed lookup.
    for (int t = 0; t < 2 && !old && old_id > 0; ++t)
        for_each_block(t, old_id, false, [&](REGION* r) {
            if (!old)
                old = r->sr_block();
        });
    if (!old) {
        show_status_text("Can't find step-and-repeat");
        return false;
    }
    const SR_PARAMS before = sr_params_of(*old);
    lRECT image;
    for (const REGION* e = old->first; e; e = e->next)
        image.include(e->extent(false, false));
    const CString refusal = sr_grid_refusal(nx, ny, dx, dy, image, count_items(old));
    if (!refusal.IsEmpty()) {
        show_error_text(refusal.GetString());
        return false;
    }
    UNDO_STEP_SCOPE step;
    // The record pairs the new id, which the blocks will carry, with the old id and grid. It is
    // filled before the loop below overwrites them.
    const UndoSrParamsRecord rec{new_id, before.nx, before.ny, before.dx, before.dy, old_id, {}};
    undo_record_payload(k_undo_sr_params, &rec);
    // For the selection's block only the visible layers of the selected table are changed; for a
    // given id both tables are, hidden layers included.
    for (int t = selection ? 1 : 0; t < 2; ++t)
        for_each_block(t, old_id, selection, [&](REGION* r) {
            SR_BLOCK* sr = r->sr_block();
            // The two count updates must enclose the assignments, so that the first sees the old
            // grid and the second the new one.
            update_region_use_counts(r, true);
            sr->nx = nx;
            sr->ny = ny;
            sr->dx = dx;
            sr->dy = dy;
            sr->block_id = new_id;
            update_region_use_counts(r, false);
        });
    mark_changed();
    show_status("Step-and-repeat changed to %s", block_text(nx, ny, dx, dy, new_id).GetString());
    return true;
}

bool ungroup_sr_blocks(int block_id) {
    const int id = resolve_block_id(block_id);
    if (id < 0)
        return false;
    UNDO_STEP_SCOPE step;
    show_progress("Ungrouping step-and-repeat blocks");
    bool any = false;
    // Exploding a block can bring nested blocks to the top level, so passes are repeated until one
    // finds nothing to replace.
    while (explode_sr_blocks(id, false, false))
        any = true;
    refresh_highest_layers(15);
    mark_changed();
    show_done();
    return any;
}

std::vector<CString>& recent_sr_grids() {
    static std::vector<CString> grids;
    return grids;
}

void remember_sr_grid(const CString& text) {
    std::vector<CString>& grids = recent_sr_grids();
    for (size_t i = 0; i < grids.size(); ++i)
        if (grids[i] == text) {
            grids.erase(grids.begin() + std::ptrdiff_t(i));
            break;
        }
    grids.insert(grids.begin(), text);
    if (grids.size() > k_recent_sr_grid_count)
        grids.resize(k_recent_sr_grid_count);
}

namespace {

// A length item of a grid text: a number, optionally followed by a unit word.
bool read_grid_length(std::string item, int& out) {
    while (!item.empty() && item.front() == ' ')
        item.erase(item.begin());
    while (!item.empty() && item.back() == ' ')
        item.pop_back();
    if (item.empty())
        return false;
    char* end = nullptr;
    const double value = std::strtod(item.c_str(), &end);
    if (end == item.c_str() || !std::isfinite(value))
        return false;
    // After the number only letters and spaces may follow: "12 mm" passes, "12;5" does not.
    for (const char* c = end; *c; ++c)
        if (!std::isalpha(static_cast<unsigned char>(*c)) && *c != ' ')
            return false;
    // The size is tested on the unrounded value, before the conversion to int.
    const double db = parse_length_unrounded(CString(item.c_str()));
    if (!std::isfinite(db) || std::fabs(db) > 1e9)
        return false;
    out = parse_length(CString(item.c_str()));
    return true;
}

} // namespace

// "Recent\3 X 2, 12, 5 ID=4" loses its folder and its id tail, then splits into "3 X 2", "12" and
// "5". The split needs comma and space, so a bare comma inside a number does not divide it. `out`
// is written only on success.
bool parse_sr_grid_text(const CString& text, SR_PARAMS& out) {
    std::string s = text.GetString();
    // The framework's list may have put a folder before the entry.
    const size_t slash = s.find_last_of('\\');
    if (slash != std::string::npos)
        s = s.substr(slash + 1);
    const size_t id = s.find(" ID=");
    if (id != std::string::npos)
        s.resize(id);
    std::vector<std::string> items;
    for (size_t start = 0;;) {
        const size_t comma = s.find(", ", start);
        items.push_back(
            s.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 2;
    }
    if (items.size() != 3)
        return false;
    int nx = 0, ny = 0;
    char tail = 0;
    // `tail` catches anything after the second number: "3 X 2a" converts three values instead of
    // two and is refused.
    if (std::sscanf(items[0].c_str(), "%d X %d%c", &nx, &ny, &tail) != 2 || nx < 1 || ny < 1)
        return false;
    int dx = 0, dy = 0;
    if (!read_grid_length(items[1], dx) || !read_grid_length(items[2], dy))
        return false;
    out = SR_PARAMS{nx, ny, dx, dy, 0};
    return true;
}

int apply_recent_sr_grid(size_t index) {
    std::vector<CString>& grids = recent_sr_grids();
    if (index >= grids.size())
        return 0;
    // A copy is needed: remember_sr_grid erases and inserts in this same list, which would
    // invalidate a reference to the entry.
    const CString entry = grids[index];
    SR_PARAMS p;
    if (!parse_sr_grid_text(entry, p)) {
        show_error("The recent step and repeat '%s' cannot be read", entry.GetString());
        return -1;
    }
    const int id = step_and_repeat_selection(p.nx, p.ny, p.dx, p.dy, SR_TO_ELEMENTS, false);
    if (id > 0)
        remember_sr_grid(entry);
    return id;
}

bool one_up_sr_blocks(int block_id) {
    // The grid must be remembered before the explode loop, while the block can still be read.
    const int id = resolve_block_id(block_id);
    if (id < 0)
        return false;
    // One-up of the selection's block offers its grid again under Recent.
    if (block_id < 0)
        if (const SR_BLOCK* sr = selected_sr_block())
            remember_sr_grid(sr_block_display_text(*sr));
    UNDO_STEP_SCOPE step;
    bool any = false;
    while (explode_sr_blocks(id, true, false))
        any = true;
    refresh_highest_layers(15);
    mark_changed();
    show_status_text("Step-and-repeat undone");
    return any;
}

CString step_and_repeat_ids(int layer) {
    std::set<int> ids;
    if (layer >= 1 && layer <= 255)
        for (int t = 0; t < 2; ++t)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    if (const SR_BLOCK* sr = r->sr_block())
                        ids.insert(sr->block_id);
    return ranges_text_from_set(ids);
}

namespace {

bool step_to_db(double value, int32_t& out) {
    return std::isfinite(value) && user_to_db_units(value, out);
}

} // namespace

// The ranges are tested on the long values, because narrowing first could turn 4294967297 into a
// valid-looking 1.
long StepAndRepeatSelected(long nx, long ny, double dx, double dy, long mode) {
    int32_t sx = 0, sy = 0;
    if (nx < 1 || ny < 1 || nx > INT32_MAX || ny > INT32_MAX || mode < 0 || mode > 2 ||
        !step_to_db(dx, sx) || !step_to_db(dy, sy))
        return -1;
    return step_and_repeat_selection(int(nx), int(ny), sx, sy, int(mode), false);
}

// A positive id keeps its number. A negative one gives the selected blocks a fresh id, which
// separates them from unselected blocks that carry the old one. An id of 0 is refused, since it
// names no single block.
bool StepAndRepeatChange(long nx, long ny, double dx, double dy, long id) {
    int32_t sx = 0, sy = 0;
    if (nx < 1 || ny < 1 || nx > INT32_MAX || ny > INT32_MAX || id == 0 || id > INT32_MAX ||
        !step_to_db(dx, sx) || !step_to_db(dy, sy))
        return false;
    return change_sr_block(int(nx), int(ny), sx, sy, id < 0 ? next_block_id() : int(id),
                           id < 0 ? -1 : int(id));
}

// Negative ids all become -1 before narrowing; -4294967296 would otherwise shrink to 0 and ungroup
// every block.
bool StepAndRepeatUngroup(long id) {
    return id <= INT32_MAX && ungroup_sr_blocks(id < 0 ? -1 : int(id));
}

bool StepAndRepeatOneUp(long id) {
    return id <= INT32_MAX && one_up_sr_blocks(id < 0 ? -1 : int(id));
}
