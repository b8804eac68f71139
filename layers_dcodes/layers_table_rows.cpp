/*
 * Supplies the rows, texts and edits of the layers table, together with renaming, transfer,
 * insertion and name path changes for groups of layers. The table has one row per layer, or one
 * per board layer number using a map that rebuild() takes as a snapshot, while descriptors are
 * read live. In board layer mode, later changes of board numbers or element counts therefore need
 * another rebuild(). Transfer and insertion plan a map from old to new layer number and give it to
 * permute_layers.
 */
#include "layers_dcodes/layers_table_rows.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/element_counts.h"
#include "database/element_items.h"
#include "database/layer_sets.h"
#include "database/layer_types.h"
#include "foundation/paths.h"
#include "layers_dcodes/layer_data_ops.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

const char* const k_layers_table_titles[k_layers_table_columns] = {
    "B Layer", "Name", "Type", "Traces", "Pads", "Poly", "Color", "Vis", "Neg", "Scr", "Fill"};

namespace {

// Indexed by column minus k_col_visible, so the masks must stay in the order of the check columns.
constexpr unsigned k_check_masks[4] = {LAYER_VISIBLE, LAYER_NEGATIVE, LAYER_SCRATCH, LAYER_FILL};

bool is_check_column(int column) {
    return column >= k_col_visible && column <= k_col_fill;
}

unsigned check_mask(int column) {
    return k_check_masks[column - k_col_visible];
}

bool parse_int(const CString& text, int* value) {
    const char* s = text.GetString();
    char* end = nullptr;
    const long v = std::strtol(s, &end, 10);
    while (end && (*end == ' ' || *end == '\t'))
        ++end;
    // Text left over after the number and its blanks is refused: "12 " reads as 12, "12a" fails.
    if (end == s || !end || *end != '\0')
        return false;
    *value = static_cast<int>(std::clamp(v, -1000000L, 1000000L));
    return true;
}

// Name without and with its extension (after the last '.' of the file part).
CString base_of(const CString& name) {
    // The dot counts only after the last separator: "dir.x/top.gbr" gives "dir.x/top", and
    // "dir.x/top" stays whole. With neither dot nor separator both positions are -1 and the name
    // is returned unchanged.
    const int dot = name.ReverseFind('.');
    const int slash = std::max(name.ReverseFind('/'), name.ReverseFind('\\'));
    return dot > slash ? name.Left(dot) : name;
}

CString extension_of(const CString& name) {
    const int dot = name.ReverseFind('.');
    const int slash = std::max(name.ReverseFind('/'), name.ReverseFind('\\'));
    // The dot stays with the extension, so base_of and extension_of joined give the name back.
    return dot > slash ? name.Mid(dot) : CString();
}

} // namespace

BOARD_LAYER_MAP build_board_layer_map() {
    BOARD_LAYER_MAP map{};
    // The layers are visited in ascending order, so last can be overwritten each time while first
    // is set once. A first of 0 means that no layer has that number. The counts add up all layers
    // of the number.
    for (int l = 1; l <= 255; ++l) {
        BOARD_LAYER_RECORD& r = map[LAYER_DESCRIPTORS[l].bnum];
        r.last = l;
        if (r.first == 0)
            r.first = l;
        r.counts.add(g_layer_element_counts[l]);
    }
    return map;
}

LAYERS_TABLE_ROWS::LAYERS_TABLE_ROWS(bool by_board_layer) : by_board_layer_(by_board_layer) {
    rebuild();
}

void LAYERS_TABLE_ROWS::rebuild() {
    if (!by_board_layer_) {
        rows_ = 255;
        offset_ = 1;
        return;
    }
    map_ = build_board_layer_map();
    // Board layer 0 gets a row only when some layer has it. With 6 as the highest number there are
    // 7 rows, starting at 0, if it is used, and 6 rows, starting at 1, if not.
    offset_ = map_[0].first != 0 ? 0 : 1;
    int highest = 0;
    for (int b = 255; b >= 1 && !highest; --b)
        if (map_[static_cast<size_t>(b)].first != 0)
            highest = b;
    // At least one row remains, so row 0 exists in both modes.
    rows_ = std::max(1, highest + (offset_ == 0 ? 1 : 0));
}

int LAYERS_TABLE_ROWS::row_count() const {
    return rows_;
}

CString LAYERS_TABLE_ROWS::row_label(int row) const {
    CString text;
    text.Format("%d", row + offset_);
    return text;
}

std::vector<int> LAYERS_TABLE_ROWS::row_layers(int row) const {
    std::vector<int> layers;
    if (row < 0 || row >= rows_)
        return layers;
    if (!by_board_layer_) {
        layers.push_back(row + 1);
        return layers;
    }
    const int b = row + offset_;
    const BOARD_LAYER_RECORD& r = map_[static_cast<size_t>(b)];
    // The span from first to last can include layers of other board numbers, hence the test on
    // each. A number without layers has first 0, so the loop does not run and the list is empty.
    for (int l = r.first; l >= 1 && l <= r.last; ++l)
        if (LAYER_DESCRIPTORS[l].bnum == b)
            layers.push_back(l);
    return layers;
}

int LAYERS_TABLE_ROWS::shown_layer(int row) const {
    if (row < 0 || row >= rows_)
        return 0;
    // In board layer mode the lowest layer speaks for its row. The result is 0 for a number
    // without layers, as it is for a row out of range.
    return by_board_layer_ ? map_[static_cast<size_t>(row + offset_)].first : row + 1;
}

int LAYERS_TABLE_ROWS::row_of_layer(int layer) const {
    if (layer < 1 || layer > 255)
        return -1;
    if (!by_board_layer_)
        return layer - 1;
    const int row = LAYER_DESCRIPTORS[layer].bnum - offset_;
    // A layer that is not the lowest of its board number has no row of its own and gives -1.
    return row >= 0 && row < rows_ && shown_layer(row) == layer ? row : -1;
}

// Unlike row_of_layer this gives a row for any input: without board layers the number is clamped,
// so 300 gives row 254, and with them row 0 is the fallback.
int LAYERS_TABLE_ROWS::row_holding(int layer) const {
    if (!by_board_layer_)
        return std::clamp(layer, 1, 255) - 1;
    for (int row = 0; row < rows_; ++row) {
        const BOARD_LAYER_RECORD& r = map_[static_cast<size_t>(row + offset_)];
        if (r.first != 0 && r.first <= layer && layer <= r.last)
            return row;
    }
    return 0;
}

bool LAYERS_TABLE_ROWS::row_has_data(int row) const {
    for (const int l : row_layers(row))
        if (layer_has_data(l))
            return true;
    return false;
}

bool LAYERS_TABLE_ROWS::column_has_values(int column) const {
    // In board layer mode the board layer and scratch columns stay blank, which also makes them
    // read-only through column_editable.
    return !by_board_layer_ || (column != k_col_board_layer && column != k_col_scratch);
}

bool LAYERS_TABLE_ROWS::column_editable(int column) const {
    // Check columns count as editable here, but they are changed through set_check; set_cell
    // refuses them.
    return column_has_values(column) &&
           (column == k_col_board_layer || column == k_col_name || column == k_col_type ||
            column == k_col_colour || is_check_column(column));
}

CString LAYERS_TABLE_ROWS::cell_text(int row, int column) const {
    CString text;
    const int layer = shown_layer(row);
    if (!column_has_values(column) || is_check_column(column))
        return text;
    ELEMENT_COUNTS counts;
    // A board layer row shows the totals of its layers from the snapshot, while a layer row reads
    // the current counts.
    if (by_board_layer_)
        counts = map_[static_cast<size_t>(row + offset_)].counts;
    else if (layer >= 1)
        counts = g_layer_element_counts[layer];
    // The count columns are handled before the test for an unused number, so such a row still
    // shows counts, all 0. Arcs are counted with the traces.
    switch (column) {
    case k_col_traces:
        text.Format("%d", counts.n[KIND_TRACE] + counts.n[KIND_ARC]);
        return text;
    case k_col_pads:
        text.Format("%d", counts.n[KIND_PAD]);
        return text;
    case k_col_polygons:
        text.Format("%d", counts.n[KIND_POLYGON]);
        return text;
    default:
        break;
    }
    // From here on a layer is needed, since the remaining texts come from its descriptor.
    if (layer == 0)
        return column == k_col_name ? CString("<Unused>") : text;
    const LYDESC& d = LAYER_DESCRIPTORS[layer];
    switch (column) {
    case k_col_board_layer:
        text.Format("%d", int(d.bnum));
        break;
    case k_col_name:
        text = d.name.IsEmpty() ? CString(" ") : d.name;
        break;
    case k_col_type:
        text = layer_type_abbrev(d.type);
        break;
    case k_col_colour:
        text.Format("%d", int(d.colour));
        break;
    default:
        break;
    }
    return text;
}

int LAYERS_TABLE_ROWS::cell_check(int row, int column) const {
    const int layer = shown_layer(row);
    // -1 stands for a cell without a check box. For a board layer row the state of its lowest
    // layer is the one shown.
    if (!is_check_column(column) || !column_has_values(column) || layer == 0)
        return -1;
    return (LAYER_DESCRIPTORS[layer].state & check_mask(column)) ? 1 : 0;
}

bool LAYERS_TABLE_ROWS::set_cell(int row, int column, const CString& text) {
    const std::vector<int> layers = row_layers(row);
    // Returns false for a row without layers, which also makes the front() calls below valid.
    if (layers.empty() || !column_editable(column) || is_check_column(column))
        return false;
    int value = 0;
    switch (column) {
    case k_col_board_layer:
        if (!parse_int(text, &value) || value < 0 || value > 255)
            return false;
        // This column is editable in layer mode only, where the row holds exactly one layer.
        return set_board_layer(layers.front(), value);
    case k_col_name: {
        CString name = text;
        name.Trim();
        // A wildcard is expanded in layer mode; in board layer mode every layer of the row gets
        // the same name.
        if (!by_board_layer_)
            return rename_layer_with_wildcard(layers.front(), name.GetString()) > 0;
        bool changed = false;
        // The call stands left of || so that it is made for every layer; the other way round, the
        // first success would stop the rest. The type and colour loops depend on the same order.
        for (const int l : layers)
            changed = rename_layer(l, name.GetString()) || changed;
        return changed;
    }
    case k_col_type: {
        const int type = layer_type_from_abbrev(text.GetString());
        if (type < 0)
            return false;
        bool changed = false;
        for (const int l : layers)
            changed = change_layer_type(l, type) || changed;
        return changed;
    }
    case k_col_colour: {
        if (!parse_int(text, &value))
            return false;
        bool changed = false;
        for (const int l : layers)
            changed = set_layer_colour(l, value) || changed;
        return changed;
    }
    default:
        return false;
    }
}

bool LAYERS_TABLE_ROWS::set_check(int row, int column, bool on) {
    if (!is_check_column(column) || !column_has_values(column))
        return false;
    LAYER_CHOOSER_BASE set;
    for (const int l : row_layers(row))
        set.set(l, true);
    // All layers of the row take the new state in one call, even where their states differed
    // before.
    return set_layer_state_bits(set, on, check_mask(column), false) > 0;
}

int rename_layer_with_wildcard(int layer, const char* name) {
    const CString wanted(name);
    const int high = highest_layer_in_use();
    // The wildcard needs a layer below the highest in use; otherwise this one layer takes the name
    // as typed.
    if (extension_of(wanted) != ".*" || layer >= high)
        return rename_layer(layer, name) ? 1 : 0;
    const CString base = base_of(wanted);
    // A copy taken before the loop below starts renaming, as the first rename replaces this
    // layer's old name.
    const CString old_base = base_of(LAYER_DESCRIPTORS[layer].name);
    bool shared = true;
    // The extensions are kept if every name above starts with this layer's old base. It is a
    // prefix test, so with the base "top" a layer named "topside.gbr" passes as well.
    for (int l = layer + 1; l <= high && shared; ++l)
        shared = std::strncmp(LAYER_DESCRIPTORS[l].name.GetString(), old_base.GetString(),
                              static_cast<size_t>(old_base.GetLength())) == 0;
    int renamed = 0;
    // "new.*" on layer 2 turns "top.gbr" and "top.drl" into "new.gbr" and "new.drl". Without a
    // shared base, layers 2 and 3 become "new.02" and "new.03". The old extension is read before
    // the layer is renamed.
    for (int l = layer; l <= high; ++l) {
        CString next = base;
        if (shared)
            next += extension_of(LAYER_DESCRIPTORS[l].name);
        else
            next.AppendFormat(".%02d", l);
        if (rename_layer(l, next.GetString())) {
            refresh_layer_row(l);
            ++renamed;
        }
    }
    return renamed;
}

CString layer_range_text(int first, int last) {
    CString text;
    if (first == last)
        text.Format("%d", first);
    else
        text.Format("%d-%d", first, last);
    return text;
}

bool destination_range(int n, const char* text, int* first, int* last, CString* error) {
    LAYER_RANGE range;
    if (!parse_layer_range(range, text) || range.empty() || range.first < 1) {
        error->Format("%s is not a valid layer range.\nEnter a range (l or l-m)\nWhere l and m are "
                      "numbers between 1 and %d",
                      text, 255);
        return false;
    }
    // The '-' tells "5" from "5-5": for three layers "5" means 5 to 7, while "5-5" is too small.
    const bool single = range.first == range.last && std::strchr(text, '-') == nullptr;
    if (single) {
        if (range.first + n - 1 > 255) {
            error->Format("Destination range %s exceeds limits",
                          layer_range_text(range.first, range.first + n - 1).GetString());
            return false;
        }
        *first = range.first;
        *last = range.first + n - 1;
        return true;
    }
    // A range larger than needed is accepted and returned whole: "5-9" for three layers gives 5
    // and 9. On failure *first and *last are not written.
    if (range.last - range.first + 1 < n) {
        error->Format("Destination range %s is too small",
                      layer_range_text(range.first, range.last).GetString());
        return false;
    }
    *first = range.first;
    *last = range.last;
    return true;
}

// Source i goes to first + i, so first + n - 1 must stay within 255, as the map stores each place
// in one byte. Returns the number of layers moved, or -1 with the error text.
int transfer_layers(const std::vector<int>& sources, int first, bool replicate, CString* error) {
    const int n = static_cast<int>(sources.size());
    if (n == 0)
        return 0;
    const int last = first + n - 1;
    const bool overlap =
        std::any_of(sources.begin(), sources.end(), [&](int l) { return l >= first && l <= last; });
    if (replicate && overlap) {
        *error = "Cannot replicate. Source and destination overlap";
        return -1;
    }
    if (!replicate && sources.front() == first)
        return 0;
    int moved = 0;
    if (!replicate) {
        // Onto empty places the whole move is one step that keeps names and order.
        std::array<uint8_t, 256> map{};
        bool free = true;
        for (int i = 0; i < n; ++i) {
            const int to = first + i;
            map[static_cast<size_t>(sources[static_cast<size_t>(i)])] = static_cast<uint8_t>(to);
            // A place held by another source counts as free, because that source leaves in the
            // same step. For 3 and 4 moved to 4, layer 4 is leaving, so only layer 5 has to be
            // empty.
            const bool leaving = std::find(sources.begin(), sources.end(), to) != sources.end();
            free = free && (leaving || !layer_has_data(to));
        }
        if (free) {
            // A source that is also a destination must itself move on, else it would be lost.
            for (const int s : sources)
                if (s >= first && s <= last && map[static_cast<size_t>(s)] == 0)
                    free = false;
        }
        if (free)
            return permute_layers(map);
    }
    // Reached when replicating, or when a destination holds data that is not leaving. The layers
    // go one at a time, and empty sources are skipped without closing the gap in the destinations.
    for (int i = 0; i < n; ++i) {
        const int from = sources[static_cast<size_t>(i)];
        const int to = first + i;
        if (from == to || !layer_has_data(from))
            continue;
        if (MoveLayerData(replicate ? LAYER_REPLICATE : LAYER_TRANSFER, from,
                          LAYER_CHOOSER_BASE::range_of(to, to), false))
            ++moved;
    }
    return moved;
}

int insert_layers_before(int s, int e, int p, CString* error) {
    if (s == p || s < 1 || e > 255 || s > e || p < 1 || p > 255)
        return 0;
    // Empty layers at both ends of the run are left out, so they take no room at the destination.
    // Gaps inside the run are kept.
    while (s < e && !layer_has_data(s))
        ++s;
    while (e > s && !layer_has_data(e))
        --e;
    // One less than the length of the run, so p + n is the last place it takes.
    const int n = e - s;
    std::array<uint8_t, 256> map{};
    // The byte can wrap for a place above 255, but the test after the loop returns before the map
    // is used.
    for (int l = s; l <= e; ++l)
        map[static_cast<size_t>(l)] = static_cast<uint8_t>(p + (l - s));
    if (p + n > 255) {
        error->Format("Not enough room after layer %d", p);
        return -1;
    }
    // The loaded layers from p on (the moved run aside) go up just as far as they must.
    int next = p + n + 1;
    int first_pushed = 0;
    // Moving 2-3 before 5 with 5 and 8 loaded: 2 and 3 map to 5 and 6, 5 goes up to 7, and 8 keeps
    // its place because next is then 8. Gaps absorb the push.
    for (int l = p; l <= 255; ++l) {
        if ((l >= s && l <= e) || !layer_has_data(l))
            continue;
        const int to = std::max(l, next);
        if (to > 255) {
            // Names the first layer that had to go up, or this one if none had yet. Nothing has
            // been changed at this point, since the map is applied after the loop.
            error->Format("Not enough room after layer %d", first_pushed ? first_pushed : l);
            return -1;
        }
        if (to != l && !first_pushed)
            first_pushed = l;
        map[static_cast<size_t>(l)] = static_cast<uint8_t>(to);
        next = to + 1;
    }
    LAYER_CHOOSER_BASE emptied;
    for (int l = s; l <= e; ++l)
        emptied.set(l, true);
    permute_layers(map, emptied);
    // The length of the run after trimming.
    return n + 1;
}

namespace {

// The folder as a prefix: '/' separators and one trailing separator.
CString folder_prefix(const CString& folder) {
    CString f = normalise_separators(folder);
    // The closing separator keeps "/job" from matching "/jobs/top". An empty folder stays empty,
    // which the callers rely on.
    if (!f.IsEmpty() && f[f.GetLength() - 1] != '/')
        f += '/';
    return f;
}

} // namespace

CString layer_name_path_changed(const CString& name, int choice, const CString& current_folder,
                                const CString& job_folder) {
    switch (choice) {
    case k_path_strip: {
        const char* text = name.GetString();
        const char* colon = std::strrchr(text, ':');
        CString part = file_name_of(text);
        // Also removes a drive prefix with no separator after it: "C:top.gbr" becomes "top.gbr".
        // In "C:/x/top.gbr" the file part already starts after the colon.
        if (colon && file_name_ptr(text) < colon + 1)
            part = colon + 1;
        return part;
    }
    case k_path_relative_current:
    case k_path_relative_job: {
        const CString prefix =
            folder_prefix(choice == k_path_relative_current ? current_folder : job_folder);
        const CString plain = normalise_separators(name);
        // The comparison ignores case and the kind of separator: with the folder "C:/Job",
        // "c:\job\top.gbr" becomes "top.gbr". A name outside the folder is returned as it is.
        if (prefix.IsEmpty() || plain.GetLength() < prefix.GetLength() ||
            strncasecmp(plain.GetString(), prefix.GetString(), size_t(prefix.GetLength())) != 0)
            return name;
        // Cuts the original name by the prefix length, which depends on normalising the separators
        // not changing the length.
        return name.Mid(prefix.GetLength());
    }
    case k_path_fill_in: {
        // A leading separator or a drive letter with a colon marks a name that already has its
        // place; other names get the job folder in front.
        const bool rooted =
            (!name.IsEmpty() && is_path_separator(name[0])) ||
            (name.GetLength() >= 2 && std::isalpha(uint8_t(name[0])) && name[1] == ':');
        if (rooted)
            return name;
        return folder_prefix(job_folder) + name;
    }
    default:
        return name;
    }
}

int change_layer_name_paths(const std::vector<int>& layers, int choice,
                            const CString& current_folder, const CString& job_folder) {
    int changed = 0;
    for (const int l : layers) {
        if (l < 1 || l > 255 || LAYER_DESCRIPTORS[l].name.IsEmpty())
            continue;
        const CString& old = LAYER_DESCRIPTORS[l].name;
        // Worked out before the rename, because old refers to the descriptor's own name and not to
        // a copy.
        const CString renamed = layer_name_path_changed(old, choice, current_folder, job_folder);
        // A name that comes out the same is not passed to rename_layer and does not count as
        // changed.
        if (renamed.Compare(old) != 0 && rename_layer(l, renamed))
            ++changed;
    }
    return changed;
}
