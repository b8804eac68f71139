#pragma once
// The copper layers of a job as the board's stack, numbered the way Gerber X2 attributes and
// job files number them: the top copper layer (CPU) is L1, the bottom (CPL) is Ln of n copper
// layers, and the inner copper layers (SIG and the plane types) lie between in the order of
// their board-layer numbers. Layers that share a board-layer number (the paint and scratch
// layers of one file) are one copper layer. An inner layer without a board-layer number has no
// known place: it is counted but gets no index.
// SIG is every new layer's type (an imported file whose type is not known is SIG too), so a SIG
// layer alone says nothing: it counts as an inner copper layer only in a job that holds both
// outer copper layers, and only when something says it is copper: a board-layer number set
// apart from the default one (the table number of a layer of that board layer), or a name that
// names an inner copper layer ("In1_Cu", "inner", "intern", the extensions G<n>, GL<n>, In<n>). Any
// other SIG layer is of unknown type: no copper index, and not counted. The plane types (ground,
// power and their splits, P01 to P99) always count. Plain data; any thread.

#include "export/EXPORT_LAYER.h"

#include <vector>

class COPPER_STACK {
public:
    // The stack of the job's layers (every layer of the job, not only the exported ones).
    explicit COPPER_STACK(const std::vector<EXPORT_LAYER>& job);
    COPPER_STACK() = default;

    // n: the copper layers of the board; 0 when the job has none.
    int count() const { return count_; }
    // The index (1 to n) of a copper layer of the job; 0 when the layer is not copper, or not
    // known to be (a SIG layer of a job without both outer layers), or its place in the stack is
    // not known.
    int index_of(const EXPORT_LAYER& layer) const;
    // The index of the bottom copper layer: n when the board has a bottom side (a CPL layer or
    // inner layers under the top), else 0.
    int bottom_index() const { return has_bottom_ ? count_ : 0; }

    // Copper of the inner planes: ground, ground split, power, power split, P01 to P99.
    static bool is_plane_type(int type);
    // Whether a layer name names an inner copper layer ("board-In2_Cu.g2", "inner3.gbr").
    static bool name_says_inner_copper(const char* name);

private:
    bool counts_as_inner(const EXPORT_LAYER& layer) const;

    std::vector<int> inner_board_layers_; // ascending, distinct
    std::vector<int> evidenced_;          // table numbers of the SIG layers known as copper
    bool anchored_ = false;               // the job holds a CPU and a CPL layer
    int count_ = 0;
    bool has_bottom_ = false;
};
