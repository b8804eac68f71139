#pragma once
// The aperture and tool changes of a scale or swell of the selection. An aperture that only
// selected, visible elements use is resized in place; one that other elements use too keeps its
// size for them, and the selected elements move to a fresh D code of a given range that gets the
// resized copy. A drill tool is resized only when selected elements alone use it (tools cannot
// be transcoded).
//
// Marks per D-code slot and per tool: k_mark_kept (used by elements that keep their aperture),
// k_mark_selected (used by selected, visible elements), k_mark_changed (resized in place, or an
// existing D code overwritten). Groups nested in step-and-repeat blocks always count as kept;
// text ("F") and undefined ("?") apertures are not marked.
//
// apply_aperture_changes checks and computes everything before it changes anything: a tool used
// by other elements too (error 108), a range that is full (error 63), an aperture or tool that
// cannot take the new size (errors 107, 108) leave the D codes and tools as they were. It makes
// the new D codes; the apertures resized in place and the tools change only in finish(), after
// the elements were recorded with the apertures they had, so that Undo gives each its own
// aperture back. The caller holds the undo step (which records D codes and tools).
// User-interface thread only.

#include "database/APERTURE.h"

#include "platform/CString.h"

#include <cstdint>
#include <map>
#include <vector>

struct REGION;
class lPOLYGROUP;

inline constexpr uint32_t k_mark_kept = 32;
inline constexpr uint32_t k_mark_selected = 128;
inline constexpr uint32_t k_mark_changed = 0x400;

// The size change of a swell: an absolute amount (database units) or a percentage of the size.
struct SWELL_AMOUNT {
    bool is_percent = false;
    int32_t length = 0; // database units, when not a percentage
    double percent = 0.0;

    bool is_null() const { return is_percent ? percent == 0.0 : length == 0; }
    // The change of width for an aperture: the length, or for a percentage of a round, square or
    // drill aperture its X size times the percentage, of any other the diameter of the largest
    // inscribed circle of its outline (largest group, holes ignored) times the percentage.
    int32_t for_aperture(const APERTURE& aperture) const;
    // The change of width for a polygon element's groups (percentage: of the largest group's
    // largest inscribed circle).
    int32_t for_polygon(const lPOLYGROUP& groups) const;
};

class TRANSCODE_PLAN {
public:
    enum MODE { k_swell = 0, k_uniform_scale = 1, k_scale = 2 };

    // Marks the usage of tables 0 and 1 (every layer, every part). For swell, `amount` and the
    // options; for scale, the X factor (apertures and tools are scaled by it).
    TRANSCODE_PLAN(MODE mode, const SWELL_AMOUNT& amount, bool transcode_all, bool sharp_corners,
                   double x_factor);

    // Plans the D-code and tool changes and makes the new D codes, taken from first..last.
    // False after an error was reported (nothing changed then).
    bool apply_aperture_changes(int first, int last);
    // Resizes the apertures changed in place and the tools (after the walk over the elements).
    void finish();
    // The slot a group of this slot moves to: the new slot when its D code is transcoded, else
    // its own.
    int slot_to_use(int slot) const;
    // The D code of a group with this slot is resized in place (only selected elements use it).
    bool changed_in_place(int slot) const;
    // The status message: "<n> elements swelled by <amount>" or "... scaled by <factor>", and
    // ". <n> D Codes transcoded" when D codes were transcoded.
    CString result_message(int count, const char* amount_text) const;
    // The renumberings (old and new D-code numbers) in the order they were made.
    const std::vector<std::pair<int, int>>& renumbered() const { return renumbered_; }
    bool changed() const { return changed_; }

    uint32_t dcode_marks(int slot) const;
    uint32_t tool_marks(int tool) const { return tool_marks_[tool & 255]; }

private:
    void mark_list(const struct LIST_HOLDER* holder, bool selected, bool nested);
    void mark_group(const REGION* group, bool selected, bool nested);
    bool resize(APERTURE& aperture, int number) const;
    bool new_tool_diameter(int tool, int32_t* diameter) const;

    MODE mode_;
    SWELL_AMOUNT amount_;
    bool transcode_all_;
    bool sharp_corners_;
    double x_factor_;
    bool changed_ = false;
    std::map<int, uint32_t> dcode_marks_;
    uint32_t tool_marks_[256] = {};
    std::map<int, int> new_slots_; // old slot -> new slot
    std::vector<std::pair<int, int>> renumbered_;
    std::vector<std::pair<int, int32_t>> tools_;     // tool -> new diameter
    std::vector<std::pair<int, APERTURE>> in_place_; // slot -> resized aperture
};
