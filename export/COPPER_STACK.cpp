#include "export/COPPER_STACK.h"

#include "database/layer_types.h"

#include <algorithm>
#include <regex>

namespace {
bool known_board_layer(int board_layer) {
    return board_layer >= 1 && board_layer <= 254;
}
} // namespace

bool COPPER_STACK::is_plane_type(int type) {
    return is_inner_copper_type(type) || is_in_type_family(k_lt_gs1, type) ||
           is_in_type_family(k_lt_ps1, type);
}

bool COPPER_STACK::name_says_inner_copper(const char* name) {
    // "board-In1_Cu.g2", "board.inner2.gbr", "board.intern.copper.gbr", "board.G2", "board.GL3",
    // "board.In1".
    static const std::regex inner(
        R"((^|[^a-z])in\d+[._-]?cu([^a-z]|$)|inner|intern|\.(g|gl|in)\d+$)", std::regex::icase);
    return name && std::regex_search(name, inner);
}

bool COPPER_STACK::counts_as_inner(const EXPORT_LAYER& l) const {
    if (is_plane_type(l.type))
        return true;
    if (l.type != k_lt_sig || !anchored_)
        return false;
    return std::find(evidenced_.begin(), evidenced_.end(), l.layer) != evidenced_.end();
}

COPPER_STACK::COPPER_STACK(const std::vector<EXPORT_LAYER>& job) {
    bool top = false, bottom = false;
    for (const EXPORT_LAYER& l : job) {
        top = top || l.type == k_lt_cpu;
        bottom = bottom || l.type == k_lt_cpl;
    }
    anchored_ = top && bottom;
    // SIG is every new layer's type: a SIG layer is taken as copper only when something says so,
    // its board-layer number set apart from the default (the table number of a layer of that
    // board layer) or its name naming an inner copper layer.
    for (const EXPORT_LAYER& l : job) {
        if (l.type != k_lt_sig)
            continue;
        bool set_apart = known_board_layer(l.board_layer);
        for (const EXPORT_LAYER& o : job)
            if (o.board_layer == l.board_layer && o.layer == l.board_layer)
                set_apart = false;
        if (set_apart || name_says_inner_copper(l.name.GetString()))
            evidenced_.push_back(l.layer);
    }
    int unplaced = 0;
    for (const EXPORT_LAYER& l : job) {
        if (counts_as_inner(l)) {
            if (known_board_layer(l.board_layer))
                inner_board_layers_.push_back(l.board_layer);
            else
                ++unplaced;
        }
    }
    std::sort(inner_board_layers_.begin(), inner_board_layers_.end());
    inner_board_layers_.erase(std::unique(inner_board_layers_.begin(), inner_board_layers_.end()),
                              inner_board_layers_.end());
    const int inner = int(inner_board_layers_.size()) + unplaced;
    // An inner layer lies between a top and a bottom, whether or not the job holds them.
    if (inner > 0) {
        count_ = inner + 2;
        has_bottom_ = true;
    } else {
        count_ = (top ? 1 : 0) + (bottom ? 1 : 0);
        has_bottom_ = bottom;
    }
}

int COPPER_STACK::index_of(const EXPORT_LAYER& l) const {
    if (l.type == k_lt_cpu)
        return count_ > 0 ? 1 : 0;
    if (l.type == k_lt_cpl)
        return bottom_index();
    if (!counts_as_inner(l))
        return 0;
    const auto at =
        std::find(inner_board_layers_.begin(), inner_board_layers_.end(), l.board_layer);
    if (!known_board_layer(l.board_layer) || at == inner_board_layers_.end())
        return 0;
    return 2 + int(at - inner_board_layers_.begin());
}
