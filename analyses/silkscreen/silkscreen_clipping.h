#pragma once
// Silkscreen clipping: wherever the silkscreen comes within the clearance of a pad of the pad
// (padmaster) layer it is taken away. The scratch method grows the pads by the clearance and puts
// each grown pad that meets the silkscreen onto the silkscreen layer as a clear (scratch)
// polygon; with a "shorter than" length the silkscreen remnants whose perimeter is at most twice
// that length are covered by scratches too. The trace method cuts the silkscreen traces
// themselves. One undo step each. User-interface thread only.

#include "foundation/APP_SETTINGS.h"

#include <cstdint>

namespace settings_field {
// 0 correct by inserting scratches, 1 correct by clipping traces.
inline constexpr Setting<uint8_t> silk_clip_method{4014};
// Bit 0 inside the reference frame only; 1 delete original traces; 2 save a milestone first.
inline constexpr Setting<uint8_t> silk_clip_flags{4015};
} // namespace settings_field

enum : uint8_t { k_silk_frame_only = 0x01, k_silk_delete_original = 0x02, k_silk_milestone = 0x04 };

// The lengths, kept for the life of the process (database units).
struct SILK_CLIP_LENGTHS {
    int32_t clearance = 0;
    int32_t delete_shorter_than = 0; // 0 keeps every remnant
};
extern SILK_CLIP_LENGTHS g_silk_clip;

// The scratch method on silkscreen layer `silk` against the pads of `pads`: the number of
// scratches added ("No interfering elements found in layer %d" when none), -1 when the layers
// are the same ("Pad and silk layers must be different").
int clip_silkscreen_scratches(int pads, int silk);
// The clipping method: the silkscreen traces are cut where they come within the clearance of a
// pad (each pad grown by the clearance and the trace's half width; pads of shapes other than
// round, square, rectangular and oblong ones are left out); pieces shorter than the "shorter
// than" length vanish. A touched trace is deleted with "&Delete original traces", else kept
// beside its pieces; a trace the pads consume entirely is deleted. The number of traces changed
// (deleted ones included; "%d traces changed"), -1 when the layers are the same, when the
// silkscreen layer has no traces or the pad layer no pads ("No %s found in %s layer (%d)") or
// when the warning about text blocks is refused. One undo step.
int clip_silkscreen_traces(int pads, int silk);

// The automation entry points (plain functions until the automation transport takes them):
// -1 for a layer outside 1..255 or a length that is not 0 or more (display units); the lengths
// and the frame flag are stored before the run.
int ClipSilkscreen(long pads, long silk, double clearance, double shorter_than, long frame_only);
int ClipSilkscreenTraces(long pads, long silk, double clearance, double shorter_than,
                         long frame_only, long delete_original);
