/*
 * Connects rows of the member table to analysis and selection functions. Each handler picks its
 * arguments by position from an AutomationCall, calls one function and turns what comes back into
 * JSON. prepare_call has by then matched count and types to the member's row, so the positions
 * used here must agree with that row; an index past its end makes args.at throw.
 */
#include "automation/analysis_members.h"

#include "analyses/layercompare/layer_compare.h"
#include "analyses/overlap/trace_pad_overlap.h"
#include "analyses/silkscreen/silkscreen_clipping.h"
#include "analyses/soldermask/soldermask_generation.h"
#include "automation/automation_members.h"
#include "automation/core_members.h"
#include "editing/m_to_c.h"
#include "polyops/selection_area.h"
#include "view/element_comparison.h"

using json = nlohmann::json;

// Each name must match a row, in any case, since set_member_handler joins nothing for an unknown
// one. Running this again replaces the handlers with equal ones.
void install_analysis_automation_members() {
    // The client names the silkscreen layer first, the service takes the pad layer first.
    set_member_handler("ClipSilkscreen", [](AutomationCall& c) -> json {
        return ClipSilkscreen(c.arg_long(1), c.arg_long(0), c.arg_double(2), c.arg_double(3),
                              c.arg_long(4));
    });
    // Layers are swapped here too: a request starting 5, 2 reaches the service as 2, 5.
    set_member_handler("ClipSilkscreenTraces", [](AutomationCall& c) -> json {
        return ClipSilkscreenTraces(c.arg_long(1), c.arg_long(0), c.arg_double(2),
                                    c.arg_double(3), c.arg_long(4), c.arg_long(5));
    });
    // The answer passes through unchanged; for a method, run_prepared_call reads -1 or false as
    // failure.
    set_member_handler("CompareTwoLayers", [](AutomationCall& c) -> json {
        return CompareTwoLayers(c.arg_long(0), c.arg_long(1), c.arg_long(2));
    });
    set_member_handler("CompareTwoLayersEx", [](AutomationCall& c) -> json {
        return CompareTwoLayersEx(c.arg_long(0), c.arg_long(1), c.arg_long(2), c.arg_long(3),
                                  c.arg_double(4));
    });
    set_member_handler("SaveCompareLayersErrors", [](AutomationCall& c) -> json {
        // The pointer is good only until the call returns, so the service must not keep it.
        return SaveCompareLayersErrors(automation_path(c.arg_text(0)).c_str());
    });
    set_member_handler("GenerateSoldermask", [](AutomationCall& c) -> json {
        GenerateSoldermask(c.arg_long(0), c.arg_long(1), c.arg_long(2), c.arg_long(3),
                           c.arg_long(4));
        // The service's outcome is not in the result: null goes back, and a failure shows only
        // through the error state.
        return nullptr;
    });
    set_member_handler("SoldermaskSetupDCodes", [](AutomationCall& c) -> json {
        SoldermaskSetupDCodes(c.arg_long(0), c.arg_long(1), c.arg_double(2), c.arg_long(3));
        return nullptr;
    });
    set_member_handler("SoldermaskSetupSwell", [](AutomationCall& c) -> json {
        SoldermaskSetupSwell(c.arg_long(0), c.arg_double(1), c.arg_long(2), c.arg_double(3),
                             c.arg_long(4), c.arg_long(5));
        return nullptr;
    });
    set_member_handler("TracePadOverlap", [](AutomationCall& c) -> json {
        TracePadOverlap(c.arg_long(0), c.arg_long(1), c.arg_long(2), c.arg_double(3));
        return nullptr;
    });
    set_member_handler("SelectByIntersection", [](AutomationCall& c) -> json {
        // Values coerced as long already lie in the 32-bit range, so the narrowing to int loses
        // nothing.
        return SelectByIntersection(int(c.arg_long(0)), int(c.arg_long(1)), int(c.arg_long(2)),
                                    c.arg_double(3));
    });
    set_member_handler("MToCSelected", [](AutomationCall&) -> json { return MToCSelected(); });
    set_member_handler("CopperAreaOfSelection",
                       [](AutomationCall&) -> json { return copper_area_of_selection(); });
    set_member_handler("AreaAndCircumferenceOfSelection", [](AutomationCall&) -> json {
        // Copied into a std::string so that the JSON value owns its text.
        return std::string(area_and_circumference_of_selection().GetString());
    });
}
