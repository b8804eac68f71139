#pragma once
// Pad and trace filleting: copper added where a trace meets a pad, one kind per run.
//
// - Teardrops: a fan of traces of the trace's own width from a point on the trace (at the
//   endpoint factor EF times the pad radius from the pad centre) towards the pad, the outer two
//   tangent to the pad circle, so the joint widens from the trace into the pad. Only round and
//   drill-tool pads get them.
// - Snowman fillets: one extra round pad on the trace beside each pad it touches, its size from
//   the pad size (or pad and trace sizes) times the reduction factor RF, its centre at the
//   centrepoint factor CF times the pad radius from the pad centre; one D code per trace width.
//
// The run works on every picked layer, pad D code by pad D code, on the trace and pad contacts of
// the shared finder (fabrication/trace_pad_contacts.h); the new elements go to the destination
// layer (or the processed layer itself with "Same") as one undo step. A run that is abandoned (a
// D code that cannot be chosen, a user abort) adds nothing: its fillets are discarded and the D
// codes it made are taken out again. User-interface thread only.

#include "database/LAYER_CHOOSER_BASE.h"
#include "foundation/APP_SETTINGS.h"

#include <cstdint>

namespace settings_field {
inline constexpr Setting<double> fillet_reduction_factor{248};   // RF, 0 to 1
inline constexpr Setting<double> fillet_dcode_tolerance{256};    // fraction of the diameter
inline constexpr Setting<double> fillet_centerpoint_factor{264}; // CF, at least 0
inline constexpr Setting<double> fillet_endpoint_factor{272};    // EF, above 1
inline constexpr Setting<int32_t> fillet_first_dcode{280};       // 4 to 99999
inline constexpr Setting<uint8_t> fillet_flags{284};
inline constexpr Setting<uint8_t> fillet_round_index{285};
} // namespace settings_field

enum : uint8_t {
    FILLET_CLEAR_DESTINATION = 0x01,
    FILLET_IN_FRAME = 0x02,
    FILLET_SNOWMAN_NEW_DCODES = 0x04, // clear: existing D codes within the tolerance
    FILLET_CURRENT_DCODE = 0x08,
    FILLET_SNOWMAN_PAD_AND_TRACE = 0x10, // clear: size from the pad size only
    FILLET_TEARDROP = 0x20,              // clear: snowman
    FILLET_MILESTONE = 0x40,
    FILLET_TEARDROP_NEW_DCODE = 0x80, // clear: the incoming trace's D code
};

// The remembered source layers of the "Filleting" sheet (empty at start).
extern LAYER_CHOOSER_BASE g_fillet_layers;

// The filleting over the picked layers with the current settings into `destination` (0: each
// processed layer itself). The number of fillet elements added (pads for snowman fillets, traces
// for teardrops), or -1 (inconsistent snowman factors, a D code that could not be chosen, an
// abort). Reports "Traces added = %d. D Codes set = %d" (or "Pads ...") or "No fillets".
int run_filleting(int destination);
