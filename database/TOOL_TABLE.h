#pragma once
// The NC tool table of the loaded job: tools 1 to 255 (0 is never a real tool) with a direct use
// count, a diameter in database units, a hole type and machining parameters. Every drill aperture
// (shape 15) of a D-code entry is linked into its tool's chain so that a diameter change reaches
// all of them and a tool's use count includes their flashes. One process-wide instance,
// `g_tool_table`, user-interface thread only.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/CString.h"

struct APERTURE;

enum ToolType : uint8_t {
    k_tool_plated = 0,
    k_tool_nonplated = 1,
    k_tool_tooling = 2,
    k_tool_via = 3,
    k_tool_unmapped = 4,
    k_tool_rout = 5,
    // Requests only: 6 keeps the tool's type and parameters, 7 means Plated unless already typed.
    k_tool_keep = 6,
    k_tool_plated_if_unmapped = 7,
};

struct TOOL_PARAMS {
    double speed = 0;
    double feed = 0;
    double extra_rate = 0;
    double retract = 0;
    double depth = 0;
    int32_t hits = 1;
    int32_t units = 0; // 0 unknown (no parameters), 1 English, 2 Metric

    // Tab-separated: units word, feed, retract, speed, depth ("%.10g"), hits, extra rate.
    CString to_text() const;
    // Unknown first words read nothing (units 0); a missing seventh item keeps the extra rate.
    void from_text(const char* text);
    bool matches(const TOOL_PARAMS& other) const;
    bool operator==(const TOOL_PARAMS& other) const;
};

void convert_tool_params_units(TOOL_PARAMS& params, bool to_metric);

struct TOOL_DESC {
    uint32_t tool = 0;    // 0 = none
    int32_t diameter = 0; // -1 = any
    uint32_t type = k_tool_unmapped;
    TOOL_PARAMS params;
    // The type is a default that nothing stated (TOOL_TABLE::type_defaulted); a request of a
    // strong type passes it on, so that a tool copied from the table keeps what was known.
    bool type_defaulted = false;

    static TOOL_DESC from_table(int tool);
    static TOOL_DESC from_aperture(const APERTURE& drill);
    APERTURE to_aperture() const;
    bool matches(const TOOL_DESC& other) const;
    bool operator==(const TOOL_DESC& other) const;
    bool same_except_tool(const TOOL_DESC& other) const;
    bool reassign_if_conflicting();
    void set_rout(int tool_request, int32_t diameter, bool force_new);
};

class TOOL_TABLE {
public:
    static constexpr int k_tools = 256;

    // Starts as reset() leaves it.
    TOOL_TABLE() { reset(); }

    uint32_t uses[k_tools] = {};
    int32_t diameters[k_tools] = {};
    uint8_t types[k_tools] = {};
    // 1 where the tool's type is only the default Plated that a request of type 7 gave an
    // unmapped tool (a drill file that named no plating): what the holes are is not known, and
    // writers that state plating say nothing of them. The rest of the program takes the default
    // as it is (plated holes connect their layers). Cleared when a type is stated.
    uint8_t type_defaulted[k_tools] = {};
    TOOL_PARAMS params[k_tools];
    uint8_t modified = 0;
    APERTURE* chains[k_tools] = {};

    void reset();
    bool set_tool(const TOOL_DESC& desc);
    void merge_tool(const TOOL_DESC& desc);
    bool set_diameter(int tool, int32_t diameter);
    void scale_diameters(double factor);
    void rebuild_chains();
    void update_chain(int tool);
    void add_tool_uses(int tool, int n);
    void for_each_diameter(const std::function<void(int32_t&)>& fn);
    void for_each_used_tool(const std::function<void(const TOOL_DESC&)>& fn) const;
    std::vector<int> list_free_unmapped_tools() const;
    bool is_unused(int tool) const;
    bool is_unmapped_unused(int tool) const;
    bool is_unmapped_or_unused(int tool) const;
    // A Rout tool of the diameter (0: the default rout diameter): an existing tool of that diameter
    // when it is a Rout, unmapped or unused tool, else the first free tool; -1 when none.
    int get_rout_tool(int32_t diameter, bool force_new);
    // The first tool of exactly that diameter that is a Rout, unmapped or unused tool; 0 when none.
    int reusable_rout_tool(int32_t diameter) const;
    bool matches(const TOOL_DESC& desc) const;
    // Whether the tool's hole type was stated (by a file, the user or a command), not left at
    // a default; false for an unmapped tool and for numbers outside 1..255.
    bool type_known(int tool) const;

    // Chain maintenance used by the aperture operations.
    void link(int tool, APERTURE* aperture);
    bool unlink(int tool, APERTURE* aperture);

private:
    // The type of a request other than 6 (keep): 7 gives an unmapped tool the default Plated
    // and marks it as a default; any other type is stated, unless the request passes on a
    // default it copied.
    void set_type(int tool, const TOOL_DESC& desc);
};

extern TOOL_TABLE g_tool_table;

uint32_t tool_use_count(int tool);
uint32_t chained_use_count(int tool);
int first_free_tool(int start);
int first_free_unmapped_tool(int start);
int find_tool_by_diameter(int32_t diameter);
int find_tool_for_diameter(int32_t diameter);
// 1..255, else error 157.
bool check_tool_number(int tool);
// "Plated", "Non-plated", "Tooling", "Via", "?", "Rout" by the tool's type (above 5: "?").
const char* tool_hole_type_name(int tool);
const char* tool_type_name(int type);
// "<diameter>, <type>" of a tool (the diameter in the display unit); "?" for a number outside
// 1..255 and for a tool still unmapped (never defined).
CString tool_description(int tool);
